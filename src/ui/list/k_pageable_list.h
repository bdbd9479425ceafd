#pragma once
// The pageable list: a grid list for long data lists viewed a page at a time (inside the paged scroller).
// It keeps item objects for at most three pages, the previous, the current and the next one, and lays
// them on the grid at the cells of the data they show: item i of ItemList shows data index
// _startDataIndex + i. A page turn by one reuses the items of the page that left the window for the page
// that came in; larger jumps bind every item again. Items past the end of the data are hidden.
//
// A page is TopToBottomCount x LeftToRightCount items, taken when the data is set. Items are copied from
// the template only while the window grows to its three pages; a page turn afterwards copies nothing.

#include <cstdint>
#include <string_view>

#include "ui/list/k_list.h"

namespace hbr::ui {

class KPageableList : public KList {
public:
    static constexpr std::int32_t REAL_ITEM_PAGE_COUNT = 3;

    /// Sets the data and shows the window around `page`; the items are made at once (the per-frame count
    /// is not used and `onCreateFinished` is not called). Without a page size (a count of the grid left
    /// at 0) it is an error that sets nothing.
    void SetDataList(std::int32_t page, const kiln::TypeInfo& itemType, DataList dataList,
                     std::int32_t yieldletCreateCount, CreateFinished onCreateFinished);
    /// The same with page 0; CreateItems lands here.
    void SetDataList(const kiln::TypeInfo& itemType, DataList dataList, std::int32_t yieldletCreateCount,
                     CreateFinished onCreateFinished) override;
    template <class T>
    void SetDataList(std::int32_t page, DataList dataList, std::int32_t yieldletCreateCount,
                     CreateFinished onCreateFinished) {
        SetDataList(page, kiln::Types::Of<T>(), std::move(dataList), yieldletCreateCount,
                    std::move(onCreateFinished));
    }
    std::int32_t OffsetItemIndex() const override { return _startDataIndex; }

    /// -1 until data is set.
    std::int32_t Page() const { return _page; }
    /// Moves the window to `value`; an error before any data is set.
    void SetPage(std::int32_t value);
    std::int32_t TotalPage() const { return _totalPage; }
    void SetTotalPage(std::int32_t value) { _totalPage = value; }
    std::int32_t PageItemCount() const { return _pageItemCount; }
    void SetPageItemCount(std::int32_t value) { _pageItemCount = value; }
    /// The first and last (inclusive) data index of the window.
    std::int32_t StartDataIndex() const { return _startDataIndex; }
    std::int32_t EndDataIndex() const { return _endDataIndex; }

    std::string_view FullTypeName() const override { return "Game.UI.UIComponent.KPageableList"; }

protected:
    void Awake() override;

private:
    void SetWindow(std::int32_t page);
    /// Binds item i to data start + i, making the items the window lacks; then lays out.
    void RebindAll();
    /// Hides the item for a data index past the end, else shows it with that index's value.
    void Bind(KListItem& item, std::int64_t dataIndex);
    void MoveBackOnePage();
    void MoveForwardOnePage();

    std::int32_t _page = -1;
    std::int32_t _totalPage = 0;
    std::int32_t _pageItemCount = 0;
    DataList _itemDataList;
    const kiln::TypeInfo* _itemType = nullptr;
    std::int32_t _startDataIndex = 0;
    std::int32_t _endDataIndex = 0;
};

}  // namespace hbr::ui
