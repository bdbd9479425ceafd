/*
 * Drives clip playback and animator queries from scripts. The fixture registers the animation
 * types and binds the engine objects and the animation API; the tests then build components in C++
 * and pass them in as globals. What a script returns is compared as text, and the effect on the
 * object's transform is read in C++.
 */
#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "kiln/anim/animation.h"
#include "kiln/anim/animator.h"
#include "kiln/core/sceno.h"
#include "vm_fixture.h"

namespace {

class AnimBindingsTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        kiln::RegisterAnimationTypes();
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::BindAnimation(L);
    }
};

TEST_F(AnimBindingsTest, ScriptsPlayClipsAndReadTheirStates) {
    auto* object = new kiln::Sceno("door");
    auto* animation = object->AddComponent<kiln::Animation>();
    auto clip = kiln::AnimationClip::FromJson(
        R"({ "curves": [ { "property": "localPosition.y", "keys": [[0, 0], [2, 4]] } ] })", "door.anim.json");
    animation->AddClip(*clip, "open");
    Global("anim", animation);

    // The failed Play of an unknown clip returns false and leaves "open" running.
    EXPECT_EQ(Run("return anim:Play('open'), anim:Play('shut'), anim.isPlaying, anim:IsPlaying('open')"),
              "true false true true");
    // Sample poses the object at once, with no frame needed. Time 1 of 2 seconds is 0.5
    // normalized, and the curve from 0 to 4 gives a height of 2.
    EXPECT_EQ(Run("local s = anim:get_Item('open') s.time = 1 anim:Sample() "
                  "return s.length, s.normalizedTime, s.name"),
              "2.0 0.5 open");
    EXPECT_NEAR(object->transform().localPosition().y, 2.0f, 1e-4f);
    // The wrap mode reads back as its number, and Stop leaves the clip in the component.
    EXPECT_EQ(Run("anim.wrapMode = KilnEngine.WrapMode.ClampForever anim:Stop() "
                  "return anim.wrapMode, anim.isPlaying, anim:GetClipCount()"),
              "8 false 1");
    Run("anim:CrossFade('shut', 0.2)");
    EXPECT_EQ(Logged("the animation has no clip named \"shut\""), 1) << "an unknown clip is a logged error";
    // Halfway between the values 1 and 3 is 2.0; length counts the keys, not seconds.
    EXPECT_EQ(Run("local c = KilnEngine.AnimationCurve() c:AddKey(0, 1) c:AddKey(1, 3) "
                  "return c:Evaluate(0.5), c.length"),
              "2.0 2");
}

TEST_F(AnimBindingsTest, AnAnimatorAnswersTrueForItsParametersAndClipsAndNothingOtherwise) {
    auto* object = new kiln::Sceno("guard");
    auto* animator = object->AddComponent<kiln::Animator>();
    animator->parameters.push_back({.name = "speed"});
    auto clip = kiln::AnimationClip::FromJson(R"({ "curves": [] })", "walk.anim.json");
    clip->SetName("walk");
    animator->states.push_back({.name = "Walking", .clip = clip});
    Global("animator", animator);

    EXPECT_EQ(Run("return animator:HasParam('speed'), animator:HasAnim('walk')"), "true true");
    // Names must match whole and in case, and HasAnim goes by the clip's name, not the state's
    // "Walking". select('#') tells no result, 0, from a returned nil, which would count as 1.
    const char* nothing[] = {"HasParam('Speed')", "HasParam('walk')", "HasAnim('Walking')", "HasAnim('wal')"};
    for (const char* call : nothing)
        EXPECT_EQ(Run(std::string("return select('#', animator:") + call + ")"), "0") << call;
}

}  // namespace
