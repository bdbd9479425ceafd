// The grid lists, their items, the scroll view and the paged scroller. An item's data is any script
// value: integers cross as numbers the lists compare by value, nil as no data, and every other value is
// held by reference and compared by identity (the same table, function or object; an equal string,
// number or boolean), as Lua's raw equality does.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bindings/core/pointer_event.h"
#include "bindings/core/type.h"
#include "bindings/ui/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/ui/event_system.h"
#include "ui/list/k_list.h"
#include "ui/list/k_list_item.h"
#include "ui/list/list_data.h"
#include "ui/scroll/k_scroll_page.h"
#include "ui/scroll/k_scroll_view.h"

namespace hbr::bindings {
namespace {

/// A script value an item holds: kept alive by a reference, and told apart without entering the VM.
class ScriptValue final : public ui::ItemValue {
public:
    ScriptValue(lua_State* L, int index) : ref(L, index), type(lua_type(L, index)) {
        switch (type) {
            case LUA_TSTRING: {
                std::size_t length = 0;
                const char* bytes = lua_tolstring(L, index, &length);
                text.assign(bytes, length);
                break;
            }
            case LUA_TNUMBER: number = lua_tonumber(L, index); break;
            case LUA_TBOOLEAN: number = lua_toboolean(L, index); break;
            default: identity = lua_topointer(L, index); break;
        }
    }
    bool Same(const ItemValue& other) const override {
        const auto* script = dynamic_cast<const ScriptValue*>(&other);
        if (!script || script->type != type) return false;
        if (type == LUA_TSTRING) return script->text == text;
        if (type == LUA_TNUMBER || type == LUA_TBOOLEAN) return script->number == number;
        return script->identity == identity;
    }
    void Push(lua_State* L) const { ref.Push(L); }

private:
    LuaRef ref;
    int type;
    const void* identity =
        nullptr;  ///< Tables, functions, userdata and threads; the reference keeps it unique.
    std::string text;
    double number = 0;
};

}  // namespace

template <>
struct Value<ui::ItemData> {
    static ui::ItemData Read(lua_State* L, int index) {
        if (lua_isnoneornil(L, index)) return {};
        if (lua_isinteger(L, index)) return std::int64_t{lua_tointeger(L, index)};
        return std::shared_ptr<const ui::ItemValue>(std::make_shared<const ScriptValue>(L, index));
    }
    static bool Matches(lua_State*, int) { return true; }
    static int Push(lua_State* L, const ui::ItemData& data) {
        if (const auto* number = std::get_if<std::int64_t>(&data)) {
            lua_pushinteger(L, static_cast<lua_Integer>(*number));
        } else if (const auto* value = std::get_if<std::shared_ptr<const ui::ItemValue>>(&data);
                   value && dynamic_cast<const ScriptValue*>(value->get())) {
            static_cast<const ScriptValue&>(**value).Push(L);
        } else {
            lua_pushnil(L);  // Nothing, or a value of the host's that the scripts cannot see.
        }
        return 1;
    }
};

namespace {

using namespace hbr::ui;

// ---- the grid list ----

const kiln::TypeInfo& ItemTypeOf(const TypeArg& type) {
    if (!type.type) throw BindingError("the item type " + type.name + " is no engine type");
    return *type.type;
}

void SetDirection3(KList& list, int direction, int leftToRight, int topToBottom) {
    list.SetDirection(static_cast<KListDirection>(direction), leftToRight, topToBottom);
}
void SetDirection2(KList& list, int direction, int count) {
    list.SetDirection(static_cast<KListDirection>(direction), count);
}
int GetDirection(KList& list) {
    return static_cast<int>(list.Direction());
}
void SetDirectionValue(KList& list, int value) {
    list.SetDirection(static_cast<KListDirection>(value));
}

void AddItem1(KList& list, bool layout) {
    list.AddItem(layout);
}
void AddItem2(KList& list, ui::ItemData data, bool layout) {
    list.AddItem<KListItem>(std::move(data), layout);
}
void AddItem3(KList& list, const TypeArg& type, ui::ItemData data, bool layout) {
    list.AddItem(ItemTypeOf(type), std::move(data), layout);
}
void AddItemAt2(KList& list, int index, bool layout) {
    list.AddItemAt(index, layout);
}
void AddItemAt3(KList& list, ui::ItemData data, int index, bool layout) {
    list.AddItemAt<KListItem>(std::move(data), index, layout);
}
void AddItemAt4(KList& list, const TypeArg& type, ui::ItemData data, int index, bool layout) {
    list.AddItemAt(ItemTypeOf(type), std::move(data), index, layout);
}

std::shared_ptr<KListPadding> GetPadding(KList& list) {
    return std::make_shared<KListPadding>(list.Padding());
}
void SetPadding(KList& list, const std::shared_ptr<KListPadding>& padding) {
    if (!padding) throw kiln::NullReference("Padding needs a KListPadding");
    list.SetPadding(*padding);
}

std::shared_ptr<KList::IndexEvent> ItemClickOf(KList& list) {
    list.onItemClick();
    return list.onItemClickField();
}
std::shared_ptr<KList::IndexEvent> SelectionChangeOf(KList& list) {
    list.onSelectedIndexChanged();
    return list.onSelectedIndexChangedField();
}

/// Reorders(order, doLayoutImmediately): every entry of the table read as an integer.
int Reorders(lua_State* L) {
    return Guarded(L, [&] {
        KList* list = detail::ReadSelf<KList>(L);
        const std::vector<std::int32_t> order = Value<std::vector<std::int32_t>>::Read(L, 2);
        const bool layout = Value<bool>::Read(L, 3);
        list->Reorders(order, layout);
        return 0;
    });
}

// ---- items ----

template <class Item>
std::shared_ptr<typename Item::ClickEvent> ClickOf(Item& item) {
    item.onClick();  // Made on first access.
    return item.onClickField();
}

ui::ItemData GetData(KListItem& item) {
    return item.Data();
}
void SetData(KListItem& item, ui::ItemData data) {
    item.SetData(std::move(data));
}
ui::ItemData GetBaseData(KListItemBase& item) {
    return item.Data();
}
void SetBaseData(KListItemBase& item, ui::ItemData data) {
    item.SetData(std::move(data));
}

void SetRefreshUI(KListItem& item, LuaFunction&& function) {
    if (!function.IsValid()) {
        item.SetRefreshUI({});
        return;
    }
    auto held = std::make_shared<const LuaFunction>(std::move(function));
    item.SetRefreshUI(
        [held](KListItem& self, const ui::ItemData& data) { CallScript<void>(*held, &self, data); });
}

// ---- the scroll view ----

int GetViewDirection(KScrollView& view) {
    return static_cast<int>(view.Direction());
}
void SetViewDirection(KScrollView& view, int value) {
    view.SetDirection(static_cast<KScrollViewDirection>(value));
}
int GetViewDirectionField(KScrollView& view) {
    return static_cast<int>(view._direction);
}
void SetViewDirectionField(KScrollView& view, int value) {
    view._direction = static_cast<KScrollViewDirection>(value);
}

// ---- the paged scroller ----

int GetPageDirection(KScrollPage& scroller) {
    return static_cast<int>(scroller.Direction());
}
void SetPageDirection(KScrollPage& scroller, int value) {
    scroller.SetDirection(static_cast<KScrollPageDirection>(value));
}
std::shared_ptr<KScrollPage::PageChanged> PageChangedOf(KScrollPage& scroller) {
    scroller.onPageChanged();
    return scroller.onPageChangedField();
}
std::shared_ptr<KScrollPage::PageIndexChange> PageIndexChangeOf(KScrollPage& scroller) {
    scroller.onPageIndexChange();
    return scroller.onPageIndexChangeField();
}
std::shared_ptr<KScrollPage::PageIndexChange> GetPageIndexChangeField(KScrollPage& scroller) {
    return scroller.onPageIndexChangeField();
}
void SetPageIndexChangeField(KScrollPage& scroller, std::shared_ptr<KScrollPage::PageIndexChange> event) {
    scroller.onPageIndexChangeField() = std::move(event);
}

}  // namespace

void BindLists(lua_State* L) {
    LuaObject::createHiddenType(L, typeid(KListPadding), "KListPadding");
    LuaObject::createHiddenType(L, typeid(KListItem::ClickEvent),
                                "KComponentEvent<KListItem,PointerEventData>");
    LuaObject::createHiddenType(L, typeid(KListItemBase::ClickEvent),
                                "KComponentEvent<KListItemBase,PointerEventData>");

    Type<KList>(L, "Game.UI.UIComponent.KList")
        .Method<&KList::GetResourceFromTemplate>("GetResourceFromTemplate")
        .Method<static_cast<void (KList::*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t)>(
            &KList::SetPadding)>("SetPadding")
        .Method<&KList::SetGap>("SetGap")
        .Method<&SetDirection3, &SetDirection2>("SetDirection")
        .Method<&KList::AddSelectedChangeListener>("AddSelectedChangeListener")
        .Method<&KList::AddItemClickListener>("AddItemClickListener")
        .Method<&KList::CreateItems>("CreateItems")
        .Method<&AddItem1, &AddItem2, &AddItem3>("AddItem")
        .Method<&AddItemAt2, &AddItemAt3, &AddItemAt4>("AddItemAt")
        .Method<&KList::DoLayout>("DoLayout")
        .Method<&KList::RemoveItemAt>("RemoveItemAt")
        .Method<&KList::RemoveAll>("RemoveAll")
        .Method<&KList::RemoveItemRangle>("RemoveItemRangle")
        .Method<&KList::GetItemAt>("GetItemAt")
        .Method<&KList::GetChildAt>("GetChildAt")
        .Method<&KList::GetItemCount>("GetItemCount")
        .Method<&KList::GetItemAt>("getItem")
        .Raw("Reorders", &Reorders)
        .ReadOnly<&KList::IsExecutingYieldlet>("IsExecutingYieldlet")
        .ReadOnly<&KList::TopToBottomGap>("TopToBottomGap")
        .ReadOnly<&KList::LeftToRightGap>("LeftToRightGap")
        .Property<&GetPadding, &SetPadding>("Padding")
        .Property<&GetDirection, &SetDirectionValue>("Direction")
        .Property<&KList::ItemSize, &KList::SetItemSize>("ItemSize")
        .ReadOnly<&KList::SelectedItem>("SelectedItem")
        .ReadOnly<&SelectionChangeOf>("onSelectedIndexChanged")
        .ReadOnly<&ItemClickOf>("onItemClick")
        .Property<&KList::SelectedIndex, &KList::SetSelectedIndex>("SelectedIndex")
        .Finish<KContainer>(Constructor::Default);

    Type<KListItemBase>(L, "Game.UI.UIComponent.KListItemBase")
        .Method<&HandlePointer<KListItemBase, &KListItemBase::OnPointerClick>>("OnPointerClick")
        .Method<&KListItemBase::SetDataDirty>("SetDataDirty")
        .Method<&KListItemBase::DoRefreshData>("DoRefreshData")
        .Method<&KListItemBase::GetResourceClone>("GetResourceClone")
        .Property<&KListItemBase::Index, &KListItemBase::SetIndex>("Index")
        .Property<&GetBaseData, &SetBaseData>("Data")
        .Property<&KListItemBase::IsSelected, &KListItemBase::SetIsSelected>("IsSelected")
        .ReadOnly<&ClickOf<KListItemBase>>("onClick")
        .ReadOnly<&KListItemBase::List>("List")
        .Finish<KContainer>();

    Type<KListItem>(L, "Game.UI.UIComponent.KListItem")
        .Method<&HandlePointer<KListItem, &KListItem::OnPointerClick>>("OnPointerClick")
        .Method<&KListItem::SetDataDirty>("SetDataDirty")
        .Method<&KListItem::DoRefreshData>("DoRefreshData")
        .Method<&KListItem::GetResourceClone>("GetResourceClone")
        .Property<nullptr, &SetRefreshUI>("refreshUI")
        .Property<&KListItem::Index, &KListItem::SetIndex>("Index")
        .Property<&KListItem::IsSelected, &KListItem::SetIsSelected>("IsSelected")
        .ReadOnly<&ClickOf<KListItem>>("onClick")
        .ReadOnly<&KListItem::List>("List")
        .Property<&GetData, &SetData>("Data")
        .Finish<KListItemBase>(Constructor::Default);
}

void BindScrollers(lua_State* L) {
    LuaObject::createHiddenType(L, typeid(KScrollPage::PageChanged), "KComponentEvent<KScrollPage>");

    Type<KScrollView>(L, "Game.UI.UIComponent.KScrollView")
        .Method<&KScrollView::Initialize>("Initialize")
        .Method<&KScrollView::AddPositionChangeListener>("AddPositionChangeListener")
        .Method<&KScrollView::AddScrollToEndListener>("AddScrollToEndListener")
        .Method<&KScrollView::AddScrollToTopListener>("AddScrollToTopListener")
        .Method<&KScrollView::NeedScroll>("NeedScroll")
        .Method<&KScrollView::ResetContentPosition>("ResetContentPosition")
        .Method<&KScrollView::StopMovement>("StopMovement")
        .Method<&KScrollView::SetScrollable>("SetScrollable")
        .Property<&KScrollView::_isInit>("_isInit")
        .Property<&KScrollView::_scrollable>("_scrollable")
        .Property<&GetViewDirectionField, &SetViewDirectionField>("_direction")
        .Property<&KScrollView::_scrollRect>("_scrollRect")
        .Property<&KScrollView::_contentTransform>("_contentTransform")
        .Property<&KScrollView::_maskTransform>("_maskTransform")
        .Property<&KScrollView::_endRangeMax>("_endRangeMax")
        .Property<&KScrollView::_endRangeMin>("_endRangeMin")
        .Property<&GetViewDirection, &SetViewDirection>("Direction")
        .ReadOnly<&KScrollView::ScrollRect>("ScrollRect")
        .Finish<KContainer>(Constructor::Default);

    Type<KScrollPage>(L, "Game.UI.UIComponent.KScrollPage")
        .Method<&KScrollPage::SetPagerGap>("SetPagerGap")
        .Method<&KScrollPage::AddPageChangeListener>("AddPageChangeListener")
        .Method<&HandlePointer<KScrollPage, &KScrollPage::OnBeginDrag>>("OnBeginDrag")
        .Method<&HandlePointer<KScrollPage, &KScrollPage::OnDrag>>("OnDrag")
        .Method<&HandlePointer<KScrollPage, &KScrollPage::OnEndDrag>>("OnEndDrag")
        .Property<&GetPageIndexChangeField, &SetPageIndexChangeField>("_onPageIndexChange")
        .ReadOnly<&KScrollPage::IsMoving>("IsMoving")
        .ReadOnly<&KScrollPage::IsDragging>("IsDragging")
        .Property<&KScrollPage::CreateDisplyerByYieldlet, &KScrollPage::SetCreateDisplyerByYieldlet>(
            "CreateDisplyerByYieldlet")
        .Property<&GetPageDirection, &SetPageDirection>("Direction")
        .Property<&KScrollPage::Draggable, &KScrollPage::SetDraggable>("Draggable")
        .ReadOnly<&PageChangedOf>("onPageChanged")
        .ReadOnly<&PageIndexChangeOf>("onPageIndexChange")
        .Property<&KScrollPage::TotalPage, &KScrollPage::SetTotalPage>("TotalPage")
        .Property<&KScrollPage::Page, &KScrollPage::SetPage>("Page")
        .Property<nullptr, &KScrollPage::SetViewTransfrom>("ViewTransfrom")
        .Finish<KContainer>(Constructor::Default);
}

}  // namespace hbr::bindings
