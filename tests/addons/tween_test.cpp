/*
 * Starts move and scale tweens on scene objects, advances them frame by frame and compares the
 * transform with values worked out by hand, then checks the ease curves alone as plain functions.
 * A test fills a TweenArgs, hands it to Tween and lets Frames run the clock; the running tween
 * sits on the object as a component, so its presence shows whether it is still at work. The
 * expected numbers rest on frames of 0.1 s.
 */
#include "addons/tween/tween.h"

#include <cmath>

#include "addons_fixture.h"
#include "kiln/core/sceno.h"

namespace {

using hbr::addons::EaseType;
using hbr::addons::LoopType;
using hbr::addons::Tween;
using hbr::addons::TweenArgs;
namespace easing = hbr::addons::easing;

class TweenTest : public test::AddonsTest {};

TEST_F(TweenTest, AMoveFollowsItsCurveAndCompletesOnceAtTheEnd) {
    auto* object = new kiln::Sceno("mover");
    int completed = 0;
    TweenArgs args;
    args.position = kiln::Vector3{10, 0, -20};
    args.time = 1;
    args.easeType = EaseType::easeInQuad;
    args.onComplete = [&] { ++completed; };
    Tween::MoveTo(*object, std::move(args));

    Frames(5);  // half way along an in-quad: a quarter of the way
    EXPECT_NEAR(object->transform().position().x, 2.5f, 1e-4f);
    EXPECT_NEAR(object->transform().position().z, -5.0f, 1e-4f);
    EXPECT_EQ(completed, 0);
    Frames(5);
    // Exact, unlike the midpoint: the tween has to end on the target itself, with no rounding left
    // from the curve.
    EXPECT_EQ(object->transform().position(), (kiln::Vector3{10, 0, -20}));
    EXPECT_EQ(completed, 1);
    Frames(3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(object->GetComponent<Tween>(), nullptr);
}

TEST_F(TweenTest, DelaySpeedAndLocalSpaceDecideWhenAndWhere) {
    auto* parent = new kiln::Sceno("parent");
    parent->transform().SetPosition({100, 0, 0});
    auto* object = new kiln::Sceno("child");
    object->transform().SetParent(&parent->transform(), false);
    TweenArgs args;
    args.position = kiln::Vector3{0, 4, 0};
    args.isLocal = true;
    args.speed = 2;  // 4 units at 2 a second: 2 s
    args.delay = 0.5f;
    Tween::MoveTo(*object, std::move(args));

    Frames(4);
    EXPECT_EQ(object->transform().localPosition(), (kiln::Vector3{0, 0, 0}));
    Frames(11);  // 1 s past the delay
    // Fifteen frames are 1.5 s; less the delay that is 1 s of 2, so y is half of 4. World x stays
    // 100 because the target is read in the parent's space.
    EXPECT_NEAR(object->transform().localPosition().y, 2.0f, 1e-4f);
    EXPECT_NEAR(object->transform().position().x, 100.0f, 1e-4f);
    Frames(11);  // sums of 0.1 s fall just short of whole seconds: one frame more
    EXPECT_EQ(object->transform().localPosition(), (kiln::Vector3{0, 4, 0}));
}

TEST_F(TweenTest, LoopsStartOverOrTurnBackAndNeverComplete) {
    const struct {
        LoopType loop;
        float at125;
    } cases[] = {{LoopType::loop, 2.5f}, {LoopType::pingPong, 7.5f}};
    // Five frames are 0.5 s, or 1.25 tweens of 0.4 s. Starting over leaves x at 0.25 of its range
    // of 10, turning back at 0.75, so 3.5 and 8.5. No ease type is set, and both are the linear
    // values.
    for (const auto& c : cases) {
        auto* object = new kiln::Sceno("looper");
        int completed = 0;
        TweenArgs args;
        args.scale = kiln::Vector3{11, 1, 1};
        args.time = 0.4f;
        args.loopType = c.loop;
        args.onComplete = [&] { ++completed; };
        Tween::ScaleTo(*object, std::move(args));
        Frames(5);  // 1.25 tweens: x from 1 to 11
        EXPECT_NEAR(object->transform().localScale().x, 1 + c.at125, 1e-4f) << int(c.loop);
        Frames(20);
        EXPECT_EQ(completed, 0);
        EXPECT_NE(object->GetComponent<Tween>(), nullptr);
        // The loop does not end by itself and its callback refers to this round's counter, so the
        // object goes before the counter does.
        kiln::DestroyImmediate(object);
    }
}

TEST_F(TweenTest, StoppedOrReplacedTweensHoldStillAndDoNotComplete) {
    auto* object = new kiln::Sceno("mover");
    int completed = 0;
    TweenArgs args;
    args.position = kiln::Vector3{10, 0, 0};
    args.name = "walk";
    args.onComplete = [&] { ++completed; };
    Tween::MoveTo(*object, args);
    Frames(3);
    EXPECT_EQ(Tween::Stop(*object, "run"), 0);
    EXPECT_EQ(Tween::Stop(*object, "walk"), 1);
    const kiln::Vector3 stoppedAt = object->transform().position();
    Frames(10);
    EXPECT_EQ(object->transform().position(), stoppedAt);
    EXPECT_EQ(completed, 0);

    // A second move replaces the first: only its own completion runs.
    Tween::MoveTo(*object, args);
    args.position = kiln::Vector3{0, 5, 0};
    // Adding 10 tells the callbacks apart: a total of 1 would mean only the first ran, 11 both.
    args.onComplete = [&] { completed += 10; };
    Tween::MoveTo(*object, args);
    Frames(12);
    EXPECT_EQ(object->transform().position(), (kiln::Vector3{0, 5, 0}));
    EXPECT_EQ(completed, 10);
}

TEST_F(TweenTest, ATweenWithoutTargetIsRefused) {
    auto* object = new kiln::Sceno("mover");
    EXPECT_THROW(Tween::MoveTo(*object, {}), std::invalid_argument);
    EXPECT_THROW(Tween::ScaleTo(*object, {}), std::invalid_argument);
}

TEST(Easing, CurvesKeepTheirEndsAndTheirDocumentedOddities) {
    const float d = 10;
    // In-expo at 0 is 2 to the power -10, not 0, so the curve begins d / 1024 past its start.
    EXPECT_FLOAT_EQ(easing::easeInExpo(0, d, 0), d / 1024);
    // The short way from 350 to 10 is +20, so half way is 360, which is not wrapped back to 0.
    EXPECT_FLOAT_EQ(easing::clerp(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(easing::clerp(10, 350, 0.5f), 0);
    EXPECT_FLOAT_EQ(easing::linear(2, 4, 1.5f), 4);
    EXPECT_FLOAT_EQ(easing::spring(2, 4, 1), 4);
    EXPECT_FLOAT_EQ(easing::punch(3, 0), 0);
    EXPECT_FLOAT_EQ(easing::punch(3, 1), 0);
    EXPECT_EQ(hbr::addons::GetEasingFunction(32), nullptr);
    EXPECT_EQ(hbr::addons::GetEasingFunction(-1), nullptr);
    // Every curve from 0 to 31 runs from its start to its end (the expo curves within 1/1024).
    for (int type = 0; type < 32; ++type) {
        const auto curve = hbr::addons::GetEasingFunction(type);
        ASSERT_NE(curve, nullptr) << type;
        // 10 / 1024 is about 0.0098, so this tolerance only just lets the expo curves through.
        EXPECT_NEAR(curve(2, 12, 0), 2, 0.01f) << type;
        EXPECT_NEAR(curve(2, 12, 1), 12, 0.01f) << type;
    }
    // 7.5625 times the square of 1 / 2.75 is 1: the first bounce touches the end value here.
    EXPECT_NEAR(easing::easeOutBounce(0, 1, 1 / 2.75f), 1, 1e-5f);
    EXPECT_LT(easing::easeInBack(0, 1, 0.2f), 0);  // backs off before it goes
    EXPECT_NEAR(easing::easeInOutQuad(0, 1, 0.5f), 0.5f, 1e-6f);
    EXPECT_EQ(hbr::addons::EaseTypeFromName("EASEOUTBOUNCE"), EaseType::easeOutBounce);
    EXPECT_EQ(hbr::addons::EaseTypeFromName("bouncy"), std::nullopt);
}

}  // namespace
