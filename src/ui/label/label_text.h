#pragma once
// The layout engine behind world-space labels: wraps a text into a rectangle, measures it and prints it
// as glyph quads, reading glyphs from a dynamic font at a pixel size and interpreting the label markup.
//
// Units are font pixels times `fontScale`. The pen starts at the top-left of the first line; y runs up,
// so lines go downward (the second line's top is at -finalLineHeight). A printed quad is four vertices,
// four texture coordinates and four colours, in the order top-left, bottom-left, bottom-right,
// top-right.
//
// Label markup, interpreted when `encoding` is on (square brackets, matched case-sensitively):
//   [rrggbb] [rrggbbaa]  push a colour (six digits keep the alpha of the colour below)   [-]  pop it
//   [aa]                 alpha multiplier aa / 255 for what follows
//   [b] [i] [u] [s] [c]  bold, italic, underline, strike-through, ignore the tint; [/b] ... [/c] end them
//   [sub] [sup]          sub- and superscript, ended by [/sub] or [/sup]
//   [url=target] [/url]  a link around the text between them (see the label's link look-up)
// Anything else in brackets is printed as it stands.
//
// One engine is shared by every label (Shared()): a label sets every setting it relies on immediately
// before each wrap, measure or print. Main thread only.

#include <cstddef>
#include <string>
#include <string_view>

#include "kiln/core/object.h"
#include "kiln/math/math.h"
#include "kiln/text/font.h"
#include "ui/label/better_list.h"

namespace hbr {

class QNLabelText {
public:
    enum class Alignment { Automatic = 0, Left = 1, Center = 2, Right = 3, Justified = 4 };

    /// One glyph as the printer places it, relative to the pen and the line's top.
    struct GlyphInfo {
        kiln::Vector2 v0{0};  ///< Top-left corner.
        kiln::Vector2 v1{0};  ///< Bottom-right corner.
        // Texture coordinates: top-left, bottom-left, bottom-right, top-right.
        kiln::Vector2 u0{0}, u1{0}, u2{0}, u3{0};
        float advance = 0;
        int channel = 0;
    };

    /// What the markup has switched on while printing.
    struct Style {
        int sub = 0;  ///< 0 normal, 1 subscript, 2 superscript.
        bool bold = false, italic = false, underline = false, strike = false, ignoreColor = false;
    };

    /// The engine the labels share, made on first use.
    static QNLabelText& Shared();

    // ---- settings ----
    kiln::Ref<kiln::Font> dynamicFont;
    int fontSize = 16;
    float fontScale = 1;
    float pixelDensity = 1;
    kiln::FontStyle fontStyle = kiln::FontStyle::Normal;
    Alignment alignment = Alignment::Left;
    kiln::Color tint{1, 1, 1, 1};
    int rectWidth = 1000000, rectHeight = 1000000;
    int regionWidth = 1000000, regionHeight = 1000000;
    int maxLines = 0;  ///< 0: no limit.
    bool gradient = false;
    kiln::Color gradientTop{1, 1, 1, 1}, gradientBottom{1, 1, 1, 1};
    bool encoding = false;
    float spacingX = 0, spacingY = 0;
    bool premultiply = false;

    // ---- derived by Update ----
    int finalSize = 0;
    float finalSpacingX = 0;
    float finalLineHeight = 0;
    float baseline = 0;

    /// Recomputes the derived values; with `request`, also asks the font for the glyphs that place the
    /// baseline.
    void Update(bool request = true);
    /// Asks the font to render the characters of `text` at finalSize and fontStyle.
    void Prepare(std::string_view text);
    /// The advance of a character; 0 without a font or a glyph. `prev` is not used.
    float GetGlyphWidth(char32_t ch, char32_t prev = 0);
    /// The glyph of a character, in the one reused record; null without a font or a glyph.
    const GlyphInfo* GetGlyph(char32_t ch, char32_t prev = 0);

    /// Wraps `text` into the region, keeping the character count (spaces at line ends become line
    /// feeds); answers whether it fits.
    bool WrapText(std::string_view text, std::string& finalText, bool keepCharCount = true);
    /// Width and height of the printed text.
    kiln::Vector2 CalculatePrintedSize(std::string_view text);
    /// Appends the glyph quads of `text`.
    void Print(std::string_view text, QNBetterList<kiln::Vector3>& verts, QNBetterList<kiln::Vector2>& uvs,
               QNBetterList<kiln::Color>& cols);
    /// Aligns the line whose vertices start at `indexOffset`, `printedWidth` wide.
    void Align(QNBetterList<kiln::Vector3>& verts, int indexOffset, float printedWidth, int elements = 4);

    /// Whether the engine is inside a font request, which can rebuild the font's atlas and so call back
    /// into whoever listens to that.
    bool Requesting() const { return requesting > 0; }

    // ---- markup ----
    /// At a "[" at byte `index`: whether a tag starts there; if so, `index` moves past it.
    static bool ParseSymbol(std::string_view text, std::size_t& index);
    /// The same, applying the tag: colours are pushed onto and popped off `colors` (when given), the
    /// alpha tag sets `alpha`, the style tags switch `style`.
    static bool ParseSymbol(std::string_view text, std::size_t& index, QNBetterList<kiln::Color>* colors,
                            bool premultiply, Style& style, float& alpha);
    /// `text` without its recognised tags.
    static std::string StripSymbols(std::string_view text);

    static kiln::Color ParseColor(std::string_view text, std::size_t offset) {
        return ParseColor24(text, offset);
    }
    /// Six hex digits from `offset` (opaque); eight with alpha.
    static kiln::Color ParseColor24(std::string_view text, std::size_t offset);
    static kiln::Color ParseColor32(std::string_view text, std::size_t offset);
    static std::string EncodeColor(kiln::Color c) { return EncodeColor24(c); }
    /// Upper-case hex digits of red, green and blue (and alpha), each component x 255, rounded.
    static std::string EncodeColor24(kiln::Color c);
    static std::string EncodeColor32(kiln::Color c);
    /// `text` in colour `c`, the tint ignored: "[c][RRGGBB]text[-][/c]".
    static std::string EncodeColor(std::string_view text, kiln::Color c);
    /// R << 24 | G << 16 | B << 8 | A.
    static int ColorToInt(kiln::Color c);
    static std::string DecimalToHex24(int number);
    static std::string DecimalToHex32(int number);
    /// 0-9 and A-F; "F" above 15.
    static char DecimalToHexChar(int number);
    /// A hex digit's value; 15 for any other character.
    static int HexToDecimal(char ch);
    static bool IsHex(char ch);
    /// U+0020 and the thin, hair and zero-width spaces.
    static bool IsSpace(char32_t ch);
    /// Turns a trailing space into a line feed, or appends one.
    static void EndLine(std::string& builder);
    /// Turns a trailing space into a line feed.
    static void ReplaceSpaceWithNewline(std::string& builder);

private:
    void PushQuad(QNBetterList<kiln::Vector3>& verts, QNBetterList<kiln::Vector2>& uvs,
                  QNBetterList<kiln::Color>& cols, const GlyphInfo& glyph, float x0, float x1, float top,
                  float bottom, const Style& style, const kiln::Color& colour,
                  const kiln::Color& bottomColour, const kiln::Color& topColour);

    GlyphInfo glyph;
    kiln::CharacterInfo scratch;
    QNBetterList<kiln::Color> colors;  ///< The colour stack while printing.
    float alpha = 1;                   ///< The alpha multiplier of alpha tags.
    int requesting = 0;
};

}  // namespace hbr
