#pragma once
// The paged scroller: a masked view over a content rect that the player drags along one axis; on release
// the content eases to a whole page, which then becomes the current page. It shows optional next and
// previous arrows and a row of page dots, pages a pageable list on its content, and reports page changes
// through a listener id into UIListEvent.
//
// Template (names exactly): a child "Image_mask" (the view), whose first direct child with "content" in
// its name is the content; optionally a child with "arrow" in its name holding the images
// "Image_arrowNext" and "Image_arrowPrev"; optionally a child with "pager" in its name carrying a grid
// list whose item template has an image "Image_spotlight"; optionally a KPageableList on the content, one
// page of whose grid is exactly one view wide (LeftToRight) or high (TopToBottom).
//
// A release more than 100 units from the press always turns at least one page its way; a shorter one
// goes back to the nearest page. While easing, the content moves half its remaining distance a frame and
// lands on the page once less than 2 units remain; the page and its events follow the landing.

#include <cstdint>
#include <memory>

#include "kiln/core/transform.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/ui/event_system.h"
#include "kiln/ui/graphic.h"
#include "ui/list/k_list.h"
#include "ui/list/k_list_item.h"
#include "ui/widget/component_event.h"
#include "ui/widget/container.h"
#include "ui/wrappers/image_wrapper.h"

namespace hbr::ui {

enum class KScrollPageDirection : std::int32_t { TopToBottom = 0, LeftToRight = 1 };

/// The next and previous arrows; they only show, they take no pointers.
class KScrollPageArrow : public KContainer {
public:
    /// Next while page < totalPage - 1, previous while page > 0.
    void Refresh(std::int32_t page, std::int32_t totalPage);

protected:
    void Awake() override;

private:
    kiln::Ref<ImageWrapper> _nextImage;
    kiln::Ref<ImageWrapper> _prevImage;
};

/// A page dot: its spotlight shows while it is selected. It never takes a pointer hit.
class KScrollPageDisplayerItem : public KListItem, public kiln::ui::ICanvasRaycastFilter {
public:
    bool IsSelected() const override { return _isSelected; }
    void SetIsSelected(bool value) override;
    bool IsRaycastLocationValid(kiln::Vector2 screenPoint, const kiln::Camera* eventCamera) const override;

protected:
    void Awake() override;

private:
    kiln::Ref<ImageWrapper> _spotlightImage;
    bool _isSelected = false;
};

/// The row of page dots: a grid list of one row on the same object.
class KScrollPageDisplayer : public KContainer {
public:
    static void Describe(kiln::TypeBuilder<KScrollPageDisplayer>& type);

    std::int32_t Gap() const { return _gap; }
    void SetGap(std::int32_t value);
    /// Makes `totalPage` dots again (one a frame when `createByYieldlet`, the first at once), selects
    /// the current one (as soon as it exists), and centres the row horizontally under `anchoredRect`.
    void SetTotalPage(std::int32_t totalPage, const kiln::RectTransform& anchoredRect, bool createByYieldlet);
    /// Moves the selection to the dot at `value`.
    void SetPage(std::int32_t value);
    std::int32_t Page() const { return _page; }
    KList* List() const { return _list.Raw(); }

protected:
    void Awake() override;

private:
    void SelectDot(std::int32_t index, bool selected) const;
    /// Waits for the dot of the current page while the dots are made one a frame.
    kiln::Routine SelectWhenMade();

    std::int32_t _page = 0;
    std::int32_t _gap = 0;  ///< Units between dots.
    kiln::Ref<KList> _list;
};

class KScrollPage : public KContainer,
                    public kiln::ui::IBeginDragHandler,
                    public kiln::ui::IDragHandler,
                    public kiln::ui::IEndDragHandler {
public:
    static void Describe(kiln::TypeBuilder<KScrollPage>& type);

    using PageChanged = KComponentEvent<KScrollPage&>;
    /// (listener id, page).
    using PageIndexChange = KComponentEvent<std::int32_t, std::int32_t>;

    std::int32_t TotalPage() const { return _totalPage; }
    /// At least 1. A new total rebuilds the dots and refreshes the arrows; a total that leaves the current
    /// page behind moves it to the last page, with its events.
    void SetTotalPage(std::int32_t value);
    std::int32_t Page() const { return _page; }
    /// Clamps to the pages; a new page refreshes the arrows and dots, pages the pageable list on the
    /// content and raises the events. It does not move the content.
    void SetPage(std::int32_t value);
    std::int32_t AddPageChangeListener();
    void SetPagerGap(std::int32_t gap);

    void OnBeginDrag(kiln::ui::PointerEventData& data) override;
    void OnDrag(kiln::ui::PointerEventData& data) override;
    void OnEndDrag(kiln::ui::PointerEventData& data) override;

    bool IsMoving() const { return _isMoving; }
    bool IsDragging() const { return _isDragging; }
    KScrollPageDirection Direction() const { return _direction; }
    void SetDirection(KScrollPageDirection value) { _direction = value; }
    bool Draggable() const { return _draggable; }
    void SetDraggable(bool value) { _draggable = value; }
    bool CreateDisplyerByYieldlet() const { return _createDisplyerByYieldlet; }
    void SetCreateDisplyerByYieldlet(bool value) { _createDisplyerByYieldlet = value; }
    void SetViewTransfrom(kiln::RectTransform* value) { _viewTransfrom = value; }
    kiln::RectTransform* ViewTransfrom() const { return _viewTransfrom.Raw(); }
    kiln::RectTransform* ContentTransform() const { return _contentTransform.Raw(); }
    KScrollPageDisplayer* PageDisplayer() const { return _pageDisplayer.Raw(); }
    KScrollPageArrow* PageArrow() const { return _pageArrow.Raw(); }

    kiln::Vector2 GetViewSize() const;
    kiln::Vector2 GetContentPosition() const;
    void SetContentPosition(kiln::Vector2 value);
    /// Where the easing takes the content.
    kiln::Vector2 ContentEndPosition() const { return _contentEndPosition; }

    PageChanged& onPageChanged() { return PageChanged::GetEvent(_onPageChanged); }
    PageIndexChange& onPageIndexChange() { return PageIndexChange::GetEvent(_onPageIndexChange); }
    /// The field itself: the scripts may read and replace it.
    std::shared_ptr<PageIndexChange>& onPageIndexChangeField() { return _onPageIndexChange; }
    const std::shared_ptr<PageChanged>& onPageChangedField() const { return _onPageChanged; }

    std::int32_t globalEventId = 0;  ///< Page change listener id; 0 for none.

protected:
    void Awake() override;
    void Update() override;

private:
    /// Whether the handlers act on this pointer: the primary button, while draggable.
    bool Accepts(const kiln::ui::PointerEventData& data) const;
    bool ToViewPoint(const kiln::ui::PointerEventData& data, kiln::Vector2& point) const;
    void StartMove();
    void StopMove();
    void RefreshArrow();

    float _bounce = 0.5f;  ///< Share of the remaining distance moved each frame while easing.
    bool _isMoving = false;
    bool _isDragging = false;
    bool _createDisplyerByYieldlet = false;
    KScrollPageDirection _direction = KScrollPageDirection::LeftToRight;
    bool _draggable = true;
    kiln::Ref<kiln::RectTransform> _viewTransfrom;
    kiln::Ref<kiln::RectTransform> _contentTransform;
    kiln::Vector2 _pointerStartPosition{0, 0};
    kiln::Vector2 _pointerEndPosition{0, 0};
    kiln::Vector2 _contentStartPosition{0, 0};
    kiln::Vector2 _contentEndPosition{0, 0};
    kiln::Ref<KScrollPageArrow> _pageArrow;
    kiln::Ref<KScrollPageDisplayer> _pageDisplayer;
    std::int32_t _totalPage = 0;
    std::int32_t _page = 0;
    std::shared_ptr<PageChanged> _onPageChanged;
    std::shared_ptr<PageIndexChange> _onPageIndexChange;
};

}  // namespace hbr::ui
