#pragma once
// Skinned meshes: a mesh whose vertices follow up to four bones each, skinned on the CPU into streamed
// buffers in world space. A renderer skins again only in a frame where its mesh, its bone list or some
// bone's world matrix changed since it last did.

#include <cstdint>
#include <vector>

#include "kiln/core/object.h"
#include "kiln/core/transform.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/stream_mesh.h"

namespace kiln {

class SkinnedMeshRenderer : public Renderer {
public:
    static void Describe(TypeBuilder<SkinnedMeshRenderer>& type);

    Mesh* sharedMesh() const { return meshRef.Raw(); }
    void SetSharedMesh(Mesh* value) { meshRef = value; }
    /// The transforms the mesh's bone indices name, in order; an empty place leaves its vertices with
    /// the renderer's object.
    const std::vector<Ref<Transform>>& bones() const { return boneList; }
    void SetBones(std::vector<Ref<Transform>> value) { boneList = std::move(value); }
    /// The bone the culling box follows when the renderer is not kept skinned off-screen; the renderer's
    /// own transform when null.
    Transform* rootBone() const { return rootRef.Raw(); }
    void SetRootBone(Transform* value) { rootRef = value; }
    /// The culling box in the mesh's space at its bind pose; a box of no size stands for the mesh's
    /// bounds.
    Bounds localBounds() const;
    /// Whether culling uses the skinned vertices (skinning off-screen renderers too) rather than the
    /// local box carried by the root bone.
    bool updateWhenOffscreen = false;

    Bounds bounds() const override;
    int DrawCount() const override;
    void DrawSubMesh(int subMesh) override;
    bool LayersExtraMaterials() const override { return true; }
    /// Identity: the skinned vertices are in world space.
    Matrix4x4 DrawMatrix() const override { return Matrix4x4(1); }

    /// How many times the vertices were skinned (each a frame where something moved).
    std::uint64_t skinCount() const { return skins; }

private:
    /// Skins the vertices again when the mesh, the bones or a bone's matrix changed; false without a
    /// mesh.
    bool Skin() const;
    Ref<Mesh> meshRef;
    std::vector<Ref<Transform>> boneList;
    Ref<Transform> rootRef;
    Bounds localBox;

    // The last skin: what it was made from, and what it made.
    mutable const Mesh* skinnedMesh = nullptr;
    mutable std::uint32_t skinnedVersion = 0;
    mutable std::vector<const Transform*> skinnedBones;
    mutable std::vector<Matrix4x4> skinnedMatrices;  ///< Per bone the world matrix; the object's last.
    mutable std::vector<Matrix4x4> skinMatrices;     ///< Per bone the world matrix times the bind pose.
    mutable std::vector<glm::mat3> normalMatrices;
    mutable std::vector<StreamVertex> vertices;
    mutable std::vector<std::uint32_t> indices;
    mutable std::vector<Mesh::Range> ranges;
    mutable Bounds skinnedBox;
    mutable std::uint64_t skins = 0;
    mutable bool verticesPending = false;
    mutable bool indicesPending = false;
    StreamMesh stream;
};

}  // namespace kiln
