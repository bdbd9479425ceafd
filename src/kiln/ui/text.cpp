/*
 * Turns a string and its font settings into glyph quads for the canvas. Setters mark the vertices
 * or the material dirty, and OnPopulateMesh later lays the text out with settings gathered by
 * GenerationSettings. The preferred sizes use the same settings but a separate generator, so
 * measuring does not disturb the laid out glyphs. Each text also listens for font atlas rebuilds,
 * which can make its glyph coordinates stale.
 */
#include "kiln/ui/text.h"

#include "kiln/core/sceno.h"
#include "kiln/render/texture.h"
#include "kiln/ui/canvas.h"

namespace kiln::ui {

void Text::Describe(TypeBuilder<Text>& type) {
    type.Field<&Text::content>("text")
        .Field<&Text::fontRef>("font")
        .Field<&Text::size>("fontSize")
        .Field<&Text::style>("fontStyle")
        .Field<&Text::spacing>("lineSpacing")
        .Field<&Text::richText>("supportRichText")
        .Field<&Text::anchor>("alignment")
        .Field<&Text::horizontal>("horizontalOverflow")
        .Field<&Text::vertical>("verticalOverflow");
}

Text::Text() {
    // The callback captures `this`, so the destructor must remove it by this key; otherwise a
    // later rebuild would call into a destroyed text.
    rebuiltKey = Font::AddTextureRebuilt([this](Font& rebuilt) { AtlasRebuilt(rebuilt); });
}

Text::~Text() {
    Font::RemoveTextureRebuilt(rebuiltKey);
}

void Text::AtlasRebuilt(const Font& rebuilt) {
    // Rebuilds of any font arrive here, so those of other fonts are filtered out.
    if (!populating && &rebuilt == font()) SetVerticesDirty();
}

void Text::SetText(std::string_view value) {
    if (value == content) return;
    content.assign(value);
    SetVerticesDirty();
}

Font* Text::font() const {
    if (Font* own = fontRef.Raw()) return own;
    // The flag is set before loading, so a default font that fails to load is not tried again on
    // later calls.
    if (!defaultTried) {
        defaultTried = true;
        defaultFont = Font::Load(defaultFontPath);
    }
    return defaultFont.Raw();
}

void Text::SetFont(Ref<Font> value) {
    if (value == fontRef) return;
    fontRef = std::move(value);
    SetVerticesDirty();
    // The texture comes from the font, so a new font needs a new material setup as well as new
    // vertices.
    SetMaterialDirty();
}

Texture* Text::mainTexture() const {
    const Font* shown = font();
    return shown ? shown->texture() : nullptr;
}

float Text::pixelsPerUnit() const {
    const Canvas* owner = canvas();
    return owner ? owner->scaleFactor() : 1;
}

TextGenerationSettings Text::GenerationSettings(Vector2 extents) const {
    TextGenerationSettings settings;
    // Called for its side effect: it loads the default font that the next line falls back on.
    font();
    settings.font = fontRef ? fontRef : defaultFont;
    settings.color = color();
    settings.fontSize = size;
    settings.lineSpacing = spacing;
    settings.richText = richText;
    settings.scaleFactor = pixelsPerUnit();
    settings.fontStyle = style;
    settings.textAnchor = anchor;
    settings.horizontalOverflow = horizontal;
    settings.verticalOverflow = vertical;
    settings.generationExtents = extents;
    settings.pivot = rectTransform().pivot();
    return settings;
}

float Text::preferredWidth() const {
    return measure.GetPreferredWidth(content, GenerationSettings({0, 0}));
}

float Text::preferredHeight() const {
    // Height depends on where lines wrap, so the current width is passed in; preferredWidth passes
    // no extents.
    return measure.GetPreferredHeight(content, GenerationSettings({rectTransform().rect().width, 0}));
}

void Text::OnPopulateMesh(VertexHelper& helper) {
    const Rect rect = rectTransform().rect();
    const TextGenerationSettings settings = GenerationSettings({rect.width, rect.height});
    // Requests made while laying out may rebuild this font's atlas; the layout already accounts for it.
    populating = true;
    const bool laid = generator.Populate(content, settings);
    populating = false;
    if (!laid) return;
    const std::vector<kiln::UIVertex>& glyphs = generator.verts();
    // Four corners a glyph: top-left, top-right, bottom-right, bottom-left.
    for (std::size_t first = 0; first + 4 <= glyphs.size(); first += 4) {
        UIVertex quad[4];
        for (int corner = 0; corner < 4; ++corner) {
            const kiln::UIVertex& glyph = glyphs[first + static_cast<std::size_t>(corner)];
            quad[corner].position = glyph.position;
            quad[corner].color = ToColor(glyph.color);
            quad[corner].uv0 = glyph.uv0;
        }
        helper.AddUIVertexQuad(quad);
    }
    ApplyGrey(helper);
}

void Text::ApplyGrey(VertexHelper& helper) const {
    helper.SetUIVertexUv1({1, grey() ? 1.0f : 0.0f});
}

std::uint32_t Text::RequiredShaderChannels() const {
    // The channel is requested only for grey text, although ApplyGrey fills uv1 in both cases.
    return grey() ? AdditionalCanvasShaderChannels::TexCoord1 : 0;
}

}  // namespace kiln::ui
