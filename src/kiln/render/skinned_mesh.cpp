/*
 * Blends each mesh vertex by its bones' matrices into world space on the CPU, then streams the
 * result and draws it one sub-mesh at a time. Both bounds() and DrawSubMesh() go through Skin(),
 * which compares its inputs with those of the last run and returns early when nothing changed.
 * Skin() only fills mutable caches and raises pending flags; DrawSubMesh() does the uploads and
 * clears the flags.
 */
#include "kiln/render/skinned_mesh.h"

#include <glm/gtc/matrix_inverse.hpp>

#include "kiln/core/sceno.h"
#include "kiln/render/mesh.h"

namespace kiln {

// Only the settings are registered; the cached skin is left out because Skin() rebuilds it from
// them.
void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>& type) {
    type.Field<&SkinnedMeshRenderer::meshRef>("sharedMesh")
        .Field<&SkinnedMeshRenderer::boneList>("bones")
        .Field<&SkinnedMeshRenderer::rootRef>("rootBone")
        .Field<&SkinnedMeshRenderer::localBox>("localBounds")
        .Field<&SkinnedMeshRenderer::updateWhenOffscreen>("updateWhenOffscreen");
}

// One nonzero extent is enough for the set box to win; with neither a box nor a mesh the result is
// a default Bounds.
Bounds SkinnedMeshRenderer::localBounds() const {
    if (localBox.extents != Vector3(0)) return localBox;
    const Mesh* mesh = sharedMesh();
    return mesh ? mesh->bounds() : Bounds{};
}

bool SkinnedMeshRenderer::Skin() const {
    const Mesh* mesh = sharedMesh();
    if (!mesh || mesh->vertexCount() == 0) return false;
    const Matrix4x4& own = transform().localToWorldMatrix();
    const std::size_t count = boneList.size();
    const auto worldOf = [&](std::size_t i) -> const Matrix4x4& {
        const Transform* bone = boneList[i].Raw();
        return bone ? bone->localToWorldMatrix() : own;
    };

    const bool meshChanged = mesh != skinnedMesh || mesh->version() != skinnedVersion;
    // The size test comes before back(), which must not be called on the empty list of a first
    // run. It also guarantees that the loop below can index both cached lists up to count.
    bool changed = meshChanged || skinnedMatrices.size() != count + 1 || skinnedMatrices.back() != own;
    for (std::size_t i = 0; !changed && i < count; ++i)
        changed = skinnedBones[i] != boneList[i].Raw() || skinnedMatrices[i] != worldOf(i);
    if (!changed) return true;

    // What this skin is made from; the lists change size only with the bone list.
    skinnedMesh = mesh;
    skinnedVersion = mesh->version();
    skinnedBones.resize(count);
    skinnedMatrices.resize(count + 1);
    skinMatrices.resize(count + 1);
    normalMatrices.resize(count + 1);
    const std::vector<Matrix4x4>& bindposes = mesh->bindposes();
    // The extra last entry is the renderer's own matrix: with 2 bones, entries 0 and 1 are the
    // bones and entry 2 the object.
    for (std::size_t i = 0; i <= count; ++i) {
        const Transform* bone = i < count ? boneList[i].Raw() : nullptr;
        const Matrix4x4& world = i < count ? worldOf(i) : own;
        if (i < count) skinnedBones[i] = bone;
        skinnedMatrices[i] = world;
        // A missing bone leaves its vertices where the mesh has them, on the renderer's object.
        skinMatrices[i] = bone && i < bindposes.size() ? world * bindposes[i] : world;
        // The inverse transpose keeps normals perpendicular to the surface under uneven scale: a
        // scale of (2, 1, 1) gives (0.5, 1, 1).
        normalMatrices[i] = glm::inverseTranspose(glm::mat3(skinMatrices[i]));
    }

    const std::vector<Vector3>& positions = mesh->vertices();
    const std::vector<Vector3>& normals = mesh->normals();
    const std::vector<Vector2>& uv = mesh->uv();
    const std::vector<Color>& colors = mesh->colors();
    const std::vector<BoneWeight>& weights = mesh->boneWeights();
    const std::size_t n = positions.size();
    vertices.resize(n);
    // Bone indices that are negative or past the list fall back to entry count, the renderer's own
    // matrix, so a bad index never reads outside the matrices.
    const auto slot = [count](std::int32_t index) {
        return index >= 0 && static_cast<std::size_t>(index) < count ? static_cast<std::size_t>(index)
                                                                     : count;
    };
    Vector3 low(0), high(0);
    for (std::size_t v = 0; v < n; ++v) {
        const Vector4 p(positions[v], 1);
        const Vector3 normal = v < normals.size() ? normals[v] : Vector3(0, 1, 0);
        Vector3 position(0), turned(0);
        float total = 0;
        if (v < weights.size()) {
            const BoneWeight& w = weights[v];
            const float amounts[4] = {w.weight0, w.weight1, w.weight2, w.weight3};
            const std::int32_t bones[4] = {w.boneIndex0, w.boneIndex1, w.boneIndex2, w.boneIndex3};
            for (int k = 0; k < 4; ++k) {
                // Written as a negation so that NaN weights are skipped along with zero and
                // negative ones.
                if (!(amounts[k] > 0)) continue;
                const std::size_t b = slot(bones[k]);
                position += amounts[k] * Vector3(skinMatrices[b] * p);
                turned += amounts[k] * (normalMatrices[b] * normal);
                total += amounts[k];
            }
        }
        // Weights 0.5 and 0.25 total 0.75, so the summed position is divided by 0.75. The normal
        // needs no division, as it is normalised below.
        if (total > 0) {
            // Weights that do not sum to 1 are taken in proportion.
            position /= total;
        } else {
            position = Vector3(skinMatrices[count] * p);
            turned = normalMatrices[count] * normal;
        }
        // Normals turned by different bones can cancel out to zero length; such a vertex gets the
        // up vector instead of a division by zero.
        const float length = glm::length(turned);
        StreamVertex& out = vertices[v];
        out.position = position;
        out.normal = length > 0 ? turned / length : Vector3(0, 1, 0);
        out.uv = v < uv.size() ? uv[v] : Vector2(0);
        out.color = v < colors.size() ? colors[v] : Color::White();
        // The first vertex seeds both corners; starting from zero would stretch the box to the
        // world origin.
        low = v ? glm::min(low, position) : position;
        high = v ? glm::max(high, position) : position;
    }
    skinnedBox = Bounds{(low + high) * 0.5f, (high - low) * 0.5f};
    verticesPending = true;
    ++skins;

    // Triangles depend on the mesh alone, so moving bones leaves the index list and its upload
    // untouched.
    if (meshChanged) {
        indices.clear();
        ranges.clear();
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            const std::vector<int>& triangles = mesh->GetTriangles(s);
            const auto start = static_cast<std::uint32_t>(indices.size());
            // Vertices set after the triangles may have left some of them pointing past the end: such
            // a sub-mesh draws nothing.
            bool inside = true;
            for (const int index : triangles)
                inside = inside && index >= 0 && static_cast<std::size_t>(index) < n;
            if (inside) indices.insert(indices.end(), triangles.begin(), triangles.end());
            // A range is added even for a skipped sub-mesh, with count 0, so that ranges stays
            // indexed by sub-mesh number.
            ranges.push_back({start, static_cast<std::uint32_t>(indices.size()) - start});
        }
        indicesPending = true;
    }
    return true;
}

Bounds SkinnedMeshRenderer::bounds() const {
    if (!sharedMesh()) return Bounds{transform().position(), Vector3(0)};
    if (updateWhenOffscreen) {
        if (Skin()) return skinnedBox;
        return Bounds{transform().position(), Vector3(0)};
    }
    // The bind-pose box carried by the root bone: no skinning for a renderer out of view.
    const Transform* root = rootBone();
    const std::vector<Matrix4x4>& bindposes = sharedMesh()->bindposes();
    // The bind pose takes the box from mesh space into the root bone's space, and the bone's
    // matrix takes it on to world space. A root that is null, not in the bone list or without a
    // bind pose falls through to the renderer's own transform.
    for (std::size_t i = 0; root && i < boneList.size() && i < bindposes.size(); ++i)
        if (boneList[i].Raw() == root)
            return TransformBounds(localBounds(), root->localToWorldMatrix() * bindposes[i]);
    return TransformBounds(localBounds(), transform().localToWorldMatrix());
}

int SkinnedMeshRenderer::DrawCount() const {
    const Mesh* mesh = sharedMesh();
    return mesh && mesh->vertexCount() ? mesh->subMeshCount() : 0;
}

void SkinnedMeshRenderer::DrawSubMesh(int subMesh) {
    if (!Skin() || subMesh < 0 || static_cast<std::size_t>(subMesh) >= ranges.size()) return;
    // Lost buffers need both uploads again even when Skin() found nothing changed.
    if (stream.Lost()) verticesPending = indicesPending = true;
    // Each flag is cleared only after its upload succeeds, so a failed one is tried again at the
    // next draw.
    if (indicesPending && !stream.SetIndices(indices)) return;
    indicesPending = false;
    if (verticesPending && !stream.SetVertices(vertices)) return;
    verticesPending = false;
    const Mesh::Range range = ranges[static_cast<std::size_t>(subMesh)];
    stream.Draw(range.start, range.count);
}

}  // namespace kiln
