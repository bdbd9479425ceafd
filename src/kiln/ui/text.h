#pragma once
// Text: a graphic that lays its string out with a dynamic font inside its rectangle (wrapping, alignment,
// overflow, rich-text tags) and draws the glyphs from the font's atlas with the UI material. When any
// font's atlas is rebuilt the text of that font is laid out again before the next draw.

#include <string>
#include <string_view>

#include "kiln/core/type.h"
#include "kiln/text/font.h"
#include "kiln/text/text_generator.h"
#include "kiln/ui/graphic.h"

namespace kiln::ui {

class Text : public MaskableGraphic {
public:
    static void Describe(TypeBuilder<Text>& type);
    /// The font used when none is set, from the app package.
    static constexpr std::string_view defaultFontPath = "fonts/wqy-microhei.ttc";

    Text();
    ~Text() override;

    const std::string& text() const { return content; }
    void SetText(std::string_view value);
    /// The font set; when none is, the package's default font, loaded on first use.
    Font* font() const;
    void SetFont(Ref<Font> value);
    int fontSize() const { return size; }
    void SetFontSize(int value) { Change(size, value); }
    FontStyle fontStyle() const { return style; }
    void SetFontStyle(FontStyle value) { Change(style, value); }
    float lineSpacing() const { return spacing; }
    void SetLineSpacing(float value) { Change(spacing, value); }
    bool supportRichText() const { return richText; }
    void SetSupportRichText(bool value) { Change(richText, value); }
    TextAnchor alignment() const { return anchor; }
    void SetAlignment(TextAnchor value) { Change(anchor, value); }
    HorizontalWrapMode horizontalOverflow() const { return horizontal; }
    void SetHorizontalOverflow(HorizontalWrapMode value) { Change(horizontal, value); }
    VerticalWrapMode verticalOverflow() const { return vertical; }
    void SetVerticalOverflow(VerticalWrapMode value) { Change(vertical, value); }

    /// The font's atlas.
    Texture* mainTexture() const override;
    std::uint32_t RequiredShaderChannels() const override;
    /// Writes (1, 1 when grey else 0) into every vertex's second texture coordinate.
    void ApplyGrey(VertexHelper& helper) const;

    /// Font pixels per rectangle unit: the scale of the canvas the text is drawn on (1 without one).
    float pixelsPerUnit() const;
    /// The settings the text is laid out with in a rectangle of `extents`, at its canvas's scale.
    TextGenerationSettings GenerationSettings(Vector2 extents) const;
    /// The width the text needs unwrapped, and the height it needs wrapped at its rectangle's width, in
    /// the rectangle's units.
    float preferredWidth() const;
    float preferredHeight() const;
    /// The layout of the last mesh.
    const TextGenerator& cachedTextGenerator() const { return generator; }

protected:
    void OnPopulateMesh(VertexHelper& helper) override;

private:
    void AtlasRebuilt(const Font& rebuilt);

    std::string content;
    Ref<Font> fontRef;
    int size = 14;
    FontStyle style = FontStyle::Normal;
    float spacing = 1;
    bool richText = true;
    TextAnchor anchor = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontal = HorizontalWrapMode::Wrap;
    VerticalWrapMode vertical = VerticalWrapMode::Truncate;

    mutable Ref<Font> defaultFont;
    mutable bool defaultTried = false;
    mutable TextGenerator generator;
    mutable TextGenerator measure;
    int rebuiltKey = 0;
    bool populating = false;  ///< The atlas rebuilt by this text's own request: already handled.
};

}  // namespace kiln::ui
