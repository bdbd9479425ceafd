// The label layout engine with the real font: its markup, wrapping of Latin and Chinese, measuring,
// printing and alignment.

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/math/color.h"
#include "label_fixture.h"

namespace test {
namespace {

using hbr::QNLabelText;
using kiln::Color;

constexpr Color red{1, 0, 0, 1};
constexpr Color white{1, 1, 1, 1};

void ExpectNear(const Color& actual, const Color& expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4f);
    EXPECT_NEAR(actual.g, expected.g, 1e-4f);
    EXPECT_NEAR(actual.b, expected.b, 1e-4f);
    EXPECT_NEAR(actual.a, expected.a, 1e-4f);
}

TEST(LabelMarkup, TagsAreRecognisedByTheirExactShape) {
    const struct {
        const char* text;
        bool tag;
        std::size_t end;
    } cases[] = {
        {"[-]x", true, 3},     {"[b]", true, 3},          {"[c]", true, 3},       {"[/i]", true, 4},
        {"[/s]", true, 4},     {"[80]x", true, 4},        {"[sub]", true, 5},     {"[/sup]", true, 6},
        {"[/url]", true, 6},   {"[url=abc]x", true, 9},   {"[url=abc", true, 8},  {"[ff0000]", true, 8},
        {"[FF0000]", true, 8}, {"[ff000080]x", true, 10}, {"[ff00zz]", false, 0}, {"[x]", false, 0},
        {"[b", false, 0},      {"[", false, 0},           {"[12345]", false, 0},  {"[abcdefg]", false, 0},
        {"[ff0000", false, 0}, {"x[b]", false, 0},        {"[g0]", false, 0},     {"[ff00000]", false, 0},
    };
    for (const auto& c : cases) {
        std::size_t index = 0;
        EXPECT_EQ(QNLabelText::ParseSymbol(c.text, index), c.tag) << c.text;
        EXPECT_EQ(index, c.end) << c.text;
    }
    EXPECT_EQ(QNLabelText::StripSymbols("[ff0000]red[-] [b]bold[/b] [url=x]link[/url] [ff00zz] [[b]ff]"),
              "red bold link [ff00zz] [ff]");
}

TEST(LabelMarkup, TagsSwitchTheColourStackTheAlphaAndTheStyles) {
    hbr::QNBetterList<Color> colors;
    colors.Add(white);
    QNLabelText::Style style;
    float alpha = 1;
    const auto apply = [&](const char* tag) {
        std::size_t index = 0;
        return QNLabelText::ParseSymbol(tag, index, &colors, false, style, alpha);
    };
    // "[-]" leaves the base entry alone.
    EXPECT_TRUE(apply("[-]"));
    EXPECT_EQ(colors.size(), 1);
    // Six digits keep the alpha of the entry below; eight bring their own.
    colors[0].a = 0.5f;
    EXPECT_TRUE(apply("[ff0000]"));
    ExpectNear(colors[1], {1, 0, 0, 0.5f});
    EXPECT_TRUE(apply("[00ff0080]"));
    ExpectNear(colors[2], {0, 1, 0, 128 / 255.0f});
    EXPECT_TRUE(apply("[-]"));
    EXPECT_EQ(colors.size(), 2);
    EXPECT_TRUE(apply("[80]"));
    EXPECT_FLOAT_EQ(alpha, 128 / 255.0f);
    for (const char* on : {"[b]", "[i]", "[u]", "[s]", "[c]", "[sup]"}) EXPECT_TRUE(apply(on));
    EXPECT_TRUE(style.bold && style.italic && style.underline && style.strike && style.ignoreColor);
    EXPECT_EQ(style.sub, 2);
    for (const char* off : {"[/b]", "[/i]", "[/u]", "[/s]", "[/c]", "[/sup]"}) EXPECT_TRUE(apply(off));
    EXPECT_FALSE(style.bold || style.italic || style.underline || style.strike || style.ignoreColor);
    EXPECT_EQ(style.sub, 0);
    EXPECT_TRUE(apply("[sub]"));
    EXPECT_EQ(style.sub, 1);
}

TEST(LabelMarkup, ColoursAndHexDigitsConvertBothWays) {
    EXPECT_EQ(QNLabelText::EncodeColor24({1, 0.5f, 0, 1}), "FF8000");
    EXPECT_EQ(QNLabelText::EncodeColor32({1, 0.5f, 0, 0.5f}), "FF800080");
    EXPECT_EQ(QNLabelText::EncodeColor("hi", red), "[c][FF0000]hi[-][/c]");
    EXPECT_EQ(static_cast<unsigned>(QNLabelText::ColorToInt({1, 0, 0, 1})), 0xFF0000FFu);
    EXPECT_EQ(QNLabelText::DecimalToHex24(0x1ABCDEF), "ABCDEF");
    EXPECT_EQ(QNLabelText::DecimalToHex32(0x0000ABCD), "0000ABCD");
    EXPECT_EQ(QNLabelText::DecimalToHexChar(11), 'B');
    EXPECT_EQ(QNLabelText::DecimalToHexChar(16), 'F');
    EXPECT_EQ(QNLabelText::HexToDecimal('a'), 10);
    EXPECT_EQ(QNLabelText::HexToDecimal('g'), 15);
    ExpectNear(QNLabelText::ParseColor32("x8000ff40", 1), {128 / 255.0f, 0, 1, 64 / 255.0f});
    // A line ends at a trailing space, which becomes the line feed; a lone character is left alone.
    std::string line = "ab ";
    QNLabelText::EndLine(line);
    EXPECT_EQ(line, "ab\n");
    QNLabelText::EndLine(line);
    EXPECT_EQ(line, "ab\n\n");
    line = " ";
    QNLabelText::ReplaceSpaceWithNewline(line);
    EXPECT_EQ(line, " ");
    line = "a\xE2\x80\x89";  // A thin space.
    QNLabelText::ReplaceSpaceWithNewline(line);
    EXPECT_EQ(line, "a\n");
}

TEST(LabelGeometryList, ItGrowsByDoublingAndKeepsItsArrayWhenCleared) {
    hbr::QNBetterList<int> list;
    list.Add(5);
    EXPECT_EQ(list.buffer().size(), 32u);
    for (int i = 0; i < 32; ++i) list.Add(i);
    EXPECT_EQ(list.buffer().size(), 64u);
    list.Clear();
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.buffer().size(), 64u);
    // Inserting outside the items appends; removing shifts the rest down.
    for (int value : {3, 1, 2}) list.Add(value);
    list.Insert(7, 9);
    list.Insert(0, 4);
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{4, 3, 1, 2, 9}));
    EXPECT_TRUE(list.Remove(1));
    EXPECT_FALSE(list.Remove(8));
    EXPECT_EQ(list.IndexOf(2), 2);
    list.Sort([](const int& a, const int& b) { return a - b; });
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{2, 3, 4, 9}));
    list.Sort([](const int&, const int&) { return 1; });  // Always "greater": still ends.
    EXPECT_EQ(list.size(), 4);
    list.Sort([](const int& a, const int& b) { return a - b; });
    EXPECT_EQ(list.Pop(), 9);
    EXPECT_EQ(list.ToArray().size(), 3u);
    list.Release();
    EXPECT_EQ(list.Pop(), 0);
    EXPECT_THROW(list.RemoveAt(0), std::out_of_range);
    // Adding one of its own items while it grows.
    for (int i = 0; i < 32; ++i) list.Add(i);
    list.Add(list[31]);
    EXPECT_EQ(list[32], 31);
}

TEST_F(LabelTest, AColourTagPaintsItsRunAndThePopReturnsToTheTint) {
    engine.tint = {0.5f, 1, 1, 1};
    engine.Print("[ff0000]ab[-]c[80]d", verts, uvs, cols);
    ASSERT_EQ(verts.size(), 16);
    ASSERT_EQ(cols.size(), 16);
    for (int i = 0; i < 8; ++i) ExpectNear(cols[i], {0.5f, 0, 0, 1});  // The tint times the tag's colour.
    for (int i = 8; i < 12; ++i) ExpectNear(cols[i], {0.5f, 1, 1, 1});
    for (int i = 12; i < 16; ++i) ExpectNear(cols[i], {0.5f, 1, 1, 128 / 255.0f});

    // Ignoring the tint shows the tag's own colour; malformed tags print as text.
    verts.Clear(), uvs.Clear(), cols.Clear();
    engine.Print("[c][ff0000]x[-][/c][ff00zz]", verts, uvs, cols);
    EXPECT_EQ(verts.size(), 4 * 9);
    ExpectNear(cols[0], {1, 0, 0, 1});
    ExpectNear(cols[4], {0.5f, 1, 1, 1});

    // Without encoding every bracket is a glyph.
    verts.Clear(), uvs.Clear(), cols.Clear();
    engine.encoding = false;
    engine.Print("[b]x", verts, uvs, cols);
    EXPECT_EQ(verts.size(), 16);
}

TEST_F(LabelTest, StylesShapeTheQuads) {
    const auto quads = [&](const char* text) {
        verts.Clear(), uvs.Clear(), cols.Clear();
        engine.Print(text, verts, uvs, cols);
        return verts.size() / 4;
    };
    ASSERT_EQ(quads("l"), 1);
    const kiln::Vector3 plain[4] = {verts[0], verts[1], verts[2], verts[3]};
    // Corners: top-left, bottom-left, bottom-right, top-right, y up from the line's top.
    EXPECT_GT(plain[0].y, plain[1].y);
    EXPECT_LT(plain[0].y, 2);  // Near the line's top.
    EXPECT_EQ(plain[0].x, plain[1].x);

    // Bold: four copies a quarter unit apart.
    ASSERT_EQ(quads("[b]l"), 4);
    EXPECT_FLOAT_EQ(verts[0].x, plain[0].x - 0.25f);
    EXPECT_FLOAT_EQ(verts[4].x, plain[0].x + 0.25f);
    EXPECT_FLOAT_EQ(verts[8].y, plain[0].y - 0.25f);
    EXPECT_FLOAT_EQ(verts[12].y, plain[0].y + 0.25f);

    // Italic: the top leans right by a tenth of the height, the bottom left.
    ASSERT_EQ(quads("[i]l"), 1);
    const float lean = 0.1f * (plain[0].y - plain[1].y);
    EXPECT_FLOAT_EQ(verts[0].x, plain[0].x + lean);
    EXPECT_FLOAT_EQ(verts[1].x, plain[1].x - lean);

    // Superscript: three quarters the size, raised.
    ASSERT_EQ(quads("[sup]l"), 1);
    EXPECT_NEAR(verts[0].y - verts[1].y, 0.75f * (plain[0].y - plain[1].y), 0.01f);
    EXPECT_GT(verts[1].y, 0.75f * plain[1].y);

    // Underline and strike-through: a bar over the glyph's advance, spaces included.
    const float advance = static_cast<float>(Advance('l'));
    ASSERT_EQ(quads("[u]l [/u]"), 4);
    EXPECT_FLOAT_EQ(verts[4].x, 0);
    EXPECT_FLOAT_EQ(verts[7].x, advance);
    const float underTop = verts[4].y;
    EXPECT_LT(underTop, plain[1].y + 4);  // Near the baseline.
    ASSERT_EQ(quads("[u][s]l"), 2);
    EXPECT_GT(verts[4].y, underTop + 2);  // Strike-through wins, higher up.
}

TEST_F(LabelTest, LatinWrapsAtSpacesKeepingEveryCharacter) {
    const int a = Advance('a');
    engine.regionWidth = engine.rectWidth = 5 * a + 2;
    std::string wrapped;
    EXPECT_TRUE(engine.WrapText("aaa aaa aaaa", wrapped));
    EXPECT_EQ(wrapped, "aaa\naaa\naaaa");
    // A word longer than the line does not fit.
    EXPECT_FALSE(engine.WrapText("aaaaaaaaaaaa", wrapped));
    EXPECT_EQ(wrapped.size(), 12u);

    // Line limits: two of five lines kept fit; a text too tall for its region does not.
    engine.regionWidth = 1000;
    engine.maxLines = 2;
    EXPECT_TRUE(engine.WrapText("1\n2\n3\n4\n5", wrapped));
    EXPECT_EQ(wrapped, "1\n2");
    engine.maxLines = 0;
    engine.regionHeight = static_cast<int>(2.5f * engine.finalLineHeight);
    EXPECT_FALSE(engine.WrapText("1\n2\n3\n4\n5", wrapped));
    EXPECT_EQ(wrapped, "1\n2");
}

TEST_F(LabelTest, ChineseWrapsAtTheLastCharacterThatFits) {
    const int advance = Advance(U'中');
    engine.regionWidth = engine.rectWidth = 3 * advance + advance / 2;
    std::string wrapped;
    const std::string sentence = "中文没有空格的句子";
    // Eastern text breaks anywhere: it fits, and the printer breaks the lines.
    EXPECT_TRUE(engine.WrapText(sentence, wrapped));
    EXPECT_EQ(wrapped, sentence);
    engine.Print(wrapped, verts, uvs, cols);
    ASSERT_EQ(verts.size(), 9 * 4);
    for (int glyph = 0; glyph < 9; ++glyph) {
        const int line = glyph / 3;
        SCOPED_TRACE(glyph);
        EXPECT_NEAR(verts[glyph * 4].x, static_cast<float>((glyph % 3) * advance), 3);
        EXPECT_LT(verts[glyph * 4].y, -line * engine.finalLineHeight + 3);  // Tall glyphs rise a little.
        EXPECT_GT(verts[glyph * 4].y, -(line + 1) * engine.finalLineHeight);
    }
    // On the last line the walk stops at the first character that does not fit, and a text that
    // breaks anywhere still fits there.
    engine.maxLines = 1;
    EXPECT_TRUE(engine.WrapText(sentence, wrapped));
    EXPECT_EQ(wrapped, "中文没");
    engine.maxLines = 0;
    // Once a Chinese character has been seen, a later Latin word breaks anywhere too.
    EXPECT_TRUE(engine.WrapText("中 aaaaaaaaaaaaaaaa", wrapped));
    EXPECT_FALSE(engine.WrapText("aaaaaaaaaaaaaaaaaa", wrapped));
}

TEST_F(LabelTest, ThePrintedSizeIsTheWidestLineByTheLineCount) {
    const int a = Advance('a');
    const kiln::Vector2 size = engine.CalculatePrintedSize("[ff0000]aaa[-]\na");
    EXPECT_FLOAT_EQ(size.x, 3.0f * a);
    EXPECT_FLOAT_EQ(size.y, 2 * engine.finalLineHeight);
    EXPECT_EQ(engine.CalculatePrintedSize(""), kiln::Vector2(0, 0));
    // Spacing widens each glyph (the last one's spacing aside) and makes the lines taller.
    engine.spacingX = 2;
    engine.spacingY = 4;
    engine.Update();
    const kiln::Vector2 spaced = engine.CalculatePrintedSize("aaa");
    EXPECT_FLOAT_EQ(spaced.x, 3.0f * a + 4);
    EXPECT_FLOAT_EQ(spaced.y, 20.0f);
}

TEST_F(LabelTest, LinesAlignInTheRectangle) {
    const auto place = [&](QNLabelText::Alignment alignment, float printed) {
        hbr::QNBetterList<kiln::Vector3> line;
        for (float x : {0.0f, 5.5f, 11.0f})
            for (float corner : {0.0f, 0.0f, 3.0f, 3.0f}) line.Add({x + corner, 0, 0});
        engine.alignment = alignment;
        engine.Align(line, 0, printed);
        return line;
    };
    engine.rectWidth = 20;
    // Centred: (20 - 9) / 2, and half the font scale more since 20 and 11 differ in oddness.
    EXPECT_FLOAT_EQ(place(QNLabelText::Alignment::Center, 9)[0].x, 6.0f);
    EXPECT_FLOAT_EQ(place(QNLabelText::Alignment::Center, 10)[0].x, 5.0f);
    EXPECT_FLOAT_EQ(place(QNLabelText::Alignment::Right, 9)[0].x, 11.0f);
    EXPECT_FLOAT_EQ(place(QNLabelText::Alignment::Right, 30)[0].x, 0.0f);
    // Justified spreads a line that is nearly full: the last glyph ends at the rectangle's edge.
    const auto justified = place(QNLabelText::Alignment::Justified, 14);
    EXPECT_FLOAT_EQ(justified[0].x, 0);
    EXPECT_FLOAT_EQ(justified[11].x, 20);
    EXPECT_FLOAT_EQ(place(QNLabelText::Alignment::Justified, 9)[11].x, 14);  // Too short: left alone.
}

}  // namespace
}  // namespace test
