// The pointer and drag behaviours under replayed touches through the event system.

#include <stdexcept>
#include <string>
#include <vector>

#include "kiln/core/time.h"
#include "kiln/core/transform.h"
#include "kiln/input/input.h"
#include "kiln/input/replay.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/event_system.h"
#include "kiln/ui/image.h"
#include "kiln/ui/register_types.h"
#include "render_fixture.h"
#include "ui/pointer/long_tap.h"
#include "ui/pointer/ui_drag_handle.h"
#include "ui/register_types.h"

namespace {

using hbr::LongTap;
using kiln::Vector3;

// Puts one image under a canvas with a raycaster and an event system, so a replayed touch inside x
// 12 to 52 and y 4 to 44 lands on the element. Each test adds the behaviour it examines to that
// element.
class PointerTest : public test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        kiln::ui::RegisterUiTypes();
        hbr::RegisterUiTypes();
        // One fixed step a frame.
        kiln::Time::SetFixedFrameTime(0.02f);
        kiln::Input::Install();
        (new kiln::Sceno("EventSystem"))->AddComponent<kiln::ui::EventSystem>();
        auto* root = new kiln::Sceno("Canvas", true);
        root->AddComponent<kiln::ui::Canvas>();
        root->AddComponent<kiln::ui::GraphicRaycaster>();
        // A 40 x 40 element in the middle of the 64 x 48 screen.
        element = new kiln::Sceno("Element", true);
        element->transform().SetParent(&root->transform(), false);
        element->rectTransform()->SetSizeDelta({40, 40});
        element->AddComponent<kiln::ui::Image>();
    }
    // Frame numbers in a script are absolute, not counted from the call, so a later call must use
    // frames beyond the last one run. If `lastFrame` has already been reached, the script is
    // parsed but no frame runs.
    static void Play(const std::string& replay, long long lastFrame) {
        kiln::InputReplay::Parse(replay, "test input");
        while (kiln::Time::frameCount() < lastFrame) kiln::Engine::RunFrame();
    }
    kiln::Sceno* element = nullptr;
    // A fixture member rather than a local, so listeners that capture it stay valid until
    // teardown.
    std::vector<std::string> heard;
};

TEST_F(PointerTest, HoldingALongTapRepeatsEveryHalfSecondAndScalesOnPressAndRelease) {
    auto* button = element->AddComponent<LongTap>();
    button->AddLongTapStartListener([&] { heard.push_back("start"); });
    button->AddLongTapListener([&] { heard.push_back("repeat"); });
    button->AddLongTapEndListener([&] { heard.push_back("end"); });
    // Pressed for 1.2 s, straying off the element on the way: the repeats go on.
    Play("2 touch down 0 32 24\n", 2);
    EXPECT_TRUE(button->is_long_tap);
    EXPECT_EQ(button->position, kiln::Vector2(32, 24));
    EXPECT_EQ(element->transform().localScale(), Vector3(0.64f));
    // Frames 2 to 62 at 0.02 s make 1.2 s, which has room for repeats at 0.5 s and 1.0 s but not
    // at 1.5 s. The move to (62, 46) is past the element's edges at 52 and 44, hence `is_exit`
    // below.
    Play("30 touch move 0 62 46\n62 touch up 0 62 46\n", 62);
    EXPECT_EQ(heard, (std::vector<std::string>{"start", "repeat", "repeat", "end"}));
    EXPECT_TRUE(button->is_exit);
    EXPECT_FALSE(button->is_long_tap);
    EXPECT_EQ(element->transform().localScale(), Vector3(0.7f));
    // An empty script keeps time running for 38 more frames, 0.76 s, long enough to expose a
    // repeat that outlived the release.
    Play("", 100);
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(PointerTest, ALongTapWithoutAPressScaleKeepsItsScaleAndAThrowingListenerStopsTheRest) {
    auto* button = element->AddComponent<LongTap>();
    button->BtnDwn = 0;
    button->AddLongTapStartListener([&] { throw std::runtime_error("the listener failed"); });
    button->AddLongTapStartListener([&] { heard.push_back("second"); });
    kiln::ui::PointerEventData data;
    // Called directly, the press lets the exception through to the caller, and the second listener
    // is never reached.
    EXPECT_THROW(button->OnPointerDown(data), std::runtime_error);
    EXPECT_TRUE(heard.empty());
    button->AddLongTapEndListener([&] { heard.push_back("end"); });
    Play("2 touch down 0 32 24\n", 2);
    EXPECT_EQ(element->transform().localScale(), Vector3(1));
    // Only the replayed press counts here: its exception ends up in `errors` instead of leaving
    // the frame loop, and the release is still heard afterwards.
    EXPECT_EQ(errors.size(), 1u);
    Play("3 touch up 0 32 24\n", 3);
    EXPECT_EQ(heard, std::vector<std::string>{"end"});
}

TEST_F(PointerTest, ADragHandleReportsEachStepAndTheEnd) {
    auto* handle = element->AddComponent<hbr::UIDragHandle>();
    std::vector<std::vector<float>> steps, ends;
    handle->cb.Add({&steps, {1, 0}}, [&](float dx, float dy, float x, float y) {
        steps.push_back({dx, dy, x, y});
    });
    handle->end_cb.Add({&ends, {1, 0}}, [&](float dx, float dy, float x, float y) {
        ends.push_back({dx, dy, x, y});
    });
    Play("2 touch down 0 20 20\n3 touch move 0 32 20\n4 touch move 0 35 24\n5 touch up 0 35 24\n", 5);
    // Each step holds the movement since the previous position, then the position itself: 20 to 32
    // gives 12, then (32, 20) to (35, 24) gives (3, 4). The release adds no movement, so the end
    // reports (0, 0).
    EXPECT_EQ(steps, (std::vector<std::vector<float>>{{12, 0, 32, 20}, {3, 4, 35, 24}}));
    EXPECT_EQ(ends, (std::vector<std::vector<float>>{{0, 0, 35, 24}}));
    // Without handlers nothing is raised, and a removed handler hears no more.
    handle->cb.Remove({&steps, {1, 0}});
    Play("7 touch down 0 20 20\n8 touch move 0 40 20\n9 touch up 0 40 20\n", 9);
    EXPECT_EQ(steps.size(), 2u);
    // `end_cb` kept its handler when the one on `cb` was removed, so the second drag adds an end
    // but no step.
    EXPECT_EQ(ends.size(), 2u);
}

}  // namespace
