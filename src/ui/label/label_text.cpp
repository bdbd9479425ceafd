/*
 * Wraps, measures and prints label text with one dynamic font, reading UTF-8 one code point at a
 * time. Update has to run after a setting changes, because the other steps read finalSize,
 * finalSpacingX, finalLineHeight and baseline from it. Wrapping, measuring and printing first
 * Prepare the text and then look glyphs up through members that the next lookup overwrites. All
 * three recognise tags through ParseSymbol, so markup takes no width; Print also keeps a colour
 * stack, builds quads with PushQuad and hands finished lines to Align unless they are
 * left-aligned.
 */
#include "ui/label/label_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kiln/core/process_state.h"
#include "kiln/math/color.h"
#include "kiln/text/utf8.h"

namespace hbr {

namespace {

using kiln::Color;
using kiln::Vector2;
using kiln::Vector3;

/// To the nearest whole number, halves to even; what cannot be a count (not a number) is 0.
int RoundToInt(float value) {
    // This test comes first because clamp lets a NaN through, and casting one to int is undefined.
    // The clamp then keeps large values inside the int range; 2.5 gives 2 and 3.5 gives 4.
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(value, -2e9f, 2e9f)));
}

float RoundToEven(float value) {
    return static_cast<float>(RoundToInt(value));
}

Color Lerp(const Color& from, const Color& to, float t) {
    return kiln::math::LerpUnclamped(from, to, std::clamp(t, 0.0f, 1.0f));
}

/// What the short form of ParseSymbol switches, and throws away.
struct Ignored {
    QNLabelText::Style style;
    float alpha = 1;
};

/// Where the last code point of `text` starts.
std::size_t LastCodePoint(const std::string& text) {
    // Needs a non-empty text, or the subtraction wraps around. UTF-8 continuation bytes have the
    // form 10xxxxxx, so the loop steps back over them: for a thin space (E2 80 89) it stops at E2.
    std::size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

/// Turns a trailing space of `builder` (of two characters or more) into a line feed; false when the
/// builder does not end in one.
bool TrailingSpaceToLineFeed(std::string& builder) {
    if (builder.empty()) return false;
    const std::size_t last = LastCodePoint(builder);
    if (last == 0) return false;  // A single character is left alone.
    kiln::Utf8Reader reader(std::string_view(builder).substr(last));
    if (!QNLabelText::IsSpace(reader.Next())) return false;
    // Cuts the whole code point before adding the feed. A three-byte thin space becomes one byte,
    // so the number of characters stays the same while the number of bytes may shrink.
    builder.resize(last);
    builder += '\n';
    return true;
}

// The index must not lie past the end, or compare throws. A text that ends inside the tag simply
// compares unequal.
bool Is(std::string_view text, std::size_t index, std::string_view tag) {
    return text.compare(index, tag.size(), tag) == 0;
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

/// The switch of a one-letter style tag: [b], [i], [u], [s] and [c].
bool* StyleFlag(QNLabelText::Style& style, char letter) {
    // Returns the switch itself, so that opening and closing tags share one table; null tells the
    // parser that the letter is no style.
    switch (letter) {
        case 'b': return &style.bold;
        case 'i': return &style.italic;
        case 'u': return &style.underline;
        case 's': return &style.strike;
        case 'c': return &style.ignoreColor;
        default: return nullptr;
    }
}

int Component255(float value) {
    return std::clamp(RoundToInt(value * 255.0f), 0, 255);
}

}  // namespace

QNLabelText& QNLabelText::Shared() {
    return kiln::ProcessState<QNLabelText>::Get();
}

// ---- metrics ----

void QNLabelText::Update(bool request) {
    // The font is asked for more pixels when the density is below 1, and glyph sizes are
    // multiplied by the density again later. Font size 20 at density 0.5 requests 40 pixels, yet
    // still measures as 20 at scale 1.
    finalSize = RoundToInt(static_cast<float>(fontSize) / pixelDensity);
    finalSpacingX = spacingX * fontScale;
    finalLineHeight = (static_cast<float>(fontSize) + spacingY) * fontScale;
    // Without a request the previous baseline stays in place, while the three values above are
    // already new.
    if (!request || !dynamicFont || finalSize <= 0) return;
    kiln::Font& font = *dynamicFont;
    ++requesting;
    // The underscore and the hyphen are requested as well because Print draws underlines and
    // strikes with them, even if the text contains neither.
    font.RequestCharactersInTexture(")_-", finalSize, fontStyle);
    // A parenthesis with a top of 0 counts as missing, and the letter A is tried in its place.
    bool found = font.GetCharacterInfo(')', scratch, finalSize, fontStyle) && scratch.maxY != 0;
    if (!found) {
        font.RequestCharactersInTexture("A", finalSize, fontStyle);
        found = font.GetCharacterInfo('A', scratch, finalSize, fontStyle);
    }
    --requesting;
    if (!found) {
        baseline = 0;
        return;
    }
    const auto top = static_cast<float>(scratch.maxY);
    const auto bottom = static_cast<float>(scratch.minY);
    // Centres the sample glyph in the line. With size 16, top 12 and bottom -2 the baseline is 12
    // + (16 - 12 - 2) * 0.5 = 13; GetGlyph then places that glyph from -1 to -15, one pixel from
    // either edge.
    baseline = RoundToEven(top + (static_cast<float>(finalSize) - top + bottom) * 0.5f);
}

void QNLabelText::Prepare(std::string_view text) {
    if (!dynamicFont || finalSize <= 0) return;
    // A counter, not a flag, so that a request made from inside another one does not end the
    // Requesting state too early.
    ++requesting;
    dynamicFont->RequestCharactersInTexture(text, finalSize, fontStyle);
    --requesting;
}

float QNLabelText::GetGlyphWidth(char32_t ch, char32_t /*prev*/) {
    if (!dynamicFont || finalSize <= 0) return 0;
    // The lookup makes no request of its own, so the callers Prepare their whole text beforehand.
    if (!dynamicFont->GetCharacterInfo(ch, scratch, finalSize, fontStyle)) return 0;
    return static_cast<float>(scratch.advance) * fontScale * pixelDensity;
}

const QNLabelText::GlyphInfo* QNLabelText::GetGlyph(char32_t ch, char32_t /*prev*/) {
    if (!dynamicFont || finalSize <= 0) return nullptr;
    if (!dynamicFont->GetCharacterInfo(ch, scratch, finalSize, fontStyle)) return nullptr;
    // Vertical edges are rounded to whole font pixels before scaling; horizontal edges are kept as
    // the font gives them.
    glyph.v0 = {static_cast<float>(scratch.minX), RoundToEven(static_cast<float>(scratch.maxY) - baseline)};
    glyph.v1 = {static_cast<float>(scratch.maxX), RoundToEven(static_cast<float>(scratch.minY) - baseline)};
    glyph.u0 = scratch.uvTopLeft;
    glyph.u1 = scratch.uvBottomLeft;
    glyph.u2 = scratch.uvBottomRight;
    glyph.u3 = scratch.uvTopRight;
    glyph.advance = static_cast<float>(scratch.advance);
    glyph.channel = 0;
    if (const float scale = fontScale * pixelDensity; scale != 1) {
        glyph.v0 *= scale;
        glyph.v1 *= scale;
        glyph.advance *= scale;
    }
    return &glyph;
}

// ---- wrapping ----

bool QNLabelText::WrapText(std::string_view text, std::string& finalText, bool keepCharCount) {
    // Cleared before the checks, so a region or line height below 1 yields an empty result along
    // with false.
    finalText.clear();
    if (regionWidth < 1 || regionHeight < 1 || finalLineHeight < 1) return false;
    const float height = maxLines > 0 ? std::min(static_cast<float>(regionHeight), finalLineHeight * maxLines)
                                      : static_cast<float>(regionHeight);
    const float lineLimit = maxLines > 0 ? static_cast<float>(maxLines) : 1000000.0f;
    // The 0.01 keeps a quotient just under a whole number from losing a line. A region 50 high
    // with lines of 16 gives 3.125 and so 3 lines; with maxLines 2 the height is cut to 32 and
    // gives 2.
    const int maxLineCount =
        static_cast<int>(std::floor(std::min(lineLimit, height / finalLineHeight) + 0.01f));
    if (maxLineCount <= 0) return false;
    // An empty text takes the same path as a single space, so the result is then a space and not
    // an empty string.
    if (text.empty()) text = " ";
    Prepare(text);

    const auto region = static_cast<float>(regionWidth);
    float remainingWidth = region;
    std::size_t start = 0;  // Byte offset of the word being measured.
    int lineCount = 1;
    // True until a word has been committed to the current line. It decides whether an overflowing
    // word moves down whole or has to be cut.
    bool lineIsEmpty = true;
    bool fits = true;
    // Set by the first character from U+3000 on and kept for the rest of the text. From then on
    // spaces no longer commit words, so lines can break between any two characters.
    bool eastern = false;
    bool walked = true;
    // A word cut in the middle leaves no trailing space. With keepCharCount no feed is then
    // inserted, and Print breaks that line itself when it reaches the region's width.
    const auto endLine = [&] {
        if (keepCharCount)
            ReplaceSpaceWithNewline(finalText);
        else
            EndLine(finalText);
    };

    kiln::Utf8Reader reader(text);
    while (!reader.Done()) {
        const std::size_t offset = reader.Position();
        const char32_t ch = reader.Next();
        const std::size_t next = reader.Position();
        if (ch >= 0x3000) eastern = true;

        if (ch == '\n') {
            // A feed on the last allowed line ends the result: the pending word is kept, the feed
            // and everything after it are dropped.
            if (lineCount == maxLineCount) {
                walked = false;
                start = std::min(start, offset);
                finalText.append(text.substr(start, offset - start));
                start = text.size();
                break;
            }
            finalText.append(text.substr(start, next - start));
            start = next;
            ++lineCount;
            remainingWidth = region;
            lineIsEmpty = true;
            continue;
        }

        if (encoding) {
            std::size_t tagEnd = offset;
            if (ParseSymbol(text, tagEnd)) {
                // Only the reader moves, not start, so the tag is copied along with the word
                // around it and costs no width.
                reader.Seek(tagEnd);
                continue;
            }
        }

        float w = GetGlyphWidth(ch);
        const bool space = IsSpace(ch);
        // Characters without a width are not measured but are still copied with their word. Spaces
        // go on even at width 0, because a zero-width space has to remain a place to break.
        if (w == 0 && !space) continue;
        w += finalSpacingX;
        remainingWidth -= w;

        // Commits the word together with its space. In "a  b" the first space commits "a ", while
        // the second finds start equal to offset and becomes the beginning of the next word. On a
        // full last line the space is left out.
        if (space && !eastern && start < offset) {
            const bool dropSpace = lineCount == maxLineCount && remainingWidth <= 0;
            finalText.append(text.substr(start, (dropSpace ? offset : next) - start));
            lineIsEmpty = false;
            start = next;
        }

        // Rounding tolerates an overrun of up to half a unit: -0.5 rounds to 0 and stays, -0.6
        // rounds to -1 and breaks.
        if (RoundToInt(remainingWidth) >= 0) continue;
        // Nothing on this line can be kept apart from the word, or no further line exists, so the
        // text is cut just before the current character.
        if (lineIsEmpty || lineCount == maxLineCount) {
            if (start < offset) finalText.append(text.substr(start, offset - start));
            if (!space && !eastern) fits = false;
            // The last line stops the walk and stays the last: a cut eastern text still fits.
            if (lineCount == maxLineCount) {
                walked = false;
                start = text.size();
                break;
            }
            ++lineCount;
            endLine();
            lineIsEmpty = true;
            if (space) {
                start = next;
                remainingWidth = region;
            } else {
                // The reader has already passed this character, so its width is charged to the new
                // line here instead of being measured again.
                start = offset;
                remainingWidth = region - w;
            }
        } else {
            // The word does not fit after what the line holds: it starts the next line.
            endLine();
            ++lineCount;
            lineIsEmpty = true;
            remainingWidth = region;
            // Measures the word again from its first byte. In a region of 100 with characters 15
            // wide, "aaaa bbbb" overflows at the second b; the reader returns to byte 5 and the
            // result is "aaaa\nbbbb". Since lineIsEmpty is now true, a word too long for a whole
            // line is cut next time and the loop cannot repeat forever.
            reader.Seek(start);
        }
    }
    if (start < text.size()) finalText.append(text.substr(start));
    colors.Clear();
    // A walk that stopped early passes only with a positive maxLines: at 0 the minimum is 0, and
    // lineCount is at least 1.
    return fits && (walked || lineCount <= std::min(maxLines, maxLineCount));
}

// ---- measuring ----

kiln::Vector2 QNLabelText::CalculatePrintedSize(std::string_view text) {
    if (text.empty()) return {0, 0};
    // Declared outside the block because text becomes a view into it and is read until the end.
    std::string stripped;
    if (encoding) {
        stripped = StripSymbols(text);
        text = stripped;
    }
    Prepare(text);
    float x = 0, widest = 0, height = 0;
    const auto region = static_cast<float>(regionWidth);
    kiln::Utf8Reader reader(text);
    while (!reader.Done()) {
        const char32_t ch = reader.Next();
        if (ch == '\n') {
            widest = std::max(widest, x);
            x = 0;
            height += finalLineHeight;
            continue;
        }
        if (ch < ' ') continue;
        const float w = GetGlyphWidth(ch);
        if (w == 0) continue;
        const float step = w + finalSpacingX;
        // With region 100, glyphs 40 wide and spacing 2, the third glyph would reach 126. The line
        // closes at 84 - 2 = 82, without its trailing spacing, and the glyph opens the next line
        // at 42.
        if (static_cast<float>(RoundToInt(x + step)) > region) {
            if (x > widest) widest = x - finalSpacingX;
            x = step;
            height += finalLineHeight;
        } else {
            x += step;
        }
    }
    if (x > widest) widest = x - finalSpacingX;
    // The last line is added here, so a text that ends in a line feed counts one more, empty line.
    return {widest, height + finalLineHeight};
}

// ---- printing ----

void QNLabelText::Print(std::string_view text, QNBetterList<Vector3>& verts, QNBetterList<Vector2>& uvs,
                        QNBetterList<Color>& cols) {
    if (text.empty()) return;
    // Marks where the current line's vertices begin. What the lists already hold lies before it
    // and is never moved.
    int indexOffset = verts.size();
    Prepare(text);
    colors.Clear();
    // White stays at the bottom of the stack: ParseSymbol reads the top without checking for an
    // empty stack, and [-] does not pop the last entry.
    colors.Add(kiln::colors::white);
    alpha = 1;

    const auto region = static_cast<float>(regionWidth);
    Color current = tint;
    Color bottomColour = tint * gradientBottom;
    Color topColour = tint * gradientTop;
    Style style;
    float x = 0, y = 0;
    const auto alignLine = [&](bool always) {
        if (alignment == Alignment::Left) return;
        if (always || indexOffset < verts.size()) Align(verts, indexOffset, x - finalSpacingX);
        indexOffset = verts.size();
    };

    kiln::Utf8Reader reader(text);
    while (!reader.Done()) {
        const std::size_t offset = reader.Position();
        const char32_t ch = reader.Next();
        if (ch == '\n') {
            // Aligning comes before the reset, because the line's width is taken from x.
            alignLine(true);
            x = 0;
            y += finalLineHeight;
            continue;
        }
        if (ch < ' ') continue;

        if (encoding) {
            std::size_t tagEnd = offset;
            if (ParseSymbol(text, tagEnd, &colors, premultiply, style, alpha)) {
                reader.Seek(tagEnd);
                const Color& top = colors[colors.size() - 1];
                // With [c] the tag colour replaces the tint's red, green and blue, but the tint's
                // alpha still applies, so a faded label fades this text too.
                if (style.ignoreColor) {
                    current = top;
                    current.a *= alpha * tint.a;
                } else {
                    current = tint * top;
                    current.a *= alpha;
                }
                // Multiplies in the alphas below the two topmost entries; with fewer than three
                // entries the loop does nothing.
                for (int b = 0; b < colors.size() - 2; ++b) current.a *= colors[b].a;
                if (gradient) {
                    bottomColour = gradientBottom * current;
                    topColour = gradientTop * current;
                }
                continue;
            }
        }

        const GlyphInfo* found = GetGlyph(ch);
        if (!found) continue;
        // A copy, since the underline lookup below overwrites the shared record and the script
        // styles change the shape.
        GlyphInfo shape = *found;
        if (style.sub != 0) {
            shape.v0 *= 0.75f;
            shape.v1 *= 0.75f;
            // With y running up, a negative shift lowers the glyph. At font size 20 and scale 1 a
            // subscript moves down by 8 and a superscript up by 1.
            const float shift = style.sub == 1 ? -fontScale * static_cast<float>(fontSize) * 0.4f
                                               : fontScale * static_cast<float>(fontSize) * 0.05f;
            shape.v0.y += shift;
            shape.v1.y += shift;
        }

        // Positive spacing may hang over the edge, as no glyph follows it. At x 90 in a region of
        // 100, an advance of 10 with spacing 2 still fits, although the pen moves on to 102.
        const float reach = shape.advance + (finalSpacingX < 0 ? finalSpacingX : 0);
        if (static_cast<float>(RoundToInt(x + reach)) > region) {
            if (x == 0) break;  // Not even one glyph fits on a line.
            alignLine(false);
            x = 0;
            y += finalLineHeight;
        }

        const float next = style.sub != 0 ? RoundToEven(x + (finalSpacingX + shape.advance) * 0.75f)
                                          : x + finalSpacingX + shape.advance;
        // Spaces normally only move the pen. Under an underline or a strike they continue, so that
        // the bar does not break between words.
        if (IsSpace(ch) && !style.underline && !style.strike) {
            x = next;
            continue;
        }

        PushQuad(verts, uvs, cols, shape, x + shape.v0.x, x + shape.v1.x, shape.v0.y - y, shape.v1.y - y,
                 style, current, bottomColour, topColour);

        if (style.underline || style.strike) {
            // One bar is drawn per character, and strike wins when both styles are on.
            if (const GlyphInfo* dash = GetGlyph(style.strike ? '-' : '_')) {
                GlyphInfo bar = *dash;
                // Both sides of the bar sample the middle column of the dash, so stretching it
                // from x to next does not show the glyph's rounded or faded ends.
                const float middle = (bar.u0.x + bar.u2.x) * 0.5f;
                bar.u0 = bar.u3 = {middle, dash->u0.y};
                bar.u1 = bar.u2 = {middle, dash->u2.y};
                Style plain = style;
                // A slanted bar would not line up with the vertical edges of its neighbours.
                plain.italic = false;
                PushQuad(verts, uvs, cols, bar, x, next, bar.v0.y - y, bar.v1.y - y, plain, current,
                         bottomColour, topColour);
            }
        }
        x = next;
    }
    alignLine(false);
    colors.Clear();
}

void QNLabelText::PushQuad(QNBetterList<Vector3>& verts, QNBetterList<Vector2>& uvs,
                           QNBetterList<Color>& cols, const GlyphInfo& shape, float x0, float x1, float top,
                           float bottom, const Style& style, const Color& colour, const Color& bottomColour,
                           const Color& topColour) {
    static constexpr Vector2 boldOffsets[4] = {{-0.25f, 0}, {0.25f, 0}, {0, -0.25f}, {0, 0.25f}};
    // Bold draws the glyph four times, each copy a quarter unit off in another direction, and so
    // adds 16 vertices instead of 4.
    const int copies = style.bold ? 4 : 1;
    Color upper = colour, lower = colour;
    if (gradient) {
        const float size = static_cast<float>(finalSize);
        // Turns a height below the line's top into a gradient position, 1 at the top and 0 one
        // font size lower. With size 20 and scale 1, a glyph from -5 to -15 blends at 0.75 and
        // 0.25.
        upper = Lerp(bottomColour, topColour, (size + shape.v0.y / fontScale) / size);
        lower = Lerp(bottomColour, topColour, (size + shape.v1.y / fontScale) / size);
    }
    // The top leans right: bottom - top is negative.
    const float slant = style.italic ? 0.1f * (bottom - top) : 0;
    for (int copy = 0; copy < copies; ++copy) {
        const Vector2 shift = style.bold ? boldOffsets[copy] : Vector2(0);
        // A quad 20 high has a slant of -2, which moves the top corners 2 to the right and the
        // bottom corners 2 to the left.
        verts.Add({x0 - slant + shift.x, top + shift.y, 0});
        verts.Add({x0 + slant + shift.x, bottom + shift.y, 0});
        verts.Add({x1 + slant + shift.x, bottom + shift.y, 0});
        verts.Add({x1 - slant + shift.x, top + shift.y, 0});
        uvs.Add(shape.u0);
        uvs.Add(shape.u1);
        uvs.Add(shape.u2);
        uvs.Add(shape.u3);
        // Follows the vertex order, so the outer two entries are the top corners and the inner two
        // the bottom ones.
        cols.Add(upper);
        cols.Add(lower);
        cols.Add(lower);
        cols.Add(upper);
    }
}

void QNLabelText::Align(QNBetterList<Vector3>& verts, int indexOffset, float printedWidth, int elements) {
    const auto width = static_cast<float>(rectWidth);
    const auto shiftLine = [&](float padding) {
        for (int i = indexOffset; i < verts.size(); ++i) verts[i].x += padding;
    };
    switch (alignment) {
        case Alignment::Right: {
            const float padding = width - printedWidth;
            // A line wider than the rectangle stays where it is and does not move to the left of
            // the origin.
            if (padding >= 0) shiftLine(padding);
            break;
        }
        case Alignment::Center: {
            float padding = (width - printedWidth) * 0.5f;
            if (padding < 0) return;
            // Keep glyphs on whole pixels when the free space and the rectangle differ in oddness.
            const int free = RoundToInt(width - printedWidth);
            // For example, width 100 and a line of 63 leave 37: the padding of 18.5 becomes 19 at
            // scale 1. A line of 64 leaves 36, also even, and keeps its padding of 18.
            const int whole = RoundToInt(width);
            if ((free & 1) != (whole & 1)) padding += fontScale * 0.5f;
            shiftLine(padding);
            break;
        }
        case Alignment::Justified: {
            // Short lines, such as the end of a paragraph, are not stretched: at width 200 a line
            // under 130 stays as it is, and so does one with less than 2 units to spare.
            if (printedWidth < width * 0.65f || (width - printedWidth) * 0.5f < 1 || elements <= 0) return;
            const int glyphs = (verts.size() - indexOffset) / elements;
            if (glyphs < 1) return;
            const float scale = width / printedWidth;
            // The first quad keeps its place. A single quad skips the loop, which also avoids
            // dividing by glyphs - 1 = 0.
            for (int k = 1; k < glyphs; ++k) {
                const int first = indexOffset + k * elements;
                const float x0 = verts[first].x;
                const float x1 = verts[first + 2].x;
                const float w = x1 - x0;
                const float t = static_cast<float>(k) / static_cast<float>(glyphs - 1);
                // Spreads the quads without widening them. With a line of 80 in width 100 the
                // scale is 1.25; the last quad, 70 to 80, has t = 1 and lands on 90 to 100.
                const float left = RoundToEven(std::lerp(x0 * scale, x1 * scale - w, t));
                const float right = RoundToEven(std::lerp(x0 * scale + w, x1 * scale, t));
                verts[first].x = left;
                verts[first + 1].x = left;
                verts[first + 2].x = right;
                verts[first + 3].x = right;
            }
            break;
        }
        default: break;
    }
}

// ---- markup ----

bool QNLabelText::ParseSymbol(std::string_view text, std::size_t& index) {
    Ignored ignored;
    return ParseSymbol(text, index, nullptr, false, ignored.style, ignored.alpha);
}

bool QNLabelText::ParseSymbol(std::string_view text, std::size_t& index, QNBetterList<Color>* colors,
                              bool premultiply, Style& style, float& alpha) {
    const std::size_t length = text.size();
    // The shortest tag takes three bytes. The length checks below grow step by step, so that each
    // fixed position is tested before it is read; on false, index has not moved.
    if (index + 3 > length || text[index] != '[') return false;

    if (text[index + 2] == ']') {
        if (text[index + 1] == '-') {
            // An extra [-] is still consumed as a tag, but pops nothing.
            if (colors && colors->size() > 1) colors->RemoveAt(colors->size() - 1);
            index += 3;
            return true;
        }
        if (bool* flag = StyleFlag(style, text[index + 1])) {
            *flag = true;
            index += 3;
            return true;
        }
    }

    if (index + 4 > length) return false;
    if (text[index + 3] == ']') {
        if (bool* flag = text[index + 1] == '/' ? StyleFlag(style, text[index + 2]) : nullptr) {
            *flag = false;
            index += 4;
            return true;
        }
        const char high = text[index + 1], low = text[index + 2];
        if (IsHex(high) && IsHex(low)) {
            // The value is not stacked: it holds until the next such tag, and [-] does not restore
            // it. [80] gives 128 / 255, about 0.5.
            alpha = static_cast<float>(HexToDecimal(high) << 4 | HexToDecimal(low)) / 255.0f;
            index += 4;
            return true;
        }
    }

    if (index + 5 > length) return false;
    if (text[index + 4] == ']') {
        if (Is(text, index, "[sub]") || Is(text, index, "[sup]")) {
            style.sub = text[index + 3] == 'b' ? 1 : 2;
            index += 5;
            return true;
        }
    }

    if (index + 6 > length) return false;
    if (text[index + 5] == ']') {
        if (Is(text, index, "[/sub]") || Is(text, index, "[/sup]")) {
            style.sub = 0;
            index += 6;
            return true;
        }
        if (Is(text, index, "[/url]")) {
            index += 6;
            return true;
        }
    }
    if (Is(text, index, "[url=")) {
        const std::size_t closing = text.find(']', index + 4);
        // Without a closing bracket the link swallows the rest of the text.
        index = closing == std::string_view::npos ? length : closing + 1;
        return true;
    }

    if (index + 8 > length) return false;
    if (text[index + 7] == ']') {
        Color c = ParseColor24(text, index + 1);
        // Encoding the colour again exposes characters that are not hex, because they decode as
        // 15. "[monday]" reads as FFFDAF, differs from MONDAY and is printed as text, while
        // "[ffcc00]" passes.
        if (EncodeColor24(c) != Upper(text.substr(index + 1, 6))) return false;
        if (colors) {
            // Requires a non-empty stack when one is given.
            c.a = (*colors)[colors->size() - 1].a;
            if (premultiply && c.a != 1) c = kiln::math::LerpUnclamped(Color{0, 0, 0, 0}, c, c.a);
            colors->Add(c);
        }
        index += 8;
        return true;
    }

    if (index + 10 > length) return false;
    if (text[index + 9] == ']') {
        Color c = ParseColor32(text, index + 1);
        if (EncodeColor32(c) != Upper(text.substr(index + 1, 8))) return false;
        if (colors) {
            if (premultiply && c.a != 1) c = kiln::math::LerpUnclamped(Color{0, 0, 0, 0}, c, c.a);
            colors->Add(c);
        }
        index += 10;
        return true;
    }
    return false;
}

std::string QNLabelText::StripSymbols(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '[') {
            std::size_t end = i;
            if (ParseSymbol(text, end)) {
                i = end;
                continue;
            }
        }
        // Copying byte by byte keeps UTF-8 intact, since a bracket byte never occurs inside a
        // longer sequence. "[b]Hi[/b] [x]" becomes "Hi [x]".
        out += text[i++];
    }
    return out;
}

Color QNLabelText::ParseColor24(std::string_view text, std::size_t offset) {
    const auto pair = [&](std::size_t at) {
        // Digits past the end read as a null character, which counts as 15, so a component that is
        // missing altogether comes out as full 255.
        const char high = at < text.size() ? text[at] : '\0';
        const char low = at + 1 < text.size() ? text[at + 1] : '\0';
        return static_cast<float>(HexToDecimal(high) << 4 | HexToDecimal(low)) / 255.0f;
    };
    return {pair(offset), pair(offset + 2), pair(offset + 4), 1};
}

Color QNLabelText::ParseColor32(std::string_view text, std::size_t offset) {
    Color c = ParseColor24(text, offset);
    const char high = offset + 6 < text.size() ? text[offset + 6] : '\0';
    const char low = offset + 7 < text.size() ? text[offset + 7] : '\0';
    c.a = static_cast<float>(HexToDecimal(high) << 4 | HexToDecimal(low)) / 255.0f;
    return c;
}

std::string QNLabelText::EncodeColor24(Color c) {
    // The shift drops alpha. It is done unsigned because a red of 128 or more makes the packed int
    // negative.
    return DecimalToHex24(static_cast<int>(static_cast<std::uint32_t>(ColorToInt(c)) >> 8));
}

std::string QNLabelText::EncodeColor32(Color c) {
    return DecimalToHex32(ColorToInt(c));
}

std::string QNLabelText::EncodeColor(std::string_view text, Color c) {
    std::string out = "[c][" + EncodeColor24(c) + "]";
    out.append(text);
    out += "[-][/c]";
    return out;
}

int QNLabelText::ColorToInt(Color c) {
    // Each component is clamped to 0 to 255 first, so none spills into its neighbour. Opaque white
    // packs to all bits set, which is -1 as an int.
    const std::uint32_t packed = static_cast<std::uint32_t>(Component255(c.r)) << 24 |
                                 static_cast<std::uint32_t>(Component255(c.g)) << 16 |
                                 static_cast<std::uint32_t>(Component255(c.b)) << 8 |
                                 static_cast<std::uint32_t>(Component255(c.a));
    return static_cast<int>(packed);
}

std::string QNLabelText::DecimalToHex24(int number) {
    const auto value = static_cast<std::uint32_t>(number) & 0xFFFFFFu;
    std::string out(6, '0');
    // Fills from the right, lowest four bits first: 255 gives "0000FF". Anything above 24 bits has
    // been masked off.
    for (int i = 0; i < 6; ++i)
        out[static_cast<std::size_t>(5 - i)] = DecimalToHexChar((value >> (4 * i)) & 0xF);
    return out;
}

std::string QNLabelText::DecimalToHex32(int number) {
    const auto value = static_cast<std::uint32_t>(number);
    std::string out(8, '0');
    for (int i = 0; i < 8; ++i)
        out[static_cast<std::size_t>(7 - i)] = DecimalToHexChar(static_cast<int>((value >> (4 * i)) & 0xF));
    return out;
}

char QNLabelText::DecimalToHexChar(int number) {
    if (number > 15) return 'F';
    // Negative numbers give '0'.
    if (number < 10) return static_cast<char>('0' + std::max(number, 0));
    return static_cast<char>('A' + number - 10);
}

int QNLabelText::HexToDecimal(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    // The same value as for F, so callers that must tell the two apart use IsHex or compare the
    // re-encoded text.
    return 15;
}

bool QNLabelText::IsHex(char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

bool QNLabelText::IsSpace(char32_t ch) {
    // Tabs and the ideographic space U+3000 do not count, so wrapping treats them as ordinary
    // characters.
    return ch == ' ' || ch == 0x2009 || ch == 0x200A || ch == 0x200B;
}

void QNLabelText::EndLine(std::string& builder) {
    if (!TrailingSpaceToLineFeed(builder)) builder += '\n';
}

void QNLabelText::ReplaceSpaceWithNewline(std::string& builder) {
    // The result is ignored on purpose: without a trailing space the text stays unchanged, where
    // EndLine would append a feed.
    TrailingSpaceToLineFeed(builder);
}

}  // namespace hbr
