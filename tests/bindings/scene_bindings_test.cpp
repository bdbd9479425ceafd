// The scene's script tables over a real VM: clip playback whose end and frame events a script drains,
// the object mover by handle, tweens, the small animation data components and the breakable scenery.

#include <gtest/gtest.h>

#include "addons/register_types.h"
#include "addons/tween/tween.h"
#include "bindings/scene/registrations.h"
#include "kiln/anim/animation.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/physics/physics.h"
#include "kiln/render/assets.h"
#include "scene/anim/anim_curve_holder.h"
#include "scene/anim/anim_event_handler.h"
#include "scene/anim/anim_event_receiver.h"
#include "scene/anim/kiln_event_listener.h"
#include "scene/destruct/destructable.h"
#include "scene/misc/obj_move_mgr.h"
#include "scene/misc/tween_wrapper.h"
#include "scene/register_types.h"
#include "script_fixture.h"
#include "services/events/event_center.h"

namespace hbr::test {
namespace {

using kiln::Vector3;

// Fixture for the scene tables, with a frame of a tenth of a second: a one-second clip or tween
// takes ten frames. Tests often run eleven steps where the end must be reached, because ten
// additions of 0.1 in floating point may not land exactly on 1.
class SceneBindings : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::RegisterAnimationTypes();
        kiln::RegisterPhysicsTypes();
        addons::RegisterTypes();
        RegisterSceneTypes();
        bindings::BindKiln(L);
        // The scene tables are registered one by one on the same state. The table for breakable
        // scenery is left out on purpose of the last test, which expects it to be absent at first.
        for (auto reg : {&bindings::Lua_ObjMoveMgr::reg, &bindings::Lua_AnimCurveHolder::reg,
                         &bindings::Lua_hbr_Misc_TweenWrapper::reg, &bindings::Lua_hbr_KilnEventListener::reg,
                         &bindings::Lua_hbr_AnimEventReceiver::reg, &bindings::Lua_hbr_SkeltaUtils::reg,
                         &bindings::Lua_AnimationCollector::reg})
            reg(L);
        kiln::Time::SetFixedFrameTime(0.1f);
        // The event centre is reached through static calls, so events left by an earlier test
        // could otherwise turn up in this one's drains.
        EventCenter::Clear();
    }
    /// "Rig" with a player holding a second-long "walk" (x from 0 to 10, an event "step" at 0.5) and a
    /// receiver, known to the script as `recv` and `rig`.
    AnimEventReceiver& Rig() {
        rig = new kiln::Sceno("Rig");
        auto* player = rig->AddComponent<kiln::Animation>();
        auto clip = kiln::AnimationClip::FromJson(R"({"name": "walk", "curves": [
            {"path": "", "property": "localPosition.x", "keys": [[0, 0], [1, 10]]}],
            "events": [{"time": 0.5, "function": "OnAnimEvent", "parameter": "step"}]})",
                                                  "walk.anim.json");
        player->AddClip(*clip, "walk");
        rig->AddComponent<AnimEventHandler>();
        auto* receiver = rig->AddComponent<AnimEventReceiver>();
        Global("recv", receiver);
        Global("rig", rig);
        return *receiver;
    }
    // Null until Rig() is called; a test that skips Rig() must not use it.
    kiln::Sceno* rig = nullptr;
};

TEST_F(SceneBindings, AScriptPlaysAClipAndDrainsItsFrameAndEndEvents) {
    AnimEventReceiver& receiver = Rig();
    // The 7 given to Init is the id that comes back in the end event below. The clip's length is
    // 1.0 because its last key is at one second.
    EXPECT_EQ(
        Run("recv:Init(7, false) local s = recv:PlayAnim('walk') return s.name, recv.length, recv.speed"),
        "walk 1.0 1.0");
    // Both drains fill the same table, so e has to be read before GetAnimFrame runs, or a frame
    // event would overwrite the end event's id.
    Run("t = {} function drain() local f = hbr.EventCenter.GetEventFlag() "
        "local ends = hbr.EventCenter.GetAnimEnd(t) local e = t[1] "
        "local frames = hbr.EventCenter.GetAnimFrame(t) return f, ends, e, frames, t[1] end");
    // Five frames of 0.1 s bring the clip to 0.5, where "step" sits.
    Frames(5);
    EXPECT_EQ(Run("return drain()"), "8 nil nil 1 step") << "an empty drain returns nothing";
    Frames(5);
    // Now an end event alone is waiting: one end with id 7, and a flag of 0. The frame drain is
    // empty since "step" was taken before, and it leaves the table alone, so t[1] still reads 7.
    EXPECT_EQ(Run("return drain()"), "0 1 7 nil 7");
    // The object keeps the clip's last pose after the end.
    EXPECT_NEAR(rig->transform().localPosition().x, 10, 1e-3f);
    EXPECT_EQ(Run("return recv.normalizedTime, recv.time"), "1.0 0.0") << "nothing current after the end";
    (void)receiver;
}

TEST_F(SceneBindings, TrailingPlayArgumentsCountOnlyWhenGiven) {
    AnimEventReceiver& receiver = Rig();
    // The third argument is the start time: the state stands at 0.5 although no frame has run.
    Run("recv:PlayAnim('walk', true, 0.5)");
    EXPECT_FLOAT_EQ(receiver.curInfo.curState->time(), 0.5f);
    EXPECT_FLOAT_EQ(receiver.speed(), 1) << "speed defaults to 1";
    Run("recv:PlayAnimReverse('walk')");
    EXPECT_FLOAT_EQ(receiver.speed(), -1) << "and it still plays, backwards";
    Run("recv:PlayAnimLoop('walk')");
    EXPECT_TRUE(receiver.curInfo.isLoop);
    // This disables the receiver component, not the scene object that carries it.
    Run("recv:SetActive(false)");
    EXPECT_FALSE(receiver.enabled());
    EXPECT_TRUE(rig->activeSelf()) << "the object stays active";
    // A number is no scene object, so the call is logged and the field stays null.
    Run("recv:SetMixingTransform(5)");
    EXPECT_EQ(receiver.mixingTransform, nullptr);
    EXPECT_EQ(Run("recv.crossFadeTime = 0.5 recv.animLayer = 2 recv.wrapMode = 2 "
                  "return recv.crossFadeTime, recv.animLayer, recv.wrapMode, recv.animCmp ~= nil"),
              "0.5 2 2 true");
    Run("recv:PlayAnim('run')");
    // Lua gives an omitted argument the type LUA_TNONE, which differs from a nil that was passed.
    // One call in this test reports a missing boolean that way, and the text must match the log as
    // spelled.
    EXPECT_EQ(Logged("checktype Failed -> stack type:LUA_TNONE,excetp:LUA_TBOOLEAN"), 1);
    EXPECT_EQ(Logged("SetMixingTransform needs a scene object at 2"), 1);
    // No clip called "run" was added to the player, and the message names both the object and the
    // clip.
    EXPECT_EQ(Logged("Sceno[Rig] [run] PlayAnim Failed"), 1);
}

TEST_F(SceneBindings, ScriptsMoveManyObjectsByHandle) {
    Run("hbr.ObjMoveMgr.Update(0.1)");  // before the stage manager made the mover: a failure
    ObjMoveMgr::Init();
    std::vector<kiln::Sceno*> objects;
    for (int i = 0; i < 20; ++i) objects.push_back(new kiln::Sceno("o" + std::to_string(i)));
    auto* shadow = new kiln::Sceno("shadow");
    Global("shadow", shadow);
    for (int i = 0; i < 20; ++i) {
        Global("obj", objects[static_cast<std::size_t>(i)]);
        // The handles table is a global, so it is made on the first pass and survives from one Run
        // to the next.
        Run("handles = handles or {} handles[#handles + 1] = hbr.ObjMoveMgr.AddObj(obj)");
    }
    EXPECT_EQ(Run("return handles[1], handles[20]"), "1 20");
    // The object behind handle 4 is destroyed while its handle stays in the script's list. Moving
    // it and updating afterwards must neither raise an error nor hold up the others.
    kiln::DestroyImmediate(objects[3]);
    // Handle i is sent to (i, 0, 10) within one second. Eleven updates of 0.1 pass that second
    // even if ten of them add up to slightly less.
    EXPECT_EQ(Run("for i, h in ipairs(handles) do hbr.ObjMoveMgr.SetMove(h, i, 0, 10, 1) end "
                  "hbr.ObjMoveMgr.SetForward(handles[1], 1, 0, 0, 0.5) "
                  "hbr.ObjMoveMgr.SetShadow(handles[2], shadow) "
                  "for f = 1, 11 do hbr.ObjMoveMgr.Update(0.1) end return 'moved'"),
              "moved");
    for (int i = 0; i < 20; ++i) {
        // This object was destroyed above, so its pointer must not be followed.
        if (i == 3) continue;
        // The C++ index starts at 0 and the script's at 1: objects[0] has handle 1 and ends at x =
        // 1.
        EXPECT_EQ(objects[static_cast<std::size_t>(i)]->transform().position(),
                  Vector3(static_cast<float>(i + 1), 0, 10));
    }
    EXPECT_NEAR(objects[0]->transform().forward().x, 1, 1e-5f);
    // Handle 2 ends at (2, 0, 10), and its shadow is kept 0.1 higher and 0.1 further along z.
    EXPECT_EQ(shadow->transform().position(), Vector3(2, 0.1f, 10.1f));
    // One argument removes the shadow; nil as the second fails and keeps it.
    Run("hbr.ObjMoveMgr.SetShadow(handles[2], nil)");
    EXPECT_NE(ObjMoveMgr::Inst()->Find(2)->shadow, nullptr);
    Run("hbr.ObjMoveMgr.SetShadow(handles[2])");
    EXPECT_EQ(ObjMoveMgr::Inst()->Find(2)->shadow, nullptr);
    EXPECT_EQ(Run("return hbr.ObjMoveMgr.AddObj(5)"), "nil");
    // Handle 99 was never given out. The second DelObj finds its handle already gone, which
    // accounts for the single failure line counted below.
    Run("hbr.ObjMoveMgr.Stop(99) hbr.ObjMoveMgr.DelObj(handles[1]) hbr.ObjMoveMgr.DelObj(handles[1])");
    EXPECT_EQ(Logged("the object mover has not been made"), 1);
    // The two lines come from the calls given something other than a scene object: SetShadow with
    // nil and AddObj with 5.
    EXPECT_EQ(Logged("expect ScenoWrapper, but get null"), 2);
    EXPECT_EQ(Logged("DelObj Failed "), 1);
}

TEST_F(SceneBindings, MoveToPicksItsFormByTheCountAndTheSwitchStopsOnlyMoves) {
    auto* crate = new kiln::Sceno("crate");
    auto* goal = new kiln::Sceno("goal");
    goal->transform().SetPosition({4, 0, 0});
    Global("crate", crate);
    Global("goal", goal);
    EXPECT_EQ(Run("return hbr.Misc.TweenWrapper.TweenEnabled"), "true");
    // With two arguments the second is a table of named settings; the longer call below takes a
    // target object and its settings by position.
    Run("hbr.Misc.TweenWrapper.MoveTo(crate, {position = KilnEngine.Vector3(0, 2, 0), time = 1, "
        "easetype = 'linear'})");
    Frames(5);
    // Half of the second has passed, so y should be near 1. A frame moves the crate by 0.2, so the
    // tolerance of 0.11 does not let a whole frame of difference through.
    EXPECT_NEAR(crate->transform().position().y, 1, 0.11f);
    Run("hbr.Misc.TweenWrapper.MoveTo(crate, goal, 1, 0, 0, 'world', 'linear', 'none')");
    Frames(11);
    EXPECT_NEAR(crate->transform().position().x, 4, 1e-3f);

    Run("hbr.Misc.TweenWrapper.Enable(false)");
    EXPECT_FALSE(Misc::TweenWrapper::TweenEnabled());
    // Both forms of MoveTo are tried while the switch is off; ScaleTo does not heed the switch.
    Run("hbr.Misc.TweenWrapper.MoveTo(crate, {position = KilnEngine.Vector3(0, 0, 0), time = 0.5}) "
        "hbr.Misc.TweenWrapper.MoveTo(crate, goal, 1, 0, 0, 'world', 'linear', 'none') "
        "hbr.Misc.TweenWrapper.ScaleTo(crate, 2, 2, 2, 0.5, 'linear')");
    // The count of one also shows that the earlier move tweens are no longer on the crate.
    EXPECT_EQ(crate->GetComponents<addons::Tween>().size(), 1u) << "only the scale tween";
    Frames(6);
    EXPECT_NEAR(crate->transform().localScale().x, 2, 1e-3f);
    // The first refused move would have pulled the crate towards x = 0.
    EXPECT_NEAR(crate->transform().position().x, 4, 1e-3f);
    // Assigning the field turns moves on again just as Enable does. Three arguments fit neither
    // form of MoveTo, hence the "No matched override" line.
    Run("hbr.Misc.TweenWrapper.TweenEnabled = true hbr.Misc.TweenWrapper.MoveTo(crate, goal, 1)");
    Run("hbr.Misc.TweenWrapper.ScaleTo(crate, 1, 1, 1, 1, 'wobbly')");
    EXPECT_TRUE(Misc::TweenWrapper::TweenEnabled());
    // The switched-off moves wrote no line.
    EXPECT_EQ(Logged("MoveTo 2 ..............True"), 1);
    // The line prints the goal's position, (4, 0, 0). It appears once because the same call with
    // the switch off was dropped before logging.
    EXPECT_EQ(Logged("--------- 4 0 0 ---- speed 0--------"), 1);
    EXPECT_EQ(Logged("No matched override function to call"), 1);
    EXPECT_EQ(Logged("no ease type \"wobbly\""), 1);
}

TEST_F(SceneBindings, CurvesListsListenersAndSkeletonsReachTheScripts) {
    auto* prop = new kiln::Sceno("prop");
    // The object is switched on after its components have been filled, so they become active with
    // their data in place.
    prop->SetActive(false);
    auto* holder = prop->AddComponent<AnimCurveHolder>();
    // "fade" falls from 1 to 0 with flat tangents, so by symmetry it is 0.5 half-way. "grow" is a
    // straight line of slope 1, so its value equals the time.
    holder->curveArray = {{"fade", kiln::AnimationCurve({{0, 1, 0, 0}, {1, 0, 0, 0}})},
                          {"grow", kiln::AnimationCurve({{0, 0, 1, 1}, {2, 2, 1, 1}})}};
    prop->AddComponent<AnimationCollector>()->list = {"idle", "run"};
    prop->AddComponent<KilnEventListener>();
    prop->SetActive(true);
    Frames(1);
    Global("holder", holder);
    Global("collector", prop->GetComponent<AnimationCollector>());
    Global("listener", prop->GetComponent<KilnEventListener>());
    Global("prop", prop);
    // GetCurveByIndex counts from 0, so index 1 is "grow"; the curveArray table counts from 1, so
    // the same curve is entry 2 there.
    EXPECT_EQ(
        Run("return holder:GetCurveByName('fade'):Evaluate(0.5), holder:GetCurveByIndex(1):Evaluate(1), "
            "#holder.curveArray"),
        "0.5 1.0 2");
    EXPECT_EQ(Run("return holder:GetCurveByName('fade') == holder:GetCurveByIndex(0), "
                  "holder.curveArray[2].name, holder.curveArray[2].curve:Evaluate(2), "
                  "holder.curves.grow:Evaluate(1)"),
              "true grow 2.0 1.0");
    // The assignment replaces the whole array. The right-hand side is evaluated first, so "fade"
    // is fetched before the old entries go, and it lives on under the name "glow".
    Run("holder.curveArray = {{name = 'glow', curve = holder.curves.fade}}");
    EXPECT_EQ(
        Run("return #holder.curveArray, holder.curveArray[1].name, holder:GetCurveByIndex(0):Evaluate(0)"),
        "1 glow 1.0");
    // One entry is left by now, so index 2 is out of range and the message gives the count as 1.
    Run("holder:GetCurveByName('shine') holder:GetCurveByIndex(2)");
    EXPECT_EQ(Run("local l = collector.list return #l, l[1], l[2]"), "2 idle run");
    // The listener's anim is nil because the prop carries no Animation component.
    EXPECT_EQ(Run("listener:Init(12, true) return listener.inst, listener.limitRoot, listener.anim"),
              "12 true nil");
    // The prop has no skeleton either, and the duration is then -1.0 rather than an error.
    EXPECT_EQ(Run("return hbr.SkeltaUtils.GetDuration(prop, 'idle')"), "-1.0");
    EXPECT_EQ(Run("return hbr.SkeltaUtils.LoadSkelta('skelta/none.json', nil)"), "nil");
    EXPECT_EQ(Logged("no curve is named \"shine\""), 1);
    EXPECT_EQ(Logged("no curve at index 2 of 1"), 1);
}

TEST_F(SceneBindings, BreakableSceneryHasABindingThatNoPhaseRegisters) {
    EXPECT_EQ(Run("return hbr.DestructableGroup"), "nil");
    // The test registers the table by hand, after checking that the fixture's set-up left it out.
    bindings::Lua_hbr_DestructableGroup::reg(L);
    auto* crate = new kiln::Sceno("crate");
    crate->SetActive(false);
    auto* intact = new kiln::Sceno("intact");
    intact->transform().SetParent(&crate->transform(), false);
    crate->AddComponent<kiln::BoxCollider>();
    // Complete holds the unbroken object, which the destruction must hide.
    crate->AddComponent<DestructableGroup>()->Complete = kiln::Ref<kiln::Sceno>(intact);
    crate->SetActive(true);
    Global("crate", crate);
    // The group is found by the object's instance id, not by a handle. Destruction turns off the
    // intact child and the collider, while the crate itself is not destroyed here.
    Run("hbr.DestructableGroup.BeginDestruction(crate:GetInstanceID(), KilnEngine.Vector3(0, 0, 0))");
    EXPECT_FALSE(intact->activeSelf());
    EXPECT_FALSE(crate->GetComponent<kiln::BoxCollider>()->enabled());
}

}  // namespace
}  // namespace hbr::test
