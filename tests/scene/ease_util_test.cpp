// Easing values against their formulas at chosen points, and the single-value tween's timing.

#include "scene/misc/ease_util.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace hbr::test {
namespace {

using Misc::EaseUtil;
using Type = EaseUtil::EaseType;

TEST(EaseUtil, CurvesMatchTheirFormulasAtChosenPoints) {
    const double pi = std::numbers::pi;
    // From 0 to 1, so that each expected value is the normalised curve itself, worked out by hand.
    const struct {
        // Expected values may lie outside 0 to 1: easeInBack at 0.5 is 0.25 * (1.35079 - 1.70158),
        // about -0.088. Linear is also given 1.7 to show that it stops at 1.
        Type type;
        float value;
        double expected;
    } cases[] = {
        {Type::easeInQuad, 0.5f, 0.25},
        {Type::easeOutQuad, 0.5f, 0.75},
        {Type::easeInOutQuad, 0.25f, 0.125},
        {Type::easeInOutQuad, 0.75f, 0.875},
        {Type::easeInCubic, 0.5f, 0.125},
        {Type::easeOutCubic, 0.5f, 0.875},
        {Type::easeInOutCubic, 0.25f, 0.0625},
        {Type::easeInQuart, 0.5f, 0.0625},
        {Type::easeOutQuart, 0.5f, 0.9375},
        {Type::easeInOutQuart, 0.75f, 0.96875},
        {Type::easeInQuint, 0.5f, 0.03125},
        {Type::easeOutQuint, 0.5f, 0.96875},
        {Type::easeInOutQuint, 0.25f, 0.015625},
        {Type::easeInSine, 0.5f, 1 - std::cos(pi / 4)},
        {Type::easeOutSine, 0.5f, std::sin(pi / 4)},
        {Type::easeInOutSine, 0.25f, (1 - std::cos(pi / 4)) / 2},
        {Type::easeInExpo, 0.5f, 1.0 / 32},
        {Type::easeInExpo, 0, 1.0 / 1024},  // no special case at the start
        {Type::easeOutExpo, 0.5f, 1 - 1.0 / 32},
        {Type::easeInOutExpo, 0.25f, 1.0 / 64},
        {Type::easeInOutExpo, 0.75f, 1 - 1.0 / 64},
        {Type::easeInCirc, 0.5f, 1 - std::sqrt(0.75)},
        {Type::easeOutCirc, 0.5f, std::sqrt(0.75)},
        {Type::easeInOutCirc, 0.25f, (1 - std::sqrt(0.75)) / 2},
        {Type::linear, 0.3f, 0.3},
        {Type::linear, 1.7f, 1},
        {Type::spring, 0.5f,
         (std::sin(0.5 * pi * (0.2 + 2.5 * 0.125)) * std::pow(0.5, 2.2) + 0.5) * (1 + 1.2 * 0.5)},
        {Type::easeOutBounce, 0.5f, 7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75},
        {Type::easeOutBounce, 0.95f, 7.5625 * std::pow(0.95 - 2.625 / 2.75, 2) + 0.984375},
        {Type::easeInBounce, 0.5f, 1 - (7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75)},
        {Type::easeInOutBounce, 0.75f, (7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75) / 2 + 0.5},
        {Type::easeInBack, 0.5f, 0.25 * (2.70158 * 0.5 - 1.70158)},
        {Type::easeOutBack, 0.5f, 0.25 * (2.70158 * -0.5 + 1.70158) + 1},
        {Type::easeInOutBack, 0.25f, 0.5 * 0.25 * (3.5949095 * 0.5 - 2.5949095)},
        {Type::easeInElastic, 0.5f, -std::pow(2, -5) * std::sin((-0.5 - 0.075) * 2 * pi / 0.3)},
        {Type::easeOutElastic, 0.5f, 1 + std::pow(2, -5) * std::sin((0.5 - 0.075) * 2 * pi / 0.3)},
        {Type::easeInOutElastic, 0.25f, -0.5 * std::pow(2, -5) * std::sin((-0.5 - 0.075) * 2 * pi / 0.3)},
        {Type::easeInElastic, 1, 1},
        {Type::easeOutElastic, 0, 0},
    };
    for (const auto& c : cases) {
        const auto curve = EaseUtil::GetEasingFunction(static_cast<int>(c.type));
        // Stops the test here, since the next line would call an empty function.
        ASSERT_NE(curve, nullptr) << static_cast<int>(c.type);
        EXPECT_NEAR(curve(0, 1, c.value), c.expected, 2e-6) << static_cast<int>(c.type) << " at " << c.value;
        // Any other span is the same curve scaled and moved.
        EXPECT_NEAR(curve(3, -5, c.value), 3 - 8 * c.expected, 2e-5) << static_cast<int>(c.type);
    }
    // Angles take the short way round: 350 to 10 is +20 degrees, and half of that gives 360, which
    // is not wrapped to 0. The other way, 10 to 350 is -20 degrees, and half gives 0.
    EXPECT_FLOAT_EQ(addons::easing::clerp(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(addons::easing::clerp(10, 350, 0.5f), 0);
    // Takes an amplitude and a position instead of a start and an end, and swings around zero;
    // here the result is about -0.306.
    EXPECT_FLOAT_EQ(addons::easing::punch(2, 0.25f),
                    static_cast<float>(2 * std::pow(2, -2.5) * std::sin(2 * pi * 0.25 / 0.3)));
    for (const int none : {32, -1, 33}) EXPECT_EQ(EaseUtil::GetEasingFunction(none), nullptr) << none;
}

TEST(EaseUtil, ATweenLastsAtLeastATenthAndEndsExactlyOnItsValue) {
    // Each of these must be raised to a tenth of a second. NaN is listed because every ordered
    // comparison with it is false, so a limit written the wrong way round would let it through.
    for (const float time : {0.05f, 0.0f, -3.0f, std::nanf("")}) {
        EaseUtil tween;
        tween.Begin(2, 4, time, static_cast<int>(Type::easeOutElastic));
        float v = 0;
        float last = -1;
        int frames = 0;
        while (!tween.Update(0.01f, v)) {
            ++frames;
            // The product is the progress from 0 to 1, which has to stay below 1 for as long as
            // Update reports that the tween is unfinished.
            EXPECT_LT(tween.curTime * tween.revTime, 1) << time;
            last = tween.curTime * tween.revTime;
            EXPECT_FALSE(std::isnan(v)) << time;
        }
        // The elastic formula at 1 gives about 1.0005, which would be 4.001 on this span, so an
        // exact 4 shows that the end value is not left to the formula.
        EXPECT_EQ(v, 4) << "the end value exactly";
        // Adding 0.01 repeatedly in float may fall just short of 0.1 on the tenth step, so one
        // extra step is allowed. That leaves at least 9 unfinished frames, the last at a progress
        // of about 0.9 or more.
        EXPECT_NEAR(tween.curTime, 0.1f, 0.011f) << time;
        EXPECT_GT(last, 0.85f);
        EXPECT_GE(frames, 9);
    }
    EaseUtil tween;
    tween.Begin(0, 10, 2, static_cast<int>(Type::linear));
    float v = 0;
    EXPECT_FALSE(tween.Update(0.5f, v));
    // Half a second of two is a quarter of the way, so 10 * 0.25 = 2.5.
    EXPECT_FLOAT_EQ(v, 2.5f);
    EXPECT_TRUE(tween.Update(1.5f, v)) << "done on the frame that reaches the duration";
    EXPECT_EQ(v, 10);
    // Punch has no start and end to run between, so Begin refuses it with an exception instead of
    // starting a tween without a curve.
    EXPECT_THROW(tween.Begin(0, 1, 1, static_cast<int>(Type::punch)), std::invalid_argument);
}

}  // namespace
}  // namespace hbr::test
