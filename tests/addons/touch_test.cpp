// The touch-control base under replayed touches: one finger from press to release, the late state update,
// the visibility and activation hooks, and the UI ray cast.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "addons/register_types.h"
#include "addons/touch/touch_control.h"
#include "kiln/core/time.h"
#include "kiln/input/input.h"
#include "kiln/input/replay.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/event_system.h"
#include "kiln/ui/image.h"
#include "kiln/ui/register_types.h"
#include "render_fixture.h"

namespace {

using hbr::addons::TouchControl;
using kiln::Vector2;
using namespace kiln::ui;

std::vector<std::string> journal;

/// A stick that follows the finger that pressed it, as the on-screen controls do.
class Stick : public TouchControl, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    void OnPointerDown(PointerEventData& data) override {
        journal.push_back("down");
        at = data.position;
    }
    void OnDrag(PointerEventData& data) override {
        dragging = true;
        journal.push_back("drag");
        at = data.position;
    }
    void OnPointerUp(PointerEventData& data) override {
        dragging = false;
        journal.push_back("up");
        at = data.position;
    }
    void UpdateControlState() override {
        journal.push_back(dragging ? "state dragging" : "state");
        ++states;
    }
    void OnVisibilityChanged() override { journal.push_back(visible() ? "shown" : "hidden"); }
    void OnActivatedChanged() override { journal.push_back(activated() ? "activated" : "deactivated"); }
    Vector2 at{0};
    int states = 0;
};

/// Writes down its LateUpdate, to place the controls' update after it.
class Late : public kiln::Behaviour {
public:
    void LateUpdate() override { journal.push_back("late"); }
};

class TouchTest : public test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        RegisterUiTypes();
        hbr::addons::RegisterTypes();
        kiln::Types::Register<Stick, TouchControl>();
        kiln::Types::Register<Late, kiln::Behaviour>();
        kiln::Time::SetFixedFrameTime(1.0f / 30);
        kiln::Input::Install();
        journal.clear();
        (new kiln::Sceno("EventSystem"))->AddComponent<EventSystem>();
        auto* root = new kiln::Sceno("Canvas", true);
        canvas = root->AddComponent<Canvas>();
        root->AddComponent<GraphicRaycaster>();
        // A nested canvas between the root and the stick: the root is still the outer one.
        auto* inner = new kiln::Sceno("Inner", true);
        inner->transform().SetParent(&root->transform(), false);
        inner->AddComponent<Canvas>();
        // A 20 x 20 stick centred on the 64 x 48 screen, at (22..42, 14..34).
        auto* object = new kiln::Sceno("Stick", true);
        object->transform().SetParent(&inner->transform(), false);
        object->rectTransform()->SetSizeDelta({20, 20});
        object->AddComponent<Image>();
        stick = object->AddComponent<Stick>();
        (new kiln::Sceno("Late"))->AddComponent<Late>();
    }
    static void RunTo(long long frame) {
        while (kiln::Time::frameCount() < frame) kiln::Engine::RunFrame();
    }
    using Lines = std::vector<std::string>;
    Canvas* canvas = nullptr;
    Stick* stick = nullptr;
};

TEST_F(TouchTest, AControlFollowsItsFingerFromPressToReleaseWithOneLateStateUpdateAFrame) {
    EXPECT_EQ(stick->cachedRootCanvas(), canvas);
    EXPECT_EQ(stick->cachedRectTransform(), stick->sceno().rectTransform());
    ASSERT_EQ(TouchControl::Controls().size(), 1u);
    // Down on the stick, moved out past its edge (the press keeps it), then lifted far away.
    kiln::InputReplay::Parse("2 touch down 0 30 25\n3 touch move 0 45 25\n4 touch move 0 60 40\n"
                             "5 touch up 0 60 40\n",
                             "stick");
    RunTo(1);
    journal.clear();
    RunTo(2);
    EXPECT_EQ(journal, (Lines{"down", "late", "state"}));
    EXPECT_EQ(stick->at, Vector2(30, 25));
    journal.clear();
    RunTo(4);
    EXPECT_EQ(journal, (Lines{"drag", "late", "state dragging", "drag", "late", "state dragging"}));
    EXPECT_EQ(stick->at, Vector2(60, 40));
    journal.clear();
    RunTo(5);
    EXPECT_EQ(journal, (Lines{"up", "late", "state"}));
    EXPECT_FALSE(stick->dragging);
    // A touch beside it reaches nothing, but the state update still comes every frame.
    kiln::InputReplay::Parse("7 touch down 1 2 2\n8 touch up 1 2 2\n", "beside");
    journal.clear();
    RunTo(8);
    EXPECT_EQ(journal, (Lines{"late", "state", "late", "state", "late", "state"}));
}

TEST_F(TouchTest, VisibilityAndActivationHooksRunOnlyOnAChange) {
    EXPECT_TRUE(stick->visible());
    EXPECT_TRUE(stick->activated());
    stick->SetVisible(true);
    stick->SetActivated(true);
    EXPECT_TRUE(journal.empty());
    stick->SetVisible(false);
    stick->SetVisible(false);
    stick->SetActivated(false);
    stick->SetActivated(true);
    EXPECT_EQ(journal, (Lines{"hidden", "deactivated", "activated"}));
    EXPECT_FALSE(stick->visible());
}

TEST_F(TouchTest, TheUiRayCastGivesTheTopmostElementOrNothing) {
    RunTo(1);
    EXPECT_EQ(TouchControl::UIRaycast({32, 24}), &stick->sceno());
    EXPECT_EQ(TouchControl::UIRaycast({2, 2}), nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(TouchControl::UIRaycast({nan, 24}), nullptr);
    EXPECT_EQ(TouchControl::UIRaycast({32, std::numeric_limits<float>::infinity()}), nullptr);
}

TEST_F(TouchTest, AnInactiveControlGetsNoStateUpdateAndADestroyedOneLeavesTheList) {
    RunTo(2);
    const int before = stick->states;
    stick->sceno().SetActive(false);
    RunTo(4);
    EXPECT_EQ(stick->states, before);
    stick->sceno().SetActive(true);
    RunTo(5);
    EXPECT_EQ(stick->states, before + 1);
    kiln::DestroyImmediate(&stick->sceno());
    EXPECT_TRUE(TouchControl::Controls().empty());
    RunTo(6);
}

}  // namespace
