/*
 * Turns UTF-8 text, with optional markup tags, into coloured glyph quads and records of its lines
 * and characters. Layout runs the stages in a fixed order: Parse makes one item per code point,
 * Measure fills in font metrics, Break splits the items into lines, Layout itself stacks the
 * lines, and Emit writes the results. The stages work in whole scaled pixels on shared scratch
 * lists, and Emit divides by the scale at the end. Populate keeps its result until the text, the
 * settings or the font's atlas change. The preferred-size methods run the same stages without
 * Emit.
 */
#include "kiln/text/text_generator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "kiln/text/utf8.h"

namespace kiln {

namespace {
/// A glyph, a space, a line feed, an inline picture, or part of a tag (which draws nothing).
enum class Kind : std::uint8_t { Glyph, Space, LineFeed, Quad, Hidden };
}  // namespace

// One code point of the text. Parse sets the kind, style, size and colour; Measure adds the
// metrics, in scaled pixels with y up from the baseline. A quad gets its box and texture
// coordinates from Parse already.
struct TextGenerator::Item {
    char32_t ch = 0;
    Kind kind = Kind::Glyph;
    FontStyle style = FontStyle::Normal;
    bool drawn = false;  ///< A glyph the font has, with pixels.
    int size = 0;        ///< Rendered pixel size.
    Color32 color;
    int advance = 0;
    int kern = 0;  ///< Against the previous glyph, when both are on one line.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    int ascent = 0, descent = 0, lineHeight = 0;
    std::array<Vector2, 4> uv{};  ///< Top-left, top-right, bottom-right, bottom-left.
};

namespace {

/// Halves to even, as every rounding of the layout.
int RoundEven(float value) {
    // nearbyint follows the current rounding mode, by default to nearest even: 2.5 gives 2 and 3.5
    // gives 4.
    return static_cast<int>(std::nearbyint(value));
}

// Characters that draw nothing and after which Break may end a line. The last range includes the
// zero-width space, 0x200B.
bool IsSpace(char32_t ch) {
    return ch == U' ' || ch == U'\t' || ch == 0x3000 || ch == 0x00A0 || (ch >= 0x2000 && ch <= 0x200B);
}

/// Scripts written without spaces, which break between any two characters.
bool IsEastern(char32_t ch) {
    return (ch >= 0x2E80 && ch <= 0x9FFF) || (ch >= 0xAC00 && ch <= 0xD7AF) ||
           (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFF00 && ch <= 0xFFEF) ||
           (ch >= 0x20000 && ch <= 0x2FFFF);
}

bool IsIn(char32_t ch, std::u32string_view set) {
    return set.find(ch) != std::u32string_view::npos;
}

/// Closing punctuation stays with the character before it; opening punctuation with the one after.
constexpr std::u32string_view noBreakBefore =
    U"，。、！？；：）」』》〉】〕｝］…‥・ー々ゝゞぁぃぅぇぉっゃゅょァィゥェォッャュョ,.!?;:)]}%";
constexpr std::u32string_view noBreakAfter = U"（「『《〈【〔｛［([{$";

// One Eastern neighbour is enough, so a line may break between a Latin letter and an ideograph.
// The punctuation sets then forbid it: no break before "。" or after "「". Two Latin letters never
// qualify.
bool MayBreakBetween(char32_t before, char32_t after) {
    return (IsEastern(before) || IsEastern(after)) && !IsIn(after, noBreakBefore) &&
           !IsIn(before, noBreakAfter);
}

// ASCII only, so that matching tag and colour names does not depend on the locale.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// Takes off one pair of equal quotes; a lone or unmatched quote stays and makes the later parse
// fail.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// -1 for anything that is not a hexadecimal digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseColour(std::string_view value, Color32& out) {
    return ParseHtmlColor(Unquote(value), out);
}

// The whole value must be a number: "12" passes, "12px" and an empty value do not. The isfinite
// test is needed because from_chars also accepts "inf" and "nan". Use `out` only after true, since
// a refused value may have been stored in it.
bool ParseNumber(std::string_view value, float& out) {
    value = Unquote(value);
    if (value.empty()) return false;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), out);
    return error == std::errc() && end == value.data() + value.size() && std::isfinite(out);
}

/// The picture box of a quad tag: "size=20 x=0 y=0 width=1 height=1", each optional.
struct QuadTag {
    // 0 means not given; Parse then uses the size of the surrounding text.
    float size = 0;
    Rect uv{0, 0, 1, 1};
};

// Reads key=value pairs separated by spaces. A part without "=", an unknown key, a bad number or a
// negative size refuses the whole tag, which Parse then shows as plain text.
bool ParseQuad(std::string_view attributes, QuadTag& quad) {
    while (!attributes.empty()) {
        const std::size_t start = attributes.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        attributes.remove_prefix(start);
        // find gives npos for the last pair, and min turns that into the rest of the string.
        const std::size_t end = std::min(attributes.find(' '), attributes.size());
        const std::string_view pair = attributes.substr(0, end);
        attributes.remove_prefix(end);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) return false;
        const std::string_view key = pair.substr(0, equals);
        float value = 0;
        if (!ParseNumber(pair.substr(equals + 1), value)) return false;
        if (SameName(key, "size"))
            quad.size = value;
        else if (SameName(key, "x"))
            quad.uv.x = value;
        else if (SameName(key, "y"))
            quad.uv.y = value;
        else if (SameName(key, "width"))
            quad.uv.width = value;
        else if (SameName(key, "height"))
            quad.uv.height = value;
        else if (!SameName(key, "material"))
            return false;
    }
    // `material` is accepted above, with a numeric value, but has no effect on the quad.
    return quad.size >= 0;
}

// The same limit as Font's largest glyph, so no size that Parse clamps is refused by the font for
// being too large.
constexpr int maxPixelSize = 1024;

}  // namespace

// Accepts #RRGGBB, #RRGGBBAA or one of the names below in any letter case. `out` is written only
// on success.
bool ParseHtmlColor(std::string_view value, Color32& out) {
    if (!value.empty() && value.front() == '#') {
        value.remove_prefix(1);
        // An even, known length also keeps value[i + 1] within range in the loop below.
        if (value.size() != 6 && value.size() != 8) return false;
        // Alpha starts at 255 and stays so when only six digits are given: "#FF8000" becomes 255,
        // 128, 0, 255.
        std::uint8_t parts[4] = {0, 0, 0, 255};
        for (std::size_t i = 0; i < value.size(); i += 2) {
            const int high = HexDigit(value[i]);
            const int low = HexDigit(value[i + 1]);
            if (high < 0 || low < 0) return false;
            parts[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
        }
        out = {parts[0], parts[1], parts[2], parts[3]};
        return true;
    }
    struct Named {
        std::string_view name;
        Color32 colour;
    };
    static constexpr Named names[] = {
        {"aqua", {0, 255, 255, 255}},        {"black", {0, 0, 0, 255}},      {"blue", {0, 0, 255, 255}},
        {"brown", {165, 42, 42, 255}},       {"cyan", {0, 255, 255, 255}},   {"darkblue", {0, 0, 160, 255}},
        {"fuchsia", {255, 0, 255, 255}},     {"green", {0, 128, 0, 255}},    {"grey", {128, 128, 128, 255}},
        {"lightblue", {173, 216, 230, 255}}, {"lime", {0, 255, 0, 255}},     {"magenta", {255, 0, 255, 255}},
        {"maroon", {128, 0, 0, 255}},        {"navy", {0, 0, 128, 255}},     {"olive", {128, 128, 0, 255}},
        {"orange", {255, 165, 0, 255}},      {"purple", {128, 0, 128, 255}}, {"red", {255, 0, 0, 255}},
        {"silver", {192, 192, 192, 255}},    {"teal", {0, 128, 128, 255}},   {"white", {255, 255, 255, 255}},
        {"yellow", {255, 255, 0, 255}},
    };
    for (const Named& named : names)
        if (SameName(value, named.name)) {
            out = named.colour;
            return true;
        }
    return false;
}

TextGenerator::TextGenerator() = default;
TextGenerator::~TextGenerator() = default;

// Makes exactly one item per code point, tags included, so an item's index is also its character's
// index. The font must be set, since it supplies the default size; Layout checks that first.
void TextGenerator::Parse(std::string_view text, const TextGenerationSettings& settings) {
    items.clear();
    colourStack.clear();
    sizeStack.clear();
    const float scale = settings.scaleFactor > 0 ? settings.scaleFactor : 1;
    const int baseSize = settings.fontSize > 0 ? settings.fontSize : settings.font->fontSize();
    const Color32 baseColour = ToColor32(settings.color);
    // Scales, rounds and limits a size: 20 at scale 1.5 gives 30, and a size that rounds to 0
    // becomes 1 pixel.
    const auto pixelSize = [scale](float size) {
        return std::clamp(RoundEven(size * scale), 1, maxPixelSize);
    };
    // Depths, not flags: in "<b><b>x</b>y</b>" the y is still bold. Each kind of tag has its own
    // depth or stack, so tags of different kinds may overlap without being properly nested.
    int bold = 0, italic = 0, material = 0;

    Utf8Reader reader(text);
    while (!reader.Done()) {
        const std::size_t at = reader.Position();
        const char32_t ch = reader.Next();
        // A tag: every code point of it is kept as a hidden character, so that indices stay those of
        // the text.
        std::size_t tagEnd = 0;
        QuadTag quad;
        bool isQuad = false;
        if (settings.richText && ch == U'<') {
            // Searching bytes is enough, because an ASCII ">" cannot occur inside a longer UTF-8
            // sequence.
            const std::size_t close = text.find('>', at + 1);
            if (close != std::string_view::npos) {
                const std::string_view body = text.substr(at + 1, close - at - 1);
                const bool closing = !body.empty() && body.front() == '/';
                const std::string_view rest = closing ? body.substr(1) : body;
                // The name ends at the first "=" or space: "color=red" splits into "color" and
                // "red". A name with nothing after it is bare.
                const std::size_t cut = std::min(rest.find_first_of("= "), rest.size());
                const std::string_view name = rest.substr(0, cut);
                const std::string_view value =
                    cut < rest.size() && rest[cut] == '=' ? rest.substr(cut + 1) : "";
                const bool bare = cut == rest.size();
                bool known = false;
                if (closing) {
                    // A closing tag counts only while one of its kind is open; otherwise it stays
                    // in the text as ordinary characters.
                    if (!bare) {
                        // "</b x>" is no tag.
                    } else if (SameName(name, "b") && bold > 0) {
                        --bold, known = true;
                    } else if (SameName(name, "i") && italic > 0) {
                        --italic, known = true;
                    } else if (SameName(name, "color") && !colourStack.empty()) {
                        colourStack.pop_back(), known = true;
                    } else if (SameName(name, "size") && !sizeStack.empty()) {
                        sizeStack.pop_back(), known = true;
                    } else if (SameName(name, "material") && material > 0) {
                        --material, known = true;
                    }
                } else if (SameName(name, "b") && bare) {
                    ++bold, known = true;
                } else if (SameName(name, "i") && bare) {
                    ++italic, known = true;
                } else if (SameName(name, "color")) {
                    Color32 colour;
                    if (!value.empty() && ParseColour(value, colour)) {
                        // Multiplied by the base alpha so that text faded as a whole fades its
                        // coloured parts too: an opaque tag colour over a base alpha of 128 gets
                        // 255 * 128 / 255 = 128.
                        colour.a = static_cast<std::uint8_t>(colour.a * baseColour.a / 255);
                        colourStack.push_back(colour), known = true;
                    }
                } else if (SameName(name, "size")) {
                    float size = 0;
                    if (ParseNumber(value, size) && size > 0)
                        sizeStack.push_back(pixelSize(size)), known = true;
                } else if (SameName(name, "material")) {
                    float index = 0;
                    // The number is only checked. The depth is kept so that the closing tag is
                    // recognised and hidden as well.
                    if (ParseNumber(value, index)) ++material, known = true;
                } else if (SameName(name, "quad") && (bare || rest[cut] == ' ')) {
                    known = isQuad = ParseQuad(rest.substr(cut), quad);
                }
                // Stays 0 for anything not recognised; the "<" then goes on below as an ordinary
                // glyph, and what follows it is read as text.
                if (known) tagEnd = close + 1;
            }
        }

        // Built after the tag has taken effect, so the item carries the style, size and colour in
        // force from here on.
        Item item;
        item.ch = ch;
        item.size = sizeStack.empty() ? pixelSize(static_cast<float>(baseSize)) : sizeStack.back();
        int styleBits = static_cast<int>(settings.fontStyle);
        if (bold > 0) styleBits |= static_cast<int>(FontStyle::Bold);
        if (italic > 0) styleBits |= static_cast<int>(FontStyle::Italic);
        item.style = static_cast<FontStyle>(styleBits);
        item.color = colourStack.empty() ? baseColour : colourStack.back();
        if (tagEnd != 0) {
            item.kind = Kind::Hidden;
            if (isQuad) {
                item.kind = Kind::Quad;
                // The box stands on the baseline, from 0 up to `height`. Its width follows the
                // proportions of the texture rectangle: height 20 with width=2 height=1 gives 40.
                // A rectangle without a positive height gives a square.
                const int height = quad.size > 0 ? pixelSize(quad.size) : item.size;
                item.maxY = height;
                item.advance = item.maxX =
                    quad.uv.height > 0
                        ? RoundEven(static_cast<float>(height) * quad.uv.width / quad.uv.height)
                        : height;
                item.uv = {Vector2{quad.uv.x, quad.uv.yMax()}, Vector2{quad.uv.xMax(), quad.uv.yMax()},
                           Vector2{quad.uv.xMax(), quad.uv.y}, Vector2{quad.uv.x, quad.uv.y}};
                item.drawn = true;
            }
            // The tag's first code point carries the quad, if there is one; the rest follow as
            // hidden items up to the closing ">". "<b>" becomes three hidden items.
            items.push_back(item);
            item.kind = Kind::Hidden;
            item.drawn = false;
            while (reader.Position() < tagEnd) {
                item.ch = reader.Next();
                items.push_back(item);
            }
            continue;
        }
        // Spaces are tested before control characters, so a tab counts as a space and is not
        // hidden.
        item.kind = ch == U'\n'   ? Kind::LineFeed
                    : IsSpace(ch) ? Kind::Space
                    : ch < 0x20   ? Kind::Hidden
                                  : Kind::Glyph;
        items.push_back(item);
    }
}

// Gets every needed glyph into the atlas first, and only then copies metrics and coordinates into
// the items. Done one by one, a later request could rebuild the atlas and void coordinates already
// copied.
void TextGenerator::Measure(Font& font) {
    combinations.clear();
    for (const Item& item : items)
        if (item.kind == Kind::Glyph || item.kind == Kind::Space) {
            // The font takes one size and style per request, so the text is requested once for
            // each pair in use.
            const std::pair key{item.size, item.style};
            if (std::find(combinations.begin(), combinations.end(), key) == combinations.end())
                combinations.push_back(key);
        }
    // A request that rebuilds the atlas voids the coordinates of the requests before it; a few rounds
    // settle it (at the largest atlas a rebuild keeps only what the last request named).
    for (int round = 0; round < 3; ++round) {
        const std::uint32_t before = font.rebuildCount();
        for (const auto& [size, style] : combinations) {
            request.clear();
            for (const Item& item : items)
                if ((item.kind == Kind::Glyph || item.kind == Kind::Space) && item.size == size &&
                    item.style == style)
                    AppendUtf8(request, item.ch);
            font.RequestCharactersInTexture(request, size, style);
        }
        // A round without a rebuild leaves all coordinates good. With a single pair there is no
        // other request whose glyphs could have been pushed out, so one round is enough.
        if (font.rebuildCount() == before || combinations.size() < 2) break;
    }

    const Item* previous = nullptr;
    CharacterInfo info;
    for (Item& item : items) {
        // Passed over without clearing `previous`, so kerning still works across a tag between two
        // letters.
        if (item.kind == Kind::Hidden) continue;
        item.ascent = font.Ascent(item.size);
        item.descent = font.Descent(item.size);
        item.lineHeight = font.LineHeight(item.size);
        if (item.kind == Kind::Quad) {
            // Lowers the baseline of the line far enough for a picture that is taller than the
            // text's ascent.
            item.ascent = std::max(item.ascent, item.maxY);
            previous = nullptr;
            continue;
        }
        if (item.kind == Kind::LineFeed) {
            previous = nullptr;
            continue;
        }
        // A character the font cannot supply takes no width and draws nothing, but keeps its item
        // so that indices stay right.
        if (!font.GetCharacterInfo(item.ch, info, item.size, item.style)) {
            item.advance = 0;
            item.drawn = false;
            previous = nullptr;
            continue;
        }
        item.advance = info.advance;
        item.minX = info.minX;
        item.maxX = info.maxX;
        item.minY = info.minY;
        item.maxY = info.maxY;
        item.uv = {info.uvTopLeft, info.uvTopRight, info.uvBottomRight, info.uvBottomLeft};
        item.drawn = item.kind == Kind::Glyph && info.glyphWidth() > 0 && info.glyphHeight() > 0;
        // Kerning is defined within one size and style, so a change of either gives 0.
        item.kern = previous && previous->size == item.size && previous->style == item.style
                        ? font.Kerning(previous->ch, item.ch, item.size)
                        : 0;
        previous = &item;
    }
}

// Splits the items into half-open ranges [first, end) that together cover them all, in order. With
// a limit of 50 and every character 10 wide, "abc def" reaches 50 at the d; the e would make 60,
// so the line is closed after the space, as [0, 4) and [4, 7).
void TextGenerator::Break(const TextGenerationSettings& settings, bool wrap) {
    lineList.clear();
    const float scale = settings.scaleFactor > 0 ? settings.scaleFactor : 1;
    // Without wrapping the limit is out of reach, and only line feeds end a line.
    const int limit =
        wrap ? RoundEven(settings.generationExtents.x * scale) : std::numeric_limits<int>::max();
    const int count = static_cast<int>(items.size());
    // The width of items [from, to) as one line: the first drawn item's kerning does not count.
    const auto widthOf = [this](int from, int to) {
        int x = 0;
        bool first = true;
        for (int k = from; k < to; ++k) {
            const Item& item = items[static_cast<std::size_t>(k)];
            if (item.kind == Kind::Hidden || item.kind == Kind::LineFeed) continue;
            x += (first ? 0 : item.kern) + item.advance;
            first = false;
        }
        return x;
    };
    const auto close = [this](int from, int to) { lineList.push_back(Line{from, to}); };

    int start = 0;
    int x = 0;
    int breakAt = -1;   ///< Where the next line may start, within the current one.
    int previous = -1;  ///< The last glyph or quad of the line.
    for (int i = 0; i < count; ++i) {
        const Item& item = items[static_cast<std::size_t>(i)];
        if (item.kind == Kind::Hidden) continue;
        if (item.kind == Kind::LineFeed) {
            // The line feed belongs to the line it ends.
            close(start, i + 1);
            start = i + 1, x = 0, breakAt = -1, previous = -1;
            continue;
        }
        // Kerning applies only when something already stands on the line.
        const int width = (x == 0 ? 0 : item.kern) + item.advance;
        if (item.kind == Kind::Space) {
            // Spaces hang past the edge; the line may end after them.
            x += width;
            breakAt = i + 1;
            // The break after a space is already recorded, so the next character need not be
            // tested against this one.
            previous = -1;
            continue;
        }
        if (previous >= 0 && MayBreakBetween(items[static_cast<std::size_t>(previous)].ch, item.ch))
            breakAt = i;
        // The second test keeps a character that is wider than the limit by itself from closing an
        // empty line; it gets a line of its own.
        if (x + width > limit && widthOf(start, i) > 0) {
            // Prefers the last allowed break. A word that fills the line from its start has none
            // and is cut before this item.
            const int at = breakAt > start ? breakAt : i;
            close(start, at);
            start = at;
            breakAt = -1;
            // Items between the break and this one move to the new line, so their width is
            // measured again, now without the first one's kerning.
            x = widthOf(start, i);
        }
        x += x == 0 ? item.advance : width;
        previous = i;
    }
    // Closed even when empty: empty text has one line, and "a" followed by a line feed has two.
    close(start, count);
}

// Returns false only without a font, before any scratch is touched. The lists and totals it fills
// are overwritten by the next call, whether from Populate or a measurement.
bool TextGenerator::Layout(std::string_view text, const TextGenerationSettings& settings, bool wrap,
                           bool emit) {
    if (!settings.font) return false;
    Font& font = *settings.font;
    Parse(text, settings);
    Measure(font);
    Break(settings, wrap);
    ++layouts;

    // Line metrics, top down from 0.
    const float scale = settings.scaleFactor > 0 ? settings.scaleFactor : 1;
    // Used only for lines that have no item to take metrics from.
    const int baseSize = std::clamp(
        RoundEven(static_cast<float>(settings.fontSize > 0 ? settings.fontSize : font.fontSize()) * scale), 1,
        maxPixelSize);
    const int limitHeight = RoundEven(settings.generationExtents.y * scale);
    const bool truncate = settings.verticalOverflow == VerticalWrapMode::Truncate;
    int top = 0;
    widest = 0;
    keptLines = 0;
    totalHeight = 0;
    for (Line& line : lineList) {
        line.ascent = line.height = 0;
        line.descent = 0;
        line.width = 0;
        int x = 0;
        bool any = false;
        for (int k = line.first; k < line.end; ++k) {
            const Item& item = items[static_cast<std::size_t>(k)];
            if (item.kind == Kind::Hidden) continue;
            if (item.kind != Kind::LineFeed) {
                x += (any ? item.kern : 0) + item.advance;
                any = true;
                // Trailing spaces do not count, so they cannot shift centred or right-aligned
                // text; spaces before a later glyph do count.
                if (item.kind != Kind::Space) line.width = x;
            }
            // A line feed has metrics too, so a blank line takes the height of the size in force
            // there.
            line.ascent = std::max(line.ascent, item.ascent);
            line.descent = std::min(line.descent, item.descent);
            line.height = std::max(line.height, item.lineHeight);
        }
        // No measured item: empty text, a line of tags alone, or what follows the last line feed.
        if (line.height == 0) {
            line.ascent = font.Ascent(baseSize);
            line.descent = font.Descent(baseSize);
            line.height = font.LineHeight(baseSize);
        }
        line.top = top;
        if (truncate && top + line.height > limitHeight) break;
        ++keptLines;
        widest = std::max(widest, line.width);
        // Ends at the bottom of the last line without the spacing after it: two lines of height 20
        // at spacing 1.5 start at 0 and 30 and make 50.
        totalHeight = top + line.height;
        top += RoundEven(static_cast<float>(line.height) * settings.lineSpacing);
    }
    if (emit) Emit(settings);
    return true;
}

// Writes the public results from the laid-out lines. Positions are added up in whole scaled
// pixels, y downwards from the top of the rectangle, and turned into unscaled units with y upwards
// only when stored.
void TextGenerator::Emit(const TextGenerationSettings& settings) {
    vertices.clear();
    lineInfos.clear();
    // One record per item, including those on lines cut off by truncation, which keep their
    // default values.
    chars.assign(items.size(), UICharInfo{});
    visibleCharacters = 0;
    const float scale = settings.scaleFactor > 0 ? settings.scaleFactor : 1;
    const float rectWidth = settings.generationExtents.x * scale;
    const float rectHeight = settings.generationExtents.y * scale;
    // The origin lies at the pivot: extents of 100 x 40 with pivot (0.5, 0.5) give xMin = -50 and
    // yMax = 20.
    const float xMin = -settings.pivot.x * settings.generationExtents.x;
    const float yMax = (1 - settings.pivot.y) * settings.generationExtents.y;
    const int anchor = static_cast<int>(settings.textAnchor);
    // The anchor counts row by row through a 3 x 3 grid: 5 is column 2 of row 1, the right edge at
    // middle height.
    const int column = anchor % 3;
    const int row = anchor / 3;
    // Share of the free room placed before the text: none, half or all, in whole pixels. The room
    // is negative when the text is larger than the rectangle, so centred text then sticks out on
    // both sides.
    const auto offset = [](int part, float room) {
        return part == 0 ? 0 : part == 1 ? RoundEven(room / 2) : RoundEven(room);
    };
    const int top = offset(row, rectHeight - static_cast<float>(totalHeight));
    int leftmost = std::numeric_limits<int>::max();

    for (int l = 0; l < keptLines; ++l) {
        const Line& line = lineList[static_cast<std::size_t>(l)];
        const int left = offset(column, rectWidth - static_cast<float>(line.width));
        leftmost = std::min(leftmost, left);
        const int lineTop = top + line.top;
        const int baseline = lineTop + line.ascent;
        const float lineY = yMax - static_cast<float>(lineTop) / scale;
        // The last value is the extra distance to the next line: height 20 at spacing 1.5 gives 10
        // before the scale is taken out.
        lineInfos.push_back({line.first, static_cast<float>(line.height) / scale, lineY,
                             static_cast<float>(line.height) * (settings.lineSpacing - 1) / scale});
        int pen = 0;
        bool any = false;
        for (int k = line.first; k < line.end; ++k) {
            const Item& item = items[static_cast<std::size_t>(k)];
            // Counts every item of the kept lines, hidden ones and line feeds as well.
            ++visibleCharacters;
            UICharInfo& info = chars[static_cast<std::size_t>(k)];
            if (item.kind == Kind::Hidden || item.kind == Kind::LineFeed) {
                info.cursorPos = {xMin + static_cast<float>(left + pen) / scale, lineY};
                continue;
            }
            // Added before the cursor position is taken, and not for the first item, just as
            // Layout adds up the line's width.
            if (any) pen += item.kern;
            any = true;
            info.cursorPos = {xMin + static_cast<float>(left + pen) / scale, lineY};
            info.charWidth = static_cast<float>(item.advance) / scale;
            if (item.drawn) {
                const float x0 = xMin + static_cast<float>(left + pen + item.minX) / scale;
                const float x1 = xMin + static_cast<float>(left + pen + item.maxX) / scale;
                // maxY is measured up from the baseline and `baseline` down from the top: baseline
                // 30 and maxY 12 put the glyph's top 18 pixels below yMax.
                const float y0 = yMax - static_cast<float>(baseline - item.maxY) / scale;
                const float y1 = yMax - static_cast<float>(baseline - item.minY) / scale;
                // Four vertices per quad, clockwise from the top left, in the order of the item's
                // texture coordinates.
                vertices.push_back({{x0, y0, 0}, item.color, item.uv[0]});
                vertices.push_back({{x1, y0, 0}, item.color, item.uv[1]});
                vertices.push_back({{x1, y1, 0}, item.color, item.uv[2]});
                vertices.push_back({{x0, y1, 0}, item.color, item.uv[3]});
            }
            pen += item.advance;
        }
    }
    // Replaces the starting value, which no line has lowered.
    if (keptLines == 0) leftmost = 0;
    extents = {xMin + static_cast<float>(leftmost) / scale,
               yMax - static_cast<float>(top + totalHeight) / scale, static_cast<float>(widest) / scale,
               static_cast<float>(totalHeight) / scale};
}

// Lays the text out unless the last result still holds. The font's rebuild count is part of that
// test, because a rebuild caused by any other text moves glyphs and makes the stored texture
// coordinates wrong.
bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& settings) {
    if (valid && settings == cachedSettings && text == cachedText && settings.font &&
        settings.font->rebuildCount() == cachedRebuilds)
        return true;
    if (!settings.font) {
        // Without a font the old result is cleared and marked invalid, so nothing stale is drawn.
        vertices.clear();
        chars.clear();
        lineInfos.clear();
        visibleCharacters = 0;
        extents = {};
        valid = false;
        return false;
    }
    Layout(text, settings, settings.horizontalOverflow == HorizontalWrapMode::Wrap, true);
    cachedText.assign(text);
    cachedSettings = settings;
    // Read after Layout, which may itself have rebuilt the atlas; a count taken earlier would make
    // the next call lay out again for nothing.
    cachedRebuilds = settings.font->rebuildCount();
    valid = true;
    return true;
}

float TextGenerator::GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
    // Measuring leaves the populated result as it is: only the scratch is used.
    TextGenerationSettings all = settings;
    // Truncation would leave cut-off lines out of `widest`.
    all.verticalOverflow = VerticalWrapMode::Overflow;
    // Laid out without wrapping, so the result is the widest line between line feeds. Dividing by
    // the scale gives back the caller's units: 150 pixels at scale 1.5 are 100.
    if (!Layout(text, all, false, false)) return 0;
    return static_cast<float>(widest) / (settings.scaleFactor > 0 ? settings.scaleFactor : 1);
}

// Wraps at generationExtents.x when the settings ask for wrapping, so the caller must set the
// width first; the height in the extents has no effect. Empty text still gives the height of one
// line.
float TextGenerator::GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings) {
    TextGenerationSettings all = settings;
    all.verticalOverflow = VerticalWrapMode::Overflow;
    if (!Layout(text, all, settings.horizontalOverflow == HorizontalWrapMode::Wrap, false)) return 0;
    return static_cast<float>(totalHeight) / (settings.scaleFactor > 0 ? settings.scaleFactor : 1);
}

}  // namespace kiln
