/*
 * Keeps the sorting layer names, the material slots of renderers and the path a mesh takes from
 * its filter to the GPU. A renderer stands on RenderState's list while enabled. DrawWithMaterial
 * applies a pass first and then calls DrawSubMesh, which only issues indices. Asking for an own
 * material or mesh puts a copy in place of the shared one, and a batched renderer draws from the
 * combined mesh for as long as its filter keeps the mesh it was batched with.
 */
#include "kiln/render/renderer.h"

#include <GLES3/gl3.h>

#include "kiln/core/sceno.h"
#include "kiln/render/graphics.h"
#include "kiln/render/mesh.h"
#include "kiln/render/render_state.h"

namespace kiln {

// ---- sorting layers ----

int SortingLayers::Add(std::string_view name) {
    // An id is the name's index in the list, so new names go to the end and existing ids stay as
    // they are. With only "Default" there, adding "Front" gives 1, and adding it again gives 1
    // too.
    std::vector<std::string>& names = RenderState::Get().sortingLayerNames;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    names.emplace_back(name);
    return static_cast<int>(names.size() - 1);
}

int SortingLayers::NameToID(std::string_view name) {
    const std::vector<std::string>& names = RenderState::Get().sortingLayerNames;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return 0;
}

std::string SortingLayers::IDToName(int id) {
    const std::vector<std::string>& names = RenderState::Get().sortingLayerNames;
    return id >= 0 && static_cast<std::size_t>(id) < names.size() ? names[static_cast<std::size_t>(id)]
                                                                  : std::string();
}

int SortingLayers::GetLayerValueFromID(int id) {
    // Layers draw in the order they were added; ids are those places.
    return id;
}

// ---- renderers ----

void Renderer::Describe(TypeBuilder<Renderer>& type) {
    type.Field<&Renderer::materials>("materials")
        .Field<&Renderer::sortingLayer>("sortingLayerID")
        .Field<&Renderer::order>("sortingOrder")
        .Field<&Renderer::shadowCastingMode>("shadowCastingMode")
        .Field<&Renderer::receiveShadows>("receiveShadows")
        .Field<&Renderer::lightmapIndex>("lightmapIndex")
        .Field<&Renderer::lightmapScaleOffset>("lightmapScaleOffset");
}

Renderer::~Renderer() {
    LeaveList(&RenderState::renderers, this, registered);
}

void Renderer::OnEnable() {
    JoinList(&RenderState::renderers, this, registered);
}

void Renderer::OnDisable() {
    LeaveList(&RenderState::renderers, this, registered);
}

Material* Renderer::sharedMaterial() const {
    return materials.empty() ? nullptr : materials[0].Raw();
}

void Renderer::SetSharedMaterial(Material* value) {
    if (materials.empty())
        materials.emplace_back(value);
    else
        materials[0] = value;
    // The new material counts as shared again, so the next material() call copies it instead of
    // changing the caller's.
    if (!ownMaterial.empty()) ownMaterial[0] = 0;
}

Material* Renderer::material() {
    // This copies the materials of all slots, not just the first, and a pointer taken from
    // sharedMaterial() before may no longer be the one drawn.
    Materials();
    return sharedMaterial();
}

void Renderer::SetMaterial(Material* value) {
    SetSharedMaterial(value);
}

const std::vector<Ref<Material>>& Renderer::Materials() {
    // Keeps one flag per slot, with new slots starting as shared.
    ownMaterial.resize(materials.size(), 0);
    for (std::size_t i = 0; i < materials.size(); ++i) {
        // Own materials and empty slots are passed over: {A, null, B} with no flags set becomes
        // {copy of A, null, copy of B} with flags 1, 0, 1.
        if (ownMaterial[i] || !materials[i]) continue;
        Ref<Material> copy = New<Material>(*materials[i]);
        copy->SetName(materials[i]->Name() + " (Instance)");
        materials[i] = copy;
        ownMaterial[i] = 1;
    }
    return materials;
}

Matrix4x4 Renderer::DrawMatrix() const {
    return transform().localToWorldMatrix();
}

Bounds TransformBounds(const Bounds& local, const Matrix4x4& matrix) {
    const Vector3 center = math::MultiplyPoint(matrix, local.center);
    Vector3 extents(0);
    // Each column is where a local axis ends up, and summing their absolute values times the
    // extents gives the half size that holds all corners. Extents (1, 2, 3) turned 90 degrees
    // about z become (2, 1, 3).
    for (int axis = 0; axis < 3; ++axis) {
        const Vector3 column(matrix[axis]);
        extents += glm::abs(column) * local.extents[axis];
    }
    return Bounds{center, extents};
}

// ---- mesh filters and mesh renderers ----

void MeshFilter::Describe(TypeBuilder<MeshFilter>& type) {
    type.Field<&MeshFilter::meshRef>("mesh");
}

Mesh* MeshFilter::mesh() {
    // The copy has another address than the shared mesh, so a renderer batched with the shared one
    // fails the test in Batch() from here on and draws by itself.
    if (!own && meshRef) {
        const Mesh& shared = *meshRef;
        Ref<Mesh> copy = New<Mesh>();
        copy->SetVertices(shared.vertices());
        copy->SetNormals(shared.normals());
        copy->SetUV(shared.uv());
        copy->SetUV2(shared.uv2());
        copy->SetColors(shared.colors());
        copy->SetBoneWeights(shared.boneWeights());
        copy->SetBindposes(shared.bindposes());
        copy->SetSubMeshCount(shared.subMeshCount());
        for (int i = 0; i < shared.subMeshCount(); ++i) copy->SetTriangles(shared.GetTriangles(i), i);
        copy->SetBounds(shared.bounds());
        copy->SetName(shared.Name() + " Instance");
        meshRef = copy;
        own = true;
    }
    return meshRef.Raw();
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>&) {}

MeshRenderer::~MeshRenderer() = default;

const MeshRenderer::BatchPart* MeshRenderer::Batch() const {
    if (!batch) return nullptr;
    if (!filter || filter->Owner() != Owner())
        filter = Owner() ? Owner()->GetComponent<MeshFilter>() : nullptr;
    // A new mesh on the filter, or a batch whose mesh went, draws as it is again.
    if (!filter || filter->sharedMesh() != batch->source || !batch->combined) return nullptr;
    return batch.get();
}

bool MeshRenderer::isPartOfStaticBatch() const {
    return Batch() != nullptr;
}

Matrix4x4 MeshRenderer::DrawMatrix() const {
    // While batched, the renderer's own transform is not used: the combined vertices follow the
    // root, or its saved matrix once the root has gone.
    const BatchPart* part = Batch();
    if (!part) return Renderer::DrawMatrix();
    if (const Transform* root = part->root.Raw()) return root->localToWorldMatrix();
    return part->rootMatrix;
}

Mesh* MeshRenderer::DrawnMesh() const {
    if (!filter || filter->Owner() != Owner())
        filter = Owner() ? Owner()->GetComponent<MeshFilter>() : nullptr;
    return filter ? filter->sharedMesh() : nullptr;
}

Bounds MeshRenderer::bounds() const {
    if (const BatchPart* part = Batch()) return TransformBounds(part->boundsInRoot, DrawMatrix());
    const Mesh* mesh = DrawnMesh();
    // Without a mesh the box has no size and sits at the object's position.
    if (!mesh) return Bounds{transform().position(), Vector3(0)};
    return TransformBounds(mesh->bounds(), transform().localToWorldMatrix());
}

int MeshRenderer::DrawCount() const {
    // Counts the filter's sub-meshes even when batched, because the batch's ranges are indexed by
    // the same sub-mesh numbers.
    const Mesh* mesh = DrawnMesh();
    return mesh ? mesh->subMeshCount() : 0;
}

void MeshRenderer::DrawSubMesh(int subMesh) {
    Mesh* mesh = DrawnMesh();
    if (!mesh || subMesh < 0 || subMesh >= mesh->subMeshCount()) return;
    Mesh::Range range{};
    if (const BatchPart* part = Batch()) {
        if (static_cast<std::size_t>(subMesh) >= part->ranges.size()) return;
        mesh = part->combined.Raw();
        range = part->ranges[static_cast<std::size_t>(subMesh)];
    } else {
        range = mesh->SubMeshRange(subMesh);
    }
    if (!mesh->Bind()) return;
    if (range.count == 0) return;
    // The start counts indices but OpenGL wants a byte offset: a start of 6 becomes 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<std::uintptr_t>(range.start) * sizeof(std::uint32_t)));
}

}  // namespace kiln
