/*
 * Computes easing curves, which turn progress from 0 to 1 into a value between a start and an end,
 * and finds a curve by number or name. Only `linear` and `spring` clamp the progress; the others
 * take it as it comes. Apart from the sine one, the in-out curves double the progress and switch
 * formula at the midpoint. One table ties numbers, names and functions together, so its order
 * matters to both lookups.
 */
#include "addons/tween/easing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

namespace hbr::addons {
namespace easing {
namespace {

constexpr float pi = std::numbers::pi_v<float>;
// Sets how far the back curves swing out: easeInBack dips about 10% of the change below the start,
// near progress 0.42.
constexpr float backOvershoot = 1.70158f;
constexpr float elasticPeriod = 0.3f;
constexpr float elasticShift = elasticPeriod / 4;  ///< The amplitude equals the change, so a quarter period.

// Four parabolas of equal steepness that meet at height 1. The later ones are shifted to their own
// middles, where they fall to 0.75, 0.9375 and 0.984375. At 2 / 2.75, for example, the second
// gives 0.25 + 0.75 and the third 0.0625 + 0.9375, both 1, so there is no jump.
float Bounce(float value) {  // 0 to 1 out-bounce
    if (value < 1 / 2.75f) return 7.5625f * value * value;
    if (value < 2 / 2.75f) {
        value -= 1.5f / 2.75f;
        return 7.5625f * value * value + 0.75f;
    }
    if (value < 2.5f / 2.75f) {
        value -= 2.25f / 2.75f;
        return 7.5625f * value * value + 0.9375f;
    }
    value -= 2.625f / 2.75f;
    return 7.5625f * value * value + 0.984375f;
}

}  // namespace

float easeInQuad(float start, float end, float value) {
    return start + (end - start) * value * value;
}
float easeOutQuad(float start, float end, float value) {
    // The product runs from 0 down to -1, hence the minus: progress 0.5 gives 0.5 * -1.5 = -0.75,
    // three quarters of the way.
    return start - (end - start) * value * (value - 2);
}
float easeInOutQuad(float start, float end, float value) {
    const float d = end - start;
    value *= 2;
    if (value < 1) return start + d / 2 * value * value;
    value -= 1;
    // From 0 to 10 at progress 0.75, `value` is now 0.5, the bracket is -1.75 and the result 8.75,
    // mirroring 1.25 at progress 0.25.
    return start - d / 2 * (value * (value - 2) - 1);
}
float easeInCubic(float start, float end, float value) {
    return start + (end - start) * value * value * value;
}
float easeOutCubic(float start, float end, float value) {
    // Moves progress to -1..0, where the cube climbs from -1 to 0; adding 1 turns that into 0 to
    // 1.
    value -= 1;
    return start + (end - start) * (value * value * value + 1);
}
float easeInOutCubic(float start, float end, float value) {
    const float d = end - start;
    value *= 2;
    if (value < 1) return start + d / 2 * value * value * value;
    value -= 2;
    // `value` is -1 at the midpoint, so the bracket starts at 1 and continues from the half
    // already covered.
    return start + d / 2 * (value * value * value + 2);
}
float easeInQuart(float start, float end, float value) {
    return start + (end - start) * value * value * value * value;
}
float easeOutQuart(float start, float end, float value) {
    value -= 1;
    // An even power loses the sign of the shifted progress and falls from 1 to 0, so the term is
    // subtracted, unlike in the cubic and quintic curves.
    return start - (end - start) * (value * value * value * value - 1);
}
float easeInOutQuart(float start, float end, float value) {
    const float d = end - start;
    value *= 2;
    if (value < 1) return start + d / 2 * value * value * value * value;
    value -= 2;
    return start - d / 2 * (value * value * value * value - 2);
}
float easeInQuint(float start, float end, float value) {
    return start + (end - start) * value * value * value * value * value;
}
float easeOutQuint(float start, float end, float value) {
    value -= 1;
    return start + (end - start) * (value * value * value * value * value + 1);
}
float easeInOutQuint(float start, float end, float value) {
    const float d = end - start;
    value *= 2;
    if (value < 1) return start + d / 2 * value * value * value * value * value;
    value -= 2;
    return start + d / 2 * (value * value * value * value * value + 2);
}
float easeInSine(float start, float end, float value) {
    const float d = end - start;
    return start + d - d * std::cos(value * pi / 2);
}
float easeOutSine(float start, float end, float value) {
    return start + (end - start) * std::sin(value * pi / 2);
}
float easeInOutSine(float start, float end, float value) {
    // The cosine goes from 1 to -1 over the whole range, so one formula serves both halves.
    return start - (end - start) / 2 * (std::cos(pi * value) - 1);
}
float easeInExpo(float start, float end, float value) {
    // The power never reaches 0: progress 0 gives the start plus 1/1024 of the change. easeOutExpo
    // likewise stops 1/1024 short of the end.
    return start + (end - start) * std::exp2(10 * (value - 1));
}
float easeOutExpo(float start, float end, float value) {
    return start + (end - start) * (1 - std::exp2(-10 * value));
}
float easeInOutExpo(float start, float end, float value) {
    const float d = end - start;
    value *= 2;
    if (value < 1) return start + d / 2 * std::exp2(10 * (value - 1));
    value -= 1;
    return start + d / 2 * (2 - std::exp2(-10 * value));
}
float easeInCirc(float start, float end, float value) {
    // Progress above 1 makes the root's argument negative and the result NaN; easeOutCirc does the
    // same below 0.
    return start - (end - start) * (std::sqrt(1 - value * value) - 1);
}
float easeOutCirc(float start, float end, float value) {
    value -= 1;
    return start + (end - start) * std::sqrt(1 - value * value);
}
float easeInOutCirc(float start, float end, float value) {
    const float d = end - start;
    value *= 2;
    if (value < 1) return start - d / 2 * (std::sqrt(1 - value * value) - 1);
    value -= 2;
    return start + d / 2 * (std::sqrt(1 - value * value) + 1);
}
float linear(float start, float end, float value) {
    return start + (end - start) * std::clamp(value, 0.0f, 1.0f);
}
float spring(float start, float end, float value) {
    // The clamp also keeps the base of `pow` from going negative, which with a fractional exponent
    // would give NaN. At 1 the sine term vanishes and the weight is exactly 1.
    const float v = std::clamp(value, 0.0f, 1.0f);
    const float w =
        (std::sin(v * pi * (0.2f + 2.5f * v * v * v)) * std::pow(1 - v, 2.2f) + v) * (1 + 1.2f * (1 - v));
    return start + (end - start) * w;
}
float easeInBounce(float start, float end, float value) {
    const float d = end - start;
    // The out-bounce played backwards and upside down: progress 0 uses Bounce(1) = 1, which
    // cancels the change and leaves the start.
    return start + d - d * Bounce(1 - value);
}
float easeOutBounce(float start, float end, float value) {
    return start + (end - start) * Bounce(value);
}
float easeInOutBounce(float start, float end, float value) {
    const float d = end - start;
    // From 0 to 100 at progress 0.25, Bounce(0.5) is 0.765625, so the result is (100 - 76.5625) /
    // 2, about 11.72.
    if (value < 0.5f) return start + (d - d * Bounce(1 - value * 2)) / 2;
    return start + d * Bounce(value * 2 - 1) / 2 + d / 2;
}
float easeInBack(float start, float end, float value) {
    const float s = backOvershoot;
    // The last factor is negative until progress s / (s + 1), about 0.63, and until then the value
    // lies on the far side of the start.
    return start + (end - start) * value * value * ((s + 1) * value - s);
}
float easeOutBack(float start, float end, float value) {
    const float s = backOvershoot;
    value -= 1;
    return start + (end - start) * (value * value * ((s + 1) * value + s) + 1);
}
float easeInOutBack(float start, float end, float value) {
    // Each half covers only half the change, so the overshoot is enlarged to keep the dip near 10%
    // of the whole change.
    const float s = backOvershoot * 1.525f;
    const float d = end - start;
    value *= 2;
    if (value < 1) return start + d / 2 * (value * value * ((s + 1) * value - s));
    value -= 2;
    return start + d / 2 * (value * value * ((s + 1) * value + s) + 2);
}
float easeInElastic(float start, float end, float value) {
    const float d = end - start;
    // At 0 the formula leaves a small remainder of the wave, so the start is returned directly.
    if (value == 0) return start;
    if (value == 1) return end;
    value -= 1;
    return start - d * std::exp2(10 * value) * std::sin((value - elasticShift) * 2 * pi / elasticPeriod);
}
float easeOutElastic(float start, float end, float value) {
    const float d = end - start;
    if (value == 0) return start;
    if (value == 1) return end;
    return start + d + d * std::exp2(-10 * value) * std::sin((value - elasticShift) * 2 * pi / elasticPeriod);
}
float easeInOutElastic(float start, float end, float value) {
    const float d = end - start;
    if (value == 0) return start;
    if (value == 1) return end;
    // Progress now runs from -1 to 1. At 0 the shifted sine is -1, so both branches give the
    // middle of the range and join there.
    value = value * 2 - 1;
    const float wave = std::sin((value - elasticShift) * 2 * pi / elasticPeriod);
    if (value < 0) return start - d / 2 * std::exp2(10 * value) * wave;
    return start + d + d / 2 * std::exp2(-10 * value) * wave;
}
// Goes between two angles in degrees by the shorter way. From 350 to 10 the difference is -340, so
// it adds 20 * value: 360 halfway and 370 at the end, not wrapped back. Only one full turn is
// corrected, so angles should lie within one turn of each other.
float clerp(float start, float end, float value) {
    const float d = end - start;
    if (d < -180) return start + (360 - start + end) * value;
    if (d > 180) return start - (360 - end + start) * value;
    return start + d * value;
}
// A fading swing around 0 rather than a move to an end. The sine first peaks at progress 0.075,
// where the result is about 0.59 of the amplitude. At 1 a little of the wave would remain, hence
// the fixed 0.
float punch(float amplitude, float value) {
    if (value == 0 || value == 1) return 0;
    return amplitude * std::exp2(-10 * value) * std::sin(value * 2 * pi / elasticPeriod);
}

}  // namespace easing

namespace {

struct Named {
    const char* name;
    EasingFunction curve;
};
// An entry's index is its EaseType number, so inserting or reordering entries changes what
// existing numbers mean. Keep the size equal to the number of entries: a spare slot would have a
// null name, which the name lookup cannot read.
constexpr std::array<Named, 33> curves{{
    {"easeInQuad", easing::easeInQuad},
    {"easeOutQuad", easing::easeOutQuad},
    {"easeInOutQuad", easing::easeInOutQuad},
    {"easeInCubic", easing::easeInCubic},
    {"easeOutCubic", easing::easeOutCubic},
    {"easeInOutCubic", easing::easeInOutCubic},
    {"easeInQuart", easing::easeInQuart},
    {"easeOutQuart", easing::easeOutQuart},
    {"easeInOutQuart", easing::easeInOutQuart},
    {"easeInQuint", easing::easeInQuint},
    {"easeOutQuint", easing::easeOutQuint},
    {"easeInOutQuint", easing::easeInOutQuint},
    {"easeInSine", easing::easeInSine},
    {"easeOutSine", easing::easeOutSine},
    {"easeInOutSine", easing::easeInOutSine},
    {"easeInExpo", easing::easeInExpo},
    {"easeOutExpo", easing::easeOutExpo},
    {"easeInOutExpo", easing::easeInOutExpo},
    {"easeInCirc", easing::easeInCirc},
    {"easeOutCirc", easing::easeOutCirc},
    {"easeInOutCirc", easing::easeInOutCirc},
    {"linear", easing::linear},
    {"spring", easing::spring},
    {"easeInBounce", easing::easeInBounce},
    {"easeOutBounce", easing::easeOutBounce},
    {"easeInOutBounce", easing::easeInOutBounce},
    {"easeInBack", easing::easeInBack},
    {"easeOutBack", easing::easeOutBack},
    {"easeInOutBack", easing::easeInOutBack},
    {"easeInElastic", easing::easeInElastic},
    {"easeOutElastic", easing::easeOutElastic},
    {"easeInOutElastic", easing::easeInOutElastic},
    {"punch", nullptr},  // takes (amplitude, value): not a start-to-end curve
}};

bool SameName(std::string_view a, std::string_view b) {
    // Lengths are compared first because std::equal reads as many characters from `b` as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts are needed because tolower is undefined for negative char values other
               // than EOF.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Null stands both for a number outside the table and for "punch", the last entry at 32, whose
// different parameters mean it must be called directly.
EasingFunction GetEasingFunction(int easeType) {
    if (easeType < 0 || easeType >= static_cast<int>(curves.size())) return nullptr;
    return curves[static_cast<std::size_t>(easeType)].curve;
}

// Ignores case, so "EASEINQUAD" gives number 0. A name found here need not have a function:
// "punch" yields a type, yet GetEasingFunction returns null for it.
std::optional<EaseType> EaseTypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < curves.size(); ++i)
        if (SameName(curves[i].name, name)) return static_cast<EaseType>(i);
    return std::nullopt;
}

}  // namespace hbr::addons
