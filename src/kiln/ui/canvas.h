#pragma once
// Canvases: the roots under which UI graphics are gathered, batched and drawn.
//
// A canvas draws its graphics in hierarchy order. Consecutive graphics that share a material and a
// texture go into one batch, and each batch is one draw call. A canvas rebuilds a graphic's mesh only
// when the graphic says it changed. A graphic whose new mesh has the shape of the old one (as many
// vertices and triangles, the same material and texture) is written over its old vertices, and only
// those go to the GPU; the batches are gathered again only when a shape, a material, a mask or the
// membership changed. A frame in which nothing changed costs a comparison per graphic.
//
// Screen space overlay canvases are drawn after every camera, over the whole screen, in canvas units of
// pixels divided by the scale factor. Screen space camera canvases stand `planeDistance` in front of
// their camera and fill its view; without a camera they draw as overlays. World space canvases are
// drawn by every camera whose culling mask holds their layer.

#include <cstdint>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/render/camera.h"
#include "kiln/render/mesh.h"
#include "kiln/render/shader.h"

namespace kiln {
class Camera;
class Mesh;
class RectTransform;
}  // namespace kiln

namespace kiln::ui {

class Graphic;
class Mask;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

/// Vertex channels beyond position, colour and the first texture coordinate that a canvas passes to
/// its shaders.
struct AdditionalCanvasShaderChannels {
    static constexpr std::uint32_t None = 0;
    static constexpr std::uint32_t TexCoord1 = 1;
    static constexpr std::uint32_t TexCoord2 = 2;
    static constexpr std::uint32_t TexCoord3 = 4;
    static constexpr std::uint32_t Normal = 8;
    static constexpr std::uint32_t Tangent = 16;
};

/// Counts for tests and the benchmark.
struct CanvasStats {
    std::int64_t meshRebuilds = 0;   ///< Graphics whose mesh was made again.
    std::int64_t batchRebuilds = 0;  ///< Times the batches were gathered again from every graphic.
    std::int64_t patches = 0;        ///< Graphics written into their place in unchanged batches.
};

class Canvas : public Behaviour {
public:
    static void Describe(TypeBuilder<Canvas>& type);
    Canvas();
    ~Canvas() override;
    void OnEnable() override;
    void OnDisable() override;
    /// The batched mesh is the canvas's own: it goes with the canvas.
    void OnDestroy() override;

    RenderMode renderMode() const { return mode; }
    void SetRenderMode(RenderMode value);
    Camera* worldCamera() const;
    void SetWorldCamera(Camera* camera);
    float planeDistance() const { return distance; }
    void SetPlaneDistance(float value) { distance = value; }
    int sortingOrder() const { return order; }
    void SetSortingOrder(int value) { order = value; }
    /// Canvas units per pixel on screen; set by a CanvasScaler when there is one.
    float scaleFactor() const { return scale; }
    void SetScaleFactor(float value);
    float referencePixelsPerUnit() const { return pixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value) { pixelsPerUnit = value; }
    std::uint32_t additionalShaderChannels() const { return channels; }
    void SetAdditionalShaderChannels(std::uint32_t value);
    /// Whether points and rectangles are snapped to whole screen pixels (RectTransformUtility's
    /// PixelAdjustPoint and PixelAdjustRect); a world space canvas never is.
    bool pixelPerfect = false;

    /// The camera whose view maps screen points onto this canvas: null for an overlay.
    Camera* EventCamera() const;
    /// Whether no other canvas is above this one.
    bool isRootCanvas() const;
    /// The canvas's graphics in drawing order (gathered on the last update).
    const std::vector<Graphic*>& Graphics() const { return graphics; }
    /// Draw calls of the last draw.
    int drawCallCount() const { return lastDrawCalls; }
    /// The mesh that holds the batched vertices, in canvas space, with a sub-mesh a batch; made by the
    /// first update.
    Mesh* batchMesh() const { return mesh.Raw(); }
    const CanvasStats& Stats() const { return stats; }

    /// Brings the canvas's place, meshes and batches up to date (drawing does this first).
    void UpdateCanvas();
    /// Draws the batches with the given view and projection into the bound target.
    void Draw(const Matrix4x4& view, const Matrix4x4& projection);

    // Called by graphics.
    void GraphicsChanged() { membershipDirty = true; }
    /// The graphic at `depth` has to make its mesh again.
    void VerticesChanged(int depth) {
        if (depth >= 0 && static_cast<std::size_t>(depth) < watches.size())
            watches[static_cast<std::size_t>(depth)].dirty = true;
    }
    /// The graphic at `depth` has a new tint, or one that fades.
    void TintChanged(int depth) {
        if (depth >= 0 && static_cast<std::size_t>(depth) < watches.size())
            watches[static_cast<std::size_t>(depth)].tint = true;
    }
    void BatchesChanged() { batchesDirty = true; }
    /// A graphic is leaving: it is dropped from the drawing order now.
    void RemoveGraphic(Graphic* graphic);
    /// A canvas group's alpha changed: every vertex colour is gathered again.
    void ColorsChanged() { batchesDirty = true; }

private:
    struct Batch {
        Ref<Material> material;
        Ref<Texture> texture;
        int firstIndex;
        int indexCount;
    };
    void PlaceOnScreen();
    void Gather();
    void Rebatch();
    void Upload();
    /// Adds a graphic's triangles (at its vertices) to the batches, drawn with `material`.
    void AddTriangles(const Graphic& graphic, Material* material);
    void WriteGraphic(const Graphic& graphic, std::size_t firstVertex, float alpha);
    bool SameBatchShape(const Graphic& graphic) const;

    RenderMode mode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> camera;
    float distance = 100;
    std::int32_t order = 0;
    float scale = 1;
    float pixelsPerUnit = 100;
    std::uint32_t channels = AdditionalCanvasShaderChannels::None;

    bool listed = false;
    bool membershipDirty = true;
    bool batchesDirty = true;
    std::vector<Graphic*> graphics;
    /// Beside each graphic: what tells whether it needs looking at.
    struct Watch {
        const RectTransform* rect;
        std::uint32_t changes;  ///< Its transform's change count when last looked at.
        bool dirty;             ///< Its mesh is to be made again.
        bool tint;              ///< Its tint changed or is fading.
    };
    std::vector<Watch> watches;
    std::vector<Batch> batches;
    // The batched vertices, in canvas space, and their indices.
    std::vector<Vector3> positions;
    std::vector<Color> colors;
    std::vector<Vector2> uv0;
    std::vector<Vector2> uv1;
    std::vector<Vector3> normals;
    std::vector<int> indices;
    /// The masks open while batching: each one's graphic, drawn once more to close it after the last
    /// graphic below it.
    std::vector<std::pair<Graphic*, Mask*>> openMasks;
    bool usesStencil = false;
    Ref<Mesh> mesh;
    Matrix4x4 placedWorld{0};  ///< The canvas's world matrix at the last update, and its inverse.
    Matrix4x4 toCanvas{1};
    MaterialPropertyBlock block;
    std::uint32_t meshChannels = 0;
    int lastDrawCalls = 0;
    CanvasStats stats;
};

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0 };

/// Sets its canvas's scale factor from the screen size.
class CanvasScaler : public Behaviour {
public:
    static void Describe(TypeBuilder<CanvasScaler>& type);

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;  ///< With a constant pixel size.
    float referencePixelsPerUnit = 100;
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0 matches the width, 1 the height, between them a blend on a logarithmic scale.
    float matchWidthOrHeight = 0;

    /// The scale factor for a screen of that size.
    float ScaleFor(Vector2 screen) const;
};

/// Alpha, interactivity and ray blocking for a subtree of UI elements.
class CanvasGroup : public Behaviour {
public:
    static void Describe(TypeBuilder<CanvasGroup>& type);
    void OnEnable() override;
    void OnDisable() override;

    float alpha() const { return alphaValue; }
    /// Clamped to 0..1.
    void SetAlpha(float value);
    bool interactable = true;
    bool blocksRaycasts = true;
    /// Groups above this one are not counted.
    bool ignoreParentGroups = false;

    /// The product of the alphas of the enabled groups on `sceno` and above it.
    static float AlphaAt(const Sceno& sceno);
    /// Whether the enabled groups on `sceno` and above it let rays through to it.
    static bool BlocksRaycastsAt(const Sceno& sceno);
    static bool InteractableAt(const Sceno& sceno);

private:
    void Changed();
    static bool AllAt(const Sceno& sceno, bool CanvasGroup::*flag);
    float alphaValue = 1;
};

}  // namespace kiln::ui
