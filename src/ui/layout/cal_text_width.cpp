#include "ui/layout/cal_text_width.h"

#include <cmath>
#include <stdexcept>

#include "kiln/core/process_state.h"
#include "kiln/text/font.h"
#include "kiln/text/text_generator.h"
#include "kiln/text/utf8.h"
#include "res/res_mgr.h"
#include "services/log.h"

namespace hbr::CalTextWidth {
namespace {

/// What the last text element left for the calls that give none.
struct Measuring {
    kiln::Ref<kiln::Font> font;
    int fontSize = DefaultFontSize;
    kiln::FontStyle fontStyle = kiln::FontStyle::Normal;
    kiln::TextGenerator generator;  ///< Lays CalBatch's texts out.
};

Measuring& State() {
    return kiln::ProcessState<Measuring>::Get();
}

bool SameLetter(char a, char b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
}

/// Whether `name` stands in `text` at `at`, ignoring case.
bool NameAt(std::string_view text, std::size_t at, std::string_view name) {
    if (at + name.size() > text.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (!SameLetter(text[at + i], name[i])) return false;
    return true;
}

/// Removes, in one pass from the left, every "<name" followed by anything up to the next '>' (opening
/// tags), or every "</name>" (closing ones).
void RemoveTags(std::string& text, std::string_view name, bool closing) {
    const std::string_view view(text);
    std::size_t kept = 0;
    for (std::size_t at = 0; at < view.size();) {
        if (view[at] == '<') {
            if (!closing && NameAt(view, at + 1, name)) {
                if (const std::size_t end = view.find('>', at + 1 + name.size()); end != view.npos) {
                    at = end + 1;
                    continue;
                }
            } else if (closing && at + 1 < view.size() && view[at + 1] == '/' && NameAt(view, at + 2, name) &&
                       at + 2 + name.size() < view.size() && view[at + 2 + name.size()] == '>') {
                at += name.size() + 3;
                continue;
            }
        }
        text[kept++] = view[at++];
    }
    text.resize(kept);
}

/// Takes the element's font, size and style as the kept ones; a missing font is the common one.
kiln::Font* ChooseFont(const kiln::ui::Text* obj) {
    Measuring& state = State();
    if (obj) {
        state.font = kiln::Ref<kiln::Font>(obj->font());
        state.fontSize = obj->fontSize();
        state.fontStyle = obj->fontStyle();
    }
    if (!state.font) state.font = res::ResMgr::GetFont();
    return state.font.Raw();
}

}  // namespace

std::string Filter(std::string_view src) {
    std::string text(src);
    for (std::string_view name : Tags) {
        RemoveTags(text, name, false);
        RemoveTags(text, name, true);
    }
    return text;
}

float Cal(std::string_view text, const kiln::ui::Text* obj) {
    if (text.empty()) return 0;
    kiln::Font* font = ChooseFont(obj);
    if (!font) return 0;
    const Measuring& state = State();
    const std::string filtered = Filter(text);
    font->RequestCharactersInTexture(filtered, state.fontSize, state.fontStyle);
    // The advances are read in normal style, so those glyphs must be there even for a bold element;
    // otherwise its width would depend on what else happened to print in normal style.
    if (state.fontStyle != kiln::FontStyle::Normal)
        font->RequestCharactersInTexture(filtered, state.fontSize, kiln::FontStyle::Normal);
    float width = 0;
    kiln::CharacterInfo info;
    for (kiln::Utf8Reader reader(filtered); !reader.Done();)
        if (font->GetCharacterInfo(reader.Next(), info, state.fontSize, kiln::FontStyle::Normal))
            width += static_cast<float>(info.advance);
    return width;
}

double CalLineNum(std::string_view text, const kiln::ui::Text* obj, float width) {
    double lines = 0;
    const bool wraps = width > 0 && std::isfinite(width);
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == text.npos) end = text.size();
        if (end > start) {
            const std::string_view piece = text.substr(start, end - start);
            lines += wraps ? std::ceil(static_cast<double>(Cal(piece, obj)) / width) : 1;
        }
        start = end + 1;
    }
    return lines;
}

std::vector<float> CalBatch(std::string_view text, kiln::ui::Text* obj) {
    std::vector<float> widths;
    if (text.empty()) return widths;
    if (!obj) throw std::invalid_argument("CalBatch measures for a text element, and none was given");
    if (!obj->font()) {
        obj->SetFont(res::ResMgr::GetFont());
        Log::KilnError("字体资源缺失，请修正");
    }
    kiln::Font* font = ChooseFont(obj);
    if (!font) return widths;
    Measuring& state = State();
    const std::string filtered = Filter(text);
    font->RequestCharactersInTexture(filtered, state.fontSize, state.fontStyle);
    state.generator.Populate(filtered, obj->GenerationSettings(MeasureExtents));
    // The generator gives widths in the element's units already (pixels over the canvas scale, which is
    // the element's pixels per unit).
    const std::vector<kiln::UICharInfo>& characters = state.generator.characters();
    for (kiln::Utf8Reader reader(filtered); !reader.Done(); reader.Next()) {
        const std::size_t index = widths.size();
        widths.push_back(index < characters.size() ? characters[index].charWidth : 0);
    }
    return widths;
}

}  // namespace hbr::CalTextWidth
