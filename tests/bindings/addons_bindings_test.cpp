/*
 * Runs short scripts against the bound add-ons: the state machine, the camera shake, the gesture
 * records of the event centre and the skeletal animation. The fixture registers the engine and
 * add-on types, then binds them into the VM's state L. A test builds its objects in C++, hands
 * them over as globals and compares the text that Run gives back, with the returned values parted
 * by spaces. Some tests then read the C++ object too, which proves that the script changed the
 * object itself and not a copy.
 */
#include <gtest/gtest.h>

#include "addons/gesture/gesture.h"
#include "addons/register_types.h"
#include "addons/shake/camera_shake.h"
#include "addons/skelta/skelta_animation.h"
#include "addons/statemachine/machine.h"
#include "bindings/addons/registrations.h"
#include "bindings/engine/registrations.h"
#include "bindings/services/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/render/assets.h"
#include "kiln/render/texture.h"
#include "services/events/event_center.h"
#include "vm_fixture.h"

namespace {

using hbr::addons::Machine;
using hbr::addons::MachineComponent;

class AddonsBindingsTest : public test::VmTest {
protected:
    // The base goes first because the Bind calls below need L. Gestures and the event centre are
    // not bound here; the test that uses them binds them itself.
    void SetUp() override {
        VmTest::SetUp();
        kiln::RegisterRenderTypes();
        hbr::addons::RegisterTypes();
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::Lua_hbr_CameraShake::reg(L);
        hbr::bindings::BindSkelta(L);
        hbr::bindings::BindAddons(L);
    }
};

TEST_F(AddonsBindingsTest, ScriptsSendEventsReadStatesAndSetVariables) {
    kiln::Ref<Machine> machine = kiln::New<Machine>();
    machine->AddTransition("closed", "open", "opened");
    auto* door = new kiln::Sceno("door");
    auto* runner = door->AddComponent<MachineComponent>();
    runner->machine = machine;
    auto* key = new kiln::Sceno("key");
    Global("runner", runner);
    Global("key", key);

    // Lua works the list out from left to right, so the state name is read after the first event
    // has moved the machine from "closed" to "opened". The second 'open' finds no transition
    // leaving "opened" and answers false.
    EXPECT_EQ(Run("return runner:SendEvent('open'), runner.ActiveStateName, runner:SendEvent('open')"),
              "true opened false");
    // The object read back must equal the global handle, and a name that was never set reads as
    // 0.0, not as nil.
    EXPECT_EQ(Run("local v = runner.variables v:SetFloat('hp', 7.5) v:SetSceno('key', key) "
                  "return v:GetFloat('hp'), v:GetSceno('key') == key, v:GetFloat('none')"),
              "7.5 true 0.0");
    EXPECT_EQ(runner->Variables().GetFloat("hp"), 7.5f);
    // A kind mismatch is reported and the call returns nothing; the script goes on.
    EXPECT_EQ(Run("return runner.variables:GetSceno('hp')"), "nil");
    // The whole number 2 comes back as 2.0, since the value is held as a float.
    EXPECT_EQ(Run("local f = StateMachine.FloatVariable() f.variableName = 'x' f.value = 2 "
                  "return f.variableName, f.value"),
              "x 2.0");
}

TEST_F(AddonsBindingsTest, ShakeTakesTwelveValuesAndMissingOnesReadAsNothing) {
    auto* package = (new kiln::Sceno("shake"))->AddComponent<hbr::addons::CameraShake>();
    EXPECT_EQ(Run("hbr.CameraShake.Shake(3, 1, 0, 0, 0, 0, 2, 1, 4, 0.3, 1, true)"), "nil");
    EXPECT_TRUE(package->IsShaking());
    // Ends the first shake; otherwise the check after the short call would still see it running.
    hbr::addons::CameraShake::CancelShake();
    // Speed missing: a shake that would never advance is not started, and nothing fails.
    EXPECT_EQ(Run("hbr.CameraShake.Shake(3, 1)"), "nil");
    EXPECT_FALSE(package->IsShaking());
}

TEST_F(AddonsBindingsTest, TheInputDrainHandsTheScriptsGestureRecordsToRead) {
    hbr::bindings::BindGestures(L);
    hbr::bindings::Lua_hbr_EventCenter::reg(L);
    auto swipe = std::make_shared<hbr::Gesture>();
    swipe->type = hbr::GestureType::SwipeEnd;
    swipe->fingerIndex = 2;
    swipe->touchCount = 1;
    swipe->startPosition = {10, 20};
    swipe->position = {110, 25};
    // Agrees with the two points above: (110, 25) less (10, 20) is (100, 5).
    swipe->swipeVector = {100, 5};
    swipe->swipe = hbr::SwipeDirection::Right;
    hbr::EventCenter::AddSlideEvent(hbr::EventCenter::SlideDir::Right, swipe);
    hbr::EventCenter::AddTapEvent(swipe);

    // GetInput fills the caller's table and returns the number of inputs, 2, not the number of
    // slots, 5. The slide fills slots 1 to 3 and the tap 4 and 5, with the record second in each
    // group, hence g = t[2].
    Run("t = {} inputs = hbr.EventCenter.GetInput(t) g = t[2]");
    EXPECT_EQ(Run("return inputs, t[1], t[3], t[4], t[5] == g"), "2 3 3 0 true")
        << "a slide takes three slots, a tap two; one record is one handle";
    EXPECT_EQ(Run("return g:GetPosition()"), "110.0 25.0");
    // Both getters return two plain numbers. Lua cuts a call in the middle of a list to one value,
    // so each pair goes into locals first.
    EXPECT_EQ(Run("local x, y = g:GetStartPosition() local a, b = g:GetTouchStartPos() return x, y, a, b"),
              "10.0 20.0 10.0 20.0");
    EXPECT_EQ(Run("return g:GetSwipeVector()"), "100.0 5.0");
    // Enums reach scripts as numbers: swipe 2 is SwipeDirection::Right and type 6 is SwipeEnd.
    EXPECT_EQ(Run("return g.fingerIndex, g.touchCount, g.swipe, g.type, g.isOverUI, g.deltaPinch"),
              "2 1 2 6 false 0.0");
    EXPECT_EQ(Run("return g.startPosition.x, g.swipeVector.y"), "10.0 5.0");
    EXPECT_NE(Run("g.position = 1").find("property position is read only"), std::string::npos);
    EXPECT_EQ(Run("return tostring(Finger) ~= nil, select('#', g.GetPosition({}))"), "true 0")
        << "a call without the record reports and returns nothing";
}

TEST_F(AddonsBindingsTest, ScriptsPlaySkeletalAnimationsByNameOnTracksAndChangeSkins) {
    using namespace hbr::addons::skelta;
    kiln::Ref<kiln::Texture2D> picture = kiln::New<kiln::Texture2D>(4, 4);
    kiln::Ref<SkeltaAtlas> atlas =
        kiln::New<SkeltaAtlas>(std::vector<SkeltaAtlas::Page>{{picture, nullptr}},
                               std::vector<AtlasRegion>{{"dot", 0, {0, 0}, {1, 1}, {4, 4}}});
    auto* object = new kiln::Sceno("hero");
    auto* hero = object->AddComponent<SkeltaAnimation>();
    // "wave" turns the root from 0 to 90 over two seconds; "idle" and the skin "gold" are empty
    // but still count as known names.
    hero->skeletonDataAsset = SkeltaDataAsset::FromText(R"({"bones": [{"name": "root"}],
        "slots": [{"name": "s", "bone": "root", "attachment": "dot"}],
        "skins": {"default": {"s": {"dot": {}}}, "gold": {}},
        "animations": {"wave": {"bones": {"root": {"angle": [[0, 0], [2, 90]]}}}, "idle": {}}})",
                                                        "hero.skelta.json", {atlas});
    hero->Initialize(false);
    Global("hero", hero);
    EXPECT_EQ(Run("hero.AnimationName = 'wave' return hero.AnimationName, hero.valid"), "wave true");
    // An unknown animation or skin answers false and changes nothing: after 'none' is refused the
    // skin is still "gold". AddAnimation queues "wave" behind "idle", so "idle" remains the
    // current entry of track 1.
    EXPECT_EQ(Run("return hero:SetAnimation(1, 'idle', false), hero:SetAnimation(0, 'nope', true), "
                  "hero:AddAnimation(1, 'wave', true, 0.5), hero:SetSkin('gold'), hero:SetSkin('none')"),
              "true false true true false");
    Run("hero.timeScale = 2 hero.loop = false hero.defaultMix = 0.25");
    EXPECT_EQ(hero->timeScale, 2);
    EXPECT_FALSE(hero->loop);
    EXPECT_EQ(hero->state()->defaultMix, 0.25f);
    EXPECT_EQ(hero->skeleton()->skin()->name, "gold");
    EXPECT_EQ(hero->state()->GetCurrent(1)->animation->name, "idle");
    Run("hero:ClearTrack(1) hero.AnimationName = ''");
    EXPECT_EQ(hero->state()->GetCurrent(1), nullptr);
    EXPECT_EQ(Run("return hero.AnimationName"), "");
}

}  // namespace
