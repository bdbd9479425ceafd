/*
 * Keeps a curve's keys in time order and turns a time into a value. The constructor sorts what it
 * is given and AddKey inserts at the sorted place, because Evaluate finds its segment by binary
 * search. Evaluate first brings a time outside the keys back among them with WrapTime, counted
 * from the first key, and then blends the two keys around it.
 */
#include "kiln/anim/curve.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "kiln/core/type.h"

namespace kiln {

void Keyframe::Describe(TypeBuilder<Keyframe>& type) {
    type.Field<&Keyframe::time>("time")
        .Field<&Keyframe::value>("value")
        .Field<&Keyframe::inTangent>("inTangent")
        .Field<&Keyframe::outTangent>("outTangent");
}

void AnimationCurve::Describe(TypeBuilder<AnimationCurve>& type) {
    type.Field<&AnimationCurve::keyList>("keys")
        .Field<&AnimationCurve::preWrapMode>("preWrapMode")
        .Field<&AnimationCurve::postWrapMode>("postWrapMode");
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keyList(std::move(keys)) {
    Sort();
}

void AnimationCurve::Sort() {
    // Stable, so keys that share a time keep their given order: two keys at 1 s among others make
    // a jump from the first one's value to the second's.
    std::stable_sort(keyList.begin(), keyList.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

int AnimationCurve::AddKey(Keyframe key) {
    // Finds the first key not earlier than the new one, which is either the duplicate or the place
    // to insert. With keys at 0, 1 and 2, adding 1.5 returns 2, and adding 1 changes nothing.
    auto at = std::lower_bound(keyList.begin(), keyList.end(), key.time,
                               [](const Keyframe& k, float time) { return k.time < time; });
    if (at != keyList.end() && at->time == key.time) return -1;
    const auto added = keyList.insert(at, key);
    return static_cast<int>(added - keyList.begin());
}

int AnimationCurve::AddKey(float time, float value) {
    return AddKey(Keyframe{time, value, 0, 0});
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) throw std::out_of_range("no key at index " + std::to_string(index));
    keyList.erase(keyList.begin() + index);
}

const Keyframe& AnimationCurve::operator[](int index) const {
    if (index < 0 || index >= length()) throw std::out_of_range("no key at index " + std::to_string(index));
    return keyList[static_cast<std::size_t>(index)];
}

float WrapTime(float time, float length, WrapMode mode) {
    if (!(length > 0) || !std::isfinite(time)) return 0;
    switch (mode) {
        case WrapMode::Loop: {
            // fmod keeps the sign of `time`, so a negative result is moved up by one length: -0.5
            // in a length of 2 gives 1.5.
            const float wrapped = std::fmod(time, length);
            return wrapped < 0 ? wrapped + length : wrapped;
        }
        case WrapMode::PingPong: {
            // One period is there and back. With a length of 2, time 3 gives 4 - 3 = 1, and -0.5
            // becomes 3.5 and then 0.5.
            float wrapped = std::fmod(time, 2 * length);
            if (wrapped < 0) wrapped += 2 * length;
            return wrapped > length ? 2 * length - wrapped : wrapped;
        }
        default: return std::clamp(time, 0.0f, length);
    }
}

float AnimationCurve::Evaluate(float time) const {
    if (keyList.empty()) return 0;
    const Keyframe& first = keyList.front();
    const Keyframe& last = keyList.back();
    if (keyList.size() == 1 || !(last.time > first.time)) return first.value;
    const float span = last.time - first.time;
    // WrapTime counts from 0, so the first key's time is taken off and added back. For keys from 1
    // to 3 under Loop, -0.5 becomes -1.5, wraps to 0.5 and ends at 1.5.
    if (time < first.time)
        time = first.time + WrapTime(time - first.time, span, preWrapMode);
    else if (time > last.time)
        time = first.time + WrapTime(time - first.time, span, postWrapMode);
    // A NaN fails both comparisons above and is stopped here, before the search.
    if (!std::isfinite(time)) return first.value;

    // The segment whose end is the first key after `time`.
    auto next = std::upper_bound(keyList.begin(), keyList.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    if (next == keyList.end()) return last.value;
    if (next == keyList.begin()) return first.value;
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float dt = b.time - a.time;
    if (!(dt > 0)) return b.value;
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    // `s` runs from 0 to 1 over the segment while tangents are per second, hence the factor `dt`.
    // From 0 at 0 s to 4 at 2 s with flat tangents, time 0.5 gives s = 0.25, h01 = 0.15625 and the
    // value 0.625.
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace kiln
