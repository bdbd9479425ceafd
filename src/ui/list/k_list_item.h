#pragma once
// The items of a grid list (see k_list.h). Each item object, copied from the list's template, carries a
// KListItem holding its index and its data; when the data changes the item calls the refresh action that
// the scripts set, which fills the item's parts from it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "kiln/ui/event_system.h"
#include "ui/list/list_data.h"
#include "ui/widget/component_event.h"
#include "ui/widget/container.h"

namespace hbr::ui {

class KList;

/// An item base for lists of the scripts' own design; no list of the system makes one.
class KListItemBase : public KContainer, public kiln::ui::IPointerClickHandler {
public:
    using ClickEvent = KComponentEvent<KListItemBase&, kiln::ui::PointerEventData&>;

    virtual std::int32_t Index() const { return _index; }
    virtual void SetIndex(std::int32_t value) { _index = value; }
    /// A plain value: setting it calls nothing.
    virtual const ItemData& Data() const { return _data; }
    virtual void SetData(ItemData value) { _data = std::move(value); }
    virtual bool IsSelected() const { return _isSelected; }
    virtual void SetIsSelected(bool value) { _isSelected = value; }
    /// Ignored while the pointer drags; else selects the item and raises onClick.
    void OnPointerClick(kiln::ui::PointerEventData& data) override;
    virtual void DoRefreshData() {}

    ClickEvent& onClick() { return ClickEvent::GetEvent(_onClick); }
    const std::shared_ptr<ClickEvent>& onClickField() const { return _onClick; }
    bool IsDataDirty() const { return _isDataDirty; }
    void SetDataDirty() { _isDataDirty = true; }
    /// The list on the item's parent object, or null.
    KList* List() const;
    /// A copy of the list's resource part at `name`, attached below this item; null when there is none.
    kiln::Sceno* GetResourceClone(std::string_view name);

protected:
    void Awake() override = 0;

private:
    std::int32_t _index = 0;
    ItemData _data;
    bool _isSelected = false;
    bool _isDataDirty = false;
    std::shared_ptr<ClickEvent> _onClick;
};

/// The item of the grid lists.
class KListItem : public KContainer, public kiln::ui::IPointerClickHandler {
public:
    using ClickEvent = KComponentEvent<KListItem&, kiln::ui::PointerEventData&>;
    /// Fills the item's parts from its data: (the item, the data).
    using RefreshAction = std::function<void(KListItem&, const ItemData&)>;

    /// The item's index in the data; the list keeps it equal to the item's grid cell.
    virtual std::int32_t Index() const { return _index; }
    virtual void SetIndex(std::int32_t value) { _index = value; }
    virtual bool IsSelected() const { return _isSelected; }
    virtual void SetIsSelected(bool value) { _isSelected = value; }
    /// Ignored while the pointer drags; else selects the item and raises onClick (the list's click
    /// handling listens there).
    void OnPointerClick(kiln::ui::PointerEventData& data) override;
    virtual void DoRefreshData() {}
    virtual const ItemData& Data() const { return _data; }
    /// Stores a value that is not the same as the one held and calls the refresh action with it; the
    /// same value again does nothing.
    virtual void SetData(ItemData value);

    ClickEvent& onClick() { return ClickEvent::GetEvent(_onClick); }
    const std::shared_ptr<ClickEvent>& onClickField() const { return _onClick; }
    /// The action called when the data changes; an empty one calls nothing.
    void SetRefreshUI(RefreshAction action);
    bool IsDataDirty() const { return _isDataDirty; }
    void SetDataDirty() { _isDataDirty = true; }
    /// The list on the item's parent object, or null.
    KList* List() const;
    /// A copy of the list's resource part at `name`, attached below this item; null when there is none.
    kiln::Sceno* GetResourceClone(std::string_view name);
    /// The T on such a copy; null when there is no copy or it has no T.
    template <class T>
    T* GetResourceCloneComponent(std::string_view name) {
        kiln::Sceno* clone = GetResourceClone(name);
        return clone ? clone->GetComponent<T>() : nullptr;
    }

private:
    std::int32_t _index = 0;
    bool _isSelected = false;
    bool _isDataDirty = false;
    std::shared_ptr<ClickEvent> _onClick;
    ItemData _data;
    /// Shared, so that a refresh action that replaces itself while it runs stays alive until it returns.
    std::shared_ptr<const RefreshAction> _refreshUI;
};

}  // namespace hbr::ui
