/*
 * Keeps one float within a range and mirrors it into the anchors of a fill and a handle rectangle.
 * Presses and drags are turned into a fraction of the track, then into a value, and end in Set,
 * which clamps, stores, redraws and only then notifies. Setters for the range or rounding pass the
 * stored value through Set again, so it follows the new limits.
 */
#include "kiln/ui/controls/slider.h"

#include <algorithm>
#include <cmath>

#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/ui/rect_transform_utility.h"

namespace kiln::ui {

namespace {

// Gives null for a null rectangle as well as for a parent that is no RectTransform, so callers
// need one check before placing or measuring.
RectTransform* ParentRect(RectTransform* rect) {
    if (!rect) return nullptr;
    Transform* parent = rect->parent();
    return parent ? dynamic_cast<RectTransform*>(parent) : nullptr;
}

}  // namespace

void Slider::Describe(TypeBuilder<Slider>& type) {
    type.Field<&Slider::fill>("fillRect")
        .Field<&Slider::handle>("handleRect")
        .Field<&Slider::directionValue>("direction")
        .Field<&Slider::minimum>("minValue")
        .Field<&Slider::maximum>("maxValue")
        .Field<&Slider::whole>("wholeNumbers")
        .Field<&Slider::current>("value")
        .Field<&Slider::onValueChanged>("onValueChanged");
}

RectTransform* Slider::fillRect() const {
    return fill.Raw();
}

void Slider::SetFillRect(RectTransform* value) {
    fill = value;
    UpdateVisuals();
}

RectTransform* Slider::handleRect() const {
    return handle.Raw();
}

void Slider::SetHandleRect(RectTransform* value) {
    handle = value;
    UpdateVisuals();
}

void Slider::SetDirection(Direction value) {
    directionValue = value;
    UpdateVisuals();
}

// Set returns early when the value still fits, yet its fraction has changed: 5 in 0 to 10 is 0.5,
// in -10 to 10 it is 0.75. Hence the separate UpdateVisuals.
void Slider::SetMinValue(float value) {
    minimum = value;
    Set(current, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float value) {
    maximum = value;
    Set(current, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool value) {
    whole = value;
    Set(current, true);
    UpdateVisuals();
}

float Slider::value() const {
    return whole ? std::round(current) : current;
}

// The tolerance grows with the limits, so a nearly empty range gives 0 instead of a division by
// almost nothing. A reversed range works too: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25.
float Slider::normalizedValue() const {
    if (std::abs(maximum - minimum) <= 1e-6f * std::max({1.0f, std::abs(maximum), std::abs(minimum)}))
        return 0;
    return std::clamp((value() - minimum) / (maximum - minimum), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float value) {
    SetValue(minimum + (maximum - minimum) * value);
}

float Slider::Clamped(float input) const {
    // A value that is no number keeps the slider at its minimum rather than poisoning the layout.
    if (!std::isfinite(input)) input = minimum;
    // std::clamp needs its lower bound first, and the minimum may exceed the maximum.
    float clamped = std::clamp(input, std::min(minimum, maximum), std::max(minimum, maximum));
    if (whole) clamped = std::round(clamped);
    return clamped;
}

// The value is stored and drawn before listeners run, so a listener that reads the slider sees the
// new state.
void Slider::Set(float input, bool sendCallback) {
    const float clamped = Clamped(input);
    if (clamped == current) return;
    current = clamped;
    UpdateVisuals();
    if (sendCallback) onValueChanged.Invoke(clamped);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Brings a stored value that lies outside the range back into it without raising the event.
    Set(current, false);
    UpdateVisuals();
}

// Only the anchors on the sliding axis carry the fraction; the other axis spans 0 to 1. At 0.25 a
// left-to-right fill covers 0 to 0.25, a right-to-left one 0.75 to 1 with its handle at 0.75.
void Slider::UpdateVisuals() {
    const float fraction = normalizedValue();
    const int along = axis();
    if (RectTransform* rect = fill.Raw(); rect && ParentRect(rect)) {
        Vector2 low(0), high(1);
        if (reverse())
            low[along] = 1 - fraction;
        else
            high[along] = fraction;
        if (rect->anchorMin() != low) rect->SetAnchorMin(low);
        if (rect->anchorMax() != high) rect->SetAnchorMax(high);
    }
    if (RectTransform* rect = handle.Raw(); rect && ParentRect(rect)) {
        Vector2 low(0), high(1);
        low[along] = high[along] = reverse() ? 1 - fraction : fraction;
        if (rect->anchorMin() != low) rect->SetAnchorMin(low);
        if (rect->anchorMax() != high) rect->SetAnchorMax(high);
    }
}

bool Slider::MayDrag(const PointerEventData& data) const {
    return IsActive() && IsInteractable() && data.button == InputButton::Left;
}

void Slider::OnPointerDown(PointerEventData& data) {
    if (!MayDrag(data)) return;
    Selectable::OnPointerDown(data);
    // Clears the grip of an earlier press, which would otherwise shift the jump below.
    offset = Vector2(0);
    RectTransform* held = handle.Raw();
    if (held && ParentRect(held) &&
        RectTransformUtility::RectangleContainsScreenPoint(*held, data.position, data.enterEventCamera())) {
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*held, data.position,
                                                                     data.pressEventCamera(), local))
            offset = local - held->rect().center();
    } else {
        // Away from the handle the value jumps to the press.
        UpdateDrag(data, data.pressEventCamera());
    }
}

void Slider::OnDrag(PointerEventData& data) {
    if (!MayDrag(data)) return;
    UpdateDrag(data, data.pressEventCamera());
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) {
    // The event system turns the threshold back on at each press, so it has to be switched off
    // here each time.
    data.useDragThreshold = false;
}

void Slider::UpdateDrag(const PointerEventData& data, const Camera* camera) {
    // The handle slides across its parent; without a handle the fill area is the track.
    RectTransform* track = ParentRect(handle.Raw());
    if (!track) track = ParentRect(fill.Raw());
    if (!track) return;
    const int along = axis();
    const Rect area = track->rect();
    const float length = along == 0 ? area.width : area.height;
    // Written as a negation so that a NaN length is turned away along with zero and negative ones,
    // before the division.
    if (!(length > 0)) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*track, data.position, camera, local))
        return;
    const float from = (along == 0 ? area.x : area.y);
    // On a track starting at -100 and 200 long, a point at 50 gives 150 / 200 = 0.75, or 0.25 when
    // reversed. Subtracting the grip offset keeps a held handle from jumping its centre to the
    // pointer.
    const float fraction = std::clamp(((local - offset)[along] - from) / length, 0.0f, 1.0f);
    SetNormalizedValue(reverse() ? 1 - fraction : fraction);
}

}  // namespace kiln::ui
