/*
 * Turns clicks and data changes into calls outward: a click marks the item selected and then
 * raises its event, while a changed value is stored and then handed to the refresh action. Both
 * item classes reach their list through the same parent lookup, which also supplies resource
 * copies.
 */
#include "ui/list/k_list_item.h"

#include "kiln/core/transform.h"
#include "ui/list/k_list.h"
#include "ui/widget/component_utility.h"

namespace hbr::ui {
namespace {

KList* ListOf(const kiln::Component& item) {
    // Looked up anew on each call and only one level up, so an item nested deeper finds no list.
    kiln::Transform* parent = item.transform().parent();
    return parent ? parent->Owner()->GetComponent<KList>() : nullptr;
}

kiln::Sceno* CloneBelow(kiln::Component& item, std::string_view name) {
    KList* list = ListOf(item);
    kiln::Sceno* clone = list ? list->GetResourceFromTemplate(name) : nullptr;
    if (clone) KComponentUtility::AttachToParent(*clone, item.sceno());
    return clone;
}

}  // namespace

void KListItemBase::OnPointerClick(kiln::ui::PointerEventData& data) {
    if (data.dragging) return;
    SetIsSelected(true);
    ClickEvent::InvokeEvent(_onClick, *this, data);
}

KList* KListItemBase::List() const {
    return ListOf(*this);
}

kiln::Sceno* KListItemBase::GetResourceClone(std::string_view name) {
    return CloneBelow(*this, name);
}

void KListItem::OnPointerClick(kiln::ui::PointerEventData& data) {
    if (data.dragging) return;
    // Set before the event, so click listeners already see the item as selected.
    SetIsSelected(true);
    ClickEvent::InvokeEvent(_onClick, *this, data);
}

void KListItem::SetData(ItemData value) {
    if (SameData(value, _data)) return;
    // Stored before the action runs, so a nested SetData with the same value returns at the check
    // above instead of recursing.
    _data = std::move(value);
    if (!_refreshUI) return;
    // Held by copy: the action may replace itself, set the data again or destroy the item while it runs.
    const std::shared_ptr<const RefreshAction> action = _refreshUI;
    const ItemData data = _data;
    (*action)(*this, data);
}

// Does not run the action for data already held: after SetData(a), SetRefreshUI(f), another
// SetData(a) still calls nothing.
void KListItem::SetRefreshUI(RefreshAction action) {
    if (action)
        _refreshUI = std::make_shared<const RefreshAction>(std::move(action));
    else
        _refreshUI.reset();
}

KList* KListItem::List() const {
    return ListOf(*this);
}

kiln::Sceno* KListItem::GetResourceClone(std::string_view name) {
    return CloneBelow(*this, name);
}

}  // namespace hbr::ui
