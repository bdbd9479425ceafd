/*
 * Turns pointer and fixed-step callbacks into calls to three listener lists. The press sets
 * is_long_tap and zeroes time, FixedUpdate repeats while the flag is set, and the release clears
 * it.
 */
#include "ui/pointer/long_tap.h"

#include "kiln/core/time.h"
#include "kiln/core/transform.h"

namespace hbr {

void LongTap::Describe(kiln::TypeBuilder<LongTap>& type) {
    type.Field<&LongTap::BtnDwn>("BtnDwn").Field<&LongTap::BtnUp>("BtnUp");
}

void LongTap::AddLongTapStartListener(Callback callback) {
    LongTapStartCbs.push_back(std::move(callback));
}

void LongTap::AddLongTapListener(Callback callback) {
    LongTapCbs.push_back(std::move(callback));
}

void LongTap::AddLongTapEndListener(Callback callback) {
    LongTapEndCbs.push_back(std::move(callback));
}

// The count is taken first, so a listener added during the run waits for the next one. Empty
// callbacks are skipped, since calling one throws.
void LongTap::Run(const std::deque<Callback>& listeners) {
    const std::size_t count = listeners.size();
    for (std::size_t i = 0; i < count; ++i)
        if (listeners[i]) listeners[i]();
}

void LongTap::SetScale(float scale) {
    if (scale > 0) transform().SetLocalScale({scale, scale, scale});
}

void LongTap::OnPointerDown(kiln::ui::PointerEventData& data) {
    is_long_tap = true;
    position = data.position;
    // FixedUpdate adds to time between presses too, so each press must start from zero.
    time = 0;
    Run(LongTapStartCbs);
    SetScale(BtnDwn);
}

void LongTap::FixedUpdate() {
    time += kiln::Time::fixedDeltaTime();
    // The bound is strict: with steps of 0.125, the fourth gives 0.5 and does nothing, the fifth
    // fires.
    if (time > TIME_BAR && is_long_tap) {
        time = 0;
        Run(LongTapCbs);
    }
}

void LongTap::OnPointerUp(kiln::ui::PointerEventData&) {
    is_long_tap = false;
    Run(LongTapEndCbs);
    SetScale(BtnUp);
}

void LongTap::OnPointerEnter(kiln::ui::PointerEventData&) {
    is_exit = false;
}

void LongTap::OnPointerExit(kiln::ui::PointerEventData&) {
    is_exit = true;
}

}  // namespace hbr
