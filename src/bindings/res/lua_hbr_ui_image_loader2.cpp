// "hbr.ui.ImageLoader2": downloaded and local pictures on UI images, booked by category.

#include "bindings/core/type.h"
#include "bindings/res/registrations.h"
#include "kiln/render/texture.h"
#include "kiln/ui/image.h"
#include "res/images/image_loader.h"

namespace hbr::bindings {
namespace {

using res::ImageLoader2;

// The image is taken by reference, so there has to be one. DownloadImage4Lua takes a pointer
// instead and hands it on as it came.
void SetAsyncImage(kiln::ui::Image& image, std::string url, std::string category) {
    ImageLoader2::SetAsyncImage(image, url, category);
}
// Takes the same kind of category name that SetAsyncImage and DownloadImage4Lua pass to the
// loader, so the spelling has to match.
void UnloadAll(std::string category) {
    ImageLoader2::UnloadAll(category);
}
void DownloadImage4Lua(kiln::ui::Image* image, std::string url, std::string category) {
    ImageLoader2::DownloadImage4Lua(image, url, category);
}
void SetTex(kiln::ui::Image& image, kiln::Texture2D& texture) {
    ImageLoader2::SetTex(image, texture);
}

}  // namespace

// UnloadTex is bound straight to the loader, while the other four members go through the wrappers
// above.
void Lua_hbr_ui_ImageLoader2::reg(lua_State* L) {
    Type<ImageLoader2>(L, "hbr.ui.ImageLoader2")
        .Static<&SetAsyncImage>("SetAsyncImage")
        .Static<&UnloadAll>("UnloadAll")
        .Static<&DownloadImage4Lua>("DownloadImage4Lua")
        .Static<&SetTex>("SetTex")
        .Static<&ImageLoader2::UnloadTex>("UnloadTex")
        .Finish(Constructor::Default);
}

}  // namespace hbr::bindings
