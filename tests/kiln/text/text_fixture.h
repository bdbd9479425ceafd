#pragma once
// The system's Chinese font, read from disk once per test, and layout settings over it.

#include <fstream>
#include <sstream>
#include <string>

#include "core_fixture.h"
#include "kiln/render/assets.h"
#include "kiln/render/texture.h"
#include "kiln/text/font.h"
#include "kiln/text/text_generator.h"
#include "kiln/text/utf8.h"

namespace test {

inline constexpr const char* fontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

inline std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class TextTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterTextTypes();
        font = kiln::Font::Decode(ReadFile(fontFile), "fonts/wqy-microhei.ttc");
    }
    void TearDown() override {
        font = nullptr;
        CoreTest::TearDown();
    }

    /// Settings for a box of `width` x `height` centred on the origin, at size 20.
    kiln::TextGenerationSettings Box(float width, float height) const {
        kiln::TextGenerationSettings settings;
        settings.font = font;
        settings.fontSize = 20;
        settings.generationExtents = {width, height};
        return settings;
    }

    /// The advance of one character at a size, requesting it first.
    int Advance(char32_t ch, const char* utf8, int size = 20) {
        font->RequestCharactersInTexture(utf8, size);
        kiln::CharacterInfo info;
        EXPECT_TRUE(font->GetCharacterInfo(ch, info, size));
        return info.advance;
    }

    /// The mean alpha of the atlas pixels under a glyph's box.
    float Coverage(const kiln::CharacterInfo& info) const {
        const kiln::Texture2D& atlas = *font->texture();
        const float side = static_cast<float>(atlas.width());
        float sum = 0;
        for (int y = 0; y < info.glyphHeight(); ++y)
            for (int x = 0; x < info.glyphWidth(); ++x)
                sum += atlas
                           .GetPixel(static_cast<int>(info.uvBottomLeft.x * side) + x,
                                     static_cast<int>(info.uvBottomLeft.y * side) + y)
                           .a;
        return info.glyphWidth() * info.glyphHeight() > 0
                   ? sum / static_cast<float>(info.glyphWidth() * info.glyphHeight())
                   : 0;
    }

    kiln::Ref<kiln::Font> font;
};

}  // namespace test
