#pragma once
// The grid list: a data list shown as a grid of item objects copied from a template child of the list.
//
//     list->SetDirection(KListDirection::LeftToRight, 3);           // three columns, growing downwards
//     list->SetDataList<KListItem>(values, 0, {});                  // one item per value, at once
//     list->GetItemAt(2)->SetRefreshUI(...);
//
// The list makes one item per value, at once or a fixed number per frame, places the items on a grid
// of pages, sizes itself to the last item's cell, keeps one selected item, and reports item clicks and
// selection changes through listener ids into UIListEvent (see container.h).
//
// Template: the list's object has the item template as a direct child whose name contains "item"
// (anchored to its parent's top-left corner) and, optionally, a holder of extra parts whose name contains
// "template". Units are those of the UI; cells are measured from the list's top-left corner, downwards.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/core/routine.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "ui/list/k_list_item.h"
#include "ui/list/list_data.h"
#include "ui/widget/component_event.h"
#include "ui/widget/container.h"

namespace hbr::ui {

enum class KListDirection : std::int32_t {
    TopToBottom = 0,  ///< Items run down a column; columns follow to the right; pages stack downwards.
    LeftToRight = 1,  ///< Items run along a row; rows stack downwards; pages follow to the right.
};

struct KListPadding {
    static void Describe(kiln::TypeBuilder<KListPadding>& type);
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t left = 0;
};

class KList : public KContainer {
public:
    static void Describe(kiln::TypeBuilder<KList>& type);

    /// (listener id, index).
    using IndexEvent = KComponentEvent<std::int32_t, std::int32_t>;
    using CreateFinished = std::function<void()>;
    using DataList = std::shared_ptr<const ListData>;

    // ---- creation and data ----

    template <class T>
    void SetDataList(DataList dataList, std::int32_t yieldletCreateCount, CreateFinished onCreateFinished) {
        SetDataList(kiln::Types::Of<T>(), std::move(dataList), yieldletCreateCount,
                    std::move(onCreateFinished));
    }
    /// Appends one item of `itemType` (KListItem or a type derived from it) per value, after the items
    /// there. A count of 0 or less makes them all now and lays them out; `onCreateFinished` is not called.
    /// Any other count makes that many a frame (the first batch now) and calls `onCreateFinished`, when
    /// given, the frame after the last batch.
    virtual void SetDataList(const kiln::TypeInfo& itemType, DataList dataList,
                             std::int32_t yieldletCreateCount, CreateFinished onCreateFinished);
    /// The per-frame creation over data indices `startDataIndex` to `endDataIndex` (inclusive): a batch of
    /// `yieldletCreateCount` items a frame (all of them when that is 0 or less), laid out after each batch.
    virtual kiln::Routine CreateItemByYieldlet(const kiln::TypeInfo* itemType, DataList dataList,
                                               std::int32_t startDataIndex, std::int32_t endDataIndex,
                                               std::int32_t yieldletCreateCount,
                                               CreateFinished onCreateFinished);
    /// Abandons a per-frame creation that is still running: the items made so far stay, and its
    /// `onCreateFinished` is not called. For an owner that makes the list's items again from the start.
    void StopCreation();
    /// The grid index of the first item: 0 here.
    virtual std::int32_t OffsetItemIndex() const { return 0; }
    /// Listens to every item's click: reports the click, then the selection change, when there is one.
    virtual void OnItemClick(KListItem& target, kiln::ui::PointerEventData& data);

    /// Makes the items for the data 0, 1, ..., itemCount - 1 through the virtual SetDataList.
    void CreateItems(std::int32_t itemCount, std::int32_t yieldletCreateCount);

    /// One item at position `index` (0 to the count of items); refused while a per-frame creation runs.
    /// Throws std::out_of_range, making nothing, for an index outside that range.
    KListItem* AddItemAt(const kiln::TypeInfo& itemType, ItemData data, std::int32_t index,
                         bool doLayoutImmediately);
    KListItem* AddItem(const kiln::TypeInfo& itemType, ItemData data, bool doLayoutImmediately) {
        return AddItemAt(itemType, std::move(data), GetItemCount(), doLayoutImmediately);
    }
    /// The same for lists that take single items; an error on others.
    template <class T>
    T* AddItemAt(ItemData data, std::int32_t index, bool doLayoutImmediately) {
        if (!AllowsSingleInsert()) return nullptr;
        return static_cast<T*>(AddItemAt(kiln::Types::Of<T>(), std::move(data), index, doLayoutImmediately));
    }
    template <class T>
    T* AddItem(ItemData data, bool doLayoutImmediately) {
        return AddItemAt<T>(std::move(data), GetItemCount(), doLayoutImmediately);
    }
    KListItem* AddItemAt(std::int32_t index, bool doLayoutImmediately) {
        return AddItemAt<KListItem>({}, index, doLayoutImmediately);
    }
    KListItem* AddItem(bool doLayoutImmediately) { return AddItemAt(GetItemCount(), doLayoutImmediately); }

    /// Takes the item out and destroys its object at the end of the frame; then lays out. The selection
    /// stays (it reads -1 once the object is gone). Throws std::out_of_range for an index outside the items.
    void RemoveItemAt(std::int32_t index);
    /// Removes the items at start + count - 1 down to start, then lays out once. Throws std::out_of_range,
    /// removing nothing, for a range that is not inside the items.
    void RemoveItemRangle(std::int32_t start, std::int32_t count);
    void RemoveAll() { RemoveItemRangle(0, GetItemCount()); }
    /// Moves the first n = orderArray.size() items so that the one at i goes to orderArray[i]. An array
    /// longer than the items, or one that is not a reordering of 0 to n - 1, is an error and changes nothing.
    void Reorders(const std::vector<std::int32_t>& orderArray, bool doLayoutImmediately);

    /// The item at a position; null when it was destroyed. Throws std::out_of_range outside the items.
    KListItem* GetItemAt(std::int32_t index) const;
    KListItem* operator[](std::int32_t index) const { return GetItemAt(index); }
    /// The item's object; null when it was destroyed. Throws std::out_of_range outside the items.
    kiln::Sceno* GetChildAt(std::int32_t index) const;
    std::int32_t GetItemCount() const { return static_cast<std::int32_t>(_itemList.size()); }
    const std::vector<kiln::Ref<KListItem>>& ItemList() const { return _itemList; }
    void DoLayout() { RefreshItemListLayout(); }

    /// A copy, named as the original, of the resource holder's descendant at the path `name`; null when
    /// there is no holder or no such descendant.
    kiln::Sceno* GetResourceFromTemplate(std::string_view name) const;

    // ---- layout ----

    void SetPadding(std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t left);
    void SetGap(std::int32_t leftToRightGap, std::int32_t topToBottomGap);
    /// Sets the direction and the counts of a page's columns and rows, the count across the flow clamped
    /// so that a page's size fits an int32.
    void SetDirection(KListDirection direction, std::int32_t leftToRightCount, std::int32_t topToBottomCount);
    /// `count` columns growing downwards (LeftToRight) or `count` rows growing to the right.
    void SetDirection(KListDirection direction, std::int32_t count);

    kiln::Vector2 ItemSize() const { return _itemSize; }
    /// A size with a component that is not finite is an error and changes nothing.
    void SetItemSize(kiln::Vector2 value);
    const KListPadding& Padding() const { return _padding; }
    void SetPadding(const KListPadding& value) { _padding = value; }
    KListDirection Direction() const { return _direction; }
    void SetDirection(KListDirection value) { _direction = value; }
    std::int32_t TopToBottomGap() const { return _topToBottomGap; }
    std::int32_t LeftToRightGap() const { return _leftToRightGap; }
    std::int32_t TopToBottomCount() const { return _topToBottomCount; }
    std::int32_t LeftToRightCount() const { return _leftToRightCount; }

    // ---- selection and events ----

    /// The selected item's index, or -1 when there is none (or its object is gone).
    std::int32_t SelectedIndex() const;
    /// Clears the selection, then selects the item at position `value` when there is one; raises nothing.
    void SetSelectedIndex(std::int32_t value);
    KListItem* SelectedItem() const { return _selectedItem.Raw(); }
    std::int32_t AddItemClickListener();
    std::int32_t AddSelectedChangeListener();
    IndexEvent& onItemClick() { return IndexEvent::GetEvent(_onItemClick); }
    IndexEvent& onSelectedIndexChanged() { return IndexEvent::GetEvent(_onSelectedIndexChanged); }
    const std::shared_ptr<IndexEvent>& onItemClickField() const { return _onItemClick; }
    const std::shared_ptr<IndexEvent>& onSelectedIndexChangedField() const { return _onSelectedIndexChanged; }

    bool IsSupportSingle() const { return _isSupportSingle; }
    bool IsExecutingYieldlet() const { return _isExecutingYieldlet; }
    kiln::Sceno* ItemTemplate() const { return _itemTemplate.Raw(); }
    kiln::Sceno* ResourceTemplate() const { return _resourceTemplate.Raw(); }

    std::int32_t globalChangeEventId = 0;  ///< Selection change listener id; 0 for none.
    std::int32_t globalClickEventId = 0;   ///< Item click listener id; 0 for none.

    /// The list's type as its messages name it.
    virtual std::string_view FullTypeName() const { return "Game.UI.UIComponent.KList"; }

protected:
    void Awake() override;

    /// Places every item in the cell of its grid index, renames the items whose index changed, and sizes
    /// the list to the last item's cell.
    void RefreshItemListLayout();
    /// The item-making steps without the per-frame creation's check.
    KListItem& MakeItem(const kiln::TypeInfo& itemType, ItemData data, std::int32_t index,
                        bool doLayoutImmediately);
    /// Whether the list takes single items; false, with the error, when it does not.
    bool AllowsSingleInsert() const;
    /// Throws std::invalid_argument unless the type is KListItem or a concrete type derived from it.
    static void CheckItemType(const kiln::TypeInfo& itemType);

    std::vector<kiln::Ref<KListItem>> _itemList;
    bool _isSupportSingle = true;

private:
    struct Cell {
        float x, y;
    };
    Cell CellPosition(std::int32_t gridIndex) const;
    std::string ItemName(std::int32_t index) const;

    kiln::Ref<kiln::Sceno> _itemTemplate;
    kiln::Ref<kiln::Sceno> _resourceTemplate;
    std::string _itemTemplateName;  ///< For renaming items should the template go.
    bool _isExecutingYieldlet = false;
    kiln::RoutineId creation = 0;  ///< The per-frame creation that SetDataList started.
    std::int32_t _topToBottomGap = 0;
    std::int32_t _leftToRightGap = 0;
    std::int32_t _topToBottomCount = 0;
    std::int32_t _leftToRightCount = 0;
    KListPadding _padding;
    KListDirection _direction = KListDirection::TopToBottom;
    kiln::Vector2 _itemSize{0, 0};
    kiln::Ref<KListItem> _selectedItem;
    std::shared_ptr<IndexEvent> _onSelectedIndexChanged;
    std::shared_ptr<IndexEvent> _onItemClick;
};

}  // namespace hbr::ui
