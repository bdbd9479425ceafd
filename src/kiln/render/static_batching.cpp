/*
 * Merges the meshes of many renderers into one and gives each renderer a record of the index
 * ranges that are its own. A first pass sorts the sub-meshes into groups by material and light
 * map, a second copies the vertices into the root's space, and a third writes the indices group by
 * group, so that parts of one group lie side by side. The vectors for members, meshes, matrices,
 * bases and ranges run in parallel, all indexed by the renderer's place in the member list. The
 * renderers are changed only in the last loop.
 */
#include "kiln/render/static_batching.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "kiln/core/sceno.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"

namespace kiln {

namespace {

/// One sub-mesh of one renderer, and where its indices went in the combined mesh.
struct Part {
    // Index into the parallel vectors of Combine, not into the objects passed in.
    std::size_t member;
    int subMesh;
};

/// Renderers that share a material and a light map draw from one sub-mesh of the combined mesh.
struct Group {
    Material* material;
    int lightmapIndex;
    std::vector<Part> parts;
};

// Decides what Combine may take, and Combine relies on it: it reads the filter's mesh without a
// null check and picks materials up to size() - 1, which would wrap around for an empty list.
// Renderers already in a batch are refused, so a second call leaves them as they are.
bool Batchable(const MeshRenderer& renderer) {
    if (!renderer.IsActiveAndEnabled() || renderer.isPartOfStaticBatch() ||
        renderer.sharedMaterials().empty())
        return false;
    const MeshFilter* filter = renderer.sceno().GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
    return mesh && mesh->vertexCount() > 0;
}

}  // namespace

int StaticBatchingUtility::Combine(Sceno& root) {
    Sceno* const objects[] = {&root};
    return Combine(objects, &root);
}

int StaticBatchingUtility::Combine(std::span<Sceno* const> objects, Sceno* root) {
    // The objects may overlap, such as a parent listed together with its child, so `seen` keeps a
    // renderer from being added twice. The vector keeps the order in which they were found.
    std::vector<MeshRenderer*> members;
    std::unordered_set<const MeshRenderer*> seen;
    for (Sceno* object : objects) {
        if (!object || !object->activeInHierarchy()) continue;
        for (MeshRenderer* renderer : object->GetComponentsInChildren<MeshRenderer>())
            if (Batchable(*renderer) && seen.insert(renderer).second) members.push_back(renderer);
    }
    if (members.empty()) return 0;

    const Matrix4x4 toRoot = root ? root->transform().worldToLocalMatrix() : Matrix4x4(1);
    std::vector<Mesh*> meshes;
    std::vector<Matrix4x4> matrices;
    // The combined mesh carries an attribute when at least one member has it for its full vertex
    // count; a list of another length counts as missing.
    bool withNormals = false, withUV = false, withUV2 = false, withColors = false;
    std::vector<Group> groups;
    for (std::size_t m = 0; m < members.size(); ++m) {
        MeshRenderer& renderer = *members[m];
        Mesh* mesh = renderer.sceno().GetComponent<MeshFilter>()->sharedMesh();
        meshes.push_back(mesh);
        matrices.push_back(toRoot * renderer.transform().localToWorldMatrix());
        const auto count = static_cast<std::size_t>(mesh->vertexCount());
        withNormals = withNormals || mesh->normals().size() == count;
        withUV = withUV || mesh->uv().size() == count;
        withUV2 = withUV2 || mesh->uv2().size() == count;
        withColors = withColors || mesh->colors().size() == count;
        const auto& materials = renderer.sharedMaterials();
        for (int sub = 0; sub < mesh->subMeshCount(); ++sub) {
            // Sub-meshes beyond the end of the material list use the last material: three
            // sub-meshes with two materials take 0, 1, 1.
            Material* material =
                materials[std::min(static_cast<std::size_t>(sub), materials.size() - 1)].Raw();
            // Groups stand in order of first appearance, and that order becomes the sub-mesh order
            // of the combined mesh.
            auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
                return g.material == material && g.lightmapIndex == renderer.lightmapIndex;
            });
            if (group == groups.end()) {
                groups.push_back({material, renderer.lightmapIndex, {}});
                group = groups.end() - 1;
            }
            group->parts.push_back({m, sub});
        }
    }

    // Every renderer's vertices, in the root's space; attributes that a mesh lacks get the values a
    // draw gives missing ones, so that batched renderers look as they did.
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uv, uv2;
    std::vector<Color> colors;
    std::vector<int> bases;
    for (std::size_t m = 0; m < members.size(); ++m) {
        const Mesh& mesh = *meshes[m];
        const Matrix4x4& matrix = matrices[m];
        // The inverse transpose keeps normals at right angles to their surface when the scale
        // differs between axes.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(matrix)));
        const auto count = static_cast<std::size_t>(mesh.vertexCount());
        // The member's first vertex in the combined mesh, added to its indices later: meshes of 24
        // and 10 vertices get the bases 0 and 24.
        bases.push_back(static_cast<int>(positions.size()));
        const bool lightmapped = members[m]->lightmapIndex >= 0;
        const Vector4 scaleOffset = members[m]->lightmapScaleOffset;
        for (std::size_t i = 0; i < count; ++i) {
            positions.push_back(math::MultiplyPoint(matrix, mesh.vertices()[i]));
            if (withNormals) {
                const Vector3 n =
                    mesh.normals().size() == count ? normalMatrix * mesh.normals()[i] : Vector3(0, 0, -1);
                // Scaling changes a normal's length, so it is brought back to 1. A zero normal is
                // kept as it is instead of being divided by 0.
                const float length = glm::length(n);
                normals.push_back(length > 0 ? n / length : n);
            }
            if (withUV) uv.push_back(mesh.uv().size() == count ? mesh.uv()[i] : Vector2(0));
            if (withUV2) {
                Vector2 second = mesh.uv2().size() == count ? mesh.uv2()[i] : Vector2(0);
                // x and y scale, z and w shift: 0.5 with a scale of 0.25 and an offset of 0.5
                // becomes 0.625.
                if (lightmapped)
                    second = second * Vector2(scaleOffset.x, scaleOffset.y) +
                             Vector2(scaleOffset.z, scaleOffset.w);
                uv2.push_back(second);
            }
            if (withColors)
                colors.push_back(mesh.colors().size() == count ? mesh.colors()[i] : Color{1, 1, 1, 1});
        }
    }

    Ref<Mesh> combined = New<Mesh>();
    combined->SetName("Static batch" + (root ? " of " + root->Name() : std::string()));
    combined->SetVertices(std::move(positions));
    combined->SetNormals(std::move(normals));
    combined->SetUV(std::move(uv));
    combined->SetUV2(std::move(uv2));
    combined->SetColors(std::move(colors));
    combined->SetSubMeshCount(static_cast<int>(groups.size()));
    std::vector<std::vector<Mesh::Range>> ranges(members.size());
    for (std::size_t m = 0; m < members.size(); ++m)
        ranges[m].assign(static_cast<std::size_t>(meshes[m]->subMeshCount()), Mesh::Range{0, 0});
    // Indices written by the groups before this one, while `begin` counts within the group. After
    // a first group of 36 indices, a part that begins at 12 in the second group gets a range
    // starting at 48.
    std::uint32_t start = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::vector<int> indices;
        for (const Part& part : groups[g].parts) {
            const Mesh& mesh = *meshes[part.member];
            const std::vector<int>& triangles = mesh.GetTriangles(part.subMesh);
            const auto begin = static_cast<std::uint32_t>(indices.size());
            // An incomplete triangle at the end of the list is left out.
            for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
                // Indices left behind by a later change of the vertices draw nothing.
                if (std::max({triangles[t], triangles[t + 1], triangles[t + 2]}) >= mesh.vertexCount())
                    continue;
                for (std::size_t k = 0; k < 3; ++k) indices.push_back(bases[part.member] + triangles[t + k]);
            }
            ranges[part.member][static_cast<std::size_t>(part.subMesh)] = {
                start + begin, static_cast<std::uint32_t>(indices.size()) - begin};
        }
        // The size has to be added before the indices are moved into the mesh on the next line.
        start += static_cast<std::uint32_t>(indices.size());
        combined->SetTriangles(std::move(indices), static_cast<int>(g));
    }

    const Matrix4x4 rootMatrix = root ? root->transform().localToWorldMatrix() : Matrix4x4(1);
    for (std::size_t m = 0; m < members.size(); ++m) {
        // Each member gets its own record, while all of them point to the same combined mesh. The
        // root's matrix is the one from the time of batching.
        auto part = std::make_unique<MeshRenderer::BatchPart>();
        part->combined = combined;
        part->source = meshes[m];
        part->root = root ? &root->transform() : nullptr;
        part->rootMatrix = rootMatrix;
        // Uses the same matrix as the vertices, so the box lies in the root's space like them.
        part->boundsInRoot = TransformBounds(meshes[m]->bounds(), matrices[m]);
        part->ranges = std::move(ranges[m]);
        members[m]->batch = std::move(part);
    }
    return static_cast<int>(members.size());
}

}  // namespace kiln
