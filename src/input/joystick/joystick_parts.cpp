/*
 * Passes pointer events on to a VextJoystick and mirrors that stick's own events in the scene. The
 * touch area forwards press, drag and release, while a button queues its own records in
 * EventCenter on a press and hands drags and the release to the stick on its parent. The two
 * visual components hook the stick's events in Start and must take the same hooks off in
 * OnDestroy.
 */
#include "input/joystick/joystick_parts.h"

#include <cmath>

#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/ui/graphic.h"
#include "services/events/event_center.h"

namespace hbr {

// ---- VextJoystickInput ----

void VextJoystickInput::Describe(kiln::TypeBuilder<VextJoystickInput>& type) {
    type.Field<&VextJoystickInput::joystick>("joystick");
}

void VextJoystickInput::OnPointerDown(kiln::ui::PointerEventData& data) {
    // The size has to arrive before the press, because the stick's OnPointerDown clamps its base
    // to maxPoint at once. An area without a rect transform leaves the stick's earlier limit in
    // force.
    if (const kiln::RectTransform* area = sceno().rectTransform()) joystick->maxPoint = area->sizeDelta();
    joystick->OnPointerDown(data);
}

void VextJoystickInput::OnDrag(kiln::ui::PointerEventData& data) {
    joystick->OnDrag(data);
}

void VextJoystickInput::OnPointerUp(kiln::ui::PointerEventData& data) {
    joystick->OnPointerUp(data);
}

// ---- JoystickBtn ----

void JoystickBtn::Describe(kiln::TypeBuilder<JoystickBtn>& type) {
    type.Field<&JoystickBtn::down>("down").Field<&JoystickBtn::select>("select").Field<&JoystickBtn::dir>(
        "dir");
}

VextJoystick* JoystickBtn::ParentStick() const {
    const kiln::Transform* parent = transform().parent();
    return parent ? parent->Owner()->GetComponent<VextJoystick>() : nullptr;
}

void JoystickBtn::OnPointerDown(kiln::ui::PointerEventData&) {
    if (down) down->SetActive(true);
    if (select) select->SetActive(true);
    EventCenter::AddJoystickStartEvent();
    EventCenter::AddJoystickMoveEvent({dir.x, dir.y, 0});
}

void JoystickBtn::OnPointerUp(kiln::ui::PointerEventData& data) {
    if (down) down->SetActive(false);
    // A still release hides `select`; a release in motion keeps it shown and queues the end here.
    if (data.IsPointerMoving())
        EventCenter::AddJoystickEndEvent();
    else if (select)
        select->SetActive(false);
    // The stick is released in both cases, which recentres its thumb and raises onTouchUp.
    if (VextJoystick* stick = ParentStick()) stick->OnPointerUp(data);
}

// The button's press is not forwarded, so the stick's base has not moved and the thumb leans from
// where it stands. A hidden stick ignores the drag.
void JoystickBtn::OnDrag(kiln::ui::PointerEventData& data) {
    if (down) down->SetActive(false);
    if (VextJoystick* stick = ParentStick()) stick->OnDrag(data);
}

// ---- JoystickDirection ----

void JoystickDirection::Describe(kiln::TypeBuilder<JoystickDirection>& type) {
    type.Field<&JoystickDirection::direction>("direction")
        .Field<&JoystickDirection::background>("background");
}

void JoystickDirection::Start() {
    joystick = GetComponent<VextJoystick>();
    if (kiln::Transform* thumb = transform().Find("Thumb"))
        img = thumb->Owner()->GetComponent<kiln::ui::Graphic>();
    if (joystick) {
        joystick->onMoveStart.Add(this, &JoystickDirection::OnMoveStart);
        joystick->onTouchUp.Add(this, &JoystickDirection::OnTouchUp);
        joystick->onMove.Add(this, &JoystickDirection::OnMove);
    }
    SetThumbAlpha(0.5f);
}

void JoystickDirection::OnDestroy() {
    // `joystick` is set in Start, so a component destroyed before that has no hooks to take off.
    if (!joystick) return;
    joystick->onMoveStart.Remove(this, &JoystickDirection::OnMoveStart);
    joystick->onTouchUp.Remove(this, &JoystickDirection::OnTouchUp);
    joystick->onMove.Remove(this, &JoystickDirection::OnMove);
}

void JoystickDirection::OnMoveStart() {
    if (!joystick->visible()) return;
    if (direction) direction->SetActive(true);
    if (background) background->SetActive(true);
    SetThumbAlpha(1);
}

// Checks no visibility, unlike OnMoveStart: a dynamic stick has already hidden itself when it
// raises onTouchUp, and a check would leave the arrow on.
void JoystickDirection::OnTouchUp() {
    if (direction) direction->SetActive(false);
    if (background) background->SetActive(false);
    SetThumbAlpha(0.5f);
}

void JoystickDirection::OnMove(kiln::Vector2 stick) {
    if (!direction) return;
    const float length = std::sqrt(stick.x * stick.x + stick.y * stick.y);
    // A stick at rest has no direction; the negated test also turns away NaN.
    if (!(length > 1e-5f) || !std::isfinite(length)) return;
    // The turn about z that takes the up vector (0, 1) to the stick's direction.
    const float degrees = std::atan2(-stick.x, stick.y) * 180 / static_cast<float>(M_PI);
    // A push to the right, (1, 0), gives -90 degrees, one to the left 90, and straight up 0.
    direction->transform().SetRotation(kiln::math::AngleAxis(degrees, {0, 0, 1}));
}

void JoystickDirection::SetThumbAlpha(float alpha) {
    if (!img) return;
    kiln::Color color = img->color();
    color.a = alpha;
    img->SetColor(color);
}

// ---- JoystickState ----

void JoystickState::Describe(kiln::TypeBuilder<JoystickState>& type) {
    type.Field<&JoystickState::move>("move");
}

void JoystickState::Start() {
    joystick = GetComponent<VextJoystick>();
    if (!joystick) return;
    joystick->onMoveStart.Add(this, &JoystickState::OnMoveStart);
    joystick->onTouchUp.Add(this, &JoystickState::OnTouchUp);
}

void JoystickState::OnDestroy() {
    if (!joystick) return;
    joystick->onMoveStart.Remove(this, &JoystickState::OnMoveStart);
    joystick->onTouchUp.Remove(this, &JoystickState::OnTouchUp);
}

void JoystickState::OnMoveStart() {
    if (joystick->visible() && move) move->SetActive(true);
}

void JoystickState::OnTouchUp() {
    if (move) move->SetActive(false);
}

}  // namespace hbr
