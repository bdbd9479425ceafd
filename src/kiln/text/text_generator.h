#pragma once
// Laying a UTF-8 text out in a rectangle with a dynamic font: rich-text tags, wrapping (Latin at
// spaces, Chinese and Japanese between any two characters, except before closing punctuation and after
// opening punctuation), alignment at nine anchors, horizontal and vertical overflow, and the scale of
// the canvas the text is drawn on.
//
// Output units are those of the rectangle: a glyph is rendered at fontSize x scaleFactor pixels and
// drawn 1 / scaleFactor as large. y runs up. Positions within a line are whole pixels of the rendered
// size; offsets from alignment are rounded with halves to even.
//
// Rich-text tags, when on: <b>, <i>, <color=#rrggbb>, <color=#rrggbbaa>, <color=red> (a named colour),
// <size=N>, each closed by its </name>; <material=N>...</material>, which only a mesh with several
// materials could honour and is otherwise stepped over; and <quad size=N x=.. y=.. width=.. height=..>,
// an inline picture box of N pixels' height whose texture rectangle is given (no closing tag). Names
// are matched ignoring case; a tag that is not well formed, or a closing tag with no open tag of that
// name, is printed as text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/math/math.h"
#include "kiln/text/font.h"

namespace kiln {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8
};
/// Wrap breaks lines at the rectangle's width; Overflow lets them run past it.
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
/// Truncate drops the lines that do not fit wholly in the rectangle's height; Overflow keeps them.
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

struct TextGenerationSettings {
    Ref<Font> font;
    Color color{1, 1, 1, 1};
    int fontSize = 14;  ///< 0: the font's own size.
    float lineSpacing = 1;
    bool richText = true;
    float scaleFactor = 1;  ///< Pixels per rectangle unit.
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    Vector2 generationExtents{0};  ///< The rectangle's size.
    Vector2 pivot{0.5f};           ///< Where in the rectangle the origin lies: (0, 0) bottom-left.

    bool operator==(const TextGenerationSettings&) const = default;
};

/// A corner of a glyph quad.
struct UIVertex {
    Vector3 position{0};
    Color32 color;
    Vector2 uv0{0};
};

/// One per code point of the text, tags included (they are 0 wide).
struct UICharInfo {
    Vector2 cursorPos{0};  ///< The pen on the character's line: x where it starts, y at the line's top.
    float charWidth = 0;   ///< Its advance.
};

struct UILineInfo {
    int startCharIdx = 0;  ///< Index into the characters.
    float height = 0;      ///< The tallest size on the line.
    float topY = 0;
    float leading = 0;  ///< Extra space below the line from the line spacing.
};

/// An HTML colour: "#" and six or eight hex digits (red, green, blue, alpha), or a colour name (aqua,
/// black, blue, brown, cyan, darkblue, fuchsia, green, grey, lightblue, lime, magenta, maroon, navy,
/// olive, orange, purple, red, silver, teal, white, yellow; any case). False, with `out` unchanged, for
/// any other text.
bool ParseHtmlColor(std::string_view text, Color32& out);

class TextGenerator {
public:
    TextGenerator();
    ~TextGenerator();

    /// Lays `text` out; four vertices a drawn glyph (top-left, top-right, bottom-right, bottom-left).
    /// Does nothing, and keeps the last result, when the text, the settings and the font's atlas are
    /// as last time. False, with everything empty, without a font.
    bool Populate(std::string_view text, const TextGenerationSettings& settings);

    /// The width the text needs unwrapped: its widest line.
    float GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings);
    /// The height the text needs at the settings' width (wrapped as they say), every line kept.
    float GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings);

    const std::vector<UIVertex>& verts() const { return vertices; }
    const std::vector<UICharInfo>& characters() const { return chars; }
    const std::vector<UILineInfo>& lines() const { return lineInfos; }
    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int characterCount() const { return static_cast<int>(chars.size()); }
    int lineCount() const { return static_cast<int>(lineInfos.size()); }
    /// Characters on the lines kept (all of them unless lines were truncated).
    int characterCountVisible() const { return visibleCharacters; }
    /// The box of what was laid out, in rectangle units.
    Rect rectExtents() const { return extents; }
    /// How many times a text was actually laid out (for tests of the cache).
    int layoutCount() const { return layouts; }

private:
    struct Item;
    struct Line {
        int first = 0, end = 0;  ///< Items [first, end).
        int width = 0;           ///< Without trailing spaces.
        int ascent = 0, descent = 0, height = 0;
        int top = 0;
    };
    void Parse(std::string_view text, const TextGenerationSettings& settings);
    void Measure(Font& font);
    void Break(const TextGenerationSettings& settings, bool wrap);
    void Emit(const TextGenerationSettings& settings);
    bool Layout(std::string_view text, const TextGenerationSettings& settings, bool wrap, bool emit);

    std::vector<Item> items;
    std::vector<Line> lineList;
    std::vector<UIVertex> vertices;
    std::vector<UICharInfo> chars;
    std::vector<UILineInfo> lineInfos;
    std::string request;                                  ///< Characters of one size and style, for the font.
    std::vector<std::pair<int, FontStyle>> combinations;  ///< Sizes and styles the text uses.
    std::vector<Color32> colourStack;
    std::vector<int> sizeStack;
    std::string cachedText;
    TextGenerationSettings cachedSettings;
    std::uint32_t cachedRebuilds = 0;
    bool valid = false;
    int visibleCharacters = 0;
    int layouts = 0;
    Rect extents;
    int totalHeight = 0;
    int widest = 0;
    int keptLines = 0;
};

}  // namespace kiln
