#pragma once
// Scroll rects: a content rectangle dragged or wheeled about behind a viewport. Past its ends the
// content is held (clamped), springs back (elastic) or goes free (unrestricted); released while moving
// it glides on and slows down (inertia). The motion runs in LateUpdate, on real time.
//
// Positions are those of the content's bounds seen in the viewport's space: the normalized position is
// 0 with the content's left (bottom) edge at the viewport's and 1 with its right (top) edge there.

#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/ui/event_system.h"
#include "kiln/ui/ui_behaviour.h"
#include "kiln/ui/ui_event.h"

namespace kiln {
class RectTransform;
}

namespace kiln::ui {

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    using PositionEvent = Event<Vector2>;
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    static void Describe(TypeBuilder<ScrollRect>& type);
    /// Content and view sizes closer than this count as equal in horizontalNormalizedPosition2.
    static constexpr float SIZE_EPSILON = 0.01f;

    RectTransform* content() const;
    void SetContent(RectTransform* value);
    /// The rectangle the content is seen through; the scroll rect's own when none is set.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* value);
    RectTransform& viewRect() const;

    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    /// Seconds an elastic end takes to spring back (the smoothing time).
    float elasticity = 0.1f;
    bool inertia = true;
    /// The share of its speed a gliding content keeps after one second.
    float decelerationRate = 0.135f;
    /// Content units a wheel step moves.
    float scrollSensitivity = 1;

    /// Content units a second.
    Vector2 velocity() const { return velocityValue; }
    void SetVelocity(Vector2 value) { velocityValue = value; }
    /// Stops a glide.
    void StopMovement() { velocityValue = Vector2(0); }

    Vector2 normalizedPosition() { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(Vector2 value);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    /// Moves the content on one axis (0 across, 1 up) so that its bounds' minimum lies at the view's
    /// minimum less `value` times the hidden length; a move of 0.01 or less is left undone. A move
    /// stops the glide on that axis.
    void SetNormalizedPosition(float value, int axis);
    /// The position measured on the content's own extent: a content smaller than its view reads 0 or
    /// 1 by the side with the larger gap.
    float horizontalNormalizedPosition2() { return NormalizedPosition2(0); }
    float verticalNormalizedPosition2() { return NormalizedPosition2(1); }

    /// Raised with the normalized position in the LateUpdate after the content or the view moved.
    PositionEvent onValueChanged;

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

    void LateUpdate() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Box {
        Vector2 min{0}, max{0};
        Vector2 size() const { return max - min; }
        bool operator==(const Box&) const = default;
    };
    void UpdateBounds();
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    float NormalizedPosition2(int axis);
    void UpdatePrevData();

    Ref<RectTransform> contentRef;
    Ref<RectTransform> viewportRef;
    Vector2 velocityValue{0};
    bool dragging = false;
    Vector2 pointerStartLocal{0};
    Vector2 contentStartPosition{0};

    Box viewBounds, contentBounds;
    Box rawContentBounds;  ///< Before a content smaller than the view is widened to it.
    Vector3 contentCorners[4]{};
    Box prevViewBounds, prevContentBounds;
    Vector2 prevPosition{0};
    bool havePrev = false;
    /// Until the content's corners are first known, the frame's motion waits (a content not yet laid
    /// out lies at the origin with no size).
    bool m_NeedCheckCorner = true;
};

}  // namespace kiln::ui
