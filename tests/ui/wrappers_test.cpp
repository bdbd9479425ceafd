// The wrapped image elements and the template parts.

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "kiln/core/engine.h"
#include "kiln/net/web_request.h"
#include "kiln/render/sprite.h"
#include "kiln/render/texture.h"
#include "res/images/image_loader.h"
#include "services/global/hbr_global.h"
#include "services/global/notify_host.h"
#include "services/register_types.h"
#include "temp_folder.h"
#include "ui/controls/k_button.h"
#include "ui/wrappers/image_wrapper.h"
#include "ui/wrappers/template_parts.h"
#include "ui/wrappers/text_wrapper.h"
#include "widget_fixture.h"

namespace test {
namespace {

using WrappersTest = WidgetTest;

/// The scene host that runs the picture loads; it keeps what the scripts would be told.
class LoadHost : public hbr::NotifyHost {
public:
    void Notify(const hbr::ScriptArgs& args) override { told.push_back(args); }
    std::vector<hbr::ScriptArgs> told;
};

// The image and the button share one object, so a click on the picture's area reaches the listener
// although nothing has been drawn there yet.
TEST_F(WrappersTest, AnUntexturedImageDrawsOneQuadInItsColourOrNothingYetTakesTheClicks) {
    kiln::Sceno* object = Child(canvas->sceno(), "Button", {0, 0}, {20, 20});
    auto* image = object->AddComponent<hbr::ui::ImageNoTex>();
    image->Initialize();
    auto* button = object->AddComponent<hbr::ui::KButton>();
    const int id = button->AddClickListener();
    // The finger goes down on frame 2 and up on frame 3 at the same point; running to frame 4 lets
    // the whole click pass before the queue is read.
    Replay("2 touch down 0 32 24\n3 touch up 0 32 24\n");
    RunTo(4);
    EXPECT_EQ(TakeVoid(), std::vector<std::int32_t>{id});
    ExpectColor(Drawn(32, 24), {0, 0, 1});

    // Half-opaque red over the blue screen blends to 0.5 red and 0.5 blue. The second point lies
    // 12 to the left of the first, past the half width of 10, so it stays blue.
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
    // The sprite covers 4 by 4 of a 16 by 8 texture, so the sizes expected below can only come
    // from the texture. Both objects are called "icon" to set up the name clash further down.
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
    // An empty entry ahead of the sprite must be passed over, not end the search or be read for
    // its name.
    agent->sprites = {kiln::Ref<kiln::Object>(), sprite};
    EXPECT_EQ(agent->GetSprite("icon"), sprite.Get());
    EXPECT_EQ(agent->GetSprite("Icon"), nullptr);
}

TEST_F(WrappersTest, AnImageLoadsAPictureFromAPathAndTheBookedOneGoesWithItsCategory) {
    auto* plain = Child(canvas->sceno(), "Plain")->AddComponent<hbr::ui::ImageWrapper>();
    auto* booked = Child(canvas->sceno(), "Booked")->AddComponent<hbr::ui::ImageWrapper>();
    hbr::test::TempFolder folder;
    // Writes a blank picture of the given size as a PNG and returns its path. The stream is a
    // temporary, closed at the end of its statement, so the file is complete before it is loaded.
    const auto file = [&](const char* name, int width, int height) {
        kiln::Ref<kiln::Texture2D> picture = kiln::New<kiln::Texture2D>(width, height);
        std::ofstream(folder.Path() / name, std::ios::binary) << picture->EncodeToPNG();
        kiln::DestroyImmediate(picture);
        return (folder.Path() / name).string();
    };
    // All four sides differ, so swapped pictures or a width taken for a height would fail the
    // checks.
    const std::string wide = file("wide.png", 12, 5), tall = file("tall.png", 3, 9);
    EXPECT_THROW(plain->LoadImage(wide), std::runtime_error);  // Nothing runs the loads yet.

    hbr::RegisterServicesTypes();
    kiln::Types::Register<LoadHost, hbr::NotifyHost>();
    auto* host = (new kiln::Sceno("StageMgr"))->AddComponent<LoadHost>();
    hbr::HbrGlobal::State().stageMgr = kiln::Ref<hbr::NotifyHost>(host);
    plain->LoadImage(wide);
    booked->LoadImage2(tall, "bag");
    kiln::Engine::AddStep(kiln::FrameStep::Requests, kiln::net::Pump);
    // The loads finish over several frames, so frames run until the host was told twice; the
    // deadline turns a load that never ends into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (host->told.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        kiln::Engine::RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(host->told.size(), 2u);
    EXPECT_EQ(plain->TexWidth(), 12);
    EXPECT_EQ(plain->TexHeight(), 5);
    EXPECT_EQ(booked->TexWidth(), 3);
    EXPECT_EQ(booked->TexHeight(), 9);

    // Only the picture booked under "bag" loses its sprite; the one loaded without a category
    // keeps its own.
    hbr::res::ImageLoader2::UnloadAll("bag");
    EXPECT_EQ(booked->sprite(), nullptr);
    EXPECT_EQ(plain->TexWidth(), 12);
    hbr::HbrGlobal::State().stageMgr = nullptr;
}

}  // namespace
}  // namespace test
