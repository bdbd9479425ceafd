#include "scene/misc/ease_util.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace hbr::Misc {

void EaseUtil::Begin(float from, float target, float seconds, int easeType) {
    EasingFunction curve = GetEasingFunction(easeType);
    if (!curve) throw std::invalid_argument("no easing curve has the type " + std::to_string(easeType));
    ease = curve;
    start = from;
    to = target;
    // A duration that is not a number becomes the shortest one, like any shorter one.
    time = std::max(0.1f, seconds);
    revTime = 1 / time;
    curTime = 0;
}

bool EaseUtil::Update(float dt, float& v) {
    curTime += dt;
    if (curTime >= time || !ease) {
        v = to;
        return true;
    }
    v = ease(start, to, curTime * revTime);
    return false;
}

}  // namespace hbr::Misc
