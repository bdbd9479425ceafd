#pragma once
// Graphics: the UI elements that draw. A graphic fills a mesh builder with its vertices in its own
// rectangle's space when its vertices are dirty; its canvas gathers those vertices into batches.

#include <cstdint>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/render/shader.h"
#include "kiln/ui/vertex_helper.h"

namespace kiln {
class Camera;
class Material;
class RectTransform;
class Texture;
}  // namespace kiln

namespace kiln::ui {

class Canvas;
class Mask;

/// A component that changes the material a graphic on its object draws with (the stencil of masks).
/// Every one on the object is asked, in the order of the object's components.
class IMaterialModifier {
public:
    virtual ~IMaterialModifier() = default;
    virtual Material* GetModifiedMaterial(Material* baseMaterial) = 0;
};

/// A component that can turn a ray away from the graphics at and below its object (a mask, outside
/// its rectangle).
class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const = 0;
};

class Graphic : public Behaviour {
public:
    static void Describe(TypeBuilder<Graphic>& type);
    ~Graphic() override;
    void OnEnable() override;
    void OnDisable() override;

    /// The shared UI material ("UI/Default"), made on first use.
    static Material* defaultGraphicMaterial();

    Color color() const { return colorValue; }
    /// An unchanged colour does nothing.
    void SetColor(Color value);
    /// The colour's alpha; setting another value keeps red, green and blue and clamps it to 0..1.
    float alpha() const { return colorValue.a; }
    void SetAlpha(float value);
    /// Draws in grey; a change re-meshes.
    bool grey() const { return greyValue; }
    void SetGrey(bool value);
    /// The material set, or the default UI material.
    Material* material() const;
    void SetMaterial(Material* value);
    /// The material the canvas draws with: the material as the material modifiers on this object
    /// change it.
    Material* materialForRendering();
    /// The texture drawn; null draws white (a plain coloured graphic).
    virtual Texture* mainTexture() const;

    /// The tint the graphic is drawn with on top of its colour (white at first): what selectables fade
    /// between to show their states. It is written into the canvas's vertices without re-meshing.
    Color tint() const { return tintValue; }
    /// Fades the tint to `target` over `duration` seconds (real seconds when `ignoreTimeScale`); only
    /// its red, green and blue unless `useAlpha`, only its alpha unless `useRGB`. A duration of 0 or
    /// less sets it at once. The fade moves on once a frame, when the graphic's canvas is updated.
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha,
                        bool useRGB = true);
    /// Fades the tint's alpha alone.
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    bool raycastTarget = true;

    RectTransform& rectTransform() const;
    /// The nearest canvas at or above this graphic, or null.
    Canvas* canvas() const;
    /// Place in its canvas's drawing order, -1 when not gathered.
    int depth() const { return depthValue; }

    /// The mesh is made again before the next draw.
    void SetVerticesDirty();
    /// The material or texture changed: the canvas gathers its batches again.
    void SetMaterialDirty();
    bool verticesDirty() const { return dirty; }

    /// Whether a screen point falls inside this graphic's rectangle, seen through `eventCamera`
    /// (null: screen space overlay), and every enabled ray filter at and above it lets it through.
    virtual bool Raycast(Vector2 screenPoint, const Camera* eventCamera) const;

    /// The rectangle, its corners on whole screen pixels when its canvas draws pixel perfect.
    Rect GetPixelAdjustedRect() const;
    /// Sizes the rectangle to what this graphic shows at its natural size; nothing by default.
    virtual void SetNativeSize() {}

    /// Marks the vertices and the material dirty.
    void SetAllDirty();

    /// Makes the mesh now: OnPopulateMesh, then the enabled mesh modifiers on this object.
    void Rebuild();
    /// The mesh made by the last Rebuild, in the rectangle's space.
    const VertexHelper& Mesh() const { return built; }
    /// Extra vertex channels this graphic needs from its canvas.
    virtual std::uint32_t RequiredShaderChannels() const;

protected:
    /// Fills the mesh builder. The default is one quad over the rectangle in the graphic's colour.
    virtual void OnPopulateMesh(VertexHelper& helper);
    /// Sets a field that shapes the mesh; a new value makes the mesh again.
    template <class T>
    void Change(T& field, T value) {
        if (field == value) return;
        field = value;
        SetVerticesDirty();
    }

private:
    friend class Canvas;
    /// Moves a running fade on by this frame's time, once a frame; sets `tintChanged` when it moved.
    void StepFade();

    Color colorValue{1, 1, 1, 1};
    Color tintValue{1, 1, 1, 1};
    struct Fade {
        Color from, to;
        float elapsed = 0, duration = 0;
        std::int64_t frame = -1;  ///< The last frame it moved on.
        bool unscaled = false;
        bool running = false;
    } fade;
    bool tintChanged = false;  ///< The canvas has yet to write the new tint.
    Ref<Material> materialRef;
    bool greyValue = false;

    bool dirty = true;
    bool queued = false;  ///< On its canvas's list of dirty graphics.
    int depthValue = -1;
    mutable Canvas* canvasCache = nullptr;
    VertexHelper built;
    // What the canvas batched last: where, from which space, in which batch shape.
    Matrix4x4 batchedWorld{0};
    Matrix4x4 batchedMatrix{0};
    Rect batchedRect;
    std::size_t batchedVertex = 0;
    std::size_t batchedIndex = 0;  ///< Where its triangles start in the canvas's indices.
    int batchedVertexCount = -1;
    int batchedIndexCount = -1;
    float batchedAlpha = 1;
    const Material* batchedMaterial = nullptr;  ///< The material and texture it was batched with.
    const Texture* batchedTexture = nullptr;
};

/// The graphics that masks clip: images, raw images and texts. Below an enabled mask such a graphic
/// draws with a stencil test of its mask depth, so that it shows only where every mask above it drew.
class MaskableGraphic : public Graphic, public IMaterialModifier {
public:
    static void Describe(TypeBuilder<MaskableGraphic>& type);
    ~MaskableGraphic() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Whether masks above clip this graphic.
    bool maskable() const { return maskableValue; }
    void SetMaskable(bool value);
    /// The stencil mask on this graphic's own object, linked when either of them woke; null once the
    /// mask is gone.
    Mask* mask() const;

    /// Below a mask: the material with the stencil test of this graphic's depth, unless an enabled mask
    /// on its own object draws it (that mask makes its own).
    Material* GetModifiedMaterial(Material* baseMaterial) override;
    /// The masks above changed: the material is made again before the next draw.
    void RecalculateMasking();

private:
    friend class Mask;
    Ref<Mask> m_Mask;
    Material* maskMaterial = nullptr;  ///< Held from the stencil materials; released when replaced.
    bool maskableValue = true;
};

/// The base of components that change the mesh of the graphic on their object; turning one on or
/// off re-meshes the graphic.
class BaseMeshEffect : public Behaviour, public IMeshModifier {
public:
    void OnEnable() override;
    void OnDisable() override;

protected:
    Graphic* graphic() const;
};

}  // namespace kiln::ui
