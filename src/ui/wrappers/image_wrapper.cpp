/*
 * Gives an image loading by URL, visibility and its texture's size, and adds an image that draws a
 * plain tinted rectangle or nothing at all.
 */
#include "ui/wrappers/image_wrapper.h"

#include "kiln/core/sceno.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "kiln/ui/rect_transform_utility.h"
#include "kiln/ui/vertex_helper.h"
#include "res/images/image_loader.h"

namespace hbr::ui {

void ImageWrapper::Describe(kiln::TypeBuilder<ImageWrapper>&) {}

void ImageWrapper::LoadImage(const std::string& imgUrl) {
    res::ImageLoader::SetAsyncImage(*this, imgUrl);
}

void ImageWrapper::LoadImage2(const std::string& imgUrl, const std::string& catetory) {
    res::ImageLoader2::SetAsyncImage(*this, imgUrl, catetory);
}

bool ImageWrapper::Visible() const {
    return sceno().activeSelf();
}

void ImageWrapper::SetVisible(bool value) {
    sceno().SetActive(value);
}

// Measures the whole texture, so a sprite that covers only part of one reports the larger size; 0
// without a sprite or texture.
float ImageWrapper::TexWidth() const {
    const kiln::Sprite* shown = sprite();
    const kiln::Texture2D* texture = shown ? shown->texture() : nullptr;
    return texture ? static_cast<float>(texture->width()) : 0;
}

float ImageWrapper::TexHeight() const {
    const kiln::Sprite* shown = sprite();
    const kiln::Texture2D* texture = shown ? shown->texture() : nullptr;
    return texture ? static_cast<float>(texture->height()) : 0;
}

void ImageNoTex::Describe(kiln::TypeBuilder<ImageNoTex>& type) {
    type.Field<&ImageNoTex::_needColor>("_needColor");
}

void ImageNoTex::SetNeedColor(bool value) {
    if (value == _needColor) return;
    _needColor = value;
    // The flag is read only when the mesh is built, so without this the old mesh would stay.
    SetVerticesDirty();
}

void ImageNoTex::OnPopulateMesh(kiln::ui::VertexHelper& helper) {
    helper.Clear();
    // Leaves the mesh just cleared, so nothing is drawn.
    if (!_needColor) return;
    const kiln::Rect r = kiln::ui::RectTransformUtility::PixelAdjustRect(rectTransform(), canvas());
    const kiln::Color tint = color();
    // Corners run from bottom left through top left and top right to bottom right: x -50, y -20,
    // width 100, height 40 gives (-50,-20), (-50,20), (50,20), (50,-20).
    helper.AddVert({r.x, r.y, 0}, tint, {0, 0});
    helper.AddVert({r.x, r.y + r.height, 0}, tint, {0, 1});
    helper.AddVert({r.x + r.width, r.y + r.height, 0}, tint, {1, 1});
    helper.AddVert({r.x + r.width, r.y, 0}, tint, {1, 0});
    // The indices follow the order of the AddVert calls; both triangles share the diagonal 0-2 and
    // wind the same way.
    helper.AddTriangle(0, 1, 2);
    helper.AddTriangle(2, 3, 0);
}

}  // namespace hbr::ui
