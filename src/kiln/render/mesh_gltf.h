#pragma once
// Meshes from glTF 2.0 documents. Reading decodes every mesh of the document into plain data on any
// thread (a worker, for bundles); Make turns one into a Mesh on the main thread.
//
// Each glTF mesh gives one Mesh whose sub-meshes are its primitives, in order, so that a renderer's
// materials line up with them. Positions, normals, the first two texture coordinate sets, the first
// colour set, and the first four bone influences (JOINTS_0, WEIGHTS_0) are read; morph targets and
// tangents are not. Space becomes left-handed by mirroring x, as clips from the same file do, with each
// triangle's corners reordered so that it keeps facing out; texture coordinates start at the bottom left. A
// mesh that a node draws with a skin takes that skin's inverse bind matrices as its bind poses (the first
// such node's skin, when several are), and its joint indices are checked against the skin's joints. A mesh
// with a primitive without normals gets smooth normals made from its triangles.

#include <memory>
#include <string>
#include <vector>

#include "kiln/core/object.h"
#include "kiln/math/math.h"
#include "kiln/render/mesh.h"

namespace kiln {
namespace io {
class GltfDocument;
}

/// A mesh's contents, made on any thread.
struct MeshData {
    std::string name;  ///< The glTF mesh's name, or "mesh<index>" for an unnamed one.
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Vector2> uv2;
    std::vector<Color> colors;
    std::vector<BoneWeight> boneWeights;
    std::vector<Matrix4x4> bindposes;
    std::vector<std::vector<int>> subMeshes;
    /// Some primitive had no normals: Make gives the mesh smooth ones from its triangles.
    bool makeNormals = false;

    /// A new Mesh of these contents, named as the data (main thread).
    Ref<Mesh> Make() const;
};

class GltfMeshes {
public:
    /// Every mesh of the document, in its order. Throws io::GltfError naming the file and the mesh.
    static std::vector<MeshData> Read(const io::GltfDocument& document);
};

}  // namespace kiln
