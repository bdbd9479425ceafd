#pragma once
// Images: a picture from a texture, drawn simple (stretched over the rectangle) or sliced (its border
// kept at its size and the middle stretched); raw images: a whole texture with a uv rectangle.

#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/render/texture.h"
#include "kiln/ui/graphic.h"

namespace kiln {
class Sprite;
class Texture;
class Texture2D;
}  // namespace kiln

namespace kiln::ui {

/// The part of a texture an image draws, with its border for slicing: what a sprite gives, for callers
/// that have only a texture.
struct ImageSource {
    static void Describe(TypeBuilder<ImageSource>& type);
    Ref<Texture> texture;
    Rect rect;          ///< In the texture's pixels from its bottom-left corner; empty: all of it.
    Vector4 border{0};  ///< Left, bottom, right, top, in pixels.
    float pixelsPerUnit = 100;

    /// The rect, or the whole texture when the rect is empty.
    Rect PixelRect() const;
};

class Image : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1 };

    static void Describe(TypeBuilder<Image>& type);
    /// No overlay.
    static constexpr Color DEFAULT_OVERLAY_COLOR{0, 0, 0, 0};

    const ImageSource& sprite() const { return source; }
    void SetSprite(ImageSource value);
    /// The sprite's part of its texture, its border and its pixels per unit; null clears the picture.
    void SetSprite(const Ref<Sprite>& value);
    /// A picture shown instead of the sprite while set (a selectable's sprite swap sets it); null
    /// shows the sprite again.
    void SetOverrideSprite(const Ref<Sprite>& value);
    /// The override, empty while there is none.
    const ImageSource& overrideSprite() const { return overrideSource; }
    Type type() const { return typeValue; }
    void SetType(Type value);
    bool fillCenter() const { return fillCenterValue; }
    void SetFillCenter(bool value);
    Color overlayColor() const { return overlay; }
    void SetOverlayColor(Color value);

    Texture* mainTexture() const override;
    std::uint32_t RequiredShaderChannels() const override;
    /// Writes the overlay colour and the grey flag into every vertex, unless grey is off and the
    /// overlay is the default.
    void ApplyOverlayColorAndGrey(VertexHelper& helper) const;

protected:
    void OnPopulateMesh(VertexHelper& helper) override;

private:
    void SimpleQuad(VertexHelper& helper, Rect rect, Vector4 uv) const;
    void Sliced(VertexHelper& helper, Rect rect) const;
    /// What is drawn: the override while there is one, else the sprite.
    const ImageSource& active() const { return overridden ? overrideSource : source; }
    ImageSource source;
    ImageSource overrideSource;
    bool overridden = false;
    Type typeValue = Type::Simple;
    bool fillCenterValue = true;
    Color overlay = DEFAULT_OVERLAY_COLOR;
};

class RawImage : public Graphic {
public:
    static void Describe(TypeBuilder<RawImage>& type);
    Texture* texture() const { return textureRef.Raw(); }
    void SetTexture(Texture* value);
    Rect uvRect() const { return uv; }
    void SetUVRect(Rect value);
    Texture* mainTexture() const override;

protected:
    void OnPopulateMesh(VertexHelper& helper) override;

private:
    Ref<Texture> textureRef;
    Rect uv{0, 0, 1, 1};
};

}  // namespace kiln::ui
