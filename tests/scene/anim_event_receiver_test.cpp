// Clip playback for the scripts, driven by real frames of 0.1 s: end, destroy and clip events reaching
// EventCenter's queues, culling around spawn clips, loops, plays once and in reverse, mixing nodes and
// clips added by path.

#include "scene/anim/anim_event_receiver.h"

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "res/res_mgr.h"
#include "scene/anim/anim_event_handler.h"
#include "scene_fixture.h"

namespace hbr::test {
namespace {

using kiln::AnimationCullingType;
using kiln::Vector3;

// One second: the root's x from 0 to 10, the arm's y from 0 to 4.
constexpr const char* walkClip = R"({"name": "walk", "curves": [
    {"path": "", "property": "localPosition.x", "keys": [[0, 0], [1, 10]]},
    {"path": "Arm", "property": "localPosition.y", "keys": [[0, 0], [1, 4]]}]})";

// Builds the rig a test plays on and points root, arm and player at it. Calling Rig again builds a
// second one and moves the three pointers there, so a test that still needs the first must keep
// its receiver.
class AnimEventReceiverTest : public SceneTest {
protected:
    /// A root "Rig" with a child "Arm", a clip player holding `clips` under their names, and a receiver.
    AnimEventReceiver& Rig(std::vector<std::string> clips = {walkClip}) {
        root = new kiln::Sceno("Rig");
        arm = new kiln::Sceno("Arm");
        arm->transform().SetParent(&root->transform(), false);
        player = root->AddComponent<kiln::Animation>();
        for (const std::string& json : clips) {
            kiln::Ref<kiln::AnimationClip> clip = Clip(json);
            player->AddClip(*clip, clip->Name());
        }
        // The receiver is added last because it needs a clip player on its own object; without one
        // it switches itself off, as "Hand" shows further down.
        return *root->AddComponent<AnimEventReceiver>();
    }
    /// A second-long clip of the root's x, named `name`.
    static std::string Named(const std::string& name) {
        return R"({"name": ")" + name + R"(", "curves": [
            {"path": "", "property": "localPosition.x", "keys": [[0, 0], [1, 1]]}]})";
    }

    kiln::Sceno* root = nullptr;
    kiln::Sceno* arm = nullptr;
    kiln::Animation* player = nullptr;
};

TEST_F(AnimEventReceiverTest, AnEndedClipQueuesItsOwnerOnceAndTheDestroyedReceiverOnceMore) {
    // Owner 0 means no owner: the clip ends and the receiver is destroyed just the same, but
    // nothing is queued.
    for (const std::int32_t owner : {7, 0}) {
        // Empties the queues so that the second round does not find the first round's entries.
        EventCenter::Clear();
        AnimEventReceiver& receiver = Rig();
        receiver.Init(owner, false);
        receiver.PlayAnim("walk", false, 0, 1);
        Frames(9);
        EXPECT_TRUE(Events().animEndEvents.empty()) << "0.9 s into a 1 s clip";
        Frames(1);
        const std::vector<std::int32_t> once =
            owner ? std::vector<std::int32_t>{owner} : std::vector<std::int32_t>{};
        EXPECT_EQ(Events().animEndEvents, once) << owner;
        EXPECT_NEAR(root->transform().localPosition().x, 10, 1e-3f);
        Frames(5);  // clamp forever holds the last pose: no second end
        EXPECT_EQ(Events().animEndEvents, once) << owner;
        EXPECT_NEAR(root->transform().localPosition().x, 10, 1e-3f);
        EXPECT_TRUE(Events().animDestroyEvents.empty());
        kiln::Destroy(root);
        Frames(1);
        EXPECT_EQ(Events().animDestroyEvents, once) << owner;
    }
}

TEST_F(AnimEventReceiverTest, ClipEventsReachTheFrameQueueAndTheEndTarget) {
    AnimEventReceiver& receiver = Rig({R"({"name": "attack", "curves": [
        {"path": "", "property": "localPosition.x", "keys": [[0, 0], [2, 1]]}],
        "events": [{"time": 0.5, "function": "OnAnimEvent", "parameter": "hit_0.5"},
                   {"time": 0.8, "function": "OnClipEnd2"},
                   {"time": 0.9, "function": "OnClipEnd"}]})"});
    root->AddComponent<AnimEventHandler>();
    receiver.Init(3, true);
    receiver.PlayAnim("attack", false, 0, 1);
    // Four frames reach 0.4 s, short of the event at 0.5 s; the fifth frame reaches it.
    Frames(4);
    EXPECT_TRUE(Events().animFrameEvents.empty());
    EXPECT_EQ(Events().EventDirty & 8u, 0u);
    Frames(1);
    EXPECT_EQ(Events().animFrameEvents, std::vector<std::string>{"hit_0.5"});
    // This bit of EventDirty is raised together with the entry in animFrameEvents, and it was
    // clear a frame earlier.
    EXPECT_EQ(Events().EventDirty & 8u, 8u);
    // Ten frames make 1 s, past the markers at 0.8 s and 0.9 s but only half of this 2 s clip, so
    // the end reported below cannot come from the clip running out.
    Frames(5);
    // The artists' end marker reports the owner before the clip is over; the plain one does nothing.
    EXPECT_EQ(Events().animEndEvents, std::vector<std::int32_t>{3});
    EXPECT_EQ(Events().animFrameEvents.size(), 1u);
}

TEST_F(AnimEventReceiverTest, PlayingTheCurrentClipAgainMovesItsTimeWithoutStartingOver) {
    AnimEventReceiver& receiver = Rig();
    kiln::AnimationState& state = receiver.PlayAnim("walk", true, 0, 1);
    Frames(1);
    EXPECT_LT(state.weight(), 0.5f) << "fading in over 0.3 s";
    // Getting the same state back shows that the running clip was moved to 0.5 s and not replaced
    // by another.
    EXPECT_EQ(&receiver.PlayAnim("walk", true, 0.5f, 1), &state);
    EXPECT_FLOAT_EQ(state.time(), 0.5f);
    Frames(1);
    // A new cross-fade would have taken the weight back to nothing.
    EXPECT_FLOAT_EQ(state.weight(), 1);
    // The frame adds 0.1 s to the 0.5 s just set, and at 0.6 s the walk clip puts the root at x =
    // 6.
    EXPECT_NEAR(state.time(), 0.6f, 1e-5f);
    EXPECT_NEAR(root->transform().localPosition().x, 6, 1e-3f);
}

TEST_F(AnimEventReceiverTest, SpawnClipsAnimateAlwaysUntilTheNextPlayOrEnd) {
    AnimEventReceiver& receiver =
        Rig({Named("monster_born"), Named("idle"), Named("hit_op"), Named("skill")});
    // This is the setting that has to come back after each switch to AlwaysAnimate below.
    receiver.SetCullType(static_cast<int>(AnimationCullingType::BasedOnRenderers));
    receiver.PlayAnim("monster_born", false, 0, 1);
    // The clip's name decides this: "monster_born" and "hit_op" switch the culling, "idle" does
    // not.
    EXPECT_EQ(player->cullingType, AnimationCullingType::AlwaysAnimate);
    // While this flag is set, the player's culling type is only borrowed and still has to be put
    // back.
    EXPECT_TRUE(receiver.cullingTypeDirty);
    receiver.PlayAnim("idle", false, 0, 1);
    EXPECT_EQ(player->cullingType, AnimationCullingType::BasedOnRenderers);
    EXPECT_FALSE(receiver.cullingTypeDirty);
    // A spawn clip that runs to its end is put back by the end.
    receiver.PlayAnim("hit_op", false, 0, 1);
    EXPECT_EQ(player->cullingType, AnimationCullingType::AlwaysAnimate);
    Frames(10);
    EXPECT_EQ(player->cullingType, AnimationCullingType::BasedOnRenderers);
    // Playing once always animates until the end, which stops the player.
    receiver.PlayAnimOnce("skill");
    EXPECT_EQ(player->cullingType, AnimationCullingType::AlwaysAnimate);
    Frames(10);
    EXPECT_EQ(player->cullingType, AnimationCullingType::BasedOnRenderers);
    EXPECT_FALSE(player->isPlaying());
    // No current clip remains after a play once, whereas a clip from PlayAnim that has ended goes
    // on holding its last pose.
    EXPECT_EQ(receiver.curInfo.curState, nullptr);
    EXPECT_TRUE(Events().animEndEvents.empty()) << "no owner";
}

TEST_F(AnimEventReceiverTest, ALoopAfterAPlayOnceLoopsInStepAndNeverEnds) {
    AnimEventReceiver& receiver = Rig({Named("jump"), Named("run")});
    receiver.Init(5, false);
    receiver.PlayAnimOnce("jump");
    Frames(3);
    // The loop starts at the 0.3 s that "jump" had reached and not at 0, so the change of clip
    // causes no jump in phase.
    receiver.PlayAnimLoop("run", false);
    kiln::AnimationState* run = player->State("run");
    EXPECT_NEAR(run->time(), 0.3f, 1e-5f) << "takes over in step";
    EXPECT_FALSE(player->IsPlaying("jump"));
    Frames(7);  // run reaches its end: back to the start, still playing
    EXPECT_TRUE(player->IsPlaying("run"));
    EXPECT_LT(run->time(), 0.2f);
    // Another 25 frames pass the end of the 1 s clip at least twice more, and the owner 5 must
    // still not be told of any end.
    Frames(25);
    EXPECT_TRUE(player->IsPlaying("run"));
    EXPECT_TRUE(Events().animEndEvents.empty());
    // The play-once setting made for "jump" must not carry over to the loop.
    EXPECT_FALSE(receiver.curInfo.autoStop);
}

TEST_F(AnimEventReceiverTest, APlayInReverseRunsBackFromTheEndWithoutAnEnd) {
    AnimEventReceiver& receiver = Rig();
    receiver.Init(9, false);
    // The start time of 1 is the end of the clip, and the speed is passed as a positive 1; the
    // receiver turns it into -1.
    kiln::AnimationState* state = receiver.PlayAnimReverse("walk", false, 1, 1);
    ASSERT_NE(state, nullptr);
    EXPECT_FLOAT_EQ(receiver.speed(), -1);
    // Three frames back from 1 s leave 0.7 s, where the root's x is 7.
    Frames(3);
    EXPECT_NEAR(root->transform().localPosition().x, 7, 1e-3f);
    // That makes 1.5 s backwards in a 1 s clip: the pose stays at the start, and passing it does
    // not count as an end.
    Frames(12);
    EXPECT_NEAR(root->transform().localPosition().x, 0, 1e-3f);
    EXPECT_TRUE(Events().animEndEvents.empty());

    // At 120 frames a second the first step back from the end is inside the end margin.
    kiln::Time::SetFixedFrameTime(1.0f / 120);
    receiver.PlayAnim("walk", false, 0, 1);
    receiver.PlayAnimReverse("walk", false, 1, 1);
    Frames(3);
    EXPECT_TRUE(Events().animEndEvents.empty());
    EXPECT_EQ(receiver.curInfo.curState.Raw(), state) << "still playing backwards";

    LogCapture log;
    // Playing an unknown clip in reverse logs and returns null, while PlayAnim, PlayAnimLoop and
    // PlayAnimOnce throw.
    EXPECT_EQ(receiver.PlayAnimReverse("fly", false, 0, 1), nullptr);
    EXPECT_EQ(receiver.curInfo.curState.Raw(), state) << "a failed play changes nothing";
    EXPECT_EQ(log.Count("Sceno[Rig] PlayAnimReverse Failed"), 1);
}

TEST_F(AnimEventReceiverTest, AFailedPlayNamesTheObjectAndKeepsTheCurrentClip) {
    AnimEventReceiver& receiver = Rig();
    kiln::AnimationState& walk = receiver.PlayAnim("walk", false, 0, 2);
    try {
        receiver.PlayAnim("swim", false, 0, 1);
        ADD_FAILURE() << "an unknown clip plays";
    } catch (const std::exception& error) {
        // rfind with position 0 tests only the beginning of the message, so any detail after
        // "Failed" may vary. The message is needed here, which is why this is a try block and not
        // EXPECT_THROW.
        EXPECT_EQ(std::string(error.what()).rfind("Sceno[Rig] [swim] PlayAnim Failed", 0), 0u)
            << error.what();
    }
    EXPECT_EQ(receiver.curInfo.curState.Raw(), &walk);
    // The speed is still the 2 of the walk clip, not the 1 asked for by the failed call.
    EXPECT_EQ(receiver.curInfo.curSpeed, 2);
    EXPECT_THROW(receiver.PlayAnimLoop("swim", false), std::invalid_argument);
    EXPECT_THROW(receiver.PlayAnimOnce("swim"), std::invalid_argument);

    // A receiver without a player says so, with the object's path, and switches itself off.
    LogCapture log;
    auto* lone = new kiln::Sceno("Hand");
    lone->transform().SetParent(&arm->transform(), false);
    auto* silent = lone->AddComponent<AnimEventReceiver>();
    // No frame has run, so the receiver looked for its player while it was being added.
    EXPECT_FALSE(silent->enabled());
    EXPECT_EQ(log.Count("Sceno[Rig.Arm.Hand] not have Animation component"), 1);
}

TEST_F(AnimEventReceiverTest, WithoutACurrentClipTheReadingsAreNeutral) {
    AnimEventReceiver& receiver = Rig();
    EXPECT_EQ(receiver.time(), 0);
    EXPECT_EQ(receiver.normalizedTime(), 1);
    EXPECT_EQ(receiver.length(), 1);
    EXPECT_EQ(receiver.speed(), 1);
    // With no current clip there is nothing to set the speed on, and the value is not kept for
    // later: the speed still reads 1.
    receiver.SetSpeed(3);
    EXPECT_EQ(receiver.speed(), 1);
    EXPECT_EQ(receiver.wrapMode(), 8) << "the receiver holds clips at their ends";
    // A clip of no length reads as a number, never as NaN.
    AnimEventReceiver& still = Rig({R"({"name": "pose", "curves": [
        {"path": "", "property": "localPosition.x", "keys": [[0, 3]]}]})"});
    // The only key of "pose" is at 0, so the clip's length is 0 and a plain time / length would be
    // 0 / 0.
    still.PlayAnim("pose", false, 0, 1);
    Frames(2);
    EXPECT_FALSE(std::isnan(still.normalizedTime()));
    EXPECT_FALSE(std::isnan(root->transform().localPosition().x));
}

TEST_F(AnimEventReceiverTest, AMixingNodeRestrictsEveryClipPlayedUntilCleared) {
    AnimEventReceiver& receiver = Rig();
    receiver.SetMixingTransform(&arm->transform());
    receiver.PlayAnim("walk", false, 0, 1);
    Frames(5);
    // Half of the 1 s clip has played, so the arm stands at half of its 4 units.
    EXPECT_NEAR(arm->transform().localPosition().y, 2, 1e-3f);
    EXPECT_EQ(root->transform().localPosition().x, 0) << "the root is outside the mixing node";
    receiver.ClearMixingTransform();
    EXPECT_TRUE(receiver.mixMsg.empty());
    // The clip is already current and stands at 0.5 s. Playing it from 0 moves it back, so five
    // more frames bring the root to x = 5.
    receiver.PlayAnim("walk", false, 0, 1);
    Frames(5);
    EXPECT_NEAR(root->transform().localPosition().x, 5, 1e-3f);
}

TEST_F(AnimEventReceiverTest, AClipAddedTwiceByPathHoldsOneReferenceUntilTheReceiverGoes) {
    UseResources({{"anim/wave.anim", Named("wave")}});

    AnimEventReceiver& receiver = Rig();
    // The path is given in mixed case, yet the next call with "anim/wave" counts as the same clip.
    receiver.AddOneClip("Anim/Wave", "");
    ASSERT_NE(player->GetClip("wave"), nullptr);
    const kiln::Ref<kiln::AnimationClip> clip(player->GetClip("wave"));
    receiver.AddOneClip("anim/wave", "greet");
    EXPECT_EQ(player->GetClip("greet"), nullptr) << "the receiver already added that clip";
    // The refused second add must not raise the count, or the single release when the receiver
    // goes would leave the clip in use for good.
    EXPECT_EQ(res::ResMgr::Get().usedAnimClip.at(clip).recCnt, 1);
    EXPECT_TRUE(res::ResMgr::IsResInUse("anim/wave"));
    EXPECT_EQ(receiver.addedClips.size(), 1u);
    // The name is taken, so the clip already there stays and "wave" does not replace it.
    receiver.AddOneClip("anim/wave", "walk");  // a clip of that name is there already
    EXPECT_EQ(player->GetClip("walk")->Name(), "walk");
    receiver.AddOneClip("anim/missing", "");
    // The two clips are "walk" and "wave"; a path that leads to no asset adds nothing and does not
    // throw.
    EXPECT_EQ(player->GetClipCount(), 2);
    receiver.PlayAnim("wave", false, 0, 1);
    Frames(5);
    EXPECT_NEAR(root->transform().localPosition().x, 0.5f, 1e-3f);
    // Only the receiver is destroyed, not its object, so it is the receiver itself that gives back
    // the clips it added.
    kiln::Destroy(&receiver);
    Frames(1);
    EXPECT_TRUE(res::ResMgr::Get().usedAnimClip.empty());
    EXPECT_TRUE(res::ResMgr::Get().deathAssets.contains("anim/wave")) << "its last user went";
}

}  // namespace
}  // namespace hbr::test
