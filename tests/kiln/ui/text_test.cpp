// UI text drawn headless and read back: where its glyphs land, how it wraps, and how it follows its
// font's atlas; and images drawn from sprites.

#include "kiln/ui/text.h"

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "kiln/render/sprite.h"
#include "kiln/text/font.h"
#include "kiln/text/utf8.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/image.h"
#include "kiln/ui/register_types.h"
#include "render_fixture.h"

namespace test {
namespace {

using kiln::Color;
using kiln::HorizontalWrapMode;
using kiln::TextAnchor;
using kiln::Vector2;
using namespace kiln::ui;

/// Screen pixels, inclusive-exclusive, y up.
struct Box {
    int x0, y0, x1, y1;
};

class UiTextTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        kiln::RegisterTextTypes();
        RegisterUiTypes();
        std::ifstream in("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // The package's default font, as a shipped app has it.
        Put(std::string(Text::defaultFontPath), bytes.str());
        MakeCamera({0, 0, 0, 1});
        auto* object = new kiln::Sceno("Canvas", true);
        canvas = object->AddComponent<Canvas>();
    }

    /// A white text of `size` at `position` from the screen's centre.
    Text* MakeText(const std::string& content, Vector2 position, Vector2 size, TextAnchor anchor) {
        auto* object = new kiln::Sceno("Text", true);
        object->transform().SetParent(&canvas->sceno().transform(), false);
        object->rectTransform()->SetSizeDelta(size);
        object->rectTransform()->SetAnchoredPosition(position);
        auto* text = object->AddComponent<Text>();
        text->SetText(content);
        text->SetFontSize(14);
        text->SetAlignment(anchor);
        return text;
    }

    /// Where the lit pixels of the last draw are, and how many lie outside `inside`.
    struct Lit {
        int count = 0, outside = 0;
        int minX = width, maxX = -1, minY = height, maxY = -1;
    };
    static Lit Scan(Box inside) {
        const kiln::Ref<kiln::Texture2D> frame = kiln::Graphics::ReadBack(nullptr);
        Lit lit;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (frame->GetPixel(x, y).r < 0.25f) continue;
                ++lit.count;
                if (x < inside.x0 || x >= inside.x1 || y < inside.y0 || y >= inside.y1) ++lit.outside;
                lit.minX = std::min(lit.minX, x);
                lit.maxX = std::max(lit.maxX, x);
                lit.minY = std::min(lit.minY, y);
                lit.maxY = std::max(lit.maxY, y);
            }
        return lit;
    }

    Canvas* canvas = nullptr;
};

TEST_F(UiTextTest, GlyphsDrawInsideTheRectWhereTheAlignmentPutsThem) {
    // Taller than a line: aligned to the top or the bottom, the line stays in that half.
    Text* text = MakeText("Hi", {0, 0}, {48, 40}, TextAnchor::MiddleCenter);
    const Box rect{width / 2 - 24, height / 2 - 20, width / 2 + 24, height / 2 + 20};
    struct Case {
        TextAnchor anchor;
        int side;  ///< -1: wholly left of the centre, 0: across it, 1: wholly right of it.
    };
    for (const Case& c : {Case{TextAnchor::MiddleCenter, 0}, Case{TextAnchor::UpperLeft, -1},
                          Case{TextAnchor::LowerRight, 1}}) {
        text->SetAlignment(c.anchor);
        kiln::Graphics::DrawCameras();
        const Lit lit = Scan(rect);
        SCOPED_TRACE(static_cast<int>(c.anchor));
        EXPECT_GT(lit.count, 10);
        EXPECT_EQ(lit.outside, 0);
        if (c.side == 0) {
            EXPECT_LT(lit.minX, width / 2);
            EXPECT_GE(lit.maxX, width / 2);
            // Middle: the glyphs sit around the centre line too.
            EXPECT_LT(lit.minY, height / 2);
            EXPECT_GE(lit.maxY, height / 2);
        } else if (c.side < 0) {
            EXPECT_LT(lit.maxX, width / 2);
            EXPECT_GE(lit.minY, height / 2);
        } else {
            EXPECT_GE(lit.minX, width / 2);
            EXPECT_LT(lit.maxY, height / 2);
        }
    }
    // One draw for the whole text, from the font's atlas with the UI material.
    EXPECT_EQ(canvas->drawCallCount(), 1);
    EXPECT_EQ(text->mainTexture(), text->font()->texture());
    EXPECT_EQ(text->material(), Graphic::defaultGraphicMaterial());
    // The graphic's colour tints the glyphs.
    text->SetColor({0, 1, 0, 1});
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(Scan(rect).count, 0);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(UiTextTest, ChineseWrapsOntoASecondLineInANarrowRect) {
    // Four characters of about 14 pixels in a rect 32 wide: two a line.
    Text* text = MakeText("你好世界", {0, 0}, {32, 40}, TextAnchor::UpperLeft);
    const int top = height / 2 + 20;
    const int lineHeight = text->font()->LineHeight(14);
    const Box first{0, top - lineHeight, width, top},
        second{0, top - 2 * lineHeight, width, top - lineHeight};
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(text->cachedTextGenerator().lineCount(), 2);
    const Lit all = Scan({width / 2 - 16, height / 2 - 20, width / 2 + 16, top});
    EXPECT_EQ(all.outside, 0);
    const Lit onFirst = Scan(first), onSecond = Scan(second);
    EXPECT_GT(all.count - onFirst.outside, 20);   // Lit pixels in the first line's band.
    EXPECT_GT(all.count - onSecond.outside, 20);  // And in the second's.
    const float wrappedHeight = text->preferredHeight();

    // Unwrapped it is one line, running past the rect; the second band stays dark.
    text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(text->cachedTextGenerator().lineCount(), 1);
    const Lit unwrapped = Scan(second);
    EXPECT_EQ(unwrapped.count - unwrapped.outside, 0);
    EXPECT_GT(unwrapped.maxX, width / 2 + 16);

    // Preferred sizes: the unwrapped width of four characters; two lines' height when wrapped.
    EXPECT_GT(text->preferredWidth(), 4 * 12.0f);
    EXPECT_LT(text->preferredWidth(), 4 * 16.0f);
    EXPECT_NEAR(wrappedHeight, 2 * text->preferredHeight(), 2);
}

TEST_F(UiTextTest, ARebuiltAtlasLaysTheTextOutAgain) {
    Text* text = MakeText("Hi", {0, 0}, {48, 20}, TextAnchor::MiddleCenter);
    Text* gone = MakeText("Hi", {0, 0}, {48, 20}, TextAnchor::MiddleCenter);
    kiln::Graphics::DrawCameras();
    EXPECT_FALSE(text->verticesDirty());
    // A text destroyed before the rebuild hears nothing of it.
    kiln::DestroyImmediate(&gone->sceno());

    kiln::Font& font = *text->font();
    const std::uint32_t before = font.rebuildCount();
    std::string many;
    for (char32_t ch = U'一'; ch < U'一' + 200; ++ch) kiln::AppendUtf8(many, ch);
    font.RequestCharactersInTexture(many, 48);
    ASSERT_GT(font.rebuildCount(), before);
    EXPECT_TRUE(text->verticesDirty());

    // Laid out again with the new coordinates, it draws as before.
    kiln::Graphics::DrawCameras();
    EXPECT_FALSE(text->verticesDirty());
    const Lit lit = Scan({width / 2 - 24, height / 2 - 10, width / 2 + 24, height / 2 + 10});
    EXPECT_GT(lit.count, 10);
    EXPECT_EQ(lit.outside, 0);
}

TEST_F(UiTextTest, GreyTextDrawsGreyAndOtherTextKeepsItsColourThroughTheOverlayChannels) {
    // The channels a widget canvas turns on: the second coordinate, the normal and the tangent.
    canvas->SetAdditionalShaderChannels(25);
    Text* text = MakeText("\u2588", {0, 0}, {40, 40}, TextAnchor::MiddleCenter);
    text->SetFontSize(30);
    text->SetColor({1, 0, 0, 1});
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {1, 0, 0});
    for (const UIVertex& vertex : text->Mesh().Vertices()) EXPECT_EQ(vertex.uv1, Vector2(1, 0));
    text->SetGrey(true);
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {0.299f, 0.299f, 0.299f});
    for (const UIVertex& vertex : text->Mesh().Vertices()) EXPECT_EQ(vertex.uv1, Vector2(1, 1));
}

TEST_F(UiTextTest, GlyphsAddedToTheAtlasLaterDrawBesideThoseAlreadyThere) {
    Text* left = MakeText("\u2588", {-16, 0}, {24, 40}, TextAnchor::MiddleCenter);
    left->SetFontSize(20);
    kiln::Graphics::DrawCameras();
    const std::uint32_t rebuilds = left->font()->rebuildCount();
    // New glyphs at new sizes, written into the atlas after its first upload.
    Text* right = MakeText("\u2588", {16, 0}, {24, 40}, TextAnchor::MiddleCenter);
    right->SetFontSize(22);
    Text* small = MakeText("\u2588", {0, 16}, {24, 16}, TextAnchor::MiddleCenter);
    small->SetFontSize(9);
    kiln::Graphics::DrawCameras();
    ASSERT_EQ(left->font()->rebuildCount(), rebuilds);  // Grown in place, not rebuilt.
    ExpectColor(Pixel(width / 2 - 16, height / 2), {1, 1, 1});
    ExpectColor(Pixel(width / 2 + 16, height / 2), {1, 1, 1});
    ExpectColor(Pixel(width / 2, height / 2 + 16), {1, 1, 1});
    ExpectColor(Pixel(width / 2, height / 2), {0, 0, 0});
}

TEST_F(UiTextTest, AnImageFromASpriteShowsTheSpritesPartOfItsTexture) {
    // Left half red, right half green; the sprite is the right half.
    kiln::Ref<kiln::Texture2D> texture = kiln::New<kiln::Texture2D>(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) texture->SetPixel(x, y, x < 4 ? Color{1, 0, 0, 1} : Color{0, 1, 0, 1});
    texture->SetFilterMode(kiln::FilterMode::Point);
    texture->Apply();
    kiln::Ref<kiln::Sprite> sprite = kiln::Sprite::Create(texture.Get(), {4, 0, 4, 4}, {0.5f, 0.5f}, 100,
                                                          kiln::SpriteMeshType::FullRect, {1, 1, 1, 1});

    auto* object = new kiln::Sceno("Image", true);
    object->transform().SetParent(&canvas->sceno().transform(), false);
    object->rectTransform()->SetSizeDelta({20, 20});
    auto* image = object->AddComponent<Image>();
    image->SetSprite(sprite.Get());
    EXPECT_EQ(image->mainTexture(), texture.Get());
    kiln::Graphics::DrawCameras();
    for (const Vector2 at : {Vector2{-9, -9}, Vector2{0, 0}, Vector2{9, 9}})
        ExpectColor(Pixel(width / 2 + static_cast<int>(at.x), height / 2 + static_cast<int>(at.y)),
                    {0, 1, 0});

    // A null sprite leaves the plain quad of the image's colour.
    image->SetSprite(nullptr);
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(width / 2, height / 2), {1, 1, 1});
}

}  // namespace
}  // namespace test
