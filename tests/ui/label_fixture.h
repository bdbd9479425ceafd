#pragma once
// The system's Chinese font over a headless screen, for labels and text effects: a label engine set to
// that font, and labels drawn by an orthographic camera at one world unit a pixel.

#include <fstream>
#include <sstream>
#include <string>

#include "kiln/core/sceno.h"
#include "kiln/render/mesh.h"
#include "kiln/text/font.h"
#include "kiln/text/utf8.h"
#include "kiln/ui/register_types.h"
#include "render_fixture.h"
#include "ui/label/label.h"
#include "ui/label/label_text.h"
#include "ui/register_types.h"

namespace test {

inline std::string SystemFontBytes() {
    std::ifstream in("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class LabelTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        kiln::RegisterTextTypes();
        kiln::ui::RegisterUiTypes();
        hbr::RegisterUiTypes();
        font = kiln::Font::Decode(SystemFontBytes(), "fonts/wqy-microhei.ttc");
        engine.dynamicFont = font;
        engine.fontSize = 16;
        engine.encoding = true;
        engine.Update();
    }
    void TearDown() override {
        engine.dynamicFont = nullptr;
        font = nullptr;
        RenderTest::TearDown();
    }

    /// A camera that sees world units as pixels: x from -32 to 32, y from -24 to 24, clearing to black.
    static kiln::Camera* MakeFlatCamera() {
        kiln::Camera* camera = MakeCamera({0, 0, 0, 1});
        camera->orthographic = true;
        camera->orthographicSize = height / 2.0f;
        return camera;
    }

    /// A label of the system font whose top centre is at `top`, drawn after a frame.
    hbr::QNLabel* MakeLabel(const std::string& text, kiln::Vector3 top = {0, 16, 0}, int size = 16) {
        auto* object = new kiln::Sceno("Label");
        object->transform().SetPosition(top);
        auto* label = object->AddComponent<hbr::QNLabel>();
        label->SetTrueTypeFont(font.Get());
        label->SetFontSize(size);
        label->SetDimesion(width, height);
        label->SetText(text);
        return label;
    }

    /// The advance of a character at a size.
    int Advance(char32_t ch, int size = 16) {
        std::string utf8;
        kiln::AppendUtf8(utf8, ch);
        font->RequestCharactersInTexture(utf8, size);
        kiln::CharacterInfo info;
        EXPECT_TRUE(font->GetCharacterInfo(ch, info, size));
        return info.advance;
    }

    /// The screen pixel under a world point (x, y).
    static kiln::Color At(float x, float y) {
        return Pixel(static_cast<int>(x + width / 2.0f), static_cast<int>(y + height / 2.0f));
    }

    kiln::Ref<kiln::Font> font;
    hbr::QNLabelText engine;  ///< An engine of the tests' own, set to the font at size 16.
    hbr::QNLabel::VertexList verts;
    hbr::QNLabel::UvList uvs;
    hbr::QNLabel::ColorList cols;
};

/// Labels drawn by the flat camera over black, and what a frame showed.
class LabelDrawTest : public LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        MakeFlatCamera();
    }
    /// Runs a frame, draws it and keeps what it showed.
    void Show() {
        Frames();
        kiln::Graphics::DrawCameras();
        screen = kiln::Graphics::ReadBack(nullptr);
    }
    /// The pixel under world point (x, y) of the last frame shown.
    kiln::Color Seen(float x, float y) const {
        return screen->GetPixel(static_cast<int>(x + width / 2.0f), static_cast<int>(y + height / 2.0f));
    }
    /// Lit pixels (brighter than `floor` in any channel) of the last frame in the world box.
    int LitIn(float x0, float y0, float x1, float y1, float floor = 0.5f) const {
        int count = 0;
        for (float y = y0; y < y1; ++y)
            for (float x = x0; x < x1; ++x) {
                const kiln::Color c = Seen(x, y);
                if (c.r > floor || c.g > floor || c.b > floor) ++count;
            }
        return count;
    }
    static const kiln::Mesh* MeshOf(const hbr::QNLabel& label) {
        const auto* filter = label.sceno().GetComponent<kiln::MeshFilter>();
        return filter ? filter->sharedMesh() : nullptr;
    }

    kiln::Ref<kiln::Texture2D> screen;
};

}  // namespace test
