#include "kiln/ui/image.h"

#include <algorithm>

#include "kiln/core/sceno.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "kiln/ui/canvas.h"

namespace kiln::ui {

namespace {

/// Four vertices (x0, y0), (x0, y1), (x1, y1), (x1, y0) and the triangles (0, 1, 2), (2, 3, 0).
void AddQuad(VertexHelper& helper, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color) {
    UIVertex quad[4];
    const Vector2 corners[4] = {{min.x, min.y}, {min.x, max.y}, {max.x, max.y}, {max.x, min.y}};
    const Vector2 uvs[4] = {{uvMin.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = Vector3(corners[i], 0);
        quad[i].color = color;
        quad[i].uv0 = uvs[i];
    }
    helper.AddUIVertexQuad(quad);
}

}  // namespace

void ImageSource::Describe(TypeBuilder<ImageSource>& type) {
    type.Field<&ImageSource::texture>("texture")
        .Field<&ImageSource::rect>("rect")
        .Field<&ImageSource::border>("border")
        .Field<&ImageSource::pixelsPerUnit>("pixelsPerUnit");
}

Rect ImageSource::PixelRect() const {
    if (rect.width > 0 && rect.height > 0) return rect;
    const Texture* picture = texture.Raw();
    if (!picture) return {};
    return {0, 0, static_cast<float>(picture->width()), static_cast<float>(picture->height())};
}

// ---- images ----

void Image::Describe(TypeBuilder<Image>& type) {
    type.Field<&Image::source>("sprite")
        .Field<&Image::typeValue>("type")
        .Field<&Image::fillCenterValue>("fillCenter")
        .Field<&Image::overlay>("overlayColor");
}

void Image::SetSprite(ImageSource value) {
    const bool newTexture = value.texture != source.texture;
    source = std::move(value);
    SetVerticesDirty();
    if (newTexture) SetMaterialDirty();
}

namespace {

ImageSource SourceOf(const Sprite* sprite) {
    ImageSource from;
    if (sprite) {
        from.texture = sprite->texture();
        from.rect = sprite->textureRect();
        from.border = sprite->border();
        from.pixelsPerUnit = sprite->pixelsPerUnit();
    }
    return from;
}

}  // namespace

void Image::SetSprite(const Ref<Sprite>& value) {
    SetSprite(SourceOf(value.Raw()));
}

void Image::SetOverrideSprite(const Ref<Sprite>& value) {
    const Texture* before = active().texture.Raw();
    overridden = static_cast<bool>(value);
    overrideSource = SourceOf(value.Raw());
    SetVerticesDirty();
    if (active().texture.Raw() != before) SetMaterialDirty();
}

void Image::SetType(Type value) {
    if (value == typeValue) return;
    typeValue = value;
    SetVerticesDirty();
}

void Image::SetFillCenter(bool value) {
    if (value == fillCenterValue) return;
    fillCenterValue = value;
    SetVerticesDirty();
}

void Image::SetOverlayColor(Color value) {
    if (value == overlay) return;
    overlay = value;
    SetVerticesDirty();
}

Texture* Image::mainTexture() const {
    return active().texture.Raw();
}

std::uint32_t Image::RequiredShaderChannels() const {
    if (!grey() && overlay == DEFAULT_OVERLAY_COLOR) return 0;
    return AdditionalCanvasShaderChannels::TexCoord1 | AdditionalCanvasShaderChannels::Normal;
}

void Image::ApplyOverlayColorAndGrey(VertexHelper& helper) const {
    if (!grey() && overlay == DEFAULT_OVERLAY_COLOR) return;
    helper.SetUINormal({overlay.r, overlay.g, overlay.b});
    helper.SetUIVertexUv1({overlay.a, grey() ? 1.0f : 0.0f});
}

void Image::OnPopulateMesh(VertexHelper& helper) {
    const ImageSource& shown = active();
    const Texture* picture = shown.texture.Raw();
    const Rect pixels = shown.PixelRect();
    if (!picture || pixels.width <= 0 || pixels.height <= 0) {
        // Without a picture: the plain quad of the graphic's colour.
        Graphic::OnPopulateMesh(helper);
        return;
    }
    const Rect rect = rectTransform().rect();
    const Vector4 border = shown.border;
    if (typeValue == Type::Sliced && (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0))
        Sliced(helper, rect);
    else {
        const auto w = static_cast<float>(picture->width()), h = static_cast<float>(picture->height());
        SimpleQuad(helper, rect,
                   {pixels.xMin() / w, pixels.yMin() / h, pixels.xMax() / w, pixels.yMax() / h});
    }
    ApplyOverlayColorAndGrey(helper);
}

void Image::SimpleQuad(VertexHelper& helper, Rect rect, Vector4 uv) const {
    AddQuad(helper, {rect.xMin(), rect.yMin()}, {rect.xMax(), rect.yMax()}, {uv.x, uv.y}, {uv.z, uv.w},
            color());
}

void Image::Sliced(VertexHelper& helper, Rect rect) const {
    const ImageSource& shown = active();
    const Texture& picture = *shown.texture;
    const auto w = static_cast<float>(picture.width()), h = static_cast<float>(picture.height());
    const Rect pixels = shown.PixelRect();
    const Vector4 border = shown.border;  // Left, bottom, right, top.
    const float uvX[4] = {pixels.xMin() / w, (pixels.xMin() + border.x) / w, (pixels.xMax() - border.z) / w,
                          pixels.xMax() / w};
    const float uvY[4] = {pixels.yMin() / h, (pixels.yMin() + border.y) / h, (pixels.yMax() - border.w) / h,
                          pixels.yMax() / h};
    // The border in canvas units; when the rectangle is smaller than both borders they shrink together.
    const Canvas* owner = canvas();
    const float units =
        (owner ? owner->referencePixelsPerUnit() : 100) / std::max(shown.pixelsPerUnit, 1e-4f);
    float left = border.x * units, right = border.z * units, bottom = border.y * units,
          top = border.w * units;
    if (left + right > rect.width && left + right > 0) {
        const float fit = rect.width / (left + right);
        left *= fit;
        right *= fit;
    }
    if (bottom + top > rect.height && bottom + top > 0) {
        const float fit = rect.height / (bottom + top);
        bottom *= fit;
        top *= fit;
    }
    const float x[4] = {rect.xMin(), rect.xMin() + left, rect.xMax() - right, rect.xMax()};
    const float y[4] = {rect.yMin(), rect.yMin() + bottom, rect.yMax() - top, rect.yMax()};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) {
            if (column == 1 && row == 1 && !fillCenterValue) continue;
            if (x[column + 1] <= x[column] || y[row + 1] <= y[row]) continue;
            AddQuad(helper, {x[column], y[row]}, {x[column + 1], y[row + 1]}, {uvX[column], uvY[row]},
                    {uvX[column + 1], uvY[row + 1]}, color());
        }
}

// ---- raw images ----

void RawImage::Describe(TypeBuilder<RawImage>& type) {
    type.Field<&RawImage::textureRef>("texture").Field<&RawImage::uv>("uvRect");
}

void RawImage::SetTexture(Texture* value) {
    if (textureRef == value) return;
    textureRef = value;
    SetMaterialDirty();
}

void RawImage::SetUVRect(Rect value) {
    if (value == uv) return;
    uv = value;
    SetVerticesDirty();
}

Texture* RawImage::mainTexture() const {
    return textureRef.Raw();
}

void RawImage::OnPopulateMesh(VertexHelper& helper) {
    const Rect rect = rectTransform().rect();
    AddQuad(helper, {rect.xMin(), rect.yMin()}, {rect.xMax(), rect.yMax()}, {uv.xMin(), uv.yMin()},
            {uv.xMax(), uv.yMax()}, color());
}

}  // namespace kiln::ui
