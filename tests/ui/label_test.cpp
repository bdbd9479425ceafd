// World-space labels drawn headless with the real font and read back: markup colours, gradients,
// underlines and shadows on screen; processing, shrinking and resizing; the label's life; bad input.

#include "ui/label/label.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/core/scene.h"
#include "kiln/render/mesh.h"
#include "kiln/text/utf8.h"
#include "label_fixture.h"
#include "log_capture.h"

namespace test {
namespace {

using hbr::QNLabel;
using kiln::Color;

constexpr const char* block = "\xE2\x96\x88";  // U+2588, solid over its whole cell.

TEST_F(LabelDrawTest, AColourTagDrawsItsRunInItsColour) {
    QNLabel* label =
        MakeLabel(std::string("[ff0000]") + block + block + "[-]" + block + block, {0, 16, 0}, 12);
    Show();
    ASSERT_NE(MeshOf(*label), nullptr);
    EXPECT_EQ(MeshOf(*label)->vertexCount(), 16);
    // Four blocks of 12 centred on the label: red, red, then the white tint.
    const int advance = Advance(U'\u2588', 12);
    const float first = -2.0f * static_cast<float>(advance);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const Color c = Seen(first + (static_cast<float>(k) + 0.5f) * static_cast<float>(advance), 10);
        ExpectColor(c, k < 2 ? Color{1, 0, 0, 1} : Color{1, 1, 1, 1}, 0.05f);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Chinese too: the tagged character's strokes are green, the next one's white.
    label->SetText("[00ff00]中[-]文");
    Show();
    int green = 0, whiteLeft = 0, whiteRight = 0, greenRight = 0;
    for (float y = 0; y < 18; ++y)
        for (float x = -16; x < 16; ++x) {
            const Color c = Seen(x, y);
            const bool isGreen = c.g > 0.5f && c.r < 0.2f;
            const bool isWhite = c.r > 0.5f && c.g > 0.5f;
            (x < 0 ? green : greenRight) += isGreen;
            (x < 0 ? whiteLeft : whiteRight) += isWhite;
        }
    EXPECT_GT(green, 15);
    EXPECT_GT(whiteRight, 15);
    EXPECT_EQ(whiteLeft, 0);
    EXPECT_EQ(greenRight, 0);
}

TEST_F(LabelDrawTest, AGradientRunsFromTheTopColourToTheBottomColour) {
    QNLabel* label = MakeLabel(block, {0, 14, 0}, 32);
    label->SetApplyGradient(true);
    label->SetGradientTop({1, 0, 0, 1});
    label->SetGradientBottom({0, 0, 1, 1});
    Show();
    const kiln::Mesh& mesh = *MeshOf(*label);
    const float top = mesh.bounds().max().y + 14, bottom = mesh.bounds().min().y + 14;
    ASSERT_LT(top, 24);
    ASSERT_GT(bottom, -24);
    const Color high = Seen(0, top - 3), low = Seen(0, bottom + 3);
    EXPECT_GT(high.r, 0.6f);
    EXPECT_GT(high.r, high.b + 0.3f);
    EXPECT_GT(low.b, 0.6f);
    EXPECT_GT(low.b, low.r + 0.3f);
    // Off, the block is the tint again.
    label->SetApplyGradient(false);
    Show();
    ExpectColor(Seen(0, top - 3), {1, 1, 1, 1}, 0.05f);
}

TEST_F(LabelDrawTest, AnUnderlineRunsUnderItsRunOnly) {
    QNLabel* label = MakeLabel("[u]ab[/u]ab", {0, 20, 0}, 24);
    Show();
    const std::vector<kiln::Vector3>& corners = MeshOf(*label)->vertices();
    // Glyph, bar, glyph, bar, glyph, glyph.
    ASSERT_EQ(corners.size(), 24u);
    const float barY = (corners[4].y + corners[5].y) / 2 + 20;
    const float barLeft = corners[4].x, barRight = corners[14].x;
    EXPECT_LT(barY, corners[1].y + 20);  // Below the first glyph's bottom, under the baseline.
    EXPECT_GT(LitIn(barLeft + 1, barY, barRight - 1, barY + 1), (barRight - barLeft) * 0.8f);
    // The same height under the second run is dark.
    const float runWidth = barRight - barLeft;
    EXPECT_EQ(LitIn(barRight + 2, barY, barRight + runWidth - 2, barY + 1), 0);
}

TEST_F(LabelDrawTest, EffectsCopyTheGlyphsUnderneathInTheEffectColour) {
    QNLabel* label = MakeLabel(block, {0, 20, 0}, 16);
    label->SetEffectColor({0, 0, 1, 1});
    label->SetEffectDistance({3, 3});
    const struct {
        QNLabel::Effect effect;
        int vertices;
    } cases[] = {{QNLabel::Effect::None, 4},
                 {QNLabel::Effect::Shadow, 8},
                 {QNLabel::Effect::Outline, 20},
                 {QNLabel::Effect::Outline8, 36}};
    for (const auto& c : cases) {
        label->SetEffectStyle(c.effect);
        Show();
        EXPECT_EQ(MeshOf(*label)->vertexCount(), c.vertices) << static_cast<int>(c.effect);
    }
    label->SetEffectStyle(QNLabel::Effect::Shadow);
    Show();
    // The glyph itself stays white on top; its shadow shows right of and below it.
    const kiln::Bounds box = MeshOf(*label)->bounds();
    const float right = box.max().x, bottom = box.min().y + 20;
    ExpectColor(Seen(right - 1.5f, bottom + 1.5f), {0, 0, 1, 1}, 0.05f);
    ExpectColor(Seen(right - 5, bottom + 8), {1, 1, 1, 1}, 0.05f);
}

TEST_F(LabelDrawTest, AnEmptyLabelSleepsUntilTextArrives) {
    QNLabel* label = MakeLabel("x");
    Show();
    const int index = label->Index();
    EXPECT_GT(index, 0);
    EXPECT_EQ(QNLabel::LabelDict().at(index), label);
    label->SetText("");
    Show();
    EXPECT_FALSE(label->enabled());
    EXPECT_EQ(QNLabel::LabelDict().count(index), 0u);
    EXPECT_EQ(MeshOf(*label)->vertexCount(), 0);
    label->SetText("y");
    EXPECT_TRUE(label->enabled());
    EXPECT_EQ(QNLabel::LabelDict().at(index), label);
    Show();
    EXPECT_EQ(MeshOf(*label)->vertexCount(), 4);
    EXPECT_EQ(label->Index(), index);
    kiln::DestroyImmediate(&label->sceno());
    EXPECT_EQ(QNLabel::LabelDict().count(index), 0u);
}

TEST_F(LabelDrawTest, ACopiedLabelDrawsOnlyItsOwnText) {
    QNLabel* original = MakeLabel("hero");
    Show();
    // A copy of a label that sleeps (no text) never shows what its original shows later.
    original->SetText("");
    Show();
    QNLabel* copy = kiln::Instantiate(original->sceno())->GetComponent<QNLabel>();
    original->SetText("back");
    Show();
    EXPECT_EQ(MeshOf(*original)->vertexCount(), 16);
    EXPECT_EQ(MeshOf(*copy), nullptr);
    copy->SetText("ok");
    Show();
    ASSERT_NE(MeshOf(*copy), nullptr);
    EXPECT_NE(MeshOf(*copy), MeshOf(*original));
    EXPECT_EQ(MeshOf(*copy)->vertexCount(), 8);
}

TEST_F(LabelDrawTest, ALabelOfTooManyVerticesLogsItAndShowsNothing) {
    hbr::test::LogCapture log;
    hbr::Log::LineError("the run's first error, which the log writes twice");
    QNLabel* label = MakeLabel(std::string(1900, 'a'));
    label->SetOverflowMethod(QNLabel::Overflow::ResizeFreely);
    label->SetEffectStyle(QNLabel::Effect::Outline8);
    Show();
    const kiln::Mesh* mesh = MeshOf(*label);
    EXPECT_TRUE(!mesh || mesh->vertexCount() == 0);
    EXPECT_EQ(log.Count("Too many vertices on one panel: 68400"), 1);
}

TEST_F(LabelDrawTest, ShrinkingFitsTheTextOrKeepsTheSmallestTry) {
    QNLabel* label = MakeLabel("aaaaaaaaaaaa");
    label->SetDimesion(64, 20);
    const kiln::Vector2 fitted = label->printedSize();
    EXPECT_LT(label->finalFontSize(), 16);
    EXPECT_GT(label->finalFontSize(), 4);
    EXPECT_LE(fitted.x, 64);
    EXPECT_EQ(label->processedText(), "aaaaaaaaaaaa");

    // A word that fits at no size: wrapped at size 2, and the printed size stays as it was.
    label->SetText(std::string(200, 'a'));
    EXPECT_EQ(label->printedSize(), fitted);
    EXPECT_EQ(label->finalFontSize(), 2);
    EXPECT_EQ(label->processedText().size(), 200u);

    // Resizing freely, the label takes the text's size, made even.
    label->SetText("ab");
    label->SetOverflowMethod(QNLabel::Overflow::ResizeFreely);
    const kiln::Vector2 size = label->printedSize();
    EXPECT_EQ(label->finalFontSize(), 16);
    EXPECT_EQ(label->width(), (static_cast<int>(std::nearbyint(size.x)) + 1) / 2 * 2);
    EXPECT_EQ(label->height(), 16);
    // A fitted rectangle, also made even.
    label->SetOverflowMethod(QNLabel::Overflow::ShrinkContent);
    label->SetText("abc");
    label->AssumeNaturalSize();
    EXPECT_EQ(label->width() % 2, 0);
    EXPECT_GE(label->width(), static_cast<int>(label->printedSize().x));
}

TEST_F(LabelDrawTest, LabelsOfEveryLengthShareRightIndexArrays) {
    // More lengths than the index cache keeps, then the first again: each mesh draws its own quads.
    const std::string texts[] = {"a", "ab", "abc", "abcd", "abcde", "a"};
    std::vector<QNLabel*> labels;
    for (const std::string& text : texts) labels.push_back(MakeLabel(text));
    Show();
    for (std::size_t k = 0; k < labels.size(); ++k) {
        SCOPED_TRACE(texts[k]);
        const kiln::Mesh* mesh = MeshOf(*labels[k]);
        ASSERT_NE(mesh, nullptr);
        std::vector<int> expected;
        for (int v = 0; v < 4 * static_cast<int>(texts[k].size()); v += 4)
            for (const int corner : {0, 1, 2, 2, 3, 0}) expected.push_back(v + corner);
        EXPECT_EQ(mesh->triangles(), expected);
    }
}

TEST_F(LabelDrawTest, SettersClampAndMarkAsTheyShould) {
    QNLabel* label = MakeLabel("ab");
    label->SetFontSize(300);
    EXPECT_EQ(label->fontSize(), 256);
    label->SetFontSize(-5);
    EXPECT_EQ(label->fontSize(), 0);
    label->SetMaxLineCount(-3);
    EXPECT_EQ(label->maxLineCount(), 0);
    label->SetMultiLine(false);
    EXPECT_EQ(label->maxLineCount(), 1);
    label->SetMultiLine(true);
    EXPECT_EQ(label->maxLineCount(), 0);
    label->SetFontSize(16);

    // Automatic lays out centred.
    Show();
    const kiln::Bounds box = MeshOf(*label)->bounds();
    EXPECT_NEAR(box.min().x, -box.max().x, 1.5f);

    // The colour alone shows at the next rebuild.
    label->SetColor({1, 0, 0, 1});
    Show();
    ExpectColor(MeshOf(*label)->colors()[0], {1, 1, 1, 1});
    label->MarkAsChanged();
    Show();
    ExpectColor(MeshOf(*label)->colors()[0], {1, 0, 0, 1});

    // A label of size 0 shows nothing and leaves its object's scale alone.
    label->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
    label->SetFontSize(0);
    Show();
    EXPECT_EQ(label->processedText(), "");
    EXPECT_EQ(label->transform().localScale(), kiln::Vector3(0.01f));
}

TEST_F(LabelDrawTest, ARebuiltAtlasLaysTheLabelOutAgain) {
    QNLabel* label = MakeLabel(block, {0, 20, 0}, 16);
    Show();
    ExpectColor(Seen(0, 12), {1, 1, 1, 1}, 0.05f);
    const std::uint32_t before = font->rebuildCount();
    std::string many;
    for (char32_t ch = U'一'; ch < U'一' + 300; ++ch) kiln::AppendUtf8(many, ch);
    font->RequestCharactersInTexture(many, 48);
    ASSERT_GT(font->rebuildCount(), before);
    // The next frame draws from the new coordinates.
    Show();
    kiln::CharacterInfo info;
    ASSERT_TRUE(font->GetCharacterInfo(U'\u2588', info, 16));
    const kiln::Vector2 uv = MeshOf(*label)->uv()[0];
    EXPECT_NEAR(uv.x, info.uvTopLeft.x, 1e-5f);
    EXPECT_NEAR(uv.y, info.uvTopLeft.y, 1e-5f);
    ExpectColor(Seen(0, 12), {1, 1, 1, 1}, 0.05f);
}

TEST_F(LabelDrawTest, ARebuildRaisedByALabelsOwnLayoutLeavesThatLayoutAlone) {
    // A narrow label of the same font, which a rebuild lays out again.
    QNLabel* narrow = MakeLabel("a a a a");
    narrow->SetDimesion(20, 48);
    Show();
    ASSERT_NE(narrow->processedText().find('\n'), std::string::npos);
    // A wide label whose glyphs overflow the atlas: the rebuild comes from inside its own wrap.
    QNLabel* wide = MakeLabel("", {0, 16, 0}, 48);
    wide->SetDimesion(100000, 100);
    wide->processedText();  // The rectangle is seen, so that the text set next is wrapped just once.
    std::string text;
    for (char32_t ch = U'乙'; ch < U'乙' + 200; ++ch) kiln::AppendUtf8(text, ch);
    text += " a a a a a a";  // Glyphs the narrow label has at its size: its settings would wrap them.
    const std::uint32_t before = font->rebuildCount();
    wide->SetText(text);
    ASSERT_GT(font->rebuildCount(), before);
    EXPECT_TRUE(wide->processedText() == text) << "wrapped with another label's settings";
    // Both are laid out and drawn from the new atlas at their next rebuild.
    Show();
    kiln::CharacterInfo info;
    ASSERT_TRUE(font->GetCharacterInfo('a', info, 16));
    EXPECT_NEAR(MeshOf(*narrow)->uv()[0].x, info.uvTopLeft.x, 1e-5f);
    EXPECT_NE(narrow->processedText().find('\n'), std::string::npos);
}

TEST_F(LabelDrawTest, AStoredFontSizeIsHeldToTheSettersBound) {
    const std::string file =
        R"({ "name": "Loud", "components": [ { "type": "QNLabel", "text": "big", "fontSize": 100000,
                                    "width": 64, "height": 48, "overflowMethod": 1 } ] })";
    kiln::Sceno* loaded = kiln::Scenes::InstantiateTemplate(file, "loud.template");
    auto* label = loaded->GetComponent<QNLabel>();
    label->SetTrueTypeFont(font.Get());
    EXPECT_EQ(label->finalFontSize(), 256);
    Show();
}

TEST_F(LabelDrawTest, LinksAreFoundAroundTheirCharacters) {
    QNLabel* label = MakeLabel("[url=abc]link[/url] more text");
    Show();
    EXPECT_EQ(MeshOf(*label)->vertexCount(), 4 * 12);  // Neither the tags nor the spaces are drawn.
    EXPECT_EQ(label->GetUrlAtCharacterIndex(10), "abc");
    EXPECT_EQ(label->GetUrlAtCharacterIndex(0), "abc");
    EXPECT_EQ(label->GetUrlAtCharacterIndex(21), std::nullopt);
    EXPECT_EQ(label->GetUrlAtCharacterIndex(-1), std::nullopt);
    // Counted in characters.
    label->SetText("中[url=链接]文字[/url]");
    EXPECT_EQ(label->GetUrlAtCharacterIndex(9), "链接");
    EXPECT_EQ(label->GetUrlAtCharacterIndex(12), std::nullopt);  // Within six of the end.
}

TEST_F(LabelDrawTest, AnyTextEndsWithoutACrash) {
    std::string huge;
    for (int i = 0; i < 100000; ++i) huge += i % 7 == 0 ? "中" : (i % 5 == 0 ? " " : "a");
    const std::string texts[] = {std::string("\xff\xfe\x80\xc3(\xe2\x82") + "abc",
                                 "[ff0000unclosed [b][i][u][s][sub]deep",
                                 "[url=never closed",
                                 "[",
                                 "]]]][[[[",
                                 std::string(1, '\0') + "\r\t\n\n",
                                 huge};
    for (const int size : {64, 0, 1}) {
        QNLabel* label = MakeLabel("");
        label->SetDimesion(size, 48);
        for (const std::string& text : texts) {
            label->SetText(text);
            Show();
            if (size == 0) {
                EXPECT_EQ(label->processedText(), "");
            }
        }
        kiln::DestroyImmediate(&label->sceno());
    }
}

}  // namespace
}  // namespace test
