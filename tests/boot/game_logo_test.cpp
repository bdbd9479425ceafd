// The logo scene as it is packaged: its animation arms the logo, and a tap then goes on to the boot.

#include <gtest/gtest.h>

#include "kiln/anim/animation.h"
#include "kiln/anim/clip.h"
#include "start_fixture.h"

namespace hbr::test {
namespace {

class Logo : public StartTest {
protected:
    void SetUp() override {
        StartTest::SetUp();
        kiln::RegisterAnimationTypes();
        std::filesystem::copy(std::filesystem::path(HBR_CONTENT_DIR) / "start/scenes",
                              package / "assets/scenes");
        kiln::ClipAssets::SetReader(
            [](std::string_view path) { return kiln::io::CurrentPackage().Read(std::string(path)); });
        kiln::Scenes::SetAssetResolver([](std::string_view path, const kiln::TypeInfo& type) {
            if (kiln::Ref<kiln::Object> clip = kiln::ClipAssets::Resolve(path, type)) return clip;
            return kiln::RenderAssets::Resolve(path, type);
        });
        // The boot itself is not under test here: its scene only has to be there.
        kiln::Scenes::SetReader([](std::string_view name) -> std::optional<std::string> {
            if (name == "CheckRes") return R"({ "objects": [ { "name": "Boot" } ] })";
            return kiln::io::CurrentPackage().Read("scenes/" + std::string(name) + ".scene");
        });
    }
    static bool InBoot() { return kiln::Scenes::Active() && kiln::Scenes::Active()->name == "CheckRes"; }
};

TEST_F(Logo, ATapCountsOnlyOnceTheLogoAnimationHasEnded) {
    kiln::Scenes::LoadScene("Logo");
    Frames(2);
    ASSERT_TRUE(kiln::Sceno::Find("Logo"));
    Tap({640, 360});
    Frames(2);
    EXPECT_FALSE(InBoot()) << "the animation runs for 1.2 s";
    while (kiln::Time::time() < 1.3f) Frames();
    Screenshot("logo");
    Tap({100, 100});
    Frames(2);
    EXPECT_TRUE(InBoot());
    EXPECT_EQ(log.Count("start game"), 1);
}

}  // namespace
}  // namespace hbr::test
