#pragma once
// Images: a sprite drawn over the rectangle in one of four ways, and raw images: a whole texture with a
// uv rectangle.
//
// Simple stretches the sprite over the rectangle (or keeps its aspect), turned or mirrored by
// `rotation`; a sprite whose mesh is not a plain quad draws its own triangles while `enablePolygon` is
// on. Sliced keeps the sprite's border at its size and stretches the middle; with `slicedFilled` it is
// also cut by a horizontal or vertical fill. Tiled repeats the sprite's middle at its size (inside its
// border, which is sliced). Filled shows `fillAmount` of the sprite: a horizontal or vertical strip
// from one side, or a sector swept round a corner (Radial90), the middle of a side (Radial180) or the
// centre (Radial360), from `fillOrigin`, clockwise or not.
//
// Sizes: the sprite's pixels are the canvas's reference pixels per unit over the sprite's; paddings
// are in sprite pixels, `spritePadding` (left, bottom, right, top) is added to the sprite's own.

#include <cstdint>

#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/render/texture.h"
#include "kiln/ui/graphic.h"

namespace kiln {
class Sprite;
class Texture;
}  // namespace kiln

namespace kiln::ui {

class Image : public MaskableGraphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    /// Fill origins by method: Horizontal Left 0, Right 1; Vertical Bottom 0, Top 1; Radial90 BottomLeft
    /// 0, TopLeft 1, TopRight 2, BottomRight 3; Radial180 Bottom 0, Left 1, Top 2, Right 3; Radial360
    /// Bottom 0, Right 1, Top 2, Left 3.
    enum class Rotation {
        None = 0,
        Rotation90 = 1,
        Rotation180 = 2,
        Rotation270 = 3,
        FlipHorizontal = 4,
        FlipVertical = 5
    };

    static void Describe(TypeBuilder<Image>& type);
    /// No overlay.
    static constexpr Color DEFAULT_OVERLAY_COLOR{0, 0, 0, 0};

    Sprite* sprite() const;
    void SetSprite(Sprite* value);
    /// Shown instead of the sprite while set.
    Sprite* overrideSprite() const;
    void SetOverrideSprite(Sprite* value);
    /// The override sprite, else the sprite.
    Sprite* activeSprite() const;

    Type type() const { return typeValue; }
    void SetType(Type value) { Change(typeValue, value); }
    bool preserveAspect() const { return preserveAspectValue; }
    void SetPreserveAspect(bool value) { Change(preserveAspectValue, value); }
    bool fillCenter() const { return fillCenterValue; }
    void SetFillCenter(bool value) { Change(fillCenterValue, value); }
    FillMethod fillMethod() const { return fillMethodValue; }
    void SetFillMethod(FillMethod value);
    /// From 0 to 1; other values are clamped, and a value that is not a number is ignored.
    float fillAmount() const { return fillAmountValue; }
    void SetFillAmount(float value);
    bool fillClockwise() const { return clockwise; }
    void SetFillClockwise(bool value) { Change(clockwise, value); }
    int fillOrigin() const { return origin; }
    void SetFillOrigin(int value) { Change(origin, value); }

    Rotation rotation() const { return rotationValue; }
    void SetRotation(Rotation value) { Change(rotationValue, value); }
    /// Stored without re-meshing: it shows from the next change that does.
    Vector4 spritePadding() const { return padding; }
    void SetSpritePadding(Vector4 value) { padding = value; }
    Color overlayColor() const { return overlay; }
    void SetOverlayColor(Color value) { Change(overlay, value); }
    bool slicedFilled() const { return slicedFilledValue; }
    void SetSlicedFilled(bool value) { Change(slicedFilledValue, value); }
    /// One switch for every image; setting it re-meshes the image it was set through.
    bool enablePolygon() const;
    void SetEnablePolygon(bool value);

    bool hasBorder() const;
    /// Sprite pixels per canvas unit.
    float pixelsPerUnit() const;
    /// The sprite's size in canvas units.
    float preferredWidth() const;
    float preferredHeight() const;
    /// Sizes the rectangle to the sprite's.
    void SetNativeSize() override;

    Texture* mainTexture() const override;
    std::uint32_t RequiredShaderChannels() const override;

    // Mesh steps.
    /// The simple image of a sprite with a mesh of its own: its triangles over the drawing rectangle.
    void GeneratePolygonSprite(VertexHelper& helper, bool preserveAspect) const;
    /// A point of the drawing rectangle (x0, y0, x1, y1) at fractions (x, y), turned by the rotation.
    Vector3 CalPosition(Vector4 bound, float x, float y) const;
    /// Writes the overlay colour and the grey flag into every vertex, unless grey is off and the
    /// overlay is the default.
    void ApplyOverlayColorAndGrey(VertexHelper& helper) const;

protected:
    void OnPopulateMesh(VertexHelper& helper) override;

private:
    /// The rectangle the sprite is drawn in (x0, y0, x1, y1), its paddings taken off.
    Vector4 DrawingDimensions(bool shouldPreserveAspect) const;
    void SimpleSprite(VertexHelper& helper, bool shouldPreserveAspect) const;
    void SlicedSprite(VertexHelper& helper) const;
    void TiledSprite(VertexHelper& helper) const;
    void FilledSprite(VertexHelper& helper) const;
    /// The border in canvas units, shrunk to fit a rectangle smaller than it.
    Vector4 AdjustedBorders(Vector4 border, const Rect& rect) const;

    Ref<Sprite> spriteRef;
    Ref<Sprite> overrideRef;
    Type typeValue = Type::Simple;
    bool preserveAspectValue = false;
    bool fillCenterValue = true;
    FillMethod fillMethodValue = FillMethod::Radial360;
    float fillAmountValue = 1;
    bool clockwise = true;
    std::int32_t origin = 0;
    Rotation rotationValue = Rotation::None;
    Vector4 padding{0};
    Color overlay = DEFAULT_OVERLAY_COLOR;
    bool slicedFilledValue = false;
};

class RawImage : public MaskableGraphic {
public:
    static void Describe(TypeBuilder<RawImage>& type);
    Texture* texture() const { return textureRef.Raw(); }
    void SetTexture(Texture* value);
    Rect uvRect() const { return uv; }
    void SetUVRect(Rect value);
    Texture* mainTexture() const override;
    /// Sizes the rectangle to the texture's part that it shows.
    void SetNativeSize() override;

protected:
    void OnPopulateMesh(VertexHelper& helper) override;

private:
    Ref<Texture> textureRef;
    Rect uv{0, 0, 1, 1};
};

}  // namespace kiln::ui
