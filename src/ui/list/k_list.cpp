/*
 * Builds list items from a template, places them in a paged grid and tracks which one is selected.
 * Items are made at once or in batches by a routine, and while that runs SetDataList and AddItemAt
 * refuse new work. The order of _itemList decides the cells: RefreshItemListLayout derives each
 * item's index, name and position from its place there, so a change of order or settings shows
 * after the next layout. A click raises the click event first and then, if the selection changes,
 * the change event, each also forwarded under its listener id.
 */
#include "ui/list/k_list.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "kiln/core/transform.h"
#include "res/res_mgr.h"
#include "services/events/gui_event_forwarder.h"
#include "services/log.h"
#include "ui/widget/component_utility.h"

namespace hbr::ui {
namespace {

constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// The grid is worked out in 32-bit integers that wrap, as the scripts' layouts were made against; a
// division by a count of 0 gives 0 and leaves the whole dividend as the remainder.
std::int32_t Wrap(std::int64_t value) {
    // Keeps the low 32 bits: 65536 * 65536 gives 0, and int32Max + 1 gives the lowest negative
    // number.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}
std::int32_t Quotient(std::int32_t a, std::int32_t b) {
    if (b == 0) return 0;
    // The lowest int32 divided by -1 does not fit in an int32 and is undefined in C++, so it is
    // negated in 64 bits and wrapped. Remainder sidesteps the same case.
    if (b == -1) return Wrap(-static_cast<std::int64_t>(a));
    return a / b;
}
std::int32_t Remainder(std::int32_t a, std::int32_t b) {
    if (b == 0) return a;
    if (b == -1) return 0;
    return a % b;
}

[[noreturn]] void OutOfRange(std::string_view type, std::string_view what, std::int64_t index,
                             std::int32_t count) {
    throw std::out_of_range(std::string(type) + ": " + std::string(what) + " " + std::to_string(index) +
                            " is outside the " + std::to_string(count) + " items");
}

}  // namespace

void KListPadding::Describe(kiln::TypeBuilder<KListPadding>& type) {
    type.Field<&KListPadding::top>("top")
        .Field<&KListPadding::right>("right")
        .Field<&KListPadding::bottom>("bottom")
        .Field<&KListPadding::left>("left");
}

void KList::Describe(kiln::TypeBuilder<KList>& type) {
    type.Field<&KList::_topToBottomGap>("TopToBottomGap")
        .Field<&KList::_leftToRightGap>("LeftToRightGap")
        .Field<&KList::_topToBottomCount>("TopToBottomCount")
        .Field<&KList::_leftToRightCount>("LeftToRightCount")
        .Field<&KList::_padding>("Padding")
        .Field<&KList::_direction>("Direction")
        .Field<&KList::_itemSize>("ItemSize");
}

void KList::Awake() {
    _isSupportSingle = true;
    _itemTemplate = KComponentUtility::FuzzySeachChild(sceno(), "item");
    _resourceTemplate = KComponentUtility::FuzzySeachChild(sceno(), "template");
    if (!_itemTemplate) return;
    // Kept so that ItemName still has a prefix if the template is destroyed later.
    _itemTemplateName = _itemTemplate->Name();
    // A size that is already set wins over the template's measured one.
    if (_itemSize != kiln::Vector2(0, 0)) return;
    if (const kiln::RectTransform* rect = _itemTemplate->rectTransform()) {
        const kiln::Rect size = rect->rect();
        // A size that is not finite would spread through CellPosition into the items' positions.
        if (std::isfinite(size.width) && std::isfinite(size.height)) _itemSize = {size.width, size.height};
    }
}

// ---- creation ----

void KList::CheckItemType(const kiln::TypeInfo& itemType) {
    if (!itemType.IsA(kiln::Types::Of<KListItem>()) || itemType.IsAbstract())
        throw std::invalid_argument(itemType.Name() + " is not a list item type");
}

void KList::SetDataList(const kiln::TypeInfo& itemType, DataList dataList, std::int32_t yieldletCreateCount,
                        CreateFinished onCreateFinished) {
    CheckItemType(itemType);
    // The routine appends at the current end of the list across several frames, so a second
    // creation would mix its items with the first one's.
    if (_isExecutingYieldlet) {
        Log::KilnError("有尚未执行完毕的协程~~");
        return;
    }
    const std::int32_t values = dataList ? dataList->Count() : 0;
    if (yieldletCreateCount <= 0) {
        // New items go after those already in the list. The layout walks the whole list, so it
        // runs once after the loop and not for each item.
        for (std::int32_t d = 0; d < values; ++d) MakeItem(itemType, dataList->At(d), GetItemCount(), false);
        RefreshItemListLayout();
        return;
    }
    // The end index is inclusive: an empty list passes -1, makes nothing and still reaches the
    // callback. The routine holds its own share of the data but only a pointer to the type, which
    // must outlive it.
    creation = StartRoutine(CreateItemByYieldlet(&itemType, std::move(dataList), 0, values - 1,
                                                 yieldletCreateCount, std::move(onCreateFinished)));
}

void KList::StopCreation() {
    if (!_isExecutingYieldlet) return;
    // Items made so far stay in the list and the finish callback is not called. The flag has to be
    // cleared here because the stopped routine no longer gets to do it.
    StopRoutine(creation);
    creation = 0;
    _isExecutingYieldlet = false;
}

kiln::Routine KList::CreateItemByYieldlet(const kiln::TypeInfo* itemType, DataList dataList,
                                          std::int32_t startDataIndex, std::int32_t endDataIndex,
                                          std::int32_t yieldletCreateCount, CreateFinished onCreateFinished) {
    _isExecutingYieldlet = true;
    // Read once, so values added to the data while the routine runs are not picked up. The 64-bit
    // arithmetic keeps next + batch from overflowing.
    const std::int64_t values = dataList ? dataList->Count() : 0;
    std::int64_t next = std::max<std::int64_t>(startDataIndex, 0);
    const std::int64_t end = std::min<std::int64_t>(endDataIndex, values - 1);
    const std::int64_t batch =
        yieldletCreateCount > 0 ? yieldletCreateCount : std::max<std::int64_t>(1, end - next + 1);
    while (next <= end) {
        // Seven values in batches of 3 are made as 0 to 2, 3 to 5 and 6.
        const std::int64_t last = std::min(end, next + batch - 1);
        for (; next <= last; ++next)
            MakeItem(*itemType, dataList->At(static_cast<std::int32_t>(next)), GetItemCount(), false);
        // Laid out before the yield, so that a batch does not wait at the zero position MakeItem
        // gives it.
        RefreshItemListLayout();
        co_yield nullptr;
    }
    // Cleared before the callback, so that the callback may itself start another creation or add
    // an item.
    _isExecutingYieldlet = false;
    if (onCreateFinished) onCreateFinished();
}

void KList::CreateItems(std::int32_t itemCount, std::int32_t yieldletCreateCount) {
    SetDataList(kiln::Types::Of<KListItem>(), std::make_shared<IndexList>(itemCount), yieldletCreateCount,
                [] {});
}

KListItem* KList::AddItemAt(const kiln::TypeInfo& itemType, ItemData data, std::int32_t index,
                            bool doLayoutImmediately) {
    if (_isExecutingYieldlet) {
        Log::KilnError("有尚未执行完毕的协程~~");
        return nullptr;
    }
    CheckItemType(itemType);
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > GetItemCount())
        OutOfRange(FullTypeName(), "the position", index, GetItemCount());
    return &MakeItem(itemType, std::move(data), index, doLayoutImmediately);
}

KListItem& KList::MakeItem(const kiln::TypeInfo& itemType, ItemData data, std::int32_t index,
                           bool doLayoutImmediately) {
    if (!_itemTemplate)
        throw kiln::NullReference(std::string(FullTypeName()) + ": the list has no item template");
    kiln::Ref<kiln::Sceno> copy = res::ResMgr::InstanceObject(*_itemTemplate);
    kiln::Transform& placed = copy->transform();
    placed.SetParent(&sceno().transform(), false);
    placed.SetLocalScale({1, 1, 1});
    placed.SetLocalPosition({0, 0, 0});
    // The template may be inactive itself; its copy is switched on regardless.
    copy->SetActive(true);
    auto& item = dynamic_cast<KListItem&>(*copy->AddComponent(itemType));
    // Index and name are set before the data, so an item can already rely on them in SetData.
    item.SetIndex(index);
    copy->SetName(ItemName(index));
    item.SetData(std::move(data));
    item.onClick().AddListener<&KList::OnItemClick>(this);
    // Items behind the new one keep their old index and name until a layout runs. A caller that
    // passes false for doLayoutImmediately has to refresh afterwards.
    _itemList.insert(_itemList.begin() + index, kiln::Ref<KListItem>(&item));
    if (doLayoutImmediately) RefreshItemListLayout();
    return item;
}

bool KList::AllowsSingleInsert() const {
    if (_isSupportSingle) return true;
    Log::KilnError(std::string(FullTypeName()) + ":不支持插入单个项~");
    return false;
}

// ---- removal and order ----

void KList::RemoveItemAt(std::int32_t index) {
    RemoveItemRangle(index, 1);
}

void KList::RemoveItemRangle(std::int32_t start, std::int32_t count) {
    if (!_isSupportSingle) {
        Log::KilnError(std::string(FullTypeName()) + " 不支持删除Item~~");
        return;
    }
    // Added in 64 bits, so a large start and count cannot wrap round and pass the range check.
    const std::int64_t end = static_cast<std::int64_t>(start) + count;
    if (start < 0 || count < 0 || end > GetItemCount())
        OutOfRange(FullTypeName(), "the item", start, GetItemCount());
    // Goes from the back, so that an erase does not shift the items still to be removed: start 2
    // and count 3 takes 4, 3, 2.
    for (std::int64_t i = end - 1; i >= start; --i) {
        // A copy of the Ref, since the erase below destroys the list's own.
        const kiln::Ref<KListItem> item = _itemList[static_cast<std::size_t>(i)];
        _itemList.erase(_itemList.begin() + i);
        if (!item) continue;
        // The object may outlive this call until the frame ends; without its listener a late click
        // no longer reaches the list.
        item->onClick().RemoveListener<&KList::OnItemClick>(this);
        kiln::Destroy(&item->sceno());
    }
    RefreshItemListLayout();
}

void KList::Reorders(const std::vector<std::int32_t>& orderArray, bool doLayoutImmediately) {
    const std::size_t n = orderArray.size();
    if (n > _itemList.size()) {
        Log::KilnError(std::string(FullTypeName()) + "无效的重排序列表");
        return;
    }
    // A target named twice would leave another slot empty: refused as a target out of range is.
    std::vector<kiln::Ref<KListItem>> slots(n);
    std::vector<bool> taken(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        // Each entry names the slot its item moves to, not the item to fetch: {2, 0, 1} turns A,
        // B, C into B, C, A. An array shorter than the list reorders just the first n items.
        const std::int32_t p = orderArray[i];
        if (p < 0 || static_cast<std::size_t>(p) >= n || taken[static_cast<std::size_t>(p)]) {
            Log::KilnError(std::string(FullTypeName()) + "无效的重排序下标");
            return;
        }
        taken[static_cast<std::size_t>(p)] = true;
        slots[static_cast<std::size_t>(p)] = _itemList[i];
    }
    // The list is written only after every entry has passed, so a refused order leaves it as it
    // was.
    std::move(slots.begin(), slots.end(), _itemList.begin());
    if (doLayoutImmediately) RefreshItemListLayout();
}

KListItem* KList::GetItemAt(std::int32_t index) const {
    if (index < 0 || index >= GetItemCount()) OutOfRange(FullTypeName(), "the item", index, GetItemCount());
    // Null when the item's object was destroyed elsewhere while its slot stayed in the list.
    return _itemList[static_cast<std::size_t>(index)].Raw();
}

kiln::Sceno* KList::GetChildAt(std::int32_t index) const {
    KListItem* item = GetItemAt(index);
    return item ? &item->sceno() : nullptr;
}

kiln::Sceno* KList::GetResourceFromTemplate(std::string_view name) const {
    if (!_resourceTemplate) return nullptr;
    kiln::Sceno* part = KComponentUtility::GetChild(*_resourceTemplate, name);
    if (!part) return nullptr;
    kiln::Ref<kiln::Sceno> copy = res::ResMgr::InstanceObject(*part);
    copy->SetName(part->Name());
    return copy.Raw();
}

// ---- layout ----

void KList::SetPadding(std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t left) {
    // Only stored, as are the gap, direction and item size; the items move at the next
    // RefreshItemListLayout.
    _padding = {top, right, bottom, left};
}

void KList::SetGap(std::int32_t leftToRightGap, std::int32_t topToBottomGap) {
    _leftToRightGap = leftToRightGap;
    _topToBottomGap = topToBottomGap;
}

void KList::SetDirection(KListDirection direction, std::int32_t leftToRightCount,
                         std::int32_t topToBottomCount) {
    _direction = direction;
    if (direction == KListDirection::LeftToRight) {
        _leftToRightCount = leftToRightCount;
        // Caps the rows so that a page's cell count fits in an int32. Three columns with int32Max
        // rows become 715827882 rows, a page of 2147483646 cells.
        _topToBottomCount = leftToRightCount == 0
                                ? std::min(topToBottomCount, 0)
                                : std::min(topToBottomCount, Quotient(int32Max, leftToRightCount));
    } else if (direction == KListDirection::TopToBottom) {
        _topToBottomCount = topToBottomCount;
        _leftToRightCount = topToBottomCount == 0
                                ? std::min(leftToRightCount, 0)
                                : std::min(leftToRightCount, Quotient(int32Max, topToBottomCount));
    }
}

void KList::SetDirection(KListDirection direction, std::int32_t count) {
    // int32Max stands for no limit on the other count, which leaves one huge page in practice.
    if (direction == KListDirection::LeftToRight)
        SetDirection(KListDirection::LeftToRight, count, int32Max);
    else
        SetDirection(direction, int32Max, count);
}

void KList::SetItemSize(kiln::Vector2 value) {
    if (!std::isfinite(value.x) || !std::isfinite(value.y)) {
        Log::KilnError(std::string(FullTypeName()) + ": an item size must be finite");
        return;
    }
    _itemSize = value;
}

KList::Cell KList::CellPosition(std::int32_t g) const {
    // With 3 columns and 2 rows, index 7 is entry 1 of page 1. Left to right, that is column 3 + 1
    // = 4, row 0, as further pages continue to the right. Top to bottom, it is column 0, row 2 + 1
    // = 3, as they continue downwards.
    const std::int32_t pageSize = Wrap(static_cast<std::int64_t>(_topToBottomCount) * _leftToRightCount);
    const std::int32_t page = Quotient(g, pageSize);
    const std::int32_t inPage = Remainder(g, pageSize);
    std::int32_t column = 0, row = 0;
    if (_direction == KListDirection::LeftToRight) {
        column = Wrap(static_cast<std::int64_t>(page) * _leftToRightCount + Remainder(g, _leftToRightCount));
        row = Quotient(inPage, _leftToRightCount);
    } else {
        column = Quotient(inPage, _topToBottomCount);
        row = Wrap(static_cast<std::int64_t>(page) * _topToBottomCount + Remainder(g, _topToBottomCount));
    }
    // The top-left corner of the cell, with y counted downwards. A left padding of 10, width 100
    // and gap 5 put column 4 at 10 + 105 * 4 = 430.
    return {static_cast<float>(_padding.left) + (_itemSize.x + static_cast<float>(_leftToRightGap)) * column,
            static_cast<float>(_padding.top) + (_itemSize.y + static_cast<float>(_topToBottomGap)) * row};
}

std::string KList::ItemName(std::int32_t index) const {
    std::string name = _itemTemplate ? _itemTemplate->Name() : _itemTemplateName;
    name += std::to_string(index);
    return name;
}

void KList::RefreshItemListLayout() {
    const std::int32_t offset = OffsetItemIndex();
    Cell cell{0, 0};
    for (std::size_t i = 0; i < _itemList.size(); ++i) {
        const std::int32_t g = Wrap(static_cast<std::int64_t>(offset) + static_cast<std::int64_t>(i));
        // Worked out before the null check, so a destroyed last item still counts towards the
        // list's size below.
        cell = CellPosition(g);
        KListItem* item = _itemList[i].Raw();
        if (!item) continue;  // Its object was destroyed by someone else; its cell stays empty.
        if (kiln::RectTransform* rect = item->sceno().rectTransform()) {
            // Moves from the cell's corner to the item's pivot and flips y, which grows upwards in
            // the UI. A 100 by 40 item with a centred pivot in cell (0, 0) goes to (50, -20),
            // measured from its anchors.
            const kiln::Vector2 pivot = rect->pivot();
            rect->SetAnchoredPosition(
                {cell.x + pivot.x * _itemSize.x, -(cell.y + (1 - pivot.y) * _itemSize.y)});
        }
        // Items whose index is unchanged skip the renaming, which builds a new string.
        if (item->Index() != g) {
            item->SetIndex(g);
            item->sceno().SetName(ItemName(g));
        }
    }
    // Sized by the last item's cell, not the widest row: a part-filled last row makes it narrower.
    kiln::Vector2 size{0, 0};
    if (!_itemList.empty())
        size = {cell.x + _itemSize.x + static_cast<float>(_padding.right),
                cell.y + _itemSize.y + static_cast<float>(_padding.bottom)};
    if (kiln::RectTransform* own = sceno().rectTransform()) own->SetSizeDelta(size);
}

// ---- selection and events ----

std::int32_t KList::SelectedIndex() const {
    const KListItem* item = _selectedItem.Raw();
    return item ? item->Index() : -1;
}

void KList::SetSelectedIndex(std::int32_t value) {
    // The old item is deselected even if the same index is chosen again. A value outside the list
    // just clears the selection, and no event is raised from here.
    if (KListItem* current = _selectedItem.Raw()) current->SetIsSelected(false);
    _selectedItem = nullptr;
    if (value < 0 || value >= GetItemCount()) return;
    if (KListItem* item = _itemList[static_cast<std::size_t>(value)].Raw()) {
        _selectedItem = item;
        item->SetIsSelected(true);
    }
}

std::int32_t KList::AddItemClickListener() {
    // One id is kept: a later call replaces it, and clicks are then reported under the new id.
    globalClickEventId = NewListenerId();
    return globalClickEventId;
}

std::int32_t KList::AddSelectedChangeListener() {
    globalChangeEventId = NewListenerId();
    Log::KilnLine("add selected listener " + std::to_string(globalChangeEventId));
    return globalChangeEventId;
}

void KList::OnItemClick(KListItem& target, kiln::ui::PointerEventData&) {
    // A listener may destroy the list or the item: both are looked at through Refs after each raise.
    const kiln::Ref<KList> self(this);
    const kiln::Ref<KListItem> clicked(&target);
    // Remembered to tell whether a click listener changes the selection itself.
    const std::int32_t before = SelectedIndex();
    // The id and index are copied to locals because the list may be gone by the time the event is
    // forwarded.
    const std::int32_t clickId = globalClickEventId;
    const std::int32_t index = target.Index();
    IndexEvent::InvokeEvent(_onItemClick, clickId, index);
    if (clickId > 0) GUIEventForwarder::AddUIListEvent(clickId, index);
    if (!self || !clicked) return;
    // Clicking the selected item again raises no change event. If a listener has picked another
    // item during the click event, its choice stands.
    if (_selectedItem == clicked || SelectedIndex() != before) return;
    // The selection is switched over completely before the change event, so listeners already see
    // the new item as selected.
    if (KListItem* current = _selectedItem.Raw()) current->SetIsSelected(false);
    _selectedItem = clicked;
    clicked->SetIsSelected(true);
    const std::int32_t changeId = globalChangeEventId;
    const std::int32_t selected = SelectedIndex();
    IndexEvent::InvokeEvent(_onSelectedIndexChanged, changeId, selected);
    if (changeId > 0) GUIEventForwarder::AddUIListEvent(changeId, selected);
}

}  // namespace hbr::ui
