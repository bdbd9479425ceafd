#pragma once
// Stencil masks: a mask shows the graphics below it only where its own graphic draws.
//
// The stencil buffer counts masks. A mask at depth d (the enabled masks above it) draws its graphic
// where the stencil holds d and raises it to d + 1 there; the maskable graphics below it draw where it
// holds d + 1; after the last of them the mask draws its graphic once more, invisibly, lowering the
// count again. Masks nest up to 254 deep, and one shaped like its sprite clips to that shape (fragments
// that are wholly transparent write nothing). Rays outside a mask's rectangle reach nothing below it.

#include <cstdint>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/render/shader.h"
#include "kiln/ui/graphic.h"

namespace kiln::ui {

/// Materials with stencil settings made from base materials, shared while used: each Add is paired
/// with a Remove of what it returned.
class StencilMaterial {
public:
    /// A copy of `base` whose stencil test compares `stencilRef` with `compare` (through `readMask`),
    /// does `operation` where it passes (writing through `writeMask`) and writes `colorWriteMask`. A
    /// base whose shader has no stencil properties ("_Stencil" and the rest) is returned as it is, with
    /// a warning. Null gives null.
    static Material* Add(Material* base, int stencilRef, StencilOp operation, CompareFunction compare,
                         int colorWriteMask, int readMask = 255, int writeMask = 255);
    /// Gives back a material from Add; the last give-back destroys it. Null and other materials are
    /// ignored.
    static void Remove(Material* material);
    /// Materials made and not given back (for tests).
    static int Count();
};

class Mask : public Behaviour, public IMaterialModifier, public ICanvasRaycastFilter {
public:
    static void Describe(TypeBuilder<Mask>& type);
    ~Mask() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Whether the mask's own graphic shows (it clips either way).
    bool showMaskGraphic() const { return showGraphic; }
    void SetShowMaskGraphic(bool value);
    /// The graphic on the mask's object, which gives the mask its shape.
    Graphic* graphic() const;
    RectTransform& rectTransform() const;
    /// Enabled, on an active object, with a graphic.
    bool MaskEnabled() const;

    Material* GetModifiedMaterial(Material* baseMaterial) override;
    /// The material that takes the mask's shape back out of the stencil after the graphics below it;
    /// made with the mask's own material.
    Material* unmaskMaterial() const { return unmask; }
    bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const override;

    /// The enabled masks above `transform` (not counting its own object), up to its canvas's object.
    static int StencilDepth(const Transform& transform);
    /// Tells the maskable graphics at and below `transform` that the masks above them changed.
    static void NotifyStencilStateChanged(const Transform& transform);

private:
    void Changed();
    bool showGraphic = true;
    Material* maskMaterial = nullptr;
    Material* unmask = nullptr;
};

}  // namespace kiln::ui
