/*
 * Turns drags, wheel steps and leftover speed into moves of a content rectangle's anchored
 * position, and tells listeners when it has moved. UpdateBounds measures the view and the content
 * as boxes in the viewport's space; CalculateOffset and the normalized positions work from those
 * boxes, so they must be fresh before either is used. The drag and wheel handlers move the content
 * at once, while LateUpdate applies spring and glide, samples the speed of a drag and compares
 * with the last remembered state to raise onValueChanged. Handlers and LateUpdate share the boxes,
 * the velocity and the dragging flag.
 */
#include "kiln/ui/controls/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/core/transform.h"
#include "kiln/ui/rect_transform_utility.h"

namespace kiln::ui {

namespace {

/// How far a content pulled `overStretching` past its end follows the pointer: less and less the
/// further it goes, never beyond the view's size.
float RubberDelta(float overStretching, float viewSize) {
    // The negated comparison also catches a NaN size, which would otherwise spread into the
    // content's position.
    if (!(viewSize > 0)) return 0;
    // A pull of 100 on a view of 100 gives a stretch of 1.55 and a result of (1 - 1 / 1.55) * 100,
    // about 35.5. No pull gives a stretch of 1 and so 0.
    const float stretch = std::abs(overStretching) * 0.55f / viewSize + 1;
    return (1 - 1 / stretch) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

void ScrollRect::Describe(TypeBuilder<ScrollRect>& type) {
    type.Field<&ScrollRect::contentRef>("content")
        .Field<&ScrollRect::viewportRef>("viewport")
        .Field<&ScrollRect::horizontal>("horizontal")
        .Field<&ScrollRect::vertical>("vertical")
        .Field<&ScrollRect::movementType>("movementType")
        .Field<&ScrollRect::elasticity>("elasticity")
        .Field<&ScrollRect::inertia>("inertia")
        .Field<&ScrollRect::decelerationRate>("decelerationRate")
        .Field<&ScrollRect::scrollSensitivity>("scrollSensitivity")
        .Field<&ScrollRect::onValueChanged>("onValueChanged");
}

RectTransform* ScrollRect::content() const {
    return contentRef.Raw();
}

void ScrollRect::SetContent(RectTransform* value) {
    contentRef = value;
    // LateUpdate then starts from the new content's position, so the jump from the old content is
    // neither reported as a change nor read as drag speed.
    havePrev = false;
}

RectTransform* ScrollRect::viewport() const {
    return viewportRef.Raw();
}

void ScrollRect::SetViewport(RectTransform* value) {
    viewportRef = value;
    havePrev = false;
}

RectTransform& ScrollRect::viewRect() const {
    if (RectTransform* view = viewportRef.Raw()) return *view;
    RectTransform* own = sceno().rectTransform();
    if (!own) throw NullReference(sceno().Name() + " has a scroll rect but no rect transform");
    return *own;
}

void ScrollRect::OnEnable() {
    // Moves made while disabled are not reported: the next LateUpdate takes what it finds as its
    // starting point.
    havePrev = false;
}

void ScrollRect::OnDisable() {
    // A drag cut off here does not resume on enabling: OnDrag ignores the pointer until another
    // OnBeginDrag.
    dragging = false;
    velocityValue = Vector2(0);
}

void ScrollRect::UpdateBounds() {
    const Rect view = viewRect().rect();
    viewBounds = {{view.xMin(), view.yMin()}, {view.xMax(), view.yMax()}};
    RectTransform* rect = contentRef.Raw();
    if (!rect) {
        contentBounds = rawContentBounds = {};
        for (Vector3& corner : contentCorners) corner = Vector3(0);
        return;
    }
    rect->GetWorldCorners(contentCorners);
    // Content and viewport may be turned or scaled differently, so the corners go through world
    // space. The box encloses all four, which gives a rotated content its full extent.
    const Matrix4x4 toView = viewRect().worldToLocalMatrix();
    Vector2 low(INFINITY), high(-INFINITY);
    for (const Vector3& corner : contentCorners) {
        const Vector2 at(math::MultiplyPoint(toView, corner));
        low = glm::min(low, at);
        high = glm::max(high, at);
    }
    rawContentBounds = {low, high};
    // A content smaller than the view is taken as wide as the view, keeping its pivot's side in place:
    // it rests against that side instead of being pulled to and fro.
    Box bounds = rawContentBounds;
    const Vector2 pivot = rect->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = viewBounds.size()[axis] - bounds.size()[axis];
        if (excess <= 0) continue;
        // With a view of 0 to 100 and a content of 0 to 40 with pivot 0, excess is 60 and the
        // centre moves from 20 to 50: the box becomes 0 to 100 and its left edge stays. With pivot
        // 1 the right edge stays instead.
        const float centre = (bounds.min[axis] + bounds.max[axis]) / 2 - excess * (pivot[axis] - 0.5f);
        bounds.min[axis] = centre - viewBounds.size()[axis] / 2;
        bounds.max[axis] = centre + viewBounds.size()[axis] / 2;
    }
    contentBounds = bounds;
}

// Returns the correction that would bring the content, once moved by `delta`, back to cover the
// view. For a view of 0 to 100 and a content of 20 to 320 it is -20 across. The widened
// contentBounds is never meaningfully smaller than the view, so only one side of an axis can show
// a gap. An axis that does not scroll gets 0.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset(0);
    if (movementType == MovementType::Unrestricted) return offset;
    const Vector2 low = contentBounds.min + delta, high = contentBounds.max + delta;
    if (horizontal) {
        if (low.x > viewBounds.min.x)
            offset.x = viewBounds.min.x - low.x;
        else if (high.x < viewBounds.max.x)
            offset.x = viewBounds.max.x - high.x;
    }
    if (vertical) {
        if (high.y < viewBounds.max.y)
            offset.y = viewBounds.max.y - high.y;
        else if (low.y > viewBounds.min.y)
            offset.y = viewBounds.min.y - low.y;
    }
    return offset;
}

// Moves the content for drags, the wheel and the glide. An axis switched off keeps its present
// coordinate, and a position that is not finite is dropped whole. The boxes are measured again
// after a move, so later calls in the same frame see the new place.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* rect = contentRef.Raw();
    if (!rect || !Finite(position)) return;
    const Vector2 now = rect->anchoredPosition();
    if (!horizontal) position.x = now.x;
    if (!vertical) position.y = now.y;
    if (position == now) return;
    rect->SetAnchoredPosition(position);
    UpdateBounds();
}

// For a view of 0 to 100 and a content of -50 to 250 this is 50 / 200 = 0.25. The result is not
// clamped: a content pulled past an end reads below 0 or above 1. The size test keeps the divisor
// above zero.
float ScrollRect::horizontalNormalizedPosition() {
    UpdateBounds();
    if (contentBounds.size().x <= viewBounds.size().x)
        return viewBounds.min.x > contentBounds.min.x ? 1.0f : 0.0f;
    return (viewBounds.min.x - contentBounds.min.x) / (contentBounds.size().x - viewBounds.size().x);
}

float ScrollRect::verticalNormalizedPosition() {
    UpdateBounds();
    if (contentBounds.size().y <= viewBounds.size().y)
        return viewBounds.min.y > contentBounds.min.y ? 1.0f : 0.0f;
    return (viewBounds.min.y - contentBounds.min.y) / (contentBounds.size().y - viewBounds.size().y);
}

float ScrollRect::NormalizedPosition2(int axis) {
    UpdateBounds();
    const Box& bounds = rawContentBounds;
    const float c = bounds.size()[axis], v = viewBounds.size()[axis];
    if (v <= c) {
        const float from = viewBounds.min[axis] - bounds.min[axis];
        // Nearly equal sizes would make c - v a tiny divisor and the result huge, so the distance
        // is then measured against the content's own size.
        return std::abs(c - v) >= SIZE_EPSILON ? from / (c - v) : (c > 0 ? from / c : 0.0f);
    }
    return viewBounds.max[axis] - bounds.max[axis] <= bounds.min[axis] - viewBounds.min[axis] ? 0.0f : 1.0f;
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* rect = contentRef.Raw();
    if (!rect || (axis != 0 && axis != 1) || !std::isfinite(value)) return;
    UpdateBounds();
    // For a view of 0 to 100, a content 300 long and a value of 0.5, 200 units are hidden and the
    // content's minimum belongs at -100. A content shorter than the view was widened to it, so
    // nothing is hidden and every value leads to the same place.
    const float hidden = contentBounds.size()[axis] - viewBounds.size()[axis];
    const float wantedMin = viewBounds.min[axis] - value * hidden;
    const float move = wantedMin - contentBounds.min[axis];
    if (std::abs(move) <= 0.01f) return;
    Vector2 position = rect->anchoredPosition();
    position[axis] += move;
    // Set directly and not through SetContentAnchoredPosition, so this also moves an axis that
    // drags and the wheel may not.
    rect->SetAnchoredPosition(position);
    velocityValue[axis] = 0;
    UpdateBounds();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
    if (data.button != InputButton::Left) return;
    // A press catches a gliding content, even if no drag follows.
    velocityValue = Vector2(0);
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (data.button != InputButton::Left || !IsActive() || !contentRef) return;
    UpdateBounds();
    pointerStartLocal = Vector2(0);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), data.position,
                                                             data.pressEventCamera(), pointerStartLocal);
    // Each OnDrag works from this position and the pointer's start, so the two must be taken
    // together.
    contentStartPosition = contentRef->anchoredPosition();
    dragging = true;
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (data.button != InputButton::Left) return;
    // The velocity is kept: LateUpdate carries it on as the glide, or clears it when inertia is
    // off.
    dragging = false;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!dragging || data.button != InputButton::Left || !IsActive() || !contentRef) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(viewRect(), data.position,
                                                                  data.pressEventCamera(), local))
        return;
    UpdateBounds();
    const Vector2 now = contentRef->anchoredPosition();
    // Measured from the drag's start and not from the last event, so rounding and the elastic
    // resistance do not add up over a long drag.
    Vector2 position = contentStartPosition + (local - pointerStartLocal);
    // Past an end the content follows the pointer less and less (elastic), or not at all (clamped).
    const Vector2 offset = CalculateOffset(position - now);
    position += offset;
    // Adding the offset has put the content exactly at its end. The offset points back inwards, so
    // subtracting the damped length lets the content out again: 100 units too far on a view of 100
    // shows as about 35.5.
    if (movementType == MovementType::Elastic)
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0) position[axis] -= RubberDelta(offset[axis], viewBounds.size()[axis]);
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(PointerEventData& data) {
    if (!IsActive() || !contentRef) return;
    UpdateBounds();
    // A wheel turned up shows what lies above: the content moves down.
    Vector2 delta = data.scrollDelta;
    delta.y = -delta.y;
    // On a scroll rect of one axis, either wheel moves along it.
    if (vertical && !horizontal) {
        // The larger of the two wheel movements wins; they are not added up.
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    const Vector2 now = contentRef->anchoredPosition();
    Vector2 position = now + delta * scrollSensitivity;
    // Only clamped content is held here. Elastic content may overshoot, and LateUpdate springs it
    // back.
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - now);
    SetContentAnchoredPosition(position);
}

void ScrollRect::UpdatePrevData() {
    prevPosition = contentRef ? contentRef->anchoredPosition() : Vector2(0);
    prevViewBounds = viewBounds;
    prevContentBounds = contentBounds;
    havePrev = true;
}

void ScrollRect::LateUpdate() {
    RectTransform* rect = contentRef.Raw();
    if (!rect) return;
    UpdateBounds();
    if (m_NeedCheckCorner) {
        const bool unknown = std::all_of(std::begin(contentCorners), std::end(contentCorners),
                                         [](const Vector3& corner) { return corner == Vector3(0); });
        // Nothing moves and no event is raised until one corner leaves the origin; after that the
        // test is not made again.
        if (unknown) return;
        m_NeedCheckCorner = false;
    }
    if (!havePrev) UpdatePrevData();
    const float dt = Time::unscaledDeltaTime();
    // The drag's speed is a distance divided by dt, so a frame without elapsed time is left out.
    if (dt > 0) {
        const Vector2 offset = CalculateOffset(Vector2(0));
        if (!dragging && (offset != Vector2(0) || velocityValue != Vector2(0))) {
            Vector2 position = rect->anchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                if (movementType == MovementType::Elastic && offset[axis] != 0) {
                    float speed = velocityValue[axis];
                    // The spring starts from the glide's speed and hands it back, so a content
                    // flung past its end slows down smoothly before it returns.
                    position[axis] = math::SmoothDamp(position[axis], position[axis] + offset[axis], speed,
                                                      elasticity, dt);
                    if (std::abs(speed) < 1) speed = 0;
                    velocityValue[axis] = speed;
                } else if (inertia) {
                    // Raising to the power dt makes the slowdown independent of the frame rate: at
                    // a rate of 0.135, a speed of 1000 is 135 after one second. Speeds below 1 are
                    // cut to 0, as the decay alone would never end.
                    velocityValue[axis] *= std::pow(decelerationRate, dt);
                    if (std::abs(velocityValue[axis]) < 1) velocityValue[axis] = 0;
                    position[axis] += velocityValue[axis] * dt;
                } else {
                    velocityValue[axis] = 0;
                }
            }
            if (movementType == MovementType::Clamped)
                position += CalculateOffset(position - rect->anchoredPosition());
            SetContentAnchoredPosition(position);
        }
        if (dragging && inertia) {
            // The glide a release starts with: the drag's recent speed.
            const Vector2 speed = (rect->anchoredPosition() - prevPosition) / dt;
            // Blends towards the latest speed, by a fifth at a dt of 0.02 and fully from 0.1 on.
            // One jerky frame thus counts for little, and holding the pointer still before release
            // lets the glide die away.
            velocityValue += (speed - velocityValue) * std::min(dt * 10, 1.0f);
        }
    }
    if (!Finite(velocityValue)) velocityValue = Vector2(0);
    if (viewBounds != prevViewBounds || contentBounds != prevContentBounds ||
        rect->anchoredPosition() != prevPosition) {
        // Remembered before the event is raised, so that a listener which moves the content has
        // that move reported in the next LateUpdate.
        UpdatePrevData();
        onValueChanged.Invoke(normalizedPosition());
    }
}

}  // namespace kiln::ui
