/*
 * Turns a drag into a page change. The drag handlers move the content with the pointer, the
 * release makes StartMove choose a resting position, Update eases the content there, and StopMove
 * reads the page back from where it landed and passes it to SetPage. SetPage is the one place that
 * changes the page, and it tells the arrows, the dots, the pageable list and then the listeners.
 * The dots live in a displayer with its own copy of the page, which may run ahead of dots still
 * being made.
 */
#include "ui/scroll/k_scroll_page.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kiln/ui/rect_transform_utility.h"
#include "services/events/gui_event_forwarder.h"
#include "ui/list/k_pageable_list.h"
#include "ui/list/list_data.h"
#include "ui/scroll/scroll_parts.h"
#include "ui/widget/component_utility.h"

namespace hbr::ui {
namespace {

using scroll_parts::RectOf;
using scroll_parts::Show;

/// The component of type T on `object`, added when there is none.
template <class T>
T* Ensure(kiln::Sceno& object) {
    // A component the template already carries is kept, with its own field values.
    T* found = object.GetComponent<T>();
    return found ? found : object.AddComponent<T>();
}

/// `value` within the two bounds, whichever is the lower; `otherwise` when any of them is not a number
/// (a view whose size is not one).
float Between(float value, float a, float b, float otherwise) {
    // The bounds are ordered below because std::clamp is undefined when the lower one exceeds the
    // upper.
    if (!std::isfinite(value) || !std::isfinite(a) || !std::isfinite(b)) return otherwise;
    return std::clamp(value, std::min(a, b), std::max(a, b));
}

/// A page number from a float that may be anything.
std::int32_t PageFrom(double value) {
    // Converting a float outside the integer's range is undefined, so the value is clamped while
    // still a double, which holds both int32 limits exactly.
    if (!std::isfinite(value)) return 0;
    return static_cast<std::int32_t>(std::clamp<double>(value, std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
}

/// Pages a release turns: at least one its way past 100 units of drag, else the nearest page.
float Steps(float pages, bool forward, bool back) {
    // In a view 400 wide, a forward drag of 120 is 0.3 pages and turns 1, one of 500 is 1.25 and
    // turns 2, and a backward drag of 120 is -0.3 and turns -1. A drag of 80 is 0.2 and turns
    // none.
    if (!std::isfinite(pages)) return 0;
    if (forward) return std::ceil(pages);
    if (back) return std::floor(pages);
    return std::nearbyint(pages);  // Halves to even.
}

}  // namespace

// ---- arrows ----

void KScrollPageArrow::Awake() {
    _nextImage = GetChildComponent<ImageWrapper>("Image_arrowNext");
    _prevImage = GetChildComponent<ImageWrapper>("Image_arrowPrev");
}

void KScrollPageArrow::Refresh(std::int32_t page, std::int32_t totalPage) {
    // With a total of 0 or 1 and page 0, both arrows are hidden.
    Show(_nextImage, page < totalPage - 1);
    Show(_prevImage, page > 0);
}

// ---- dots ----

void KScrollPageDisplayerItem::Awake() {
    _spotlightImage = GetChildComponent<ImageWrapper>("Image_spotlight");
    Show(_spotlightImage, false);
}

void KScrollPageDisplayerItem::SetIsSelected(bool value) {
    _isSelected = value;
    Show(_spotlightImage, value);
}

bool KScrollPageDisplayerItem::IsRaycastLocationValid(kiln::Vector2, const kiln::Camera*) const {
    // Rejecting each point lets the raycast go on to what lies behind the dot.
    return false;
}

void KScrollPageDisplayer::Describe(kiln::TypeBuilder<KScrollPageDisplayer>& type) {
    type.Field<&KScrollPageDisplayer::_gap>("_gap");
}

void KScrollPageDisplayer::Awake() {
    _list = sceno().GetComponent<KList>();
    if (KList* list = _list.Raw()) {
        list->SetDirection(KListDirection::TopToBottom, std::numeric_limits<std::int32_t>::max(), 1);
        list->SetGap(_gap, 0);
    }
}

void KScrollPageDisplayer::SetGap(std::int32_t value) {
    // Only the spacing changes here; the row is centred again by the next SetTotalPage, which
    // KScrollPage::SetPagerGap calls.
    if (value == _gap) return;
    _gap = value;
    if (KList* list = _list.Raw()) list->SetGap(value, 0);
}

void KScrollPageDisplayer::SelectDot(std::int32_t index, bool selected) const {
    KList* list = _list.Raw();
    // The current page's dot may not exist yet while dots are made one a frame, so an index
    // without a dot is ignored.
    if (!list || index < 0 || index >= list->GetItemCount()) return;
    if (KListItem* dot = list->GetItemAt(index)) dot->SetIsSelected(selected);
}

void KScrollPageDisplayer::SetPage(std::int32_t value) {
    if (value == _page) return;
    SelectDot(_page, false);
    // Stored even when its dot is missing: SelectWhenMade reads it later. The old dot is switched
    // off first, while its index is still known.
    _page = value;
    SelectDot(_page, true);
}

// Looks once a frame and reads `_page` anew each time, so a page change during the wait is
// followed. It ends when the dot exists, when the list is gone, or when creation has stopped short
// of that page.
kiln::Routine KScrollPageDisplayer::SelectWhenMade() {
    for (;;) {
        KList* list = _list.Raw();
        if (!list) co_return;
        if (_page < list->GetItemCount()) {
            SelectDot(_page, true);
            co_return;
        }
        if (!list->IsExecutingYieldlet()) co_return;
        co_yield nullptr;
    }
}

void KScrollPageDisplayer::SetTotalPage(std::int32_t totalPage, const kiln::RectTransform& anchoredRect,
                                        bool createByYieldlet) {
    KList* list = _list.Raw();
    if (!list) return;
    // A row still being made one dot a frame is dropped, with the wait for its lit dot: the new row
    // starts from nothing.
    list->StopCreation();
    StopAllRoutines();
    list->RemoveAll();
    list->SetDataList<KScrollPageDisplayerItem>(std::make_shared<BlankList>(totalPage),
                                                createByYieldlet ? 1 : 0, {});
    // New dots start unlit, and SetPage returns early for an unchanged page, so the current dot
    // has to be lit here.
    SelectDot(_page, true);
    // Made one a frame, the current page's dot may come later: it is selected once it is there.
    if (createByYieldlet && _page >= list->GetItemCount()) StartRoutine(SelectWhenMade());
    kiln::RectTransform& own = *sceno().rectTransform();
    // While dots are still being made the rect is taken as one dot wide and the full width is
    // worked out: 5 dots of 20 with a gap of 10 give 5 * 20 + 10 * 4 = 140.
    float width = own.rect().width;
    if (createByYieldlet)
        width = static_cast<float>(totalPage) * width +
                static_cast<float>(_gap) * static_cast<float>(totalPage - 1);
    // Under a view at x 0 and 400 wide, a row of 140 goes to (400 - 140) / 2 = 130. The row's own
    // y is kept.
    const float x = anchoredRect.anchoredPosition().x + (anchoredRect.rect().width - width) * 0.5f;
    own.SetAnchoredPosition({x, own.anchoredPosition().y});
}

// ---- the scroller ----

void KScrollPage::Describe(kiln::TypeBuilder<KScrollPage>& type) {
    type.Field<&KScrollPage::_bounce>("_bounce")
        .Field<&KScrollPage::_createDisplyerByYieldlet>("CreateDisplyerByYieldlet")
        .Field<&KScrollPage::_direction>("_direction")
        .Field<&KScrollPage::_draggable>("_draggable");
}

void KScrollPage::Awake() {
    // Arrow and pager are optional: their refs stay empty when no child matches, and each use
    // checks for that.
    if (kiln::Sceno* arrow = KComponentUtility::FuzzySeachChild(sceno(), "arrow"))
        _pageArrow = Ensure<KScrollPageArrow>(*arrow);
    if (kiln::Sceno* pager = KComponentUtility::FuzzySeachChild(sceno(), "pager"))
        _pageDisplayer = Ensure<KScrollPageDisplayer>(*pager);
    _viewTransfrom = RectOf(GetChild("Image_mask"));
    if (kiln::RectTransform* view = _viewTransfrom.Raw())
        _contentTransform = RectOf(KComponentUtility::FuzzySeachChild(view->sceno(), "content"));
}

void KScrollPage::RefreshArrow() {
    if (KScrollPageArrow* arrow = _pageArrow.Raw()) arrow->Refresh(_page, _totalPage);
}

void KScrollPage::SetTotalPage(std::int32_t value) {
    const std::int32_t total = std::max(1, value);
    // `_totalPage` starts at 0 and `total` is at least 1, so the first call always gets past this
    // check and builds the dots.
    if (total == _totalPage) return;
    // Stored before SetPage, which clamps against it: on page 4, a total cut from 5 to 3 moves to
    // page 2.
    _totalPage = total;
    // A page past the new end moves to the last page, so that its dot exists when the dots are made.
    if (_page > total - 1) {
        // SetPage runs listeners that may destroy this object; the ref tells afterwards whether it
        // still exists.
        const kiln::Ref<KScrollPage> self(this);
        SetPage(total - 1);
        if (!self) return;
    }
    KScrollPageDisplayer* displayer = _pageDisplayer.Raw();
    if (kiln::RectTransform* view = _viewTransfrom.Raw(); displayer && view)
        displayer->SetTotalPage(total, *view, _createDisplyerByYieldlet);
    // The next arrow depends on the total, so it is refreshed even if the page did not move.
    RefreshArrow();
}

void KScrollPage::SetPage(std::int32_t value) {
    // Before any total there is one page.
    const std::int32_t clamped = std::clamp(value, 0, std::max(0, _totalPage - 1));
    if (clamped == _page) return;
    // Set before anyone is told, so listeners read the new page, and a nested call with the same
    // page stops at the check above.
    _page = clamped;
    RefreshArrow();
    if (KScrollPageDisplayer* displayer = _pageDisplayer.Raw()) displayer->SetPage(_page);
    // The list's refresh actions and the listeners may destroy the scroller, or change the page again.
    const kiln::Ref<KScrollPage> self(this);
    // A copy, so that the list and the id listeners get this call's page even if `_page` changes
    // meanwhile. PageChanged listeners get the scroller and read its current page.
    const std::int32_t page = _page;
    if (kiln::RectTransform* content = _contentTransform.Raw())
        if (auto* list = content->sceno().GetComponent<KPageableList>()) list->SetPage(page);
    if (!self) return;
    PageChanged::InvokeEvent(_onPageChanged, *this);
    if (!self) return;
    if (globalEventId > 0) PageIndexChange::InvokeEvent(_onPageIndexChange, globalEventId, page);
}

std::int32_t KScrollPage::AddPageChangeListener() {
    // Each call replaces the id, so SetPage reports only the latest one.
    globalEventId = NewListenerId();
    onPageIndexChange().AddListener<&GUIEventForwarder::AddUIListEvent>();
    return globalEventId;
}

void KScrollPage::SetPagerGap(std::int32_t gap) {
    KScrollPageDisplayer* displayer = _pageDisplayer.Raw();
    if (!displayer) return;
    // The gap goes first because SetTotalPage uses it to place the row. The dots are made again
    // even for an equal gap; before any total, only the gap is stored.
    if (gap != displayer->Gap()) displayer->SetGap(gap);
    if (kiln::RectTransform* view = _viewTransfrom.Raw(); view && _totalPage > 0)
        displayer->SetTotalPage(_totalPage, *view, _createDisplyerByYieldlet);
}

kiln::Vector2 KScrollPage::GetViewSize() const {
    // Needs a view transform and does not check for one; the drag handlers have Accepts do that.
    const kiln::Rect rect = _viewTransfrom->rect();
    return {rect.width, rect.height};
}

kiln::Vector2 KScrollPage::GetContentPosition() const {
    return _contentTransform->anchoredPosition();
}

void KScrollPage::SetContentPosition(kiln::Vector2 value) {
    if (_contentTransform->anchoredPosition() != value) _contentTransform->SetAnchoredPosition(value);
}

// ---- dragging and easing ----

bool KScrollPage::Accepts(const kiln::ui::PointerEventData& data) const {
    return data.button == kiln::ui::InputButton::Left && _draggable && _viewTransfrom && _contentTransform;
}

bool KScrollPage::ToViewPoint(const kiln::ui::PointerEventData& data, kiln::Vector2& point) const {
    // The point is in the view's local units, not screen pixels, so drag distances can be divided
    // by the view's size.
    return kiln::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(*_viewTransfrom, data.position,
                                                                              data.pressEventCamera(), point);
}

void KScrollPage::OnBeginDrag(kiln::ui::PointerEventData& data) {
    if (!Accepts(data) || !IsActive()) return;
    kiln::Vector2 point;
    if (!ToViewPoint(data, point)) return;
    _pointerStartPosition = point;
    // Taken from where the content is now, so a drag that interrupts the easing carries on without
    // a jump.
    _contentStartPosition = GetContentPosition();
    _isDragging = true;
}

void KScrollPage::OnDrag(kiln::ui::PointerEventData& data) {
    if (!Accepts(data) || !IsActive()) return;
    kiln::Vector2 point;
    if (!ToViewPoint(data, point)) return;
    // Measured from the press rather than the previous event, so skipped or uneven events add no
    // drift.
    const kiln::Vector2 moved = point - _pointerStartPosition;
    SetContentPosition(_direction == KScrollPageDirection::LeftToRight
                           ? _contentStartPosition + kiln::Vector2(moved.x, 0)
                           : _contentStartPosition + kiln::Vector2(0, moved.y));
}

void KScrollPage::OnEndDrag(kiln::ui::PointerEventData& data) {
    // IsActive is not asked here, unlike in the other two handlers, so a release on an inactive
    // scroller still ends the drag.
    if (!Accepts(data) || !_isDragging) return;
    _isDragging = false;
    kiln::Vector2 point;
    // A release that cannot be placed in the view counts as no drag: back to the nearest page.
    _pointerEndPosition = ToViewPoint(data, point) ? point : _pointerStartPosition;
    StartMove();
}

// Picks the resting position from the page the drag began on plus the pages the release turns,
// held within the first and last page.
void KScrollPage::StartMove() {
    _isMoving = true;
    const kiln::Vector2 view = GetViewSize();
    const float total = static_cast<float>(std::max(1, _totalPage));
    const float page = static_cast<float>(_page);
    if (_direction == KScrollPageDirection::LeftToRight) {
        // Page p rests at x = -p * width, so dragging left goes forward. With a width of 400, page
        // 1 of 3 and d = -120, k is 1 and the target 400 * (-1 - 1) = -800, the last page; the
        // same drag on page 2 asks for -1200 and is held at -800.
        const float d = _pointerEndPosition.x - _pointerStartPosition.x;
        const float k = view.x > 0 ? Steps(-d / view.x, d<-100, d> 100) : 0;
        _contentEndPosition = {Between(view.x * (-k - page), view.x * (1 - total), 0, _contentEndPosition.x),
                               _contentEndPosition.y};
    } else {
        // Page p rests at y = +p * height, so the signs are reversed and dragging up goes forward.
        // With a height of 300, page 1 and d = -150, k is -1 and the target 0.
        const float d = _pointerEndPosition.y - _pointerStartPosition.y;
        const float k = view.y > 0 ? Steps(d / view.y, d > 100, d < -100) : 0;
        _contentEndPosition = {_contentEndPosition.x,
                               Between(view.y * (k + page), 0, view.y * (total - 1), _contentEndPosition.y)};
    }
}

void KScrollPage::Update() {
    // The player's hand holds the content while it drags; the release starts a new move from there.
    if (!_isMoving || _isDragging) return;
    if (!_contentTransform) {
        _isMoving = false;
        return;
    }
    const kiln::Vector2 at = GetContentPosition();
    // With `_bounce` at 0.5 and 100 units left, the distance runs 50, 25, 12.5, 6.25, 3.125,
    // 1.5625; the next step would be 0.78, below 1, so the content lands.
    const kiln::Vector2 step = (_contentEndPosition - at) * _bounce;
    // Not a number anywhere lands the content too.
    if (!(glm::length(step) >= 1)) {
        // The exact position comes first because StopMove derives the page from it.
        SetContentPosition(_contentEndPosition);
        StopMove();
        return;
    }
    SetContentPosition(at + step);
}

void KScrollPage::StopMove() {
    // Cleared before SetPage, whose listeners then see the scroller at rest. SetPage must stay the
    // last action, since they may destroy this object.
    _isMoving = false;
    const kiln::Vector2 view = GetViewSize();
    const kiln::Vector2 at = GetContentPosition();
    if (_direction == KScrollPageDirection::LeftToRight) {
        // The inverse of StartMove: x = -800 in a view 400 wide gives page 2. A view without a
        // size leaves the page as it is.
        if (view.x > 0) SetPage(PageFrom(-std::nearbyint(static_cast<double>(at.x) / view.x)));
    } else if (view.y > 0) {
        SetPage(PageFrom(std::nearbyint(static_cast<double>(at.y) / view.y)));
    }
}

}  // namespace hbr::ui
