/*
 * Exercises the queues through which native events are collected for a later reader. Adders append
 * to lists in one shared state, and some of them also set a bit in a dirty mask. The tests fix
 * which adders do so, how entries are laid out, and what Clear leaves behind. As the state
 * outlives a single call, each test either resets what it checks or needs it untouched at the
 * start.
 */
#include "services/events/event_center.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "kiln/core/sceno.h"

namespace hbr {

/// Stands in for the recognizer's record: the queue only carries it.
class Gesture {
public:
    int finger = 0;
};

namespace {

using namespace EventCenter;

// The enum values are themselves mask bits, so no shift is applied.
constexpr std::uint32_t Bit(hbrEventType type) {
    return static_cast<std::uint32_t>(type);
}

TEST(EventCenter, EveryInputAdderQueuesItsTypeAndGestureAndMarksInput) {
    const auto gesture = std::make_shared<const Gesture>();
    // The data column is 0 unless the event has a number to carry: the slide direction, where
    // UpRight is 5, or the key code, here 27. A key event is the one case without a gesture.
    const struct {
        std::function<void()> add;
        InputType type;
        std::int32_t data;
        bool hasGesture;
    } cases[] = {
        {[&] { AddTapEvent(gesture); }, InputType::SingleClick, 0, true},
        {[&] { AddDoubleTapEvent(gesture); }, InputType::DoubleClick, 0, true},
        {[&] { AddMuliTouchEvent(gesture); }, InputType::MutliTouch, 0, true},
        {[&] { AddSlideEvent(SlideDir::UpRight, gesture); }, InputType::Slide, 5, true},
        {[&] { AddHoldEvent(gesture); }, InputType::Hold, 0, true},
        {[&] { AddTouchEvent(gesture); }, InputType::Touch, 0, true},
        {[&] { AddPinchEvent(gesture); }, InputType::Pinch, 0, true},
        {[&] { AddKeyUpEvent(27); }, InputType::KeyUp, 27, false},
        {[&] { AddTouchDown(gesture); }, InputType::TouchDown, 0, true},
        {[&] { AddTouchUp(gesture); }, InputType::TouchUp, 0, true},
        {[&] { AddOverUIEvent(gesture); }, InputType::OverUI, 0, true},
        {[&] { AddUITouchUpEvent(gesture); }, InputType::UITouchUp, 0, true},
    };
    for (const auto& c : cases) {
        // The state is shared by all the cases, so without this reset a bit or entry left by the
        // previous one could hide an adder that does nothing.
        State().EventDirty = 0;
        State().inputEvents.clear();
        c.add();
        EXPECT_EQ(State().EventDirty, 1u);
        ASSERT_EQ(State().inputEvents.size(), 1u);
        const InputEvent& event = State().inputEvents[0];
        EXPECT_EQ(event.type, c.type);
        EXPECT_EQ(event.data, c.data);
        // Compares pointers, so the queue must carry the very same gesture object and not a copy.
        EXPECT_EQ(event.gest, c.hasGesture ? gesture : nullptr);
    }
}

TEST(EventCenter, JoystickEventsCarryTheDirectionOfAMoveOnly) {
    AddJoystickStartEvent();
    AddJoystickMoveEvent({0.5f, 0, -1});
    AddJoystickEndEvent();
    // Nothing is reset at the start, so this check and the count of three need a state that no one
    // has added to before.
    EXPECT_EQ(State().EventDirty, Bit(hbrEventType::Input));
    const auto& events = State().joystickEvents;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, InputType::JoystickStart);
    EXPECT_EQ(events[0].pos, kiln::Vector3(0));
    EXPECT_EQ(events[1].type, InputType::JoystickMove);
    EXPECT_EQ(events[1].pos, kiln::Vector3(0.5f, 0, -1));
    EXPECT_EQ(events[2].type, InputType::JoystickEnd);
    EXPECT_EQ(events[2].pos, kiln::Vector3(0));
}

TEST(EventCenter, OnlyTheMainQueuesMarkTheDirtyMask) {
    // A bit of 0 marks an adder that fills its queue without touching the mask. A reader that
    // looks only at the mask would miss those events and has to check their queues directly.
    const struct {
        std::function<void()> add;
        std::uint32_t bit;
    } cases[] = {
        {[] { AddOnStart(11); }, Bit(hbrEventType::ObjStart)},
        {[] { AddAnimFrameEvent("hit"); }, Bit(hbrEventType::AnimFrame)},
        {[] { AddCameraEvent("shot"); }, Bit(hbrEventType::Cam)},
        {[] { AddVoiceEvent(VoiceEventType::StopPlay); }, Bit(hbrEventType::Voice)},
        {[] { AddVoiceEvent(VoiceEventType::ErrorOccur, "busy"); }, Bit(hbrEventType::Voice)},
        {[] { AddTimerEvent(3); }, Bit(hbrEventType::Timer)},
        {[] { AddLevelLoaded(5); }, 0},
        {[] { AddAssetsLoaded(6); }, 0},
        {[] { AddAnimEndEvent(7); }, 0},
        {[] { AddAnimDestroyEvent(8); }, 0},
        {[] { AddUMsg(UMSG::trigger_enter, 9); }, 0},
        {[] { OnCameraPermissionChange(); }, 0},
        {[] { SetSceneLoadinggProgress(50); }, 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Only the mask is reset for each case. The queues keep growing, so that the checks after
        // the loop can look at what all the cases left in them.
        State().EventDirty = 0;
        cases[i].add();
        EXPECT_EQ(State().EventDirty, cases[i].bit) << "case " << i;
    }
    EXPECT_EQ(State().StartEvents, std::vector<std::int32_t>{11});
    EXPECT_EQ(State().animFrameEvents, std::vector<std::string>{"hit"});
    EXPECT_EQ(State().cameraEvents, std::vector<std::string>{"shot"});
    EXPECT_EQ(State().TimerUpEvents, std::vector<std::int32_t>{3});
    EXPECT_EQ(State().animEndEvents, std::vector<std::int32_t>{7});
    EXPECT_EQ(State().animDestroyEvents, std::vector<std::int32_t>{8});
    ASSERT_EQ(State().voiceEvents.size(), 2u);
    EXPECT_EQ(State().voiceEvents[0].type, VoiceEventType::StopPlay);
    // A voice event added without a text carries an empty one.
    EXPECT_EQ(State().voiceEvents[0].param, "");
    EXPECT_EQ(State().voiceEvents[1].param, "busy");
    ASSERT_EQ(State().sceneLoadedEvents.size(), 1u);
    EXPECT_EQ(State().sceneLoadedEvents[0].type, ResEventType::SceneLoaded);
    EXPECT_EQ(State().sceneLoadedEvents[0].param, 5);
    ASSERT_EQ(State().LABEvents.size(), 1u);
    EXPECT_EQ(State().LABEvents[0].type, ResEventType::ABLoaded);
    EXPECT_EQ(State().LABEvents[0].param, 6);
    // The progress is a single value that gets overwritten, not a queue.
    EXPECT_EQ(State().sceneLoadinggProgress, 50);
}

TEST(EventCenter, AnObjectMessagePutsTheIdBeforeTheCode) {
    const std::int32_t params[] = {3, 4};
    AddUMsg(UMSG::trigger_exit, 77, params);
    AddUMsg(UMSG::trigger_enter, 9);
    // Messages lie flat in one list as id, code, number of parameters, then the parameters. The
    // first is 77, 2, 2, 3, 4 and the second 9, 1, 0. A reader finds the next message only through
    // the count, so it must be written even when it is 0.
    EXPECT_EQ(State().UMsg, (std::vector<std::int32_t>{77, 2, 2, 3, 4, 9, 1, 0}));
}

TEST(EventCenter, TheCameraPermissionListEmptiesOnlyWhenTheScriptsUnregister) {
    OnCameraPermissionChange();
    OnCameraPermissionChange();
    RegAREvent();
    // Both changes are still listed: repeats are not merged, and registering does not drop what
    // came before.
    EXPECT_EQ(State().camPermissionChangeEventList.size(), 2u);
    UnregAREvent();
    EXPECT_TRUE(State().camPermissionChangeEventList.empty());
}

// For the tests that create scene objects, which the plain tests above do without.
class EventCenterScene : public test::CoreTest {};

TEST_F(EventCenterScene, ClearEmptiesTheQueuesButKeepsTheMaskAndTheCameraPermissions) {
    // Something goes into each queue first, so that a queue that Clear forgot would show up as not
    // empty.
    const kiln::Ref<kiln::Sceno> effect(new kiln::Sceno("effect"));
    AddKeyUpEvent(13);
    AddJoystickStartEvent();
    AddLevelLoaded(1);
    AddAssetsLoaded(2);
    AddParticleEnd(effect);
    AddAnimEndEvent(3);
    AddAnimDestroyEvent(4);
    AddAnimFrameEvent("f");
    AddCameraEvent("c");
    AddVoiceEvent(VoiceEventType::StartPlay);
    AddOnStart(5);
    AddTimerEvent(6);
    AddUMsg(UMSG::skill_joystick, 7);
    OnCameraPermissionChange();
    // These two lists are filled directly in the state, without an adder.
    State().EnterViewEvent.push_back(8);
    State().LeaveViewEvent.push_back(9);
    SetSceneLoadinggProgress(70);
    SetIsSyncLoadDone(true);
    const std::uint32_t dirty = State().EventDirty;

    Clear();
    const EventCenterState& state = State();
    // The bits stay set although their queues are now empty, so a reader must cope with a set bit
    // and nothing to read.
    EXPECT_EQ(state.EventDirty, dirty);
    EXPECT_EQ(state.camPermissionChangeEventList.size(), 1u);
    // Clear sets the progress to 0, not back to the -1 that a fresh state starts with.
    EXPECT_EQ(state.sceneLoadinggProgress, 0);
    EXPECT_FALSE(isSyncLoadDone());
    // A queue added to the state later needs a place here and in the filling above, or nothing
    // checks that Clear covers it.
    EXPECT_TRUE(state.inputEvents.empty() && state.joystickEvents.empty() &&
                state.sceneLoadedEvents.empty() && state.LABEvents.empty() && state.psEndEvents.empty() &&
                state.animEndEvents.empty() && state.animDestroyEvents.empty() &&
                state.animFrameEvents.empty() && state.cameraEvents.empty() && state.voiceEvents.empty() &&
                state.StartEvents.empty() && state.TimerUpEvents.empty() && state.EnterViewEvent.empty() &&
                state.LeaveViewEvent.empty() && state.UMsg.empty());
}

TEST_F(EventCenterScene, RemovingAFinishedEffectTakesItsFirstEntryOnly) {
    const kiln::Ref<kiln::Sceno> a(new kiln::Sceno("a")), b(new kiln::Sceno("b"));
    const kiln::Ref<kiln::Sceno> other(new kiln::Sceno("other"));
    AddParticleEnd(a);
    AddParticleEnd(b);
    AddParticleEnd(a);
    RemoveParticleEnd(a);
    // From a, b, a only the first a goes, and the order of the rest is kept. An effect that
    // finished twice thus needs two removals.
    EXPECT_EQ(State().psEndEvents, (std::vector<kiln::Ref<kiln::Sceno>>{b, a}));
    // An effect that is not listed, or null, leaves the list as it was.
    RemoveParticleEnd(other);
    RemoveParticleEnd(nullptr);
    EXPECT_EQ(State().psEndEvents, (std::vector<kiln::Ref<kiln::Sceno>>{b, a}));
}

// Reads the initial values, so nothing in the same process may have used the event center before
// it.
TEST(EventCenter, AFreshCenterHasNothingToReport) {
    EXPECT_EQ(State().EventDirty, 0u);
    EXPECT_EQ(State().sceneLoadinggProgress, -1);
    EXPECT_FALSE(isSyncLoadDone());
}

}  // namespace
}  // namespace hbr
