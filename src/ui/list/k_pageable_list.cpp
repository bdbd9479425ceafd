#include "ui/list/k_pageable_list.h"

#include <algorithm>
#include <limits>
#include <string>

#include "kiln/core/log_stream.h"
#include "services/log.h"

namespace hbr::ui {
namespace {

std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void KPageableList::Awake() {
    KList::Awake();
    _isSupportSingle = false;
}

void KPageableList::SetDataList(const kiln::TypeInfo& itemType, DataList dataList,
                                std::int32_t yieldletCreateCount, CreateFinished onCreateFinished) {
    SetDataList(0, itemType, std::move(dataList), yieldletCreateCount, std::move(onCreateFinished));
}

void KPageableList::SetDataList(std::int32_t page, const kiln::TypeInfo& itemType, DataList dataList,
                                std::int32_t, CreateFinished) {
    CheckItemType(itemType);
    const std::int64_t pageItems = static_cast<std::int64_t>(TopToBottomCount()) * LeftToRightCount();
    if (pageItems <= 0 || pageItems > std::numeric_limits<std::int32_t>::max()) {
        Log::KilnError(std::string(FullTypeName()) +
                       ": a page has no items (set TopToBottomCount and LeftToRightCount first)");
        return;
    }
    _itemDataList = dataList ? std::move(dataList) : std::make_shared<IndexList>(0);
    _itemType = &itemType;
    _pageItemCount = static_cast<std::int32_t>(pageItems);
    _page = page;
    _totalPage = ClampToInt32((_itemDataList->Count() + pageItems - 1) / pageItems);
    SetWindow(page);
    RebindAll();
}

void KPageableList::SetWindow(std::int32_t page) {
    const std::int64_t pageItems = _pageItemCount;
    _startDataIndex = ClampToInt32(std::max<std::int64_t>(0, pageItems * (page - std::int64_t{1})));
    _endDataIndex = ClampToInt32(std::min<std::int64_t>(_itemDataList->Count() - std::int64_t{1},
                                                        pageItems * (page + std::int64_t{2}) - 1));
}

// An item's refresh action may destroy the list: each pass looks at it again after every binding.
void KPageableList::Bind(KListItem& item, std::int64_t dataIndex) {
    if (dataIndex < 0 || dataIndex >= _itemDataList->Count()) {
        item.SetVisible(false);
        return;
    }
    item.SetVisible(true);
    item.SetData(_itemDataList->At(static_cast<std::int32_t>(dataIndex)));
}

void KPageableList::RebindAll() {
    const kiln::Ref<KPageableList> self(this);
    const std::int64_t start = _startDataIndex;
    const std::int64_t n =
        std::max<std::int64_t>(GetItemCount(), static_cast<std::int64_t>(_endDataIndex) - start + 1);
    for (std::int64_t i = 0; i < n; ++i) {
        if (i < GetItemCount()) {
            if (KListItem* item = _itemList[static_cast<std::size_t>(i)].Raw()) Bind(*item, start + i);
            if (!self) return;
        } else {
            MakeItem(*_itemType, _itemDataList->At(static_cast<std::int32_t>(start + i)), GetItemCount(),
                     false);
        }
    }
    RefreshItemListLayout();
}

void KPageableList::MoveBackOnePage() {
    // The last page of items goes to the front, in its order, for the page that came in before.
    const auto pageItems = static_cast<std::ptrdiff_t>(_pageItemCount);
    std::rotate(_itemList.begin(), _itemList.end() - pageItems, _itemList.end());
    const kiln::Ref<KPageableList> self(this);
    for (std::ptrdiff_t k = 0; k < pageItems; ++k) {
        if (KListItem* item = _itemList[static_cast<std::size_t>(k)].Raw()) Bind(*item, _startDataIndex + k);
        if (!self) return;
    }
    RefreshItemListLayout();
}

void KPageableList::MoveForwardOnePage() {
    // The first page of items goes to the end, for the page that came in after.
    const auto pageItems = static_cast<std::ptrdiff_t>(_pageItemCount);
    std::rotate(_itemList.begin(), _itemList.begin() + pageItems, _itemList.end());
    const std::int64_t first = static_cast<std::int64_t>(_startDataIndex) + 2 * std::int64_t{_pageItemCount};
    const auto moved = static_cast<std::ptrdiff_t>(_itemList.size()) - pageItems;
    const kiln::Ref<KPageableList> self(this);
    for (std::ptrdiff_t k = 0; k < pageItems; ++k) {
        if (KListItem* item = _itemList[static_cast<std::size_t>(moved + k)].Raw()) Bind(*item, first + k);
        if (!self) return;
    }
    RefreshItemListLayout();
}

void KPageableList::SetPage(std::int32_t value) {
    if (!_itemDataList) {
        kiln::debug::Error("需要通过SetDataList接口先设置数据~");
        return;
    }
    if (value == _page) return;
    if (_pageItemCount <= 0) {
        Log::KilnError(std::string(FullTypeName()) + ": a page has no items (PageItemCount is 0)");
        return;
    }
    const std::int64_t oldStart = _startDataIndex;
    _page = value;
    SetWindow(value);
    const std::int64_t shift = (static_cast<std::int64_t>(_startDataIndex) - oldStart) / _pageItemCount;
    const std::int64_t full = std::int64_t{REAL_ITEM_PAGE_COUNT} * _pageItemCount;
    const std::int64_t items = GetItemCount();
    // A page of items is recycled only while the items are exactly the three pages of the window: with
    // fewer (a jump from page 0 straight to page 2) or more, item i would no longer show data start + i,
    // so every item is bound again instead. The move onto the last page recycles like any other.
    if (shift == -1 && items == full) {
        MoveBackOnePage();
    } else if (shift == 1 && items == full) {
        MoveForwardOnePage();
    } else if (shift == 0) {
        if (items < full) {
            const std::int64_t added = std::min<std::int64_t>(
                static_cast<std::int64_t>(_endDataIndex) - _startDataIndex, _pageItemCount);
            for (std::int64_t j = 0; j < added; ++j)
                MakeItem(*_itemType, _itemDataList->At(static_cast<std::int32_t>(_startDataIndex + j)),
                         GetItemCount(), false);
        }
        RebindAll();
    } else {
        RebindAll();
    }
}

}  // namespace hbr::ui
