#pragma once
// The scroll view: the UI layer's scroll rect as a widget with a fixed template, scrolling along one
// axis, with optional arrows that show whether more content lies on either side, and three events for the
// scripts through UIVoidEvent: the position changed; the content was pulled past its end and let go; the
// content was pulled past its top and let go.
//
// Template: a child "Image_mask" (the viewport) whose first direct child with "content" in its name is
// the content; optionally a child "Container_arrow" with the images "Image_arrowPrev" and
// "Image_arrowNext".
//
// An end (or top) is armed when the content is pulled more than 10 units past it, and its record is
// queued when the content comes back to within 0.1 unit of it: when the player let go and the list sprang
// back. The checks run only for a vertical view that has a scroll-to-end listener, the top's included.

#include <cstdint>

#include "kiln/core/transform.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/ui/controls/scroll_rect.h"
#include "ui/widget/container.h"
#include "ui/wrappers/image_wrapper.h"

namespace hbr::ui {

enum class KScrollViewDirection : std::int32_t { horizontal = 0, vertical = 1 };

class KScrollView;

/// Shows the previous and next arrows while there is content that way.
class KScrollViewArrow : public KContainer {
public:
    /// With content to scroll: for a vertical view the next arrow while the normalized y is above 0 and
    /// the previous one while it is below 1; for a horizontal one next below 1 and previous above 0.
    /// Without, both are hidden.
    void Refresh(kiln::Vector2 normalizedPosition, const KScrollView& view);

protected:
    void Awake() override;

private:
    kiln::Ref<ImageWrapper> _nextImage;
    kiln::Ref<ImageWrapper> _prevImage;
};

class KScrollView : public KContainer {
public:
    static void Describe(kiln::TypeBuilder<KScrollView>& type);

    /// Finds the mask and the content, fits the content to the mask at the origin, and sets up the scroll
    /// rect on this object (adding one when there is none) and the arrows. The wake-up runs it unless
    /// the scripts did first.
    void Initialize();

    KScrollViewDirection Direction() const { return _direction; }
    void SetDirection(KScrollViewDirection value);
    std::int32_t AddPositionChangeListener();
    std::int32_t AddScrollToEndListener();
    std::int32_t AddScrollToTopListener();
    /// Whether the content is longer than the mask along the view's axis.
    bool NeedScroll() const;
    /// Off stops both axes; on restores the axis of the direction. Nothing without a scroll rect.
    void SetScrollable(bool value);
    void StopMovement();
    void ResetContentPosition();
    kiln::ui::ScrollRect* ScrollRect() const { return _scrollRect.Raw(); }

    bool InEndRange() const { return _inEndRange; }
    /// A change runs the end's handler first, which queues the record when the range was armed.
    void SetInEndRange(bool value);
    bool InTopRange() const { return _inTopRange; }
    void SetInTopRange(bool value);

    std::int32_t globalEventId = 0;             ///< Position change listener id; 0 for none.
    std::int32_t globalScrollToEndEventId = 0;  ///< 0 for none; without it neither range is checked.
    std::int32_t globalScrollToTopEventId = 0;

    // The scripts read and set these by name.
    bool _isInit = false;
    bool _scrollable = true;
    KScrollViewDirection _direction = KScrollViewDirection::horizontal;
    kiln::Ref<kiln::ui::ScrollRect> _scrollRect;
    kiln::Ref<kiln::RectTransform> _contentTransform;
    kiln::Ref<kiln::RectTransform> _maskTransform;
    float _endRangeMax = 0;  ///< Kept for the scripts; the view does not read it.
    float _endRangeMin = 0;  ///< Kept for the scripts; the view does not read it.

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void RefreshScrollRectSetting();
    void OnValueChanged(kiln::Vector2 normalizedPosition);
    void OnEndRange() const;
    void OnTopRange() const;

    kiln::Ref<KScrollViewArrow> _arrow;
    /// The scroll rect whose value-changed event this view listens to.
    kiln::Ref<kiln::ui::ScrollRect> _listened;
    bool _inEndRange = false;
    bool _inTopRange = false;
    float _endRangeTriggerDis = 10;  ///< UI units past an end that arm it.
};

}  // namespace hbr::ui
