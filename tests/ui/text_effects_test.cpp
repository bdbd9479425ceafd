// The gradient and underline effects on UI text, drawn on an overlay canvas and read back.

#include <limits>

#include <gtest/gtest.h>

#include "kiln/ui/text.h"
#include "label_fixture.h"
#include "ui/effects/gradient_text.h"
#include "ui/effects/underline.h"
#include "ui_fixture.h"

namespace test {
namespace {

using hbr::GradientText;
using hbr::Underline;
using kiln::Color32;
using kiln::ui::Text;

class TextEffectsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        kiln::RegisterTextTypes();
        hbr::RegisterUiTypes();
        PutDefaultFont();
        MakeCamera({0, 0, 0, 1});
        canvas = MakeCanvas();
    }
    /// A white text filling most of the screen, its first line at the top.
    Text* MakeText(const std::string& content, int size) {
        auto* text = MakeRect(canvas->sceno(), {0, 0}, {60, 44}, "Text")->AddComponent<Text>();
        text->SetText(content);
        text->SetFontSize(size);
        text->SetAlignment(kiln::TextAnchor::UpperLeft);
        return text;
    }
    /// Pixels in canvas units from the screen's centre.
    static Color Seen(const kiln::Texture2D& screen, float x, float y) {
        return screen.GetPixel(static_cast<int>(x + width / 2.0f), static_cast<int>(y + height / 2.0f));
    }
    kiln::ui::Canvas* canvas = nullptr;
};

TEST_F(TextEffectsTest, AGradientRecoloursEachGlyphInBandsBetweenItsStops) {
    Text* text = MakeText("\xE2\x96\x88\xE2\x96\x88", 24);
    auto* gradient = text->sceno().AddComponent<GradientText>();
    gradient->gradientColors = {Color32{255, 0, 0, 255}, Color32{0, 0, 255, 255}};
    gradient->gradientPoses = {0, 1};
    text->SetVerticesDirty();
    kiln::Graphics::DrawCameras();
    // One quad a glyph, red along its top and blue along its bottom.
    const auto& quads = text->Mesh().Vertices();
    ASSERT_EQ(quads.size(), 8u);
    ExpectColor(quads[0].color, {1, 0, 0, 1});
    ExpectColor(quads[1].color, {1, 0, 0, 1});
    ExpectColor(quads[2].color, {0, 0, 1, 1});
    ExpectColor(quads[3].color, {0, 0, 1, 1});
    const float top = quads[0].position.y, bottom = quads[3].position.y, x = quads[0].position.x + 4;
    const kiln::Ref<kiln::Texture2D> screen = kiln::Graphics::ReadBack(nullptr);
    const Color high = Seen(*screen, x, top - 2), low = Seen(*screen, x, bottom + 2);
    EXPECT_GT(high.r, high.b + 0.5f);
    EXPECT_GT(low.b, low.r + 0.5f);

    // Three stops: two bands a glyph, meeting at the middle stop's colour.
    gradient->gradientColors = {Color32{255, 0, 0, 255}, Color32{0, 255, 0, 255}, Color32{0, 0, 255, 255}};
    gradient->gradientPoses = {0, 0.5f, 1};
    text->SetVerticesDirty();
    kiln::Graphics::DrawCameras();
    ASSERT_EQ(text->Mesh().Vertices().size(), 16u);
    ExpectColor(text->Mesh().Vertices()[2].color, {0, 1, 0, 1});
    EXPECT_NEAR(text->Mesh().Vertices()[2].position.y, (top + bottom) / 2, 0.01f);

    // Stops and colours of different counts leave the text as it is; a single stop draws nothing.
    gradient->gradientPoses = {0, 1};
    text->SetVerticesDirty();
    kiln::Graphics::DrawCameras();
    ASSERT_EQ(text->Mesh().Vertices().size(), 8u);
    ExpectColor(text->Mesh().Vertices()[0].color, {1, 1, 1, 1});
    gradient->gradientColors = {Color32{255, 0, 0, 255}};
    gradient->gradientPoses = {0.5f};
    text->SetVerticesDirty();
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(text->Mesh().Vertices().size(), 0u);
}

TEST_F(TextEffectsTest, EachLineGetsABarAsWideAsItsGlyphs) {
    Text* text = MakeText("abcde\nd", 14);
    kiln::Graphics::DrawCameras();
    const std::vector<kiln::ui::UIVertex> glyphs = text->Mesh().Vertices();
    ASSERT_EQ(glyphs.size(), 24u);
    auto* underline = text->sceno().AddComponent<Underline>();
    underline->SetHexColor("#00ff00");
    kiln::Graphics::DrawCameras();
    const auto& drawn = text->Mesh().Vertices();
    ASSERT_EQ(drawn.size(), 32u);  // The glyphs stay; two bars follow.
    const float p = 1 / text->pixelsPerUnit();
    const struct { int firstGlyph, lastGlyph; } lines[] = {{0, 4}, {5, 5}};
    for (int line = 0; line < 2; ++line) {
        SCOPED_TRACE(line);
        const kiln::ui::UIVertex* bar = &drawn[24 + 4 * static_cast<std::size_t>(line)];
        const auto corner = [&](int glyph, int at) {
            return glyphs[static_cast<std::size_t>(glyph * 4 + at)].position;
        };
        float lowest = std::numeric_limits<float>::infinity();
        for (int g = lines[line].firstGlyph; g <= lines[line].lastGlyph; ++g)
            lowest = std::min(lowest, corner(g, 2).y);
        EXPECT_FLOAT_EQ(bar[0].position.x, corner(lines[line].firstGlyph, 3).x);
        EXPECT_FLOAT_EQ(bar[1].position.x, corner(lines[line].lastGlyph, 2).x);
        // Two pixels thick, one pixel down from the lowest glyph bottom.
        EXPECT_FLOAT_EQ(bar[0].position.y, lowest + 1 * p - 1 * p);
        EXPECT_FLOAT_EQ(bar[3].position.y, lowest - 1 * p - 1 * p);
        ExpectColor(bar[0].color, {0, 1, 0, 1});
    }
    // On screen the first bar shows in its colour under the first line.
    const kiln::Ref<kiln::Texture2D> screen = kiln::Graphics::ReadBack(nullptr);
    const kiln::ui::UIVertex* bar = &drawn[24];
    const Color under = Seen(*screen, (bar[0].position.x + bar[1].position.x) / 2,
                             (bar[0].position.y + bar[3].position.y) / 2);
    ExpectColor(under, {0, 1, 0, 1}, 0.1f);
}

TEST_F(TextEffectsTest, BadWeightsAndColoursAreIgnored) {
    Text* text = MakeText("ab", 14);
    auto* underline = text->sceno().AddComponent<Underline>();
    kiln::Graphics::DrawCameras();
    underline->SetUnderlineWeight(-1);
    EXPECT_EQ(underline->UnderlineWeight(), 2);
    underline->SetUnderlineWeight(4);
    EXPECT_EQ(underline->UnderlineWeight(), 4);
    EXPECT_TRUE(text->verticesDirty());
    underline->SetHexColor("#ff000080");
    ExpectColor(underline->UnderlineColor(), {1, 0, 0, 1});
    EXPECT_NEAR(underline->UnderlineColor().a, 128 / 255.0f, 1e-4f);
    for (const char* bad : {"nonsense", "#ff00", "#gg0000", "", "#ff0000ff00"}) {
        underline->SetHexColor(bad);
        EXPECT_NEAR(underline->UnderlineColor().a, 128 / 255.0f, 1e-4f) << bad;
    }
    underline->SetHexColor("teal");
    ExpectColor(underline->UnderlineColor(), {0, 128 / 255.0f, 128 / 255.0f, 1});
    underline->SetFloatColor(0.25f, 0.5f, 0.75f, 1);
    ExpectColor(underline->UnderlineColor(), {0.25f, 0.5f, 0.75f, 1});
    // Small glyphs in a rectangle too low for a line of the text's own size still get their bar: the
    // block that textures it is found all the same.
    text->SetText("<size=8>ab</size>");
    text->SetFontSize(24);
    text->rectTransform().SetSizeDelta({60, 14});
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(text->Mesh().Vertices().size(), 12u);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace test
