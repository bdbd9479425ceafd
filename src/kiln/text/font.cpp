/*
 * Rasterises characters with FreeType when they are asked for and packs them into one square atlas
 * texture. A request looks each character up by character, size and style, and sends what is
 * missing through Rasterise, Place and WriteGlyph. When no shelf has room, Rebuild packs the kept
 * glyphs again from their stored coverage, doubling the side up to the limit. A rebuild moves
 * glyphs, so it leaves a pending mark that the request turns into handler calls after its texture
 * writes.
 */
#include "kiln/text/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/type.h"
#include "kiln/io/paths.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"
#include "kiln/text/utf8.h"

namespace kiln {
namespace {

/// Pixels of clear space around every glyph, so that bilinear filtering never reads a neighbour.
constexpr int padding = 1;
/// Larger glyphs would not leave room for anything else in the atlas.
constexpr int maxGlyphSize = 1024;

// FreeType gives these metrics in 26.6 fixed point, 64 units to a pixel. Halves round away from
// zero: 96 is 1.5 pixels and gives 2, -96 gives -2.
int FromFixed(FT_Pos value) {
    return static_cast<int>(std::lround(static_cast<double>(value) / 64.0));
}

// Packs three bit fields: the character in bits 0 to 20, enough for any Unicode code point, the
// size from bit 21 and the style from bit 40. The size must stay below 2^19 to keep out of the
// style bits. Character 65 at size 16 in normal style gives 65 + 16 * 2097152 = 33554497.
std::uint64_t GlyphKey(char32_t ch, int size, FontStyle style) {
    return static_cast<std::uint64_t>(ch) | static_cast<std::uint64_t>(size) << 21 |
           static_cast<std::uint64_t>(style) << 40;
}

// Shared by the fonts of the process. Keys come from counting lastKey up, so the first is 1.
struct RebuiltHandlers {
    int lastKey = 0;
    std::vector<std::pair<int, Font::RebuiltHandler>> handlers;
};

// Fonts by package path. Only successes are entered, so a later Load of a failed path reads the
// file again.
struct LoadedFonts {
    std::unordered_map<std::string, Ref<Font>> fonts;
};

}  // namespace

struct Font::Face {
    // The face goes before the library that made it. The bytes are a member and outlive this body,
    // so FreeType can still read them while it closes the face.
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string bytes;  ///< FreeType reads the file from here for the face's whole life.
    // Pixel size FreeType was last set to, 0 before the first; lets SetSize skip repeats.
    mutable int currentSize = 0;
    // Taken from the face's style flags; Rasterise does not make up a style the face already has.
    bool ownBold = false;
    bool ownItalic = false;
};

// One character at one size and style. The coverage stays here after it is written to the texture,
// so that Rebuild can move the glyph without rendering it again.
struct Font::Glyph {
    char32_t ch = 0;
    int size = 0;
    FontStyle style = FontStyle::Normal;
    int advance = 0;
    int left = 0, top = 0;  ///< Bitmap's top-left corner from the pen on the baseline.
    int width = 0, height = 0;
    std::vector<std::uint8_t> coverage;  ///< Top row first.
    int x = 0, y = 0;                    ///< Bottom-left corner in the atlas.
    bool placed = false;
    // Number of the last request that named the glyph; Rebuild compares it with requestStamp.
    std::uint32_t stamp = 0;
};

/// Shelves of glyphs, bottom up; each shelf as tall as the first glyph put on it.
struct Font::Atlas {
    struct Shelf {
        // Bottom edge, height including padding, and first free column.
        int y, height, x;
    };
    int side = initialAtlasSize;
    // Bottom of the free area above the last shelf.
    int nextY = 0;
    std::vector<Shelf> shelves;
    std::unordered_map<std::uint64_t, std::unique_ptr<Glyph>> glyphs;
    bool rebuiltPending = false;

    // Forgets the shelves but keeps the glyphs, whose positions mean nothing until Place has run
    // on them again.
    void Reset(int newSide) {
        side = newSide;
        nextY = 0;
        shelves.clear();
    }
};

Font::Font() : face(std::make_unique<Face>()), atlas(std::make_unique<Atlas>()) {}

Font::~Font() = default;

// The Font owns the Face from the start, so when a step throws, Face's destructor releases
// whatever FreeType had opened by then.
Ref<Font> Font::Decode(std::string bytes, std::string_view file, int faceIndex) {
    Ref<Font> font = New<Font>();
    Face& face = *font->face;
    // Moved in before the face is opened: moving the string afterwards could change the address
    // FreeType holds.
    face.bytes = std::move(bytes);
    if (FT_Init_FreeType(&face.library) != 0) throw FontError(std::string(file) + ": FreeType cannot start");
    if (FT_New_Memory_Face(face.library, reinterpret_cast<const FT_Byte*>(face.bytes.data()),
                           static_cast<FT_Long>(face.bytes.size()), faceIndex, &face.face) != 0)
        throw FontError(std::string(file) + " is not a font that can be read");
    if (!FT_IS_SCALABLE(face.face)) throw FontError(std::string(file) + " has no scalable outlines");
    if (FT_Select_Charmap(face.face, FT_ENCODING_UNICODE) != 0)
        throw FontError(std::string(file) + " has no Unicode character map");
    face.ownBold = (face.face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    face.ownItalic = (face.face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    font->SetName(std::string(file));
    font->atlasTexture = New<Texture2D>(initialAtlasSize, initialAtlasSize);
    font->atlasTexture->SetName(std::string(file) + " atlas");
    font->atlasTexture->SetWrapMode(TextureWrapMode::Clamp);
    // Gives the new texture its clear pixels. This counts as a rebuild, so the count and the
    // pending mark are put back afterwards: no coordinates existed that could become void.
    font->Rebuild(initialAtlasSize, false);
    font->rebuilds = 0;
    font->atlas->rebuiltPending = false;
    return font;
}

Ref<Font> Font::Load(std::string_view path) {
    LoadedFonts& loaded = ProcessState<LoadedFonts>::Get();
    const std::string key(path);
    if (auto found = loaded.fonts.find(key); found != loaded.fonts.end() && found->second)
        return found->second;
    try {
        std::optional<std::string> bytes = io::CurrentPackage().Read(key);
        if (!bytes) {
            debug::Error("font " + key + " is not in the package");
            return nullptr;
        }
        Ref<Font> font = Decode(std::move(*bytes), key);
        loaded.fonts[key] = font;
        return font;
    } catch (const std::exception& error) {
        debug::Error(error.what());
        return nullptr;
    }
}

// The face has a single current size, so whatever measures or loads a glyph calls this first, with
// a size already resolved.
void Font::SetSize(int size) const {
    if (face->currentSize == size) return;
    FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(size));
    face->currentSize = size;
}

bool Font::HasCharacter(char32_t ch) const {
    return face->face && FT_Get_Char_Index(face->face, ch) != 0;
}

int Font::LineHeight(int size) const {
    if (!face->face) return 0;
    SetSize(Resolve(size));
    return FromFixed(face->face->size->metrics.height);
}

int Font::Ascent(int size) const {
    if (!face->face) return 0;
    SetSize(Resolve(size));
    return FromFixed(face->face->size->metrics.ascender);
}

int Font::Descent(int size) const {
    if (!face->face) return 0;
    SetSize(Resolve(size));
    return FromFixed(face->face->size->metrics.descender);
}

bool Font::HasKerning() const {
    return face->face && FT_HAS_KERNING(face->face);
}

int Font::Kerning(char32_t left, char32_t right, int size) const {
    if (!HasKerning()) return 0;
    SetSize(Resolve(size));
    // FT_KERNING_DEFAULT gives a distance scaled to the current size and fitted to whole pixels; a
    // negative one pulls the pair together.
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face->face, FT_Get_Char_Index(face->face, left), FT_Get_Char_Index(face->face, right),
                       FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    return FromFixed(delta.x);
}

Font::Glyph* Font::Find(char32_t ch, int size, FontStyle style) const {
    auto found = atlas->glyphs.find(GlyphKey(ch, size, style));
    return found == atlas->glyphs.end() ? nullptr : found->second.get();
}

bool Font::RequestCharactersInTexture(std::string_view text, int size, FontStyle style) {
    size = Resolve(size);
    if (!face->face || size <= 0 || size > maxGlyphSize) return false;
    // Glyphs found or rasterised from here on take the new stamp, which marks them as needed if
    // the atlas has to be rebuilt at its largest size.
    ++requestStamp;
    bool complete = true;
    bool added = false;
    for (Utf8Reader reader(text); !reader.Done();) {
        const char32_t ch = reader.Next();
        if (ch < 0x20) continue;  // Line feeds and other controls draw nothing.
        if (Glyph* glyph = Find(ch, size, style)) {
            glyph->stamp = requestStamp;
            continue;
        }
        if (Rasterise(ch, size, style))
            added = true;
        else
            complete = false;
    }
    // One Apply covers the whole request, and it comes before the handlers so that they meet the
    // finished texture.
    if (added) atlasTexture->Apply();
    if (atlas->rebuiltPending) {
        // Cleared before the handlers run: one of them may request characters from this font, and
        // would otherwise raise the same event again.
        atlas->rebuiltPending = false;
        // A copy: a handler may add or remove handlers.
        const auto handlers = ProcessState<RebuiltHandlers>::Get().handlers;
        // Because the list is a copy, a handler removed by another during the event is still
        // called in this round.
        for (const auto& [key, handler] : handlers) handler(*this);
    }
    return complete;
}

bool Font::Rasterise(char32_t ch, int size, FontStyle style) {
    const FT_UInt index = FT_Get_Char_Index(face->face, ch);
    // Index 0 is the face's missing-glyph shape; it is reported as missing, not drawn in the
    // character's place.
    if (index == 0) return false;
    SetSize(size);
    // Embedded bitmaps are passed over because the made-up bold and slant below need an outline to
    // work on.
    if (FT_Load_Glyph(face->face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_GlyphSlot slot = face->face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Pos extraAdvance = 0;
    const bool bold = (static_cast<int>(style) & static_cast<int>(FontStyle::Bold)) != 0;
    const bool italic = (static_cast<int>(style) & static_cast<int>(FontStyle::Italic)) != 0;
    if (bold && !face->ownBold) {
        // Thicker strokes by about a twenty-fourth of the size, the advance wider by as much.
        const FT_Pos strength = std::max<FT_Pos>(64, size * 64 / 24);
        FT_Outline_Embolden(&slot->outline, strength);
        extraAdvance = strength;
    }
    if (italic && !face->ownItalic) {
        // A slant of about 12 degrees: x grows by 0.2 of the height above the baseline.
        FT_Matrix shear{0x10000, 0x3333, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;

    auto glyph = std::make_unique<Glyph>();
    glyph->ch = ch;
    glyph->size = size;
    glyph->style = style;
    glyph->advance = FromFixed(slot->advance.x + extraAdvance);
    glyph->left = slot->bitmap_left;
    glyph->top = slot->bitmap_top;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph->width = static_cast<int>(bitmap.width);
    glyph->height = static_cast<int>(bitmap.rows);
    glyph->coverage.resize(static_cast<std::size_t>(glyph->width) * static_cast<std::size_t>(glyph->height));
    // FreeType's rows lie `pitch` bytes apart, which can be more than the width; the copy packs
    // them tightly. It is needed because the next glyph loaded overwrites the slot.
    for (int row = 0; row < glyph->height; ++row)
        std::copy_n(bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch, glyph->width,
                    glyph->coverage.begin() + static_cast<std::ptrdiff_t>(row) * glyph->width);
    glyph->stamp = requestStamp;
    Glyph& stored = *glyph;
    const std::uint64_t key = GlyphKey(ch, size, style);
    // Entered before it is placed, because Rebuild packs what the map holds and must include this
    // glyph too.
    atlas->glyphs[key] = std::move(glyph);

    // No room: the side doubles (256, 512 and so on to 4096) with every glyph kept. At 4096 the
    // side stays and glyphs of earlier requests make way.
    if (!Place(stored)) {
        if (atlas->side < maxAtlasSize)
            Rebuild(atlas->side * 2, false);
        else
            Rebuild(atlas->side, true);
        if (!stored.placed) {
            atlas->glyphs.erase(key);
            return false;
        }
        return true;
    }
    // Reached only when the glyph found a place without a rebuild; Rebuild writes the glyphs
    // itself.
    WriteGlyph(stored);
    return true;
}

// Finds room on an existing shelf, or opens a new one above the last. Sets the position only; the
// pixels are WriteGlyph's work. False leaves the glyph unplaced and the shelves as they were.
bool Font::Place(Glyph& glyph) {
    // A space has no pixels: it takes no room, but counts as placed so that its advance can be
    // looked up.
    if (glyph.width == 0 || glyph.height == 0) {
        glyph.placed = true;
        return true;
    }
    // The padding lies to the right of the glyph and above it, which separates it from the next
    // glyph and the next shelf.
    const int w = glyph.width + padding;
    const int h = glyph.height + padding;
    Atlas& a = *atlas;
    // First fit. With the height limits below, a shelf 20 high takes padded heights from 15 to 20.
    for (Atlas::Shelf& shelf : a.shelves) {
        // A shelf takes glyphs up to its height, but not ones far lower, which would waste its space.
        if (h > shelf.height || h < shelf.height * 3 / 4 || shelf.x + w > a.side) continue;
        glyph.x = shelf.x;
        glyph.y = shelf.y;
        shelf.x += w;
        glyph.placed = true;
        return true;
    }
    if (a.nextY + h > a.side || w > a.side) return false;
    a.shelves.push_back({a.nextY, h, w});
    glyph.x = 0;
    glyph.y = a.nextY;
    a.nextY += h;
    glyph.placed = true;
    return true;
}

// Packs the glyphs anew at `side` or the first doubling that holds them all, then redraws the
// texture. With `keepOnlyCurrent`, glyphs not named by the request being served are erased first.
void Font::Rebuild(int side, bool keepOnlyCurrent) {
    std::vector<Glyph*> order;
    for (auto it = atlas->glyphs.begin(); it != atlas->glyphs.end();) {
        if (keepOnlyCurrent && it->second->stamp != requestStamp) {
            it = atlas->glyphs.erase(it);
            continue;
        }
        it->second->placed = false;
        order.push_back(it->second.get());
        ++it;
    }
    // Tallest first packs shelves tightly.
    std::sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) {
        return a->height != b->height ? a->height > b->height : a->width > b->width;
    });
    for (;;) {
        atlas->Reset(side);
        bool all = true;
        // Place stands before `all` so that it runs for every glyph even after one has failed; at
        // the largest size the smaller ones may still fit.
        for (Glyph* glyph : order) all = Place(*glyph) && all;
        if (all || side >= maxAtlasSize) break;
        side *= 2;
        for (Glyph* glyph : order) glyph->placed = false;
    }
    // What still does not fit at the largest size is dropped.
    std::erase_if(atlas->glyphs, [](const auto& entry) { return !entry.second->placed; });
    // The same texture object is resized, so a material made earlier goes on pointing at the
    // atlas.
    atlasTexture->Resize(side, side);
    // White even where transparent, so that filtering at a glyph's edge blends the alpha and does
    // not darken the colour.
    const std::vector<Color32> clear(static_cast<std::size_t>(side) * static_cast<std::size_t>(side),
                                     Color32{255, 255, 255, 0});
    atlasTexture->SetPixels32(clear);
    for (const auto& [key, glyph] : atlas->glyphs) WriteGlyph(*glyph);
    ++rebuilds;
    atlas->rebuiltPending = true;
}

void Font::WriteGlyph(const Glyph& glyph) {
    for (int row = 0; row < glyph.height; ++row) {
        const std::uint8_t* source = glyph.coverage.data() + static_cast<std::ptrdiff_t>(row) * glyph.width;
        // A glyph 5 high at y = 10 has its top row written to 14 and its last to 10.
        const int y = glyph.y + glyph.height - 1 - row;  // The atlas's rows run bottom up.
        for (int column = 0; column < glyph.width; ++column)
            atlasTexture->SetPixel(glyph.x + column, y, Color{1, 1, 1, source[column] / 255.0f});
    }
}

// Only looks up: it renders nothing and leaves `info` untouched when it returns false. The texture
// coordinates hold until the next rebuild.
bool Font::GetCharacterInfo(char32_t ch, CharacterInfo& info, int size, FontStyle style) const {
    size = Resolve(size);
    const Glyph* glyph = Find(ch, size, style);
    if (!glyph || !glyph->placed) return false;
    info.index = ch;
    info.size = size;
    info.style = style;
    info.advance = glyph->advance;
    info.minX = glyph->left;
    info.maxX = glyph->left + glyph->width;
    info.maxY = glyph->top;
    // Negative for a glyph that reaches below the baseline: top 12 and height 15 give -3.
    info.minY = glyph->top - glyph->height;
    const float side = static_cast<float>(atlas->side);
    // Pixels over the current side: x = 64 in an atlas of 256 gives 0.25, and would give 0.125 at
    // 512. Growing the atlas therefore voids coordinates even of glyphs that do not move.
    const float u0 = static_cast<float>(glyph->x) / side;
    const float u1 = static_cast<float>(glyph->x + glyph->width) / side;
    const float v0 = static_cast<float>(glyph->y) / side;
    const float v1 = static_cast<float>(glyph->y + glyph->height) / side;
    info.uvBottomLeft = {u0, v0};
    info.uvBottomRight = {u1, v0};
    info.uvTopRight = {u1, v1};
    info.uvTopLeft = {u0, v1};
    return true;
}

Texture2D* Font::texture() const {
    return atlasTexture.Raw();
}

Material* Font::material() {
    // A missing shader is not remembered, so the next call looks for it again.
    if (!fontMaterial) {
        Shader* shader = Shader::Find("Kiln/Text");
        if (!shader) return nullptr;
        fontMaterial = New<Material>(shader);
        fontMaterial->SetName(Name() + " material");
        fontMaterial->SetMainTexture(atlasTexture.Raw());
    }
    return fontMaterial.Raw();
}

// Returns the key that RemoveTextureRebuilt needs. The handler hears of every font's rebuilds and
// tells them apart by the font it is given.
int Font::AddTextureRebuilt(RebuiltHandler handler) {
    RebuiltHandlers& state = ProcessState<RebuiltHandlers>::Get();
    state.handlers.emplace_back(++state.lastKey, std::move(handler));
    return state.lastKey;
}

void Font::RemoveTextureRebuilt(int key) {
    // Nothing to remove once the process state is gone (objects destroyed after it was dropped).
    if (RebuiltHandlers* state = ProcessState<RebuiltHandlers>::Peek())
        std::erase_if(state->handlers, [key](const auto& entry) { return entry.first == key; });
}

void RegisterTextTypes() {
    Types::Register<Font, Object>();
}

}  // namespace kiln
