/*
 * Turns touches into a thumb offset, and the offset into start, move and end events. The pointer
 * handlers place the base and store the offset in thumbPosition; UpdateControlState divides it by
 * the reach, feeds both axes and raises onMoveStart and onMove from their values. A release,
 * disabling and a ReSet during a drag end in PointerUp, which resets the state and raises
 * onTouchUp. A dynamic stick stays hidden until a new touch in its area brings it up.
 */
#include "input/joystick/vext_joystick.h"

#include <cmath>

#include "input/screen_space.h"
#include "kiln/core/application.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/input/input.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/graphic.h"

namespace hbr {

void VextJoystick::Describe(kiln::TypeBuilder<VextJoystick>& type) {
    type.Field<&VextJoystick::joystickType>("joystickType")
        .Field<&VextJoystick::allowJoystickOverTouchPad>("allowJoystickOverTouchPad")
        .Field<&VextJoystick::radiusBase>("radiusBase")
        .Field<&VextJoystick::axisX>("axisX")
        .Field<&VextJoystick::axisY>("axisY")
        .Field<&VextJoystick::thumb>("thumb")
        .Field<&VextJoystick::joystickArea>("joystickArea")
        .Field<&VextJoystick::userArea>("userArea")
        .Field<&VextJoystick::radius>("radius");
}

kiln::Camera* VextJoystick::CanvasCamera() const {
    return screen_space::CameraOf(cachedRootCanvas());
}

const kiln::RectTransform* VextJoystick::CanvasRect() const {
    kiln::ui::Canvas* canvas = cachedRootCanvas();
    return canvas ? canvas->sceno().rectTransform() : nullptr;
}

void VextJoystick::Awake() {
    TouchControl::Awake();
    ground = sceno().rectTransform();
    if (!ground) throw kiln::NullReference("a VextJoystick needs a rect transform");
    // PointerUp returns the base to this spot. maxPoint below is a first limit, which a touch area
    // replaces on a press.
    bornPos = ground->anchoredPosition();
    maxPoint = bornPos + ground->sizeDelta() * 0.5f;
    kiln::Sceno* root = transform().root().Owner();
    canvasScaler = root ? root->GetComponent<kiln::ui::CanvasScaler>() : nullptr;
    if (kiln::Transform* image = transform().Find("Image")) img = image->Owner()->rectTransform();
    // Centred anchors let ShowUnderNewTouch use a canvas point, negative on the left half,
    // directly as the anchored position.
    if (joystickType == JoystickType::Dynamic) {
        ground->SetAnchorMin({0.5f, 0.5f});
        ground->SetAnchorMax({0.5f, 0.5f});
        transform().SetAsLastSibling();
        SetVisible(false);
    }
}

void VextJoystick::Start() {
    tmpAxis = OldTmpAxis = kiln::Vector2(0);
    axisX.InitAxis();
    axisY.InitAxis();
}

void VextJoystick::OnDisable() {
    try {
        // A stick disabled under the finger would otherwise keep its drag state and offset.
        PointerUp();
    } catch (const std::exception& error) {
        kiln::debug::Error(error.what(), this);
    }
}

void VextJoystick::OnPointerEnter(kiln::ui::PointerEventData& data) {
    if (joystickType != JoystickType::Dynamic) return;
    // Makes this object the target of the pointer's press and drag, so that later drags and the
    // release arrive here. isDynamicActif limits this to one takeover until PointerUp.
    if (!isDynamicActif && activated()) {
        data.pointerDrag = &sceno();
        data.pointerPress = &sceno();
        isDynamicActif = true;
    }
    if (!data.eligibleForClick) PointerUp();
}

void VextJoystick::OnPointerDown(kiln::ui::PointerEventData& data) {
    // The base moves first, so ProcessDrag measures from its new place and the thumb leans just as
    // far as the finger lies off it. `dragging` waits for the first OnDrag.
    SetScreenPos(data.position);
    onTouchStart.Raise();
    ProcessDrag(data.position);
}

void VextJoystick::OnBeginDrag(kiln::ui::PointerEventData&) {}

void VextJoystick::OnDrag(kiln::ui::PointerEventData& data) {
    if (!visible()) return;
    dragging = true;
    ProcessDrag(data.position);
}

void VextJoystick::OnPointerUp(kiln::ui::PointerEventData&) {
    PointerUp();
}

void VextJoystick::SetScreenPos(kiln::Vector2 pos) {
    const kiln::RectTransform* canvasRect = CanvasRect();
    kiln::Vector2 point;
    if (ground && canvasRect && screen_space::ToLocalPoint(*canvasRect, pos, CanvasCamera(), point)) {
        ground->SetLocalPosition({point.x, point.y, ground->localPosition().z});
        // The whole "Image" child stays inside 0 to maxPoint.
        const kiln::Vector2 half = img ? img->sizeDelta() * 0.5f : kiln::Vector2(0);
        kiln::Vector2 at = ground->anchoredPosition();
        // With maxPoint.x 400 and an image 100 wide, x stays within 50 to 350. The upper limit is
        // applied last and wins where the area is narrower than the image.
        at.x = std::min(std::max(at.x, half.x), maxPoint.x - half.x);
        at.y = std::min(std::max(at.y, half.y), maxPoint.y - half.y);
        ground->SetAnchoredPosition(at);
    }
    if (thumb) thumb->SetAnchoredPosition({0, 0});
}

void VextJoystick::ReSet() {
    if (dragging) PointerUp();
}

float VextJoystick::GetRadius() const {
    if (radius > 0) return static_cast<float>(radius);
    if (!ground) return 0;
    const kiln::Vector2 size = ground->sizeDelta();
    // A rectangle narrower than its anchors has a negative size delta: such a stick has no reach.
    return std::max(0.0f, (radiusBase == RadiusBase::Width ? size.x : size.y) * 0.5f);
}

int VextJoystick::GetTouchCount() {
    return kiln::Input::touchCount();
}

void VextJoystick::ProcessDrag(kiln::Vector2 screenPos) {
    // thumbPosition feeds the axes in each update, and a NaN stored there would stay in an axis
    // with inertia for good.
    if (!std::isfinite(screenPos.x) || !std::isfinite(screenPos.y)) return;
    const float reach = GetRadius();
    const kiln::Vector2 centre = screen_space::FromWorld(CanvasCamera(), transform().position());
    float scale = 1;
    if (canvasScaler && kiln::Screen::width() > 0 && kiln::Screen::height() > 0) {
        const kiln::Vector2 reference = canvasScaler->referenceResolution;
        // Screen pixels to canvas units, averaged over both directions: a 1920 by 1080 reference
        // on a 960 by 540 screen gives 2, so 30 pixels become 60 units.
        scale = (reference.x / static_cast<float>(kiln::Screen::width()) +
                 reference.y / static_cast<float>(kiln::Screen::height())) *
                0.5f;
    }
    kiln::Vector2 offset = (screenPos - centre) * scale;
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    // Dropped before the length limit, so the other axis keeps the full reach: (300, 100) with x
    // off and a reach of 100 ends as (0, 100), not about (0, 32).
    if (!axisX.enable) offset.x = 0;
    if (!axisY.enable) offset.y = 0;
    // Limits the thumb to a circle: (120, 90) has length 150 and becomes (80, 60) at a reach of
    // 100.
    if (glm::length(offset) > reach) offset = screen_space::Normalised(offset) * reach;
    thumbPosition = offset;
    if (thumb) thumb->SetAnchoredPosition(offset);
}

void VextJoystick::PointerUp() {
    dragging = false;
    thumbPosition = kiln::Vector2(0);
    if (thumb) thumb->SetAnchoredPosition({0, 0});
    if (ground) ground->SetAnchoredPosition(bornPos);
    axisX.axisState = VextAxis::AxisState::None;
    axisY.axisState = VextAxis::AxisState::None;
    // If either axis has inertia, both keep their values for UpdateControlState to run down.
    // Otherwise they rest at once, so that a new push counts as a start even before the next
    // update.
    if (!axisX.isEnertia && !axisY.isEnertia) {
        axisX.ResetAxis();
        axisY.ResetAxis();
        tmpAxis = OldTmpAxis = kiln::Vector2(0);
    }
    if (joystickType == JoystickType::Dynamic) {
        SetVisible(false);
        isDynamicActif = false;
    }
    // Raised last, so listeners find the stick already reset and a throwing one cannot leave it
    // half released.
    try {
        onTouchUp.Raise();
    } catch (const std::exception& error) {
        kiln::debug::Exception(error, this);
    }
}

bool VextJoystick::InArea(kiln::Vector2 screenPoint, kiln::Vector2& canvasPoint) const {
    const kiln::RectTransform* root = CanvasRect();
    if (!root) return false;
    const kiln::RectTransform& canvasRect = *root;
    if (joystickArea == JoystickArea::UserDefined) {
        return userArea && screen_space::Contains(*userArea, screenPoint, CanvasCamera()) &&
               screen_space::ToLocalPoint(canvasRect, screenPoint, CanvasCamera(), canvasPoint);
    }
    if (!screen_space::ToLocalPoint(canvasRect, screenPoint, nullptr, canvasPoint)) return false;
    const kiln::Vector2 p = canvasPoint;
    switch (joystickArea) {
        case JoystickArea::FullScreen: return true;
        case JoystickArea::Left: return p.x < 0;
        case JoystickArea::Right: return p.x > 0;
        case JoystickArea::Top: return p.y > 0;
        case JoystickArea::Bottom: return p.y < 0;
        case JoystickArea::TopLeft: return p.y > 0 && p.x < 0;
        case JoystickArea::TopRight: return p.y > 0 && p.x > 0;
        case JoystickArea::BottomLeft: return p.y < 0 && p.x < 0;
        case JoystickArea::BottomRight: return p.y < 0 && p.x > 0;
        case JoystickArea::UserDefined: break;
    }
    return false;
}

void VextJoystick::ShowUnderNewTouch() {
    for (const kiln::Touch& touch : kiln::Input::touches()) {
        if (touch.phase != kiln::TouchPhase::Began) continue;
        kiln::Vector2 point;
        if (!InArea(touch.position, point)) continue;
        // Only where no other UI element lies under the finger.
        if (!UIRaycast(touch.position) && ground) {
            ground->SetAnchoredPosition(point);
            SetVisible(true);
        }
        // The first new touch in the area decides; if another element lies under it, later touches
        // of this frame are not tried.
        return;
    }
}

void VextJoystick::UpdateControlState() {
    if (joystickType == JoystickType::Dynamic && !visible() && activated()) ShowUnderNewTouch();

    // Must be saved before UpdateAxis overwrites the values: the start of a move and the threshold
    // crossings in UpdateState are found by comparing with it.
    OldTmpAxis = {axisX.axisValue, axisY.axisValue};
    // A stick without reach reports rest rather than a division by zero.
    const float reach = GetRadius();
    tmpAxis = reach > 0 ? thumbPosition / reach : kiln::Vector2(0);

    axisX.UpdateAxis(tmpAxis.x, dragging, ControlType::Joystick, true);
    axisY.UpdateAxis(tmpAxis.y, dragging, ControlType::Joystick, true);
    axisX.DoGravity();
    axisY.DoGravity();

    const bool moving = axisX.axisValue != 0 || axisY.axisValue != 0;
    // The start comes before the first onMove of the same frame. With inertia, onMove can go on
    // after onTouchUp until the values reach 0.
    if (moving && OldTmpAxis == kiln::Vector2(0)) onMoveStart.Raise();
    if (moving) {
        using State = VextAxis::AxisState;
        // axisState is still last frame's here, so an axis set to Down acts once, in the frame
        // after the crossing.
        if (axisX.actionOn == VextAxis::ActionOn::Press ||
            (axisX.axisState == State::DownLeft || axisX.axisState == State::DownRight))
            axisX.DoDirectAction();
        if (axisY.actionOn == VextAxis::ActionOn::Press ||
            (axisY.axisState == State::DownUp || axisY.axisState == State::DownDown))
            axisY.DoDirectAction();
        onMove.Raise({axisX.axisValue, axisY.axisValue});
    }

    UpdateState(axisX, OldTmpAxis.x, true);
    UpdateState(axisY, OldTmpAxis.y, false);
}

// At a threshold of 0.5, values of 0.4, 0.6, 0.7, 0.3 and 0 give DownRight at 0.6, PressRight at
// 0.7 and 0.3, and None at 0. A jump from -0.6 to 0.6 goes straight to PressRight, without a Down.
void VextJoystick::UpdateState(VextAxis& axis, float oldValue, bool horizontal) const {
    using State = VextAxis::AxisState;
    // UpdateAxis has already inverted the value; turning it back names the side the stick is
    // really pushed to.
    const float side = (axis.invertedAxis ? -1.0f : 1.0f) * axis.axisValue;
    if (std::abs(oldValue) < axis.axisThreshold && axis.axisThreshold <= std::abs(axis.axisValue)) {
        axis.axisState = side > 0   ? (horizontal ? State::DownRight : State::DownUp)
                         : side < 0 ? (horizontal ? State::DownLeft : State::DownDown)
                                    : State::None;
    } else if (axis.axisState != State::None) {
        axis.axisState = side > 0   ? (horizontal ? State::PressRight : State::PressUp)
                         : side < 0 ? (horizontal ? State::PressLeft : State::PressDown)
                                    : State::None;
    }
}

void VextJoystick::OnVisibilityChanged() {
    // Switches the graphics off, not the objects, so a hidden dynamic stick can go on watching for
    // its touch.
    if (auto* own = GetComponent<kiln::ui::Graphic>()) own->SetEnabled(visible());
    if (thumb)
        if (auto* image = thumb->Owner()->GetComponent<kiln::ui::Graphic>()) image->SetEnabled(visible());
    OnActivatedChanged();
}

void VextJoystick::OnActivatedChanged() {
    if (auto* group = GetComponent<kiln::ui::CanvasGroup>()) group->blocksRaycasts = activated();
}

}  // namespace hbr
