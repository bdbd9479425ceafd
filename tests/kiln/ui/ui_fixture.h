#pragma once
// A headless screen with the UI types registered, and helpers that build canvases and images.

#include <fstream>
#include <sstream>
#include <string>

#include "kiln/core/sceno.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/event_system.h"
#include "kiln/ui/image.h"
#include "kiln/ui/register_types.h"
#include "kiln/ui/text.h"
#include "render_fixture.h"

namespace test {

class UiTest : public RenderTest {
protected:
    using Canvas = kiln::ui::Canvas;
    using Image = kiln::ui::Image;
    using Color = kiln::Color;
    using Vector2 = kiln::Vector2;

    void SetUp() override {
        RenderTest::SetUp();
        kiln::ui::RegisterUiTypes();
    }

    /// Puts the system's font into the package as its default font, as a shipped app has it.
    void PutDefaultFont() {
        std::ifstream in("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        Put(std::string(kiln::ui::Text::defaultFontPath), bytes.str());
    }

    /// An overlay canvas filling the screen, with a ray-caster.
    static kiln::ui::Canvas* MakeCanvas() {
        auto* object = new kiln::Sceno("Canvas", true);
        auto* canvas = object->AddComponent<kiln::ui::Canvas>();
        object->AddComponent<kiln::ui::GraphicRaycaster>();
        return canvas;
    }

    /// An object with a rect of `size` at `position` from its parent's centre.
    static kiln::Sceno* MakeRect(kiln::Sceno& parent, kiln::Vector2 position, kiln::Vector2 size,
                                 const char* name = "Rect") {
        auto* object = new kiln::Sceno(name, true);
        object->transform().SetParent(&parent.transform(), false);
        auto* rect = object->rectTransform();
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(position);
        return object;
    }

    /// An image of `size` at `position` from its parent's centre.
    static kiln::ui::Image* MakeImage(kiln::Sceno& parent, kiln::Vector2 position, kiln::Vector2 size,
                                      kiln::Color color = {1, 1, 1, 1}) {
        auto* image = MakeRect(parent, position, size, "Image")->AddComponent<kiln::ui::Image>();
        image->SetColor(color);
        return image;
    }

    /// A sprite of all of `texture` (or of `rect`), a quad, with `border` for slicing.
    static kiln::Ref<kiln::Sprite> SpriteOf(const kiln::Ref<kiln::Texture2D>& texture, kiln::Rect rect = {},
                                            kiln::Vector4 border = kiln::Vector4(0)) {
        if (rect.width <= 0)
            rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
        return kiln::Sprite::Create(texture.Get(), rect, {0.5f, 0.5f}, 100, kiln::SpriteMeshType::FullRect,
                                    border);
    }

    /// A texture of `size` pixels whose outer `border` pixels are `edge` and the rest `middle`.
    static kiln::Ref<kiln::Texture2D> Framed(int size, int border, kiln::Color edge, kiln::Color middle) {
        kiln::Ref<kiln::Texture2D> texture = kiln::New<kiln::Texture2D>(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const bool inside = x >= border && y >= border && x < size - border && y < size - border;
                texture->SetPixel(x, y, inside ? middle : edge);
            }
        texture->SetFilterMode(kiln::FilterMode::Point);
        texture->Apply();
        return texture;
    }
};

}  // namespace test
