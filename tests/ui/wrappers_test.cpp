// The wrapped image elements and the template parts.

#include <gtest/gtest.h>

#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "ui/controls/k_button.h"
#include "ui/wrappers/image_wrapper.h"
#include "ui/wrappers/template_parts.h"
#include "ui/wrappers/text_wrapper.h"
#include "widget_fixture.h"

namespace test {
namespace {

using WrappersTest = WidgetTest;

TEST_F(WrappersTest, AnUntexturedImageDrawsOneQuadInItsColourOrNothingYetTakesTheClicks) {
    kiln::Sceno* object = Child(canvas->sceno(), "Button", {0, 0}, {20, 20});
    auto* image = object->AddComponent<hbr::ui::ImageNoTex>();
    image->Initialize();
    auto* button = object->AddComponent<hbr::ui::KButton>();
    const int id = button->AddClickListener();
    Replay("2 touch down 0 32 24\n3 touch up 0 32 24\n");
    RunTo(4);
    EXPECT_EQ(TakeVoid(), std::vector<std::int32_t>{id});
    ExpectColor(Drawn(32, 24), {0, 0, 1});

    image->SetColor({1, 0, 0, 0.5f});
    image->SetNeedColor(true);
    ExpectColor(Drawn(32, 24), {0.5f, 0, 0.5f});
    ExpectColor(Drawn(20, 24), {0, 0, 1});
}

TEST_F(WrappersTest, ImagesTellTheirTexturesSizeAndSpritesAreFoundByNameOnlyAsSprites) {
    auto* image = Child(canvas->sceno(), "Image")->AddComponent<hbr::ui::ImageWrapper>();
    EXPECT_EQ(image->TexWidth(), 0);
    kiln::Ref<kiln::Texture2D> texture = kiln::New<kiln::Texture2D>(16, 8);
    texture->SetName("icon");
    kiln::Ref<kiln::Sprite> sprite = kiln::Sprite::Create(texture.Get(), {0, 0, 4, 4}, {0.5f, 0.5f});
    sprite->SetName("icon");
    image->SetSprite(sprite.Get());
    EXPECT_EQ(image->TexWidth(), 16);
    EXPECT_EQ(image->TexHeight(), 8);
    image->SetVisible(false);
    EXPECT_FALSE(image->Visible());

    auto* agent = Child(canvas->sceno(), "Sprites")->AddComponent<hbr::ui::SpritesAgent>();
    EXPECT_EQ(agent->GetSprite("icon"), nullptr);
    agent->sprites = {texture, sprite};
    EXPECT_EQ(agent->GetSprite("icon"), nullptr);  // The texture comes first under that name.
    agent->sprites = {kiln::Ref<kiln::Object>(), sprite};
    EXPECT_EQ(agent->GetSprite("icon"), sprite.Get());
    EXPECT_EQ(agent->GetSprite("Icon"), nullptr);
}

}  // namespace
}  // namespace test
