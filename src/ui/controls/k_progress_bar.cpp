#include "ui/controls/k_progress_bar.h"

#include <algorithm>
#include <cmath>

#include "ui/state/state_changeable.h"

namespace hbr::ui {

void KProgressBar::Describe(kiln::TypeBuilder<KProgressBar>& type) {
    type.Field<&KProgressBar::_value>("_value").Field<&KProgressBar::_slicedFilled>("_slicedFilled");
}

void KProgressBar::Awake() {
    KContainer::Awake();
    _bar = GetChildComponent<StateImage>("Image_bar");
    if (!_bar) _bar = AddChildComponent<StateImage>("Image_bar");
    if (StateImage* bar = _bar.Raw()) bar->SetSlicedFilled(_slicedFilled);
    Draw();
}

void KProgressBar::OnEnable() {
    KContainer::OnEnable();
    // A hidden bar's images take no fill: a value set meanwhile is drawn now.
    Draw();
}

void KProgressBar::Draw() {
    StateImage* bar = _bar.Raw();
    if (!bar) return;
    bar->SetScale({_value, 1, 1});
    bar->Align();
}

void KProgressBar::SetValue(float v) {
    // Not a number has no place on the bar, nor a percent to read back.
    if (v == _value || std::isnan(v)) return;
    _value = std::clamp(v, 0.0f, 1.0f);
    Draw();
}

std::int32_t KProgressBar::Percent() const {
    // The default rounding mode sends halves to the even neighbour.
    return static_cast<std::int32_t>(std::nearbyint(_value * 100));
}

void KProgressBar::SetSlicedFilled(bool value) {
    if (value == _slicedFilled) return;
    _slicedFilled = value;
    if (StateImage* bar = _bar.Raw()) bar->SetSlicedFilled(value);
}

}  // namespace hbr::ui
