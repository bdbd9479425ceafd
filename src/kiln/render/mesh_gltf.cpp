/*
 * Turns the meshes of a glTF document into MeshData and, on request, into a Mesh. Read first finds
 * the skin that each mesh is drawn with, then appends the mesh's primitives one after another,
 * each as a sub-mesh. On the way, positions, normals and bind matrices are mirrored in x,
 * triangles are turned round to match, and texture coordinates are flipped in v. Between
 * primitives each attribute list is either empty or as long as the positions. Input that breaks a
 * rule is reported through the document's Fail.
 */
#include "kiln/render/mesh_gltf.h"

#include <climits>

#include <tiny_gltf.h>

#include "kiln/io/gltf.h"

namespace kiln {
namespace {

/// A mesh's skin: its bind poses and how many joints its vertices may name.
struct SkinOf {
    std::vector<Matrix4x4> bindposes;
    std::size_t joints = 0;
};

/// Turns a right-handed matrix into the left-handed one of the same transform with x mirrored
/// (S * m * S, S mirroring x): the entries of the x row and the x column change sign, once.
Matrix4x4 Mirrored(const float* columnMajor) {
    Matrix4x4 m(1);
    // Only entries in exactly one of the x row and the x column change sign. The x translation at
    // m[3][0] is negated, while m[0][0] lies in both and keeps its sign.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) m[c][r] = ((c == 0) != (r == 0) ? -1.0f : 1.0f) * columnMajor[c * 4 + r];
    return m;
}

/// The skin each mesh is drawn with: the first node that draws it with one.
std::vector<int> SkinsOfMeshes(const io::GltfDocument& document) {
    const tinygltf::Model& model = document.Model();
    // -1 stands for a mesh that no node draws with a skin. Later nodes with another skin do not
    // replace the first one found.
    std::vector<int> skins(model.meshes.size(), -1);
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
        const tinygltf::Node& node = model.nodes[n];
        // An index of -1 means that the node has none, so it passes; anything below it or past the
        // end of the list is an error.
        if (node.mesh < -1 || node.mesh >= static_cast<int>(model.meshes.size()))
            document.Fail("node " + std::to_string(n) + " draws no mesh of the file");
        if (node.skin < -1 || node.skin >= static_cast<int>(model.skins.size()))
            document.Fail("node " + std::to_string(n) + " has no skin of the file");
        if (node.mesh >= 0 && node.skin >= 0 && skins[static_cast<std::size_t>(node.mesh)] < 0)
            skins[static_cast<std::size_t>(node.mesh)] = node.skin;
    }
    return skins;
}

SkinOf ReadSkin(const io::GltfDocument& document, int index) {
    const tinygltf::Model& model = document.Model();
    const tinygltf::Skin& skin = model.skins[static_cast<std::size_t>(index)];
    const std::string which = "skin " + std::to_string(index);
    SkinOf read;
    // Kept apart from the matrices because AddPrimitive checks the bone indices against it.
    read.joints = skin.joints.size();
    if (read.joints == 0) document.Fail(which + " has no joints");
    for (int joint : skin.joints)
        if (joint < 0 || static_cast<std::size_t>(joint) >= model.nodes.size())
            document.Fail(which + " names a joint that is no node");
    // The matrices are optional in the format; leaving them out means identity for each joint.
    if (skin.inverseBindMatrices < 0) {
        read.bindposes.assign(read.joints, Matrix4x4(1));
        return read;
    }
    // Sixteen floats a joint, column by column, so joint j starts at float j * 16.
    const std::vector<float> matrices = document.Floats(skin.inverseBindMatrices, 16);
    if (matrices.size() != read.joints * 16)
        document.Fail(which + " has " + std::to_string(matrices.size() / 16) + " bind matrices for " +
                      std::to_string(read.joints) + " joints");
    read.bindposes.reserve(read.joints);
    for (std::size_t j = 0; j < read.joints; ++j) read.bindposes.push_back(Mirrored(&matrices[j * 16]));
    return read;
}

/// The accessor of a primitive's attribute, or -1.
int Attribute(const tinygltf::Primitive& primitive, const char* name) {
    const auto at = primitive.attributes.find(name);
    return at == primitive.attributes.end() ? -1 : at->second;
}

/// A primitive's triangles as index triples into its own vertices.
std::vector<std::uint32_t> Triangles(const io::GltfDocument& document, const tinygltf::Primitive& primitive,
                                     std::size_t vertices, const std::string& which) {
    std::vector<std::uint32_t> order;
    if (primitive.indices >= 0) {
        order = document.Indices(primitive.indices);
        for (std::uint32_t index : order)
            if (index >= vertices)
                document.Fail(which + " names vertex " + std::to_string(index) + " of " +
                              std::to_string(vertices));
    } else {
        // Without indices the vertices are used in the order in which they are stored.
        order.resize(vertices);
        for (std::size_t i = 0; i < vertices; ++i) order[i] = static_cast<std::uint32_t>(i);
    }
    switch (primitive.mode) {
        case TINYGLTF_MODE_TRIANGLES:
            if (order.size() % 3 != 0)
                document.Fail(which + " has a triangle list that is not a multiple of 3");
            return order;
        case TINYGLTF_MODE_TRIANGLE_STRIP:
        case TINYGLTF_MODE_TRIANGLE_FAN: {
            std::vector<std::uint32_t> list;
            const bool strip = primitive.mode == TINYGLTF_MODE_TRIANGLE_STRIP;
            // The first triangle is complete at the third entry, so a strip or fan of n entries
            // gives n - 2 triangles and one of fewer than 3 gives none.
            for (std::size_t i = 2; i < order.size(); ++i) {
                // Every other triangle of a strip turns the other way round; reordered to keep facing.
                if (strip)
                    list.insert(list.end(), {order[i - 2 + (i % 2)], order[i - 1 - (i % 2)], order[i]});
                else
                    list.insert(list.end(), {order[0], order[i - 1], order[i]});
            }
            return list;
        }
        default: document.Fail(which + " draws points or lines, which are not read");
    }
}

/// A colour or texture coordinate accessor's width by its type (3 or 4 for colours).
int ColourWidth(const tinygltf::Model& model, int accessor) {
    // The answer for a missing attribute does not matter, since read then returns an empty list
    // without using the width.
    if (accessor < 0 || static_cast<std::size_t>(accessor) >= model.accessors.size()) return 4;
    return model.accessors[static_cast<std::size_t>(accessor)].type == TINYGLTF_TYPE_VEC3 ? 3 : 4;
}

/// Appends one primitive's vertices and its triangles (as a new sub-mesh) to `data`.
void AddPrimitive(const io::GltfDocument& document, const tinygltf::Primitive& primitive, const SkinOf* skin,
                  const std::string& which, MeshData& data) {
    const tinygltf::Model& model = document.Model();
    const int positionAccessor = Attribute(primitive, "POSITION");
    if (positionAccessor < 0) document.Fail(which + " has no positions");
    const std::vector<float> positions = document.Floats(positionAccessor, 3);
    const std::size_t count = positions.size() / 3;
    // Where this primitive's vertices start in the shared lists; its own indices, which count from
    // 0, are moved on by this much at the end.
    const std::size_t first = data.positions.size();
    // Sub-mesh indices are stored as int, so the vertices of all primitives together must stay
    // within its range. Subtracting on the right avoids an overflow in the test itself.
    if (count > static_cast<std::size_t>(INT_MAX) - first) document.Fail(which + " has too many vertices");
    // Returns an empty list for an attribute that the primitive lacks. One that is there must have
    // a value for each vertex, which the loop below relies on when it indexes by vertex.
    const auto read = [&](const char* name, int width, bool integers) -> std::vector<float> {
        const int accessor = Attribute(primitive, name);
        if (accessor < 0) return {};
        std::vector<float> values = document.Floats(accessor, width, integers);
        if (values.size() != count * static_cast<std::size_t>(width))
            document.Fail(which + " has " + std::to_string(values.size() / static_cast<std::size_t>(width)) +
                          " " + name + " values for " + std::to_string(count) + " vertices");
        return values;
    };
    const std::vector<float> normals = read("NORMAL", 3, false);
    const std::vector<float> uv = read("TEXCOORD_0", 2, true);
    const std::vector<float> uv2 = read("TEXCOORD_1", 2, true);
    const int colourWidth = ColourWidth(model, Attribute(primitive, "COLOR_0"));
    const std::vector<float> colors = read("COLOR_0", colourWidth, true);
    const std::vector<float> joints = read("JOINTS_0", 4, true);
    const std::vector<float> weights = read("WEIGHTS_0", 4, true);
    // Either list alone is useless: an index needs its weight. From here on a test of joints
    // covers both.
    if (!joints.empty() != !weights.empty())
        document.Fail(which + " has bone indices or weights without the other");

    // Lists that earlier primitives left empty are filled for their vertices first.
    const auto fill = [first](auto& list, bool present, const auto& empty) {
        // If the first primitive has 10 vertices and no colours and the second has some, 10 white
        // entries go in first, so that the second one's colours land at index 10 and up.
        if (present && list.size() < first) list.resize(first, empty);
    };
    fill(data.normals, !normals.empty(), Vector3(0, 1, 0));
    fill(data.uv, !uv.empty(), Vector2(0));
    fill(data.uv2, !uv2.empty(), Vector2(0));
    fill(data.colors, !colors.empty(), Color{1, 1, 1, 1});
    fill(data.boneWeights, !joints.empty(), BoneWeight{});
    // One primitive without normals is enough to make Make recalculate those of the whole mesh.
    if (normals.empty()) data.makeNormals = true;

    for (std::size_t v = 0; v < count; ++v) {
        // Left-handed: x mirrored; pictures are addressed from their bottom row.
        data.positions.emplace_back(-positions[v * 3], positions[v * 3 + 1], positions[v * 3 + 2]);
        if (!normals.empty())
            data.normals.emplace_back(-normals[v * 3], normals[v * 3 + 1], normals[v * 3 + 2]);
        if (!uv.empty()) data.uv.emplace_back(uv[v * 2], 1 - uv[v * 2 + 1]);
        if (!uv2.empty()) data.uv2.emplace_back(uv2[v * 2], 1 - uv2[v * 2 + 1]);
        if (!colors.empty()) {
            const float* c = &colors[v * static_cast<std::size_t>(colourWidth)];
            data.colors.push_back(Color{c[0], c[1], c[2], colourWidth == 4 ? c[3] : 1.0f});
        }
        if (!joints.empty()) {
            const float* j = &joints[v * 4];
            const float* w = &weights[v * 4];
            float total = 0;
            for (int k = 0; k < 4; ++k) {
                // Written as a negated comparison so that a NaN, which fails every comparison, is
                // refused as well.
                if (!(w[k] >= 0)) document.Fail(which + " has a negative bone weight");
                if (w[k] > 0 && skin && j[k] >= static_cast<float>(skin->joints))
                    document.Fail(which + " names bone " + std::to_string(static_cast<long>(j[k])) +
                                  " of a skin of " + std::to_string(skin->joints));
                total += w[k];
            }
            // Brings the sum to 1: weights of 2, 1, 1 and 0 become 0.5, 0.25, 0.25 and 0. If all
            // four are zero they stay zero, without a division.
            const float scale = total > 0 ? 1 / total : 0;
            BoneWeight weight;
            weight.weight0 = w[0] * scale, weight.weight1 = w[1] * scale;
            weight.weight2 = w[2] * scale, weight.weight3 = w[3] * scale;
            weight.boneIndex0 = static_cast<std::int32_t>(j[0]),
            weight.boneIndex1 = static_cast<std::int32_t>(j[1]);
            weight.boneIndex2 = static_cast<std::int32_t>(j[2]),
            weight.boneIndex3 = static_cast<std::int32_t>(j[3]);
            data.boneWeights.push_back(weight);
        }
    }
    const std::size_t total = data.positions.size();
    // The counterpart of fill: an attribute that earlier primitives had and this one lacks is
    // extended over the new vertices. A list that is still empty stays empty, so the mesh does not
    // gain an attribute nobody supplied.
    const auto pad = [total](auto& list, const auto& empty) {
        if (!list.empty() && list.size() < total) list.resize(total, empty);
    };
    pad(data.normals, Vector3(0, 1, 0));
    pad(data.uv, Vector2(0));
    pad(data.uv2, Vector2(0));
    pad(data.colors, Color{1, 1, 1, 1});
    pad(data.boneWeights, BoneWeight{});

    std::vector<int>& triangles = data.subMeshes.emplace_back();
    // The indices come back checked against this primitive's own count, before first is added.
    // With first = 100, the triangle 0, 1, 2 is stored as 100, 102, 101.
    const std::vector<std::uint32_t> order = Triangles(document, primitive, count, which);
    triangles.reserve(order.size());
    // Mirroring turns every triangle round; swapping two corners turns it back, so it keeps its face.
    for (std::size_t t = 0; t + 2 < order.size(); t += 3)
        for (std::size_t corner : {t, t + 2, t + 1})
            triangles.push_back(static_cast<int>(first + order[corner]));
}

}  // namespace

std::vector<MeshData> GltfMeshes::Read(const io::GltfDocument& document) {
    const tinygltf::Model& model = document.Model();
    const std::vector<int> skinOfMesh = SkinsOfMeshes(document);
    // Sized once and never grown, because the skin pointer below points into it. Skins are read
    // when a mesh first needs them, so one that several meshes share is read once and an unused
    // one not at all.
    std::vector<SkinOf> skins(model.skins.size());
    std::vector<bool> skinRead(model.skins.size(), false);
    std::vector<MeshData> meshes;
    meshes.reserve(model.meshes.size());
    for (std::size_t m = 0; m < model.meshes.size(); ++m) {
        const tinygltf::Mesh& mesh = model.meshes[m];
        MeshData& data = meshes.emplace_back();
        data.name = mesh.name.empty() ? "mesh" + std::to_string(m) : mesh.name;
        const std::string which = "mesh \"" + data.name + "\"";
        if (mesh.primitives.empty()) document.Fail(which + " has no primitives");
        const SkinOf* skin = nullptr;
        if (const int s = skinOfMesh[m]; s >= 0) {
            if (!skinRead[static_cast<std::size_t>(s)]) {
                skins[static_cast<std::size_t>(s)] = ReadSkin(document, s);
                skinRead[static_cast<std::size_t>(s)] = true;
            }
            skin = &skins[static_cast<std::size_t>(s)];
            data.bindposes = skin->bindposes;
        }
        for (std::size_t p = 0; p < mesh.primitives.size(); ++p)
            AddPrimitive(document, mesh.primitives[p], skin, which + " primitive " + std::to_string(p), data);
        // Checked after all primitives: some may lack weights, and their vertices then get zero
        // ones, but a skinned mesh with none at all is an error.
        if (skin && data.boneWeights.empty())
            document.Fail(which + " is drawn with a skin but has no bone weights");
    }
    return meshes;
}

// Copies the lists, so the same data can make several meshes. The order matters: vertices come
// before triangles, whose indices are checked against them, and the sub-mesh count comes before
// the sub-meshes it makes room for.
Ref<Mesh> MeshData::Make() const {
    Ref<Mesh> mesh = New<Mesh>();
    mesh->SetName(name);
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetUV(uv);
    mesh->SetUV2(uv2);
    mesh->SetColors(colors);
    mesh->SetBoneWeights(boneWeights);
    mesh->SetBindposes(bindposes);
    mesh->SetSubMeshCount(static_cast<int>(subMeshes.size()));
    for (std::size_t s = 0; s < subMeshes.size(); ++s) mesh->SetTriangles(subMeshes[s], static_cast<int>(s));
    // Comes last because it needs both positions and triangles; it replaces the normals set above.
    if (makeNormals) mesh->RecalculateNormals();
    return mesh;
}

}  // namespace kiln
