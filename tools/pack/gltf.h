#pragma once
// glTF files at pack time. The host reads a bundled glTF from its entry alone, so a file whose buffers
// or pictures lie in files beside it is packed as one GLB that carries them: its buffers merged into
// the binary chunk, its pictures as buffer views. A file that names nothing outside is packed as it is.
// References into a glTF name its parts ("models/hero.glb#Body"), which the packer checks too.

#include <functional>
#include <string>
#include <vector>

namespace hbr::pack {

/// Whether the tree path is a glTF file (".gltf" or ".glb", any case).
bool IsGltf(const std::string& path);

/// The file of the tree at a path (as found, any case), or null when the content has none.
using TreeLookup = std::function<const std::string*(const std::string& treePath, std::string& foundPath)>;

struct PackedGltf {
    std::string bytes;               ///< The file to pack: the same bytes, or one GLB.
    std::vector<std::string> files;  ///< Tree paths of the files it took in.
};

/// The glTF file at tree path `path` with the files it names taken in. Throws PackError naming the file
/// for a file it names that the content lacks or that climbs out of the tree, and for a file that is
/// not glTF.
PackedGltf PackGltf(const std::string& path, const std::string& bytes, const TreeLookup& lookup);

/// The names a reference may give after "#": each mesh's and each animation's (an unnamed one is
/// "mesh<index>" or "animation<index>", as the host names them). Throws PackError naming the file.
std::vector<std::string> GltfPartNames(const std::string& path, const std::string& bytes);

}  // namespace hbr::pack
