#pragma once
// One value eased from a start to an end over a time along one of the tween package's 32 curves (the
// curves themselves, and clerp and punch, are in addons/tween/easing.h). A utility for host code.

#include "addons/tween/easing.h"

namespace hbr::Misc {

class EaseUtil {
public:
    using EaseType = addons::EaseType;
    using EasingFunction = addons::EasingFunction;

    /// The curve of a type 0 to 31; null for punch and anything else.
    static EasingFunction GetEasingFunction(int easeType) { return addons::GetEasingFunction(easeType); }

    /// Starts over: from `start` to `to` in `time` seconds (at least 0.1) along the curve of `easeType`.
    /// Throws std::invalid_argument for a type without a curve (punch, or outside 0 to 31).
    void Begin(float start, float to, float time, int easeType);
    /// Advances by `dt` seconds; `v` is the end value, and the result true, once the time is up.
    bool Update(float dt, float& v);

    EasingFunction ease = nullptr;
    float start = 0;
    float to = 0;
    float time = 0.1f;  ///< Seconds.
    float revTime = 1;  ///< 1 / time.
    float curTime = 0;  ///< Seconds since Begin.
};

}  // namespace hbr::Misc
