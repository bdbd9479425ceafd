// KilnEngine.Font and the enumerations of text layout. A script holds fonts as handles (a label's
// font, the resource manager's common one), asks them for glyphs ahead of a text it is about to show,
// and sets alignment and overflow on text elements; the layout itself runs in the engine.

#include <string_view>

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/render/shader.h"
#include "kiln/text/text_generator.h"

namespace hbr::bindings {
namespace {

using kiln::Font;
using kiln::FontStyle;

bool Request(Font& font, std::string_view text) {
    return font.RequestCharactersInTexture(text);
}
bool RequestAtSize(Font& font, std::string_view text, int size) {
    return font.RequestCharactersInTexture(text, size);
}
bool RequestAtSizeAndStyle(Font& font, std::string_view text, int size, FontStyle style) {
    return font.RequestCharactersInTexture(text, size, style);
}
bool HasCharacter(Font& font, lua_Integer codePoint) {
    return codePoint >= 0 && codePoint <= 0x10FFFF && font.HasCharacter(static_cast<char32_t>(codePoint));
}
bool Dynamic(Font&) {
    return true;  // Every font here renders its glyphs on request.
}

}  // namespace

void BindText(lua_State* L) {
    Enum(L, "KilnEngine.FontStyle")
        .Value("Normal", static_cast<lua_Integer>(FontStyle::Normal))
        .Value("Bold", static_cast<lua_Integer>(FontStyle::Bold))
        .Value("Italic", static_cast<lua_Integer>(FontStyle::Italic))
        .Value("BoldAndItalic", static_cast<lua_Integer>(FontStyle::BoldAndItalic));
    using kiln::TextAnchor;
    Enum(L, "KilnEngine.TextAnchor")
        .Value("UpperLeft", static_cast<lua_Integer>(TextAnchor::UpperLeft))
        .Value("UpperCenter", static_cast<lua_Integer>(TextAnchor::UpperCenter))
        .Value("UpperRight", static_cast<lua_Integer>(TextAnchor::UpperRight))
        .Value("MiddleLeft", static_cast<lua_Integer>(TextAnchor::MiddleLeft))
        .Value("MiddleCenter", static_cast<lua_Integer>(TextAnchor::MiddleCenter))
        .Value("MiddleRight", static_cast<lua_Integer>(TextAnchor::MiddleRight))
        .Value("LowerLeft", static_cast<lua_Integer>(TextAnchor::LowerLeft))
        .Value("LowerCenter", static_cast<lua_Integer>(TextAnchor::LowerCenter))
        .Value("LowerRight", static_cast<lua_Integer>(TextAnchor::LowerRight));
    Enum(L, "KilnEngine.HorizontalWrapMode")
        .Value("Wrap", static_cast<lua_Integer>(kiln::HorizontalWrapMode::Wrap))
        .Value("Overflow", static_cast<lua_Integer>(kiln::HorizontalWrapMode::Overflow));
    Enum(L, "KilnEngine.VerticalWrapMode")
        .Value("Truncate", static_cast<lua_Integer>(kiln::VerticalWrapMode::Truncate))
        .Value("Overflow", static_cast<lua_Integer>(kiln::VerticalWrapMode::Overflow));
    Type<Font>(L, "KilnEngine.Font")
        .ReadOnly<&Font::fontSize>("fontSize")
        .ReadOnly<&Font::lineHeight>("lineHeight")
        .ReadOnly<&Font::ascent>("ascent")
        .ReadOnly<&Dynamic>("dynamic")
        .ReadOnly<&Font::material>("material")
        .Method<&HasCharacter>("HasCharacter")
        .Method<&Request, &RequestAtSize, &RequestAtSizeAndStyle>("RequestCharactersInTexture")
        .Finish<kiln::Object>();
}

}  // namespace hbr::bindings
