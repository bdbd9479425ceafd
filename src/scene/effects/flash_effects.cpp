/*
 * Turns elapsed time into a shader float that leaves its start value for a target and comes back.
 * Init goes first, because Configure fetches the manager through which Show and Stop reach the
 * effect stack; without one they do nothing. Update advances curHitTime, and the manager's
 * LateUpdate then asks the effect on top for its value through SetProperty, with the start block
 * as the base. R5HitEffect stops itself after one run, while R5BaTiEffect wraps its clock to 0
 * until Reset.
 */
#include "scene/effects/flash_effects.h"

#include <algorithm>

#include "kiln/core/sceno.h"
#include "kiln/core/time.h"

namespace hbr {
namespace {

/// How far `elapsed` is into a stretch of `length` seconds; a stretch of no length is already done,
/// so that times of 0 never divide 0 by 0.
float Progress(float elapsed, float length) {
    return length > 0 ? elapsed / length : 1.0f;
}

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

void FlashEffect::Describe(kiln::TypeBuilder<FlashEffect>& type) {
    type.Field<&FlashEffect::key>("key")
        .Field<&FlashEffect::targetValue>("targetValue")
        .Field<&FlashEffect::needTime>("needTime")
        .Field<&FlashEffect::recoverTime>("recoverTime")
        .Field<&FlashEffect::changeColor>("changeColor")
        .Field<&FlashEffect::colorKey>("colorKey")
        .Field<&FlashEffect::targetColor>("targetColor");
}

void FlashEffect::SetColor(bool change, std::string_view name, float r, float g, float b, float a) {
    changeColor = change;
    colorKey = name;
    targetColor = kiln::Color{r, g, b, a};
}

void FlashEffect::Configure(std::string_view name, float target, float need, float recover) {
    emgr = GetComponent<R5MaterialEffectMgr>();
    key = name;
    targetValue = target;
    needTime = need;
    recoverTime = recover;
}

// ---- the hit flash ----

void R5HitEffect::Describe(kiln::TypeBuilder<R5HitEffect>& type) {
    type.Field<&R5HitEffect::lastTime>("lastTime");
}

void R5HitEffect::Init(std::string_view name, float target, float need, float recover, float last) {
    Configure(name, target, need, recover);
    lastTime = last;
}

void R5HitEffect::ShowHit() {
    // With needTime 0.1, a hit from 0.08 s on sets the clock back to 0, while one at 0.05 s lets
    // the ramp go on. A shown flash returns below, since StartEffect would give it a second stack
    // entry.
    if (curHitTime >= 0.8f * needTime) curHitTime = 0;
    if (showHit) return;
    curHitTime = 0;
    showHit = true;
    Show();
}

void R5HitEffect::Reset() {
    if (!showHit) return;
    showHit = false;
    Stop();
}

void R5HitEffect::Update() {
    if (!showHit) return;
    curHitTime += kiln::Time::deltaTime();
    if (curHitTime >= needTime + recoverTime + lastTime) {
        showHit = false;
        Stop();
    }
}

void R5HitEffect::SetProperty(const kiln::MaterialPropertyBlock& start, kiln::MaterialPropertyBlock& block) {
    const float a = start.GetFloat(key);
    if (changeColor) block.SetColor(colorKey, targetColor);
    const float t = curHitTime;
    float value;
    // From 0 to a target of 1 with all three times at 0.1, 0.05 s gives 0.5, 0.15 s gives 1 and
    // 0.25 s gives 0.5 again. The ramps are clamped but the hold is not: a target of -2 from 0
    // stays at 0 on the ramps and is -2 while held.
    if (t < needTime)
        value = Clamp01(a + Progress(t, needTime) * (targetValue - a));
    else if (t <= needTime + lastTime)
        value = targetValue;
    else
        value = Clamp01(a + (targetValue - a) * (1 - Progress(t - needTime - lastTime, recoverTime)));
    block.SetFloat(key, value);
}

// ---- the super-armour flash ----

void R5BaTiEffect::Init(std::string_view name, float target, float need, float recover) {
    Configure(name, target, need, recover);
}

void R5BaTiEffect::ShowBaTi() {
    if (curHitTime >= 0.8f * needTime) curHitTime = 0;
    if (show) return;
    show = true;
    Show();
}

void R5BaTiEffect::Reset() {
    if (!show) return;
    show = false;
    Stop();
}

void R5BaTiEffect::Update() {
    if (!show) return;
    curHitTime += kiln::Time::deltaTime();
    // The clock restarts at 0 and drops the overshoot. With both times 0 it stays at 0, where
    // SetProperty yields the target.
    if (curHitTime >= needTime + recoverTime) curHitTime = 0;
}

void R5BaTiEffect::SetProperty(const kiln::MaterialPropertyBlock& start, kiln::MaterialPropertyBlock& block) {
    const float a = start.GetFloat(key);
    const float t = curHitTime;
    const float value = t <= needTime ? a + Progress(t, needTime) * (targetValue - a)
                                      : a + (targetValue - a) * (1 - Progress(t - needTime, recoverTime));
    block.SetFloat(key, value);
    if (changeColor) block.SetColor(colorKey, targetColor);
}

}  // namespace hbr
