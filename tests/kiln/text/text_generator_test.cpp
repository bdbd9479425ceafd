// Laying texts out: wrapping Latin and Chinese, alignment, overflow, rich-text tags, preferred sizes and
// the cache.

#include <gtest/gtest.h>

#include "text_fixture.h"

namespace test {
namespace {

using kiln::TextAnchor;

/// The first character of each line.
std::vector<int> LineStarts(const kiln::TextGenerator& generator) {
    std::vector<int> starts;
    for (const kiln::UILineInfo& line : generator.lines()) starts.push_back(line.startCharIdx);
    return starts;
}

TEST_F(TextTest, LatinWrapsAtTheLastSpaceThatFits) {
    const int hello = Advance(U'h', "h") + Advance(U'e', "e") + 2 * Advance(U'l', "l") + Advance(U'o', "o");
    kiln::TextGenerator generator;
    // Room for "hello wo" but not "hello world": the break is at the space, not inside "world".
    const float width =
        static_cast<float>(hello + Advance(U' ', " ") + Advance(U'w', "w") + Advance(U'o', "o"));
    ASSERT_TRUE(generator.Populate("hello world", Box(width, 200)));
    EXPECT_EQ(LineStarts(generator), (std::vector<int>{0, 6}));
    EXPECT_EQ(generator.characterCount(), 11);
    // The second line starts at the box's left edge, one line lower.
    const auto& chars = generator.characters();
    EXPECT_FLOAT_EQ(chars[6].cursorPos.x, chars[0].cursorPos.x);
    EXPECT_LT(chars[6].cursorPos.y, chars[0].cursorPos.y);
    // A word longer than the line breaks inside it; overflow lets the line run on.
    ASSERT_TRUE(generator.Populate("hellohello", Box(static_cast<float>(hello), 200)));
    EXPECT_EQ(LineStarts(generator), (std::vector<int>{0, 5}));
    kiln::TextGenerationSettings overflow = Box(static_cast<float>(hello), 200);
    overflow.horizontalOverflow = kiln::HorizontalWrapMode::Overflow;
    ASSERT_TRUE(generator.Populate("hello world", overflow));
    EXPECT_EQ(generator.lineCount(), 1);
    // A line feed always breaks.
    ASSERT_TRUE(generator.Populate("a\nb", overflow));
    EXPECT_EQ(LineStarts(generator), (std::vector<int>{0, 2}));
}

TEST_F(TextTest, ChineseWrapsBetweenAnyTwoCharactersButNotBeforeClosingPunctuation) {
    const int one = Advance(U'一', "一");
    kiln::TextGenerator generator;
    // Three and a half characters wide.
    const float width = static_cast<float>(one) * 3.5f;
    ASSERT_TRUE(generator.Populate("一二三四五六七", Box(width, 200)));
    EXPECT_EQ(LineStarts(generator), (std::vector<int>{0, 3, 6}));
    // A full stop may not start a line: it takes the character before it along.
    ASSERT_TRUE(generator.Populate("一二三。四五", Box(width, 200)));
    EXPECT_EQ(LineStarts(generator), (std::vector<int>{0, 2, 5}));
    // Latin after Chinese breaks where the Chinese meets it.
    ASSERT_TRUE(generator.Populate("一二三abc", Box(width, 200)));
    EXPECT_EQ(LineStarts(generator), (std::vector<int>{0, 3}));
}

TEST_F(TextTest, AnchorsPlaceTheBlockInTheBox) {
    kiln::TextGenerator generator;
    const float width = 300, height = 120;
    const struct {
        TextAnchor anchor;
        float column, row;  // 0 left or top, 0.5 centre, 1 right or bottom.
    } cases[] = {{TextAnchor::UpperLeft, 0, 0},          {TextAnchor::UpperCenter, 0.5f, 0},
                 {TextAnchor::UpperRight, 1, 0},         {TextAnchor::MiddleLeft, 0, 0.5f},
                 {TextAnchor::MiddleCenter, 0.5f, 0.5f}, {TextAnchor::MiddleRight, 1, 0.5f},
                 {TextAnchor::LowerLeft, 0, 1},          {TextAnchor::LowerCenter, 0.5f, 1},
                 {TextAnchor::LowerRight, 1, 1}};
    for (const auto& c : cases) {
        kiln::TextGenerationSettings settings = Box(width, height);
        settings.textAnchor = c.anchor;
        ASSERT_TRUE(generator.Populate("abc 中文", settings));
        const kiln::Rect box = generator.rectExtents();
        // The box runs from -150 to 150 and from -60 to 60 around its centre pivot.
        const float left = -width / 2 + c.column * (width - box.width);
        const float top = height / 2 - c.row * (height - box.height);
        EXPECT_NEAR(box.x, left, 0.5f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(box.yMax(), top, 0.5f) << static_cast<int>(c.anchor);
    }
    // Centred lines of different widths each have their centre at the box's.
    kiln::TextGenerationSettings settings = Box(width, height);
    settings.textAnchor = TextAnchor::MiddleCenter;
    ASSERT_TRUE(generator.Populate("a\nabcdef", settings));
    const auto& chars = generator.characters();
    const float first = chars[0].cursorPos.x + chars[0].charWidth / 2;
    float second = chars[2].cursorPos.x;
    for (int i = 2; i < 8; ++i) second += chars[static_cast<std::size_t>(i)].charWidth / 2;
    EXPECT_NEAR(first, 0, 0.5f);
    EXPECT_NEAR(second, 0, 0.5f);
}

TEST_F(TextTest, PreferredSizesAreTheUnwrappedWidthAndTheWrappedHeight) {
    kiln::TextGenerator generator;
    const kiln::TextGenerationSettings settings = Box(0, 0);
    const int expected = Advance(U'a', "a") + Advance(U'b', "b") + Advance(U'c', "c") +
                         font->Kerning(U'a', U'b', 20) + font->Kerning(U'b', U'c', 20);
    EXPECT_FLOAT_EQ(generator.GetPreferredWidth("abc", settings), static_cast<float>(expected));
    // Tags take no room.
    EXPECT_FLOAT_EQ(generator.GetPreferredWidth("a<color=red>b</color>c", settings),
                    static_cast<float>(expected));
    // The widest of several lines.
    EXPECT_FLOAT_EQ(generator.GetPreferredWidth("ab\nabc\na", settings), static_cast<float>(expected));
    // A canvas scaled by 2 renders at twice the size and measures in its own units.
    kiln::TextGenerationSettings scaled = settings;
    scaled.scaleFactor = 2;
    EXPECT_NEAR(generator.GetPreferredWidth("abc", scaled), static_cast<float>(expected), 1.5f);

    // Three characters a line in a box two lines high: three lines, every one counted.
    const int one = Advance(U'一', "一");
    const kiln::TextGenerationSettings box =
        Box(static_cast<float>(one) * 3.5f, static_cast<float>(font->LineHeight(20)) * 2);
    EXPECT_FLOAT_EQ(generator.GetPreferredHeight("一二三四五六七", box),
                    static_cast<float>(3 * font->LineHeight(20)));
    // Truncation keeps the two lines that fit; overflow keeps all three.
    ASSERT_TRUE(generator.Populate("一二三四五六七", box));
    EXPECT_EQ(generator.characterCountVisible(), 6);
    EXPECT_EQ(generator.vertexCount(), 6 * 4);
    kiln::TextGenerationSettings overflow = box;
    overflow.verticalOverflow = kiln::VerticalWrapMode::Overflow;
    ASSERT_TRUE(generator.Populate("一二三四五六七", overflow));
    EXPECT_EQ(generator.characterCountVisible(), 7);
    EXPECT_EQ(generator.vertexCount(), 7 * 4);
}

TEST_F(TextTest, RichTextTagsColourSizeAndStyleTheirGlyphs) {
    kiln::TextGenerator generator;
    kiln::TextGenerationSettings settings = Box(1000, 500);
    settings.color = {1, 1, 1, 0.5f};
    ASSERT_TRUE(generator.Populate("a<color=#ff000080>b<color=lime>c</color></color>d", settings));
    const auto& verts = generator.verts();
    ASSERT_EQ(verts.size(), 16u);
    const kiln::Color32 expected[] = {
        {255, 255, 255, 128}, {255, 0, 0, 64}, {0, 255, 0, 128}, {255, 255, 255, 128}};
    for (std::size_t i = 0; i < verts.size(); ++i) EXPECT_EQ(verts[i].color, expected[i / 4]) << i;

    // <size> makes a larger glyph and a taller line; <b> one of the bold style.
    ASSERT_TRUE(generator.Populate("a<size=40>a</size>", settings));
    ASSERT_EQ(generator.vertexCount(), 8);
    const float small = generator.verts()[0].position.y - generator.verts()[2].position.y;
    const float large = generator.verts()[4].position.y - generator.verts()[6].position.y;
    EXPECT_NEAR(large, 2 * small, 2);
    EXPECT_FLOAT_EQ(generator.lines()[0].height, static_cast<float>(font->LineHeight(40)));
    ASSERT_TRUE(generator.Populate("<b>H</b>", settings));
    kiln::CharacterInfo bold;
    ASSERT_TRUE(font->GetCharacterInfo(U'H', bold, 20, kiln::FontStyle::Bold));
    EXPECT_FLOAT_EQ(generator.characters()[3].charWidth, static_cast<float>(bold.advance));

    // A quad reserves its box; material tags are stepped over.
    ASSERT_TRUE(
        generator.Populate("<quad size=30 x=0 y=0 width=1 height=1>x<material=1>y</material>", settings));
    EXPECT_EQ(generator.vertexCount(), 12);
    EXPECT_FLOAT_EQ(generator.characters()[0].charWidth, 30);

    // What is no tag is text: bad colour, unknown name, a closing tag with nothing open, tags off.
    for (const char* text : {"<color=#zz0000>x", "<blink>x", "</b>x", "<size=big>x"}) {
        ASSERT_TRUE(generator.Populate(text, settings));
        int drawn = 0;
        for (char c : std::string_view(text))
            drawn += c != ' ' && (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        EXPECT_EQ(generator.vertexCount(), drawn * 4) << text;
    }
    settings.richText = false;
    ASSERT_TRUE(generator.Populate("<b>x</b>", settings));
    EXPECT_EQ(generator.vertexCount(), 8 * 4);
}

TEST_F(TextTest, AnUnchangedTextIsNotLaidOutAgain) {
    kiln::TextGenerator generator;
    const kiln::TextGenerationSettings settings = Box(200, 100);
    ASSERT_TRUE(generator.Populate("same text", settings));
    ASSERT_TRUE(generator.Populate("same text", settings));
    generator.GetPreferredWidth("other", settings);  // Measuring keeps the populated result.
    ASSERT_TRUE(generator.Populate("same text", settings));
    EXPECT_EQ(generator.layoutCount(), 2);
    EXPECT_EQ(generator.characterCount(), 9);
    kiln::TextGenerationSettings moved = settings;
    moved.textAnchor = TextAnchor::LowerRight;
    ASSERT_TRUE(generator.Populate("same text", moved));
    EXPECT_EQ(generator.layoutCount(), 3);

    // A rebuilt atlas voids the coordinates, so the same text is laid out anew.
    std::string many;
    for (char32_t ch = 0x4E00; ch < 0x4E00 + 800; ++ch) kiln::AppendUtf8(many, ch);
    font->RequestCharactersInTexture(many, 32);
    ASSERT_TRUE(generator.Populate("same text", moved));
    EXPECT_EQ(generator.layoutCount(), 4);

    // Without a font there is nothing.
    kiln::TextGenerationSettings none = settings;
    none.font = nullptr;
    EXPECT_FALSE(generator.Populate("same text", none));
    EXPECT_EQ(generator.vertexCount(), 0);
}

}  // namespace
}  // namespace test
