#pragma once
// What cameras draw: renderers on scene objects, with their materials, sorting and culling bounds.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/render/mesh.h"
#include "kiln/render/shader.h"

namespace kiln {

class Camera;

/// Named sorting layers, drawn in the order they were added; "Default" (id 0) is always there.
class SortingLayers {
public:
    /// Adds a layer after the others (the project's settings); returns its id. A known name keeps its id.
    static int Add(std::string_view name);
    /// The id of a layer by name, or 0 ("Default") when none has it.
    static int NameToID(std::string_view name);
    static std::string IDToName(int id);
    /// The layer's place in the drawing order.
    static int GetLayerValueFromID(int id);
};

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

/// A component that draws something. Renderers register with the drawing code while enabled.
class Renderer : public Behaviour {
public:
    static void Describe(TypeBuilder<Renderer>& type);
    ~Renderer() override;

    void OnEnable() override;
    void OnDisable() override;

    /// The first material, made this renderer's own on first call (a copy of the shared one).
    Material* material();
    void SetMaterial(Material* value);
    Material* sharedMaterial() const;
    void SetSharedMaterial(Material* value);
    const std::vector<Ref<Material>>& sharedMaterials() const { return materials; }
    void SetSharedMaterials(std::vector<Ref<Material>> value) { materials = std::move(value); }
    /// Every material made this renderer's own.
    const std::vector<Ref<Material>>& Materials();

    int sortingLayerID() const { return sortingLayer; }
    void SetSortingLayerID(int id) { sortingLayer = id; }
    std::string sortingLayerName() const { return SortingLayers::IDToName(sortingLayer); }
    void SetSortingLayerName(std::string_view name) { sortingLayer = SortingLayers::NameToID(name); }
    int sortingOrder() const { return order; }
    void SetSortingOrder(int value) { order = value; }

    /// Values applied over the materials' for this renderer alone.
    void SetPropertyBlock(const MaterialPropertyBlock& block) { properties = block; }
    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = properties; }
    const MaterialPropertyBlock& PropertyBlock() const { return properties; }

    /// Whether the renderer was in some camera's view when last drawn.
    bool isVisible() const { return visible; }

    /// The world-space box used for culling.
    virtual Bounds bounds() const = 0;
    /// Issues the draw of one sub-mesh with the bound material state (the drawing code calls this).
    virtual void DrawSubMesh(int subMesh) = 0;
    /// How many sub-meshes the renderer draws.
    virtual int DrawCount() const = 0;
    /// The matrix that places the drawn vertices: the object's, or identity for a renderer that makes
    /// its vertices in world space.
    virtual Matrix4x4 DrawMatrix() const;
    /// Values the renderer gives its own draws (a sprite's texture); the property block wins over them.
    virtual const PropertySheet* OwnProperties() const { return nullptr; }
    /// Whether materials past the sub-mesh count draw the last sub-mesh once more each, in slot order
    /// (a see-through or outline look layered over a mesh). Otherwise they are not drawn.
    virtual bool LayersExtraMaterials() const { return false; }

    // Stored as scenes give them; the drawing has no shadows.
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    /// The light map drawn with (see LightmapSettings); -1 for none.
    std::int32_t lightmapIndex = -1;
    /// Where the renderer's part of the light map lies: xy scale, zw offset of the second texture
    /// coordinates.
    Vector4 lightmapScaleOffset{1, 1, 0, 0};

    bool visible = false;

protected:
    std::vector<Ref<Material>> materials;
    std::vector<std::uint8_t> ownMaterial;  ///< Per material: made by material() for this renderer.
    MaterialPropertyBlock properties;
    std::int32_t sortingLayer = 0;
    std::int32_t order = 0;
    bool registered = false;
};

class MeshFilter : public Component {
public:
    static void Describe(TypeBuilder<MeshFilter>& type);
    Mesh* sharedMesh() const { return meshRef.Raw(); }
    void SetSharedMesh(Mesh* value) { meshRef = value; }
    /// The mesh, made this filter's own on first call (a copy of the shared one).
    Mesh* mesh();
    void SetMesh(Mesh* value) { meshRef = value; }

private:
    Ref<Mesh> meshRef;
    bool own = false;
};

class MeshRenderer : public Renderer {
public:
    static void Describe(TypeBuilder<MeshRenderer>& type);
    ~MeshRenderer() override;
    Bounds bounds() const override;
    void DrawSubMesh(int subMesh) override;
    int DrawCount() const override;
    Matrix4x4 DrawMatrix() const override;
    bool LayersExtraMaterials() const override { return true; }

    /// Whether static batching drew this renderer's mesh into a combined one (see StaticBatchingUtility).
    bool isPartOfStaticBatch() const;

    /// This renderer's share of a static batch: its sub-meshes' index ranges in the combined mesh, whose
    /// vertices lie in the space of the batch's root.
    struct BatchPart {
        Ref<Mesh> combined;
        const Mesh* source = nullptr;  ///< The filter's mesh when batched; another mesh leaves the batch.
        Ref<Transform> root;           ///< Null: the combined vertices are in world space.
        Matrix4x4 rootMatrix{1};       ///< The root's placement when batched, should it go.
        Bounds boundsInRoot;
        std::vector<Mesh::Range> ranges;
    };
    /// The part, while this renderer still draws its batched mesh; null otherwise.
    const BatchPart* Batch() const;

private:
    friend class StaticBatchingUtility;
    Mesh* DrawnMesh() const;
    mutable MeshFilter* filter = nullptr;
    std::unique_ptr<BatchPart> batch;
};

/// Shared drawing helpers for renderers: the world box of a local box under a matrix.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& matrix);

}  // namespace kiln
