#pragma once
// Dynamic fonts: a TrueType face (a .ttf, or one face of a .ttc) whose glyphs are rasterised on request,
// at any pixel size and style, into one glyph atlas texture shared by every size and style.
//
// The atlas starts small and doubles when a request does not fit, re-packing every glyph it holds; at
// its largest size it keeps only the glyphs of the request that overflowed it. Either way the old
// texture coordinates are void, so the font raises its texture-rebuilt event, and whoever printed
// with the font requests its characters again and lays its text out anew.
//
// Units are pixels of the requested size; y runs up from the baseline.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/core/object.h"
#include "kiln/math/math.h"

namespace kiln {

class Material;
class Texture2D;

/// Bits: Bold 1, Italic 2, BoldAndItalic 3. A face without its own bold or italic gets them made up
/// (outlines thickened, slanted).
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

/// A font file that cannot be read; the text names the file.
class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Where a glyph lies in the atlas and how it sits on the baseline, at one size and style.
struct CharacterInfo {
    char32_t index = 0;  ///< The character.
    int size = 0;        ///< Pixel size it was rendered at.
    FontStyle style = FontStyle::Normal;
    int advance = 0;  ///< Pen movement to the next character.
    // The glyph's box relative to the pen on the baseline; empty for a space.
    int minX = 0, maxX = 0;
    int minY = 0, maxY = 0;
    // Texture coordinates of the box's corners (pixel (0, 0) of the atlas is its bottom-left).
    Vector2 uvBottomLeft{0}, uvBottomRight{0}, uvTopRight{0}, uvTopLeft{0};

    int glyphWidth() const { return maxX - minX; }
    int glyphHeight() const { return maxY - minY; }
};

class Font : public Object {
public:
    /// Faces of a .ttc are numbered from 0. Throws FontError naming `file` when the bytes are not a
    /// font FreeType can open, or the face has no Unicode map or no scalable outlines.
    static Ref<Font> Decode(std::string bytes, std::string_view file, int faceIndex = 0);
    /// The font at `path` in the app package (face 0), kept once loaded; null, with an error naming the
    /// file logged, when it is missing or broken.
    static Ref<Font> Load(std::string_view path);

    Font();
    ~Font() override;

    /// The size used where a request gives 0.
    int fontSize() const { return defaultSize; }

    /// Whether the face has a glyph for `ch`.
    bool HasCharacter(char32_t ch) const;
    /// Renders the characters of `text` (UTF-8) at `size` and `style` into the atlas, unless they are
    /// there already; characters the face lacks are skipped. False when some were missing. Allocates
    /// nothing when every glyph is already in the atlas.
    bool RequestCharactersInTexture(std::string_view text, int size = 0, FontStyle style = FontStyle::Normal);
    /// The glyph of `ch` as last requested at `size` and `style`; false when it has not been requested
    /// (or was dropped by a rebuild) or the face lacks it.
    bool GetCharacterInfo(char32_t ch, CharacterInfo& info, int size = 0,
                          FontStyle style = FontStyle::Normal) const;

    /// Baseline-to-baseline distance, ascent (above the baseline) and descent (below it, negative), at a
    /// pixel size.
    int LineHeight(int size = 0) const;
    int Ascent(int size = 0) const;
    int Descent(int size = 0) const;
    int lineHeight() const { return LineHeight(); }
    int ascent() const { return Ascent(); }
    /// Extra advance between a pair of characters at `size`, from the face's kerning table (0 without).
    int Kerning(char32_t left, char32_t right, int size = 0) const;
    bool HasKerning() const;

    /// The glyph atlas: white, with coverage in alpha.
    Texture2D* texture() const;
    /// The atlas drawn with the text shader ("Kiln/Text"), made on first use; null when the shader is
    /// not there.
    Material* material();
    /// Rebuilds so far (for those who cache a layout).
    std::uint32_t rebuildCount() const { return rebuilds; }

    /// Called with the font whenever any font's atlas was rebuilt and earlier glyph coordinates are void.
    using RebuiltHandler = std::function<void(Font&)>;
    static int AddTextureRebuilt(RebuiltHandler handler);
    static void RemoveTextureRebuilt(int key);

    /// Side of the atlas when it is first made, and the most it grows to.
    static constexpr int initialAtlasSize = 256;
    static constexpr int maxAtlasSize = 4096;

private:
    struct Face;
    struct Glyph;
    struct Atlas;
    Glyph* Find(char32_t ch, int size, FontStyle style) const;
    bool Rasterise(char32_t ch, int size, FontStyle style);
    bool Place(Glyph& glyph);
    void Rebuild(int side, bool keepOnlyCurrent);
    void WriteGlyph(const Glyph& glyph);
    int Resolve(int size) const { return size > 0 ? size : defaultSize; }
    void SetSize(int size) const;

    std::unique_ptr<Face> face;
    std::unique_ptr<Atlas> atlas;
    Ref<Texture2D> atlasTexture;
    Ref<Material> fontMaterial;
    int defaultSize = 16;
    std::uint32_t rebuilds = 0;
    std::uint32_t requestStamp = 0;  ///< Marks the glyphs of the request being served.
};

/// Registers Font.
void RegisterTextTypes();

}  // namespace kiln
