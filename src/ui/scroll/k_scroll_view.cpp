/*
 * Builds a one-axis scroll view from template children and a ScrollRect on the same object, then
 * reacts to that ScrollRect's value changes. Initialize has to find the mask and content before
 * anything else works; Awake runs it if needed and subscribes OnValueChanged. Each change
 * refreshes the arrows, queues the position event and, in a vertical view, tracks how far the
 * content is pulled past its end and top. Events leave as listener ids through GUIEventForwarder,
 * and an id of 0 or less means no listener.
 */
#include "ui/scroll/k_scroll_view.h"

#include <algorithm>

#include "services/events/gui_event_forwarder.h"
#include "ui/scroll/scroll_parts.h"
#include "ui/widget/component_utility.h"

namespace hbr::ui {

using scroll_parts::RectOf;
using scroll_parts::Show;

// ---- arrows ----

void KScrollViewArrow::Awake() {
    _prevImage = GetChildComponent<ImageWrapper>("Image_arrowPrev");
    _nextImage = GetChildComponent<ImageWrapper>("Image_arrowNext");
}

void KScrollViewArrow::Refresh(kiln::Vector2 position, const KScrollView& view) {
    if (!view.NeedScroll()) {
        Show(_nextImage, false);
        Show(_prevImage, false);
    } else if (view.Direction() == KScrollViewDirection::vertical) {
        // The normalized y is 1 at the top and 0 at the bottom, so the vertical tests run opposite
        // to the horizontal ones, where x grows from 0 towards the next content.
        Show(_nextImage, position.y > 0);
        Show(_prevImage, position.y < 1);
    } else {
        Show(_nextImage, position.x < 1);
        Show(_prevImage, position.x > 0);
    }
}

// ---- the view ----

void KScrollView::Describe(kiln::TypeBuilder<KScrollView>& type) {
    type.Field<&KScrollView::_direction>("_direction")
        .Field<&KScrollView::_scrollable>("_scrollable")
        .Field<&KScrollView::_endRangeTriggerDis>("_endRangeTriggerDis");
}

void KScrollView::Initialize() {
    // Comes first because RefreshScrollRectSetting, called below, does nothing while this is
    // false.
    _scrollable = true;
    kiln::RectTransform* mask = RectOf(GetChild("Image_mask"));
    if (!mask) throw kiln::NullReference("KScrollView " + sceno().Name() + " has no child Image_mask");
    kiln::RectTransform* content = RectOf(KComponentUtility::FuzzySeachChild(mask->sceno(), "content"));
    if (!content) throw kiln::NullReference("KScrollView " + sceno().Name() + " has no content in its mask");
    // Both refs are stored only once both parts are found; a throw above leaves them untouched and
    // `_isInit` false.
    _maskTransform = mask;
    _contentTransform = content;
    const kiln::Rect view = mask->rect();
    content->SetAnchoredPosition({0, 0});
    // The content starts exactly as large as the mask, so NeedScroll is false until something
    // enlarges it.
    content->SetSizeWithCurrentAnchors(kiln::RectTransform::Axis::Horizontal, view.width);
    content->SetSizeWithCurrentAnchors(kiln::RectTransform::Axis::Vertical, view.height);

    kiln::ui::ScrollRect* scroll = sceno().GetComponent<kiln::ui::ScrollRect>();
    if (!scroll) scroll = sceno().AddComponent<kiln::ui::ScrollRect>();
    _scrollRect = scroll;
    RefreshScrollRectSetting();
    scroll->SetViewport(mask);
    scroll->SetContent(content);

    if (kiln::Sceno* arrow = GetChild("Container_arrow")) {
        KScrollViewArrow* found = arrow->GetComponent<KScrollViewArrow>();
        _arrow = found ? found : arrow->AddComponent<KScrollViewArrow>();
    }
    _isInit = true;
}

void KScrollView::Awake() {
    // Skipped when already done, since a second run would reset the content's position and size.
    if (!_isInit) Initialize();
    if (kiln::ui::ScrollRect* scroll = _scrollRect.Raw()) {
        scroll->onValueChanged.AddListener(this, &KScrollView::OnValueChanged);
        // Remembers which scroll rect was subscribed to, so that OnDestroy unsubscribes from that
        // same one.
        _listened = scroll;
    }
}

void KScrollView::OnEnable() {
    KContainer::OnEnable();
    RefreshScrollRectSetting();
}

void KScrollView::OnDestroy() {
    // The scroll rect may outlive this component on its object.
    if (kiln::ui::ScrollRect* scroll = _listened.Raw())
        scroll->onValueChanged.RemoveListener(this, &KScrollView::OnValueChanged);
}

void KScrollView::SetDirection(KScrollViewDirection value) {
    _direction = value;
    RefreshScrollRectSetting();
}

void KScrollView::RefreshScrollRectSetting() {
    kiln::ui::ScrollRect* scroll = _scrollRect.Raw();
    // While scrolling is off both axes must stay off, so SetDirection then only stores the
    // direction and SetScrollable(true) applies it.
    if (!scroll || !_scrollable) return;
    scroll->horizontal = _direction != KScrollViewDirection::vertical;
    scroll->vertical = _direction == KScrollViewDirection::vertical;
}

std::int32_t KScrollView::AddPositionChangeListener() {
    // A further call replaces the id, and events then go to the new one only; the two methods
    // below work the same way.
    globalEventId = NewListenerId();
    return globalEventId;
}

std::int32_t KScrollView::AddScrollToEndListener() {
    globalScrollToEndEventId = NewListenerId();
    return globalScrollToEndEventId;
}

std::int32_t KScrollView::AddScrollToTopListener() {
    globalScrollToTopEventId = NewListenerId();
    return globalScrollToTopEventId;
}

bool KScrollView::NeedScroll() const {
    const kiln::RectTransform* mask = _maskTransform.Raw();
    const kiln::RectTransform* content = _contentTransform.Raw();
    if (!mask || !content) return false;
    // Strictly smaller: content that just fills the mask needs no scrolling and shows no arrows.
    if (_direction == KScrollViewDirection::vertical) return mask->rect().height < content->rect().height;
    return mask->rect().width < content->rect().width;
}

void KScrollView::SetScrollable(bool value) {
    kiln::ui::ScrollRect* scroll = _scrollRect.Raw();
    if (!scroll) return;
    // Reached only with a scroll rect; without one the call leaves the flag unchanged.
    _scrollable = value;
    if (value) {
        RefreshScrollRectSetting();
    } else {
        scroll->horizontal = false;
        scroll->vertical = false;
    }
}

void KScrollView::StopMovement() {
    if (kiln::ui::ScrollRect* scroll = _scrollRect.Raw()) scroll->StopMovement();
}

void KScrollView::ResetContentPosition() {
    if (kiln::RectTransform* content = _contentTransform.Raw()) content->SetLocalPosition({0, 0, 0});
}

void KScrollView::SetInEndRange(bool value) {
    if (value == _inEndRange) return;
    // OnEndRange tests the old flag, so the event is queued when the range is left. Assigning
    // first would queue it on entering instead.
    OnEndRange();
    _inEndRange = value;
}

void KScrollView::SetInTopRange(bool value) {
    if (value == _inTopRange) return;
    // Same order as in SetInEndRange, for the same reason.
    OnTopRange();
    _inTopRange = value;
}

void KScrollView::OnEndRange() const {
    if (_inEndRange && globalScrollToEndEventId > 0)
        GUIEventForwarder::AddUIVoidEvent(globalScrollToEndEventId);
}

void KScrollView::OnTopRange() const {
    if (_inTopRange && globalScrollToTopEventId > 0)
        GUIEventForwarder::AddUIVoidEvent(globalScrollToTopEventId);
}

void KScrollView::OnValueChanged(kiln::Vector2 normalizedPosition) {
    if (KScrollViewArrow* arrow = _arrow.Raw()) arrow->Refresh(normalizedPosition, *this);
    if (globalEventId > 0) GUIEventForwarder::AddUIVoidEvent(globalEventId);
    // Scripts rely on this: the top is watched only for a view that also listens for its end.
    if (globalScrollToEndEventId <= 0 || _direction != KScrollViewDirection::vertical) return;
    const kiln::RectTransform* content = _contentTransform.Raw();
    const kiln::RectTransform* mask = _maskTransform.Raw();
    if (!content || !mask) return;
    // y is 0 at the top and grows to maxY at the end. Content 1000 high in a mask of 400 has maxY
    // 600; with a trigger distance of 50, y = 660 gives -60 and arms the end, and y = 600.05 gives
    // -0.05, which disarms it and queues the event. Between -50 and -0.1 the flag keeps its value,
    // so one pull queues one event.
    const float y = content->anchoredPosition().y;
    // Content shorter than the mask gives 0, not a negative end, so end and top then share the
    // same resting place.
    const float maxY = std::max(content->rect().height - mask->rect().height, 0.0f);
    // Each handler runs before its flag changes: arming queues nothing, coming back does.
    if (maxY - y < -_endRangeTriggerDis)
        SetInEndRange(true);
    else if (maxY - y > -0.1f && _inEndRange)
        SetInEndRange(false);
    // The top mirrors the end: with the same distance, y = -60 arms it and a return above -0.1
    // queues its event.
    if (y < -_endRangeTriggerDis)
        SetInTopRange(true);
    else if (y > -0.1f && _inTopRange)
        SetInTopRange(false);
}

}  // namespace hbr::ui
