#pragma once
// The assets that an asset names: { "asset": path } and "template" keys in templates, scenes and
// described objects; the shader path and the textures of a material; the atlases of a Skelta skeleton,
// and the pictures and materials of its atlases. Paths come back as written
// (below assets/), "template" keys as the template's tree path.

#include <string>
#include <vector>

namespace hbr::pack {

/// Throws PackError naming `path` when its JSON is malformed.
std::vector<std::string> FindReferences(const std::string& path, const std::string& bytes);

}  // namespace hbr::pack
