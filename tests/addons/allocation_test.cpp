// A still skeleton and an idle touch control cost no allocation in a frame.

#include "addons/register_types.h"
#include "addons/skelta/skelta_animation.h"
#include "addons/touch/touch_control.h"
#include "allocation_counter.h"
#include "kiln/core/time.h"
#include "kiln/ui/register_types.h"
#include "render_fixture.h"

namespace {

using namespace hbr::addons::skelta;

using AddonsFrameTest = test::RenderTest;

TEST_F(AddonsFrameTest, AStillSkeletonAndAnIdleTouchControlAllocateNothingInAFrame) {
#ifdef __SANITIZE_ADDRESS__
    // An allocation count of zero is only asserted in builds without the sanitizer, so the skip
    // comes before any setup.
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    kiln::ui::RegisterUiTypes();
    hbr::addons::RegisterTypes();
    kiln::Time::SetFixedFrameTime(0.1f);
    MakeCamera({0, 0, 0, 1});
    kiln::Ref<kiln::Texture2D> picture = kiln::New<kiln::Texture2D>(4, 4);
    kiln::Ref<kiln::Material> material = kiln::New<kiln::Material>(kiln::Shader::Find("Kiln/Sprite"));
    kiln::Ref<SkeltaAtlas> atlas =
        kiln::New<SkeltaAtlas>(std::vector<SkeltaAtlas::Page>{{picture, material}},
                               std::vector<AtlasRegion>{{"dot", 0, {0, 0}, {1, 1}, {4, 4}}});
    auto* hero = (new kiln::Sceno("hero"))->AddComponent<SkeltaAnimation>();
    // Both keys of "hold" give the arm 30 degrees, so the animation plays while the pose stays the
    // same. The dot in slot "b" sits 2 units out from the arm's origin, so a changed angle would
    // move its vertices.
    hero->skeletonDataAsset =
        SkeltaDataAsset::FromText(R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
        "slots": [{"name": "a", "bone": "root", "attachment": "dot"}, {"name": "b", "bone": "arm", "attachment": "dot"}],
        "skins": {"default": {"a": {"dot": {}}, "b": {"dot": {"position": [2, 0]}}}},
        "animations": {"hold": {"bones": {"arm": {"angle": [[0, 30], [1, 30]]}}}}})",
                                  "hold.skelta.json", {atlas});
    hero->animationName = "hold";
    hero->Initialize(false);
    (new kiln::Sceno("control", true))->AddComponent<hbr::addons::TouchControl>();
    // Three frames are run and drawn first, so that what is allocated once on first use falls
    // outside the count.
    for (int i = 0; i < 3; ++i) {
        Frames(1);
        kiln::Graphics::DrawCameras();
    }
    // The version is read before the counter is made, and the counter starts just before the
    // measured frames, which keeps the setup above out of it.
    const std::uint32_t version = hero->mesh()->version();
    hbr::test::AllocationCounter counter;
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        kiln::Graphics::DrawCameras();
    }
    EXPECT_EQ(counter.Count(), 0);
    // An unchanged version shows that the five frames left the mesh alone, beyond merely
    // allocating nothing.
    EXPECT_EQ(hero->mesh()->version(), version);
}

}  // namespace
