/*
 * Ties the stock slider to child objects found by path and draws its value as the scale of a state
 * image. A value change arrives through the stock event, redraws the fill and is then queued for
 * the scripts. Presses and releases run the stock handling first and are queued after it. An id of
 * 0 queues nothing, though the fill is still drawn.
 */
#include "ui/controls/k_slider.h"

#include "kiln/core/transform.h"
#include "services/events/gui_event_forwarder.h"
#include "ui/state/state_changeable.h"
#include "ui/state/state_facade.h"

namespace hbr::ui {
namespace {

constexpr std::string_view fillHolder = "Container_fillArea/Container_fillHolder";
constexpr std::string_view fillImage = "Container_fillArea/Container_fillHolder/Image_fill";
constexpr std::string_view handleHolder = "Container_handleArea/Container_handleHolder";

}  // namespace

void KSlider::Describe(kiln::TypeBuilder<KSlider>& type) {
    type.Field<&KSlider::_slicedFilled>("_slicedFilled");
}

void KSlider::Awake() {
    Slider::Awake();
    // The state holders show the states, not a tint or a sprite.
    SetTransition(Transition::None);
    // Without a holder the fill rect is left as it was.
    if (kiln::Sceno* holder = GetChild(fillHolder); holder && holder->rectTransform()) {
        _fillImageRect = holder->rectTransform();
        _fillImageRect->SetSizeDelta({0, 0});
        SetFillRect(_fillImageRect.Raw());
    }
    if (kiln::Sceno* handle = GetChild(handleHolder); handle && handle->rectTransform())
        SetHandleRect(handle->rectTransform());
    _fillImage = GetChildComponent<StateImage>(fillImage);
    if (!_fillImage) _fillImage = AddChildComponent<StateImage>(fillImage);
    DrawFill(value());
    // The qualified name is needed because this class's own onValueChanged hides the stock event.
    // Listening starts last, so nothing done during setup is queued.
    Slider::onValueChanged.AddListener(this, &KSlider::OnStockValueChanged);
}

void KSlider::OnEnable() {
    Slider::OnEnable();
    DrawFill(value());
}

void KSlider::DoStateTransition(SelectionState state, bool) {
    StateChangeableFacade::DoStateTransition(*this, state);
}

void KSlider::DrawFill(float v) {
    StateImage* image = _fillImage.Raw();
    if (!image) return;
    const bool horizontal = direction() == Direction::LeftToRight || direction() == Direction::RightToLeft;
    // Only the axis the slider runs along is scaled: at 0.25 a horizontal one gets (0.25, 1, 0), a
    // vertical one (1, 0.25, 0).
    image->SetScale(horizontal ? kiln::Vector3{v, 1, 0} : kiln::Vector3{1, v, 0});
    image->Align();
}

void KSlider::SetSlicedFilled(bool value) {
    StateImage* image = _fillImage.Raw();
    // Without an image the flag keeps its old value too.
    if (value == _slicedFilled || !image) return;
    _slicedFilled = value;
    DrawFill(1);
    image->SetSlicedFilled(value);
}

const std::shared_ptr<KSlider::ValueEvent>& KSlider::onValueChangedHandle() {
    onValueChanged();
    return _onValueChanged;
}

void KSlider::OnStockValueChanged(float v) {
    DrawFill(v);
    if (globalEventId > 0) GUIEventForwarder::AddUIFloatEvent(globalEventId, v);
}

void KSlider::OnPointerDown(kiln::ui::PointerEventData& data) {
    // Held because listeners run by the stock handling may destroy the slider; the id is read only
    // if it still exists.
    kiln::Ref<KSlider> self(this);
    Slider::OnPointerDown(data);
    if (self && globalDownEventId > 0) GUIEventForwarder::AddUIVoidEvent(globalDownEventId);
}

void KSlider::OnPointerUp(kiln::ui::PointerEventData& data) {
    kiln::Ref<KSlider> self(this);
    Selectable::OnPointerUp(data);
    if (self && globalUpEventId > 0) GUIEventForwarder::AddUIVoidEvent(globalUpEventId);
}

}  // namespace hbr::ui
