// Gathering a scene's geometry for the navigation builder.

#include <array>

#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/nav/navmesh.h"
#include "kiln/physics/physics.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"

namespace kiln {

namespace {

Vector3 Apply(const Matrix4x4& matrix, Vector3 p) {
    // Unlike math::MultiplyPoint, this ignores w, so the matrix must be affine, as one of
    // translation, rotation and scale is.
    return Vector3(matrix * Vector4(p, 1));
}

void AddMesh(NavMeshBuildSource& source, const Matrix4x4& matrix, const std::vector<Vector3>& vertices,
             const std::vector<std::int32_t>& triangles) {
    // Taken before the vertices are appended, because the mesh's own indices count from 0: with 8
    // vertices already present, index 2 becomes 10.
    const auto first = static_cast<std::int32_t>(source.vertices.size());
    for (const Vector3& v : vertices) source.vertices.push_back(Apply(matrix, v));
    // A bad index becomes -1 instead of being dropped, which keeps the indices in groups of three.
    // Adding `first` to it could make it name a vertex of another mesh.
    for (std::int32_t index : triangles)
        source.indices.push_back(
            index >= 0 && index < static_cast<std::int32_t>(vertices.size()) ? first + index : -1);
}

/// The twelve triangles of a box, each wound to face out of it in world space.
void AddBox(NavMeshBuildSource& source, const Matrix4x4& matrix, Vector3 center, Vector3 size) {
    const Vector3 half = size * 0.5f;
    const auto first = static_cast<std::int32_t>(source.vertices.size());
    // The bits of i choose the side on x, y and z: corner 5 is +x, -y, +z. The face table below
    // depends on this numbering.
    for (int i = 0; i < 8; ++i)
        source.vertices.push_back(Apply(
            matrix,
            center + Vector3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z)));
    const Vector3 middle = Apply(matrix, center);
    // Each face's corners in order around it: -x, +x, -y, +y, -z, +z.
    static constexpr std::array<std::array<int, 4>, 6> faces{
        {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}}};
    for (const auto& face : faces) {
        // Taken after the last corner is appended; the loop adds only indices, so the pointer
        // stays valid.
        const Vector3* v = source.vertices.data() + first;
        // The mean of two opposite corners is the face's centre, so this points from the box's
        // middle out through the face.
        const Vector3 outward = (v[face[0]] + v[face[2]]) * 0.5f - middle;
        // Tested on the transformed corners because a mirroring scale flips the winding. Without
        // mirroring, -x's corners 0, 2, 6 give a normal along +x, against `outward`, so that face
        // is reversed; +x's corners 1, 3, 7 keep their order.
        const bool inward =
            glm::dot(glm::cross(v[face[1]] - v[face[0]], v[face[2]] - v[face[0]]), outward) < 0;
        const std::int32_t a = first + face[0], b = first + face[1], c = first + face[2], d = first + face[3];
        if (inward)
            source.indices.insert(source.indices.end(), {a, c, b, a, d, c});
        else
            source.indices.insert(source.indices.end(), {a, b, c, a, c, d});
    }
}

}  // namespace

// Merges all walkable geometry into one source, which carries `area`, and places it ahead of the
// obstacles in the result. Vertices are stored in world space.
std::vector<NavMeshBuildSource> NavMeshBuilder::CollectSources(std::uint32_t walkableLayers,
                                                               std::uint32_t obstacleLayers,
                                                               NavMeshCollectGeometry geometry, int area) {
    NavMeshBuildSource walkable;
    walkable.area = area;
    // One source an obstacle, so that each is filled as a solid of its own.
    std::vector<NavMeshBuildSource> obstacles;
    for (Sceno* root : Scenes::AllRoots()) {
        const auto visit = [&](auto components) {
            for (auto* component : components) {
                // Layer 3 tests bit 8; the layer must lie in 0 to 31 for the shift to be defined.
                const std::uint32_t bit = 1u << component->sceno().layer();
                NavMeshBuildSource* target = nullptr;
                // Obstacles are tested first, so a layer in both masks counts as an obstacle.
                if (obstacleLayers & bit) {
                    // The pointer holds only until the next emplace_back, so it must not be kept
                    // beyond this component.
                    target = &obstacles.emplace_back();
                    target->obstacle = true;
                } else if (walkableLayers & bit) {
                    target = &walkable;
                } else {
                    continue;
                }
                const Matrix4x4& matrix = component->transform().localToWorldMatrix();
                using Type = std::remove_pointer_t<decltype(component)>;
                // The lambda is compiled once for each component type, and `if constexpr` discards
                // the branches whose members that type lacks.
                if constexpr (std::is_same_v<Type, MeshFilter>) {
                    // A filter without a mesh adds nothing; an obstacle source already made for it
                    // stays empty and is dropped at the end.
                    if (const Mesh* mesh = component->sharedMesh())
                        AddMesh(*target, matrix, mesh->vertices(), mesh->triangles());
                } else if constexpr (std::is_same_v<Type, MeshCollider>) {
                    if (component->IsActiveAndEnabled() && !component->isTrigger())
                        AddMesh(*target, matrix, component->vertices(), component->triangles());
                } else {
                    // Triggers and inactive or disabled colliders add no geometry.
                    if (component->IsActiveAndEnabled() && !component->isTrigger())
                        AddBox(*target, matrix, component->center(), component->size());
                }
            }
        };
        if (geometry == NavMeshCollectGeometry::RenderMeshes) {
            visit(root->GetComponentsInChildren<MeshFilter>());
        } else {
            // Both collider kinds are visited, so an object that has both contributes both shapes.
            visit(root->GetComponentsInChildren<MeshCollider>());
            visit(root->GetComponentsInChildren<BoxCollider>());
        }
    }
    std::vector<NavMeshBuildSource> sources;
    // Sources without triangles are left out, so the result can be empty or hold obstacles alone;
    // the first entry need not be walkable.
    if (!walkable.indices.empty()) sources.push_back(std::move(walkable));
    for (NavMeshBuildSource& obstacle : obstacles)
        if (!obstacle.indices.empty()) sources.push_back(std::move(obstacle));
    return sources;
}

}  // namespace kiln
