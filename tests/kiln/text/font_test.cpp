// Fonts: glyph metrics and texture coordinates on request, made-up styles, the growing atlas and its
// rebuilt event, and broken files.

#include <gtest/gtest.h>

#include "kiln/render/texture.h"
#include "kiln/text/utf8.h"
#include "text_fixture.h"

namespace test {
namespace {

TEST_F(TextTest, GlyphsAreThereOnlyOnceRequestedAndSitOnTheBaseline) {
    kiln::CharacterInfo info;
    EXPECT_FALSE(font->GetCharacterInfo(U'A', info, 32));
    EXPECT_TRUE(font->RequestCharactersInTexture("A中 ", 32));
    ASSERT_TRUE(font->GetCharacterInfo(U'A', info, 32));
    EXPECT_GT(info.advance, 10);
    EXPECT_LT(info.advance, 32);
    EXPECT_EQ(info.minY, 0);   // A capital stands on the baseline...
    EXPECT_GT(info.maxY, 16);  // ...and reaches most of the way up.
    EXPECT_GT(info.glyphWidth(), 0);
    // The box's texture coordinates cover as many atlas pixels as the box has.
    const float side = static_cast<float>(font->texture()->width());
    EXPECT_NEAR((info.uvTopRight.x - info.uvTopLeft.x) * side, info.glyphWidth(), 1e-3);
    EXPECT_NEAR((info.uvTopLeft.y - info.uvBottomLeft.y) * side, info.glyphHeight(), 1e-3);
    // The atlas holds the glyph's pixels there.
    EXPECT_GT(Coverage(info), 0.1f);

    ASSERT_TRUE(font->GetCharacterInfo(U'中', info, 32));
    EXPECT_GE(info.advance, 30);  // Chinese characters are about a square of the size.
    ASSERT_TRUE(font->GetCharacterInfo(U' ', info, 32));
    EXPECT_GT(info.advance, 0);
    EXPECT_EQ(info.glyphWidth(), 0);

    // Other sizes are glyphs of their own.
    EXPECT_FALSE(font->GetCharacterInfo(U'A', info, 16));
    EXPECT_GT(font->Ascent(32), 0);
    EXPECT_LT(font->Descent(32), 0);
    EXPECT_GE(font->LineHeight(32), font->Ascent(32) - font->Descent(32));
    EXPECT_NEAR(font->LineHeight(64), 2 * font->LineHeight(32), 1);
}

TEST_F(TextTest, BoldAndItalicAreMadeUpForAFaceWithoutThem) {
    font->RequestCharactersInTexture("H", 40, kiln::FontStyle::Normal);
    font->RequestCharactersInTexture("H", 40, kiln::FontStyle::Bold);
    font->RequestCharactersInTexture("H", 40, kiln::FontStyle::Italic);
    kiln::CharacterInfo normal, bold, italic;
    ASSERT_TRUE(font->GetCharacterInfo(U'H', normal, 40, kiln::FontStyle::Normal));
    ASSERT_TRUE(font->GetCharacterInfo(U'H', bold, 40, kiln::FontStyle::Bold));
    ASSERT_TRUE(font->GetCharacterInfo(U'H', italic, 40, kiln::FontStyle::Italic));
    EXPECT_GT(bold.advance, normal.advance);
    EXPECT_GT(bold.glyphWidth(), normal.glyphWidth());
    // The slant widens the box by about a fifth of its height; the advance stays.
    EXPECT_GT(italic.glyphWidth(), normal.glyphWidth() + normal.glyphHeight() / 8);
    EXPECT_EQ(italic.advance, normal.advance);
}

TEST_F(TextTest, TheAtlasGrowsForManyGlyphsAndSaysSo) {
    std::vector<kiln::Font*> rebuilt;
    const int key = kiln::Font::AddTextureRebuilt([&](kiln::Font& which) { rebuilt.push_back(&which); });
    font->RequestCharactersInTexture("中文", 32);
    EXPECT_TRUE(rebuilt.empty());
    const int side = font->texture()->width();

    std::string many;
    for (char32_t ch = 0x4E00; ch < 0x4E00 + 600; ++ch) kiln::AppendUtf8(many, ch);
    EXPECT_TRUE(font->RequestCharactersInTexture(many, 32));
    EXPECT_GT(font->texture()->width(), side);
    ASSERT_FALSE(rebuilt.empty());
    EXPECT_EQ(rebuilt.front(), font.Get());
    // One word for the request, however often it had to grow.
    EXPECT_EQ(rebuilt.size(), 1u);
    EXPECT_GE(font->rebuildCount(), 1u);

    // Glyphs from before the growth were re-packed, not lost, and every one is where it says.
    kiln::CharacterInfo info;
    ASSERT_TRUE(font->GetCharacterInfo(U'中', info, 32));
    for (char32_t ch : {U'中', U'一', char32_t(0x4E00 + 599)}) {
        ASSERT_TRUE(font->GetCharacterInfo(ch, info, 32));
        EXPECT_GE(info.uvBottomLeft.x, 0);
        EXPECT_LE(info.uvTopRight.x, 1);
        EXPECT_LE(info.uvTopRight.y, 1);
        EXPECT_GT(Coverage(info), 0.1f) << static_cast<int>(ch);
    }

    // After removal the handler hears nothing more.
    kiln::Font::RemoveTextureRebuilt(key);
    const std::size_t heard = rebuilt.size();
    std::string more;
    for (char32_t ch = 0x5000; ch < 0x5000 + 2000; ++ch) kiln::AppendUtf8(more, ch);
    font->RequestCharactersInTexture(more, 32);
    EXPECT_GT(font->rebuildCount(), heard);
    EXPECT_EQ(rebuilt.size(), heard);
}

TEST_F(TextTest, MissingCharactersAreReportedAndSkipped) {
    // U+E000 is private use, which the face does not draw.
    EXPECT_FALSE(font->HasCharacter(0xE000));
    EXPECT_FALSE(font->RequestCharactersInTexture("a\xEE\x80\x80", 20));
    kiln::CharacterInfo info;
    EXPECT_TRUE(font->GetCharacterInfo(U'a', info, 20));
    EXPECT_FALSE(font->GetCharacterInfo(0xE000, info, 20));
}

TEST_F(TextTest, ABrokenFontFileIsAnErrorNamingIt) {
    for (const std::string& bytes :
         {std::string("not a font at all"), std::string(), ReadFile(fontFile).substr(0, 200)}) {
        try {
            kiln::Font::Decode(bytes, "fonts/broken.ttf");
            ADD_FAILURE() << "a broken font was read";
        } catch (const kiln::FontError& error) {
            EXPECT_NE(std::string(error.what()).find("fonts/broken.ttf"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace test
