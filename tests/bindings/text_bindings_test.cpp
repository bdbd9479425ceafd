/*
 * Checks that scripts can request glyphs from a font, read its metrics and reach its material. The
 * fixture registers the native render and text types, binds them into the VM and points the
 * package at a temporary folder that holds the shaders. The test then shares one font between a
 * script global and C++, so a glyph requested by a script can be looked up natively.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "kiln/io/paths.h"
#include "kiln/render/assets.h"
#include "kiln/text/font.h"
#include "temp_folder.h"
#include "vm_fixture.h"

namespace {

class TextBindingsTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterTextTypes();
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::BindRender(L);
        hbr::bindings::BindText(L);
        // The text shader, which the font's material draws with.
        std::filesystem::create_directories(folder / "assets");
        // Without options, copy takes the files directly inside shaders and leaves nested folders
        // out.
        std::filesystem::copy(std::filesystem::path(HBR_CONTENT_DIR) / "shaders",
                              folder.Path() / "assets/shaders");
        kiln::io::SetPackage(folder.Path());
    }
    hbr::test::TempFolder folder;
};

TEST_F(TextBindingsTest, ScriptsAskAFontForGlyphsAndReadItsMetrics) {
    std::ifstream in("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    kiln::Ref<kiln::Font> font = kiln::Font::Decode(bytes.str(), "fonts/wqy-microhei.ttc");
    Global("font", font.Raw());

    EXPECT_EQ(Run("return font.fontSize, font.lineHeight > 0, font.ascent > 0, font.dynamic, font.name"),
              "16 true true true fonts/wqy-microhei.ttc");
    // 0x4E2D is 中; 0xE000 opens Unicode's private use area, and -1 is no code point at all.
    EXPECT_EQ(Run("return font:HasCharacter(0x4E2D), font:HasCharacter(0xE000), font:HasCharacter(-1)"),
              "true false false");
    EXPECT_EQ(Run("return font:RequestCharactersInTexture('中文'), "
                  "font:RequestCharactersInTexture('ab', 24), "
                  "font:RequestCharactersInTexture('ab', 24, KilnEngine.FontStyle.Bold)"),
              "true true true");
    kiln::CharacterInfo info;
    // Looked up with the size and style of the script's requests: none given for 中, 24 and bold
    // for b.
    EXPECT_TRUE(font->GetCharacterInfo(U'中', info));
    EXPECT_TRUE(font->GetCharacterInfo(U'b', info, 24, kiln::FontStyle::Bold));
    // The atlas's material, for a label's own material to take its texture from.
    EXPECT_EQ(Run("return font.material ~= nil and font.material == font.material"), "true");
    EXPECT_EQ(Run("return KilnEngine.TextAnchor.MiddleCenter, KilnEngine.HorizontalWrapMode.Overflow, "
                  "KilnEngine.VerticalWrapMode.Truncate"),
              "4 1 0");
}

}  // namespace
