#pragma once
// Measuring text for a UI text element before it is shown: the width of a line, the number of lines a
// text wraps into (chat bubbles), and the width of each character.
//
// The markup tags that a text element draws as styling (colour, bold, italic, size, material, picture
// boxes) are removed before measuring; other tags are measured as text. The font, size and style of the
// last text element given are kept and serve calls that give none; without any, the common font of the
// resource manager at size 20 is used. Main thread only.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/math/math.h"
#include "kiln/ui/text.h"

namespace hbr::CalTextWidth {

/// The tags removed by Filter, in the order they are removed.
inline constexpr std::array<std::string_view, 6> Tags = {"color", "b", "i", "size", "material", "quad"};
/// The rectangle CalBatch lays a text out in.
inline constexpr kiln::Vector2 MeasureExtents{4096, 4096};
inline constexpr int DefaultFontSize = 20;

/// For each tag name in turn, removes every "<name...>" (up to the next '>') and every "</name>", the
/// name matched ignoring case.
std::string Filter(std::string_view src);

/// The width of the filtered text on one line, in pixels of the font size: the sum of its characters'
/// advances in normal style. 0 for no text, or when there is no font at all.
float Cal(std::string_view text, const kiln::ui::Text* obj);

/// The lines the text takes in `width`: each non-empty piece between line feeds wraps into
/// ceiling(Cal(piece) / width) lines. A width that is not above 0 wraps nothing: each such piece is one
/// line.
double CalLineNum(std::string_view text, const kiln::ui::Text* obj, float width);

/// The width of each character of the filtered text as the element lays it out, in the element's
/// units; empty for no text. A text element without a font is given the common font first, which is
/// logged as an error. Throws std::invalid_argument without a text element.
std::vector<float> CalBatch(std::string_view text, kiln::ui::Text* obj);

}  // namespace hbr::CalTextWidth
