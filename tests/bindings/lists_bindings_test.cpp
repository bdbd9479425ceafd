// The lists and scrollers as the scripts see them: a script fills a list from its template, refreshes
// its items from their data, hears touches on them through the queue it drains, reorders them, and
// meets the errors of bad positions; the paged scroller's and scroll view's members.

#include <string>

#include <gtest/gtest.h>

#include "bindings/ui/registrations.h"
#include "canvas_fixture.h"
#include "kiln/core/transform.h"
#include "kiln/ui/image.h"
#include "ui/scroll/k_scroll_page.h"
#include "ui/scroll/k_scroll_view.h"

namespace hbr::test {
namespace {

// Binds the widget, list and scroller tables on top of the canvas fixture and builds the small
// object trees that the lists and scrollers work on.
class ListBindingsTest : public CanvasScriptTest {
protected:
    void SetUp() override {
        CanvasScriptTest::SetUp();
        bindings::BindWidgets(L);
        bindings::BindImageNoTex(L);
        bindings::BindLists(L);
        bindings::BindSlider(L);
        bindings::BindScrollers(L);
        bindings::BindProgressBarAndParticle(L);
    }
    // The pivot defaults to the centre; lists and their items pass {0, 1}, the top-left corner, so
    // that positions are measured from there.
    kiln::Sceno* Rect(kiln::Sceno& parent, const char* name, kiln::Vector2 size,
                      kiln::Vector2 pivot = {0.5f, 0.5f}) {
        auto* object = new kiln::Sceno(name, true);
        object->transform().SetParent(&parent.transform(), false);
        object->rectTransform()->SetSizeDelta(size);
        object->rectTransform()->SetPivot(pivot);
        return object;
    }
    /// A list's object with its top-left corner at (0, 1) and an item template of 0.25 x 0.25 units (the
    /// screen is 1 x 1 without a device, and the canvas's units are its pixels).
    kiln::Sceno* ListObject() {
        kiln::Sceno* object = Rect(*canvas, "List", {0, 0}, {0, 1});
        object->rectTransform()->SetAnchoredPosition({0, 1});
        kiln::Sceno* item = Rect(*object, "item", {0.25f, 0.25f}, {0, 1});
        // Both anchors sit on the parent's top-left corner, so the item keeps its own size and is
        // placed from that corner.
        item->rectTransform()->SetAnchorMin({0, 1});
        item->rectTransform()->SetAnchorMax({0, 1});
        item->AddComponent<kiln::ui::Image>();
        // The template is switched off so that it does not show or take touches beside the items
        // made from it.
        item->SetActive(false);
        return object;
    }
};

TEST_F(ListBindingsTest, AScriptFillsAListRefreshesItsItemsAndHearsTheirTouchesThroughTheQueue) {
    ListObject();
    EXPECT_EQ(
        Run("list = canvas:FindChild('List'):GetOrAddComponent('KList') "
            "list:SetDirection(1, 3) list:CreateItems(2, 0) "
            "click, change = list:AddItemClickListener(), list:AddSelectedChangeListener() "
            "return list:GetItemCount(), list:GetItemAt(1).Data, list:GetChildAt(1).name, list.Direction"),
        "2 1 item1 1");
    // A refresh action sees new data only; a table comes back as itself.
    EXPECT_EQ(
        Run("local item = list:GetItemAt(0) calls = 0 tbl = {} "
            "item.refreshUI = function(it, data) calls = calls + 1 seen = (data == tbl) and it.Index end "
            "item.Data = tbl item.Data = tbl item.Data = 'a' item.Data = 'a' item.Data = 0 "
            "item.Data = tbl return calls, seen, item.Data == tbl, rawequal(item.Data, tbl)"),
        "4 0 true true");
    // Reading the property raises an error, which pcall turns into a message. The last argument of
    // find makes it search for plain text, not a pattern.
    EXPECT_EQ(Run("local ok, message = pcall(function() return list:GetItemAt(0).refreshUI end) "
                  "return ok, message:find('property refreshUI is write only', 1, true) ~= nil"),
              "false true");

    // Item 1 lies right of item 0 along the row: touched twice, then item 0.
    Replay("2 touch down 0 0.4 0.9\n3 touch up 0 0.4 0.9\n5 touch down 0 0.4 0.9\n6 touch up 0 0.4 0.9\n"
           "8 touch down 0 0.1 0.9\n9 touch up 0 0.1 0.9\n");
    // The last touch ends on frame 9, so ten frames play them all. Item 0 spans x from 0 to 0.25
    // and item 1 from 0.25 to 0.5, both at y from 0.75 to 1. So 0.4 hits item 1 and 0.1 hits item
    // 0.
    Frames(10);
    EXPECT_EQ(Run("t = {} return hbr.EventCenter.GetNewUIEvent(t)"), "1 11 11 11 11 10");
    // The ten slots are five pairs of listener and item index, with 1 for click and 2 for change.
    // The first touch gives 1,1 and 2,1; the second only 1,1, as item 1 is already selected; the
    // touch on item 0 gives 1,0 and 2,0.
    EXPECT_EQ(Run("return slots(t, 10)"), "1,1,2,1,1,1,1,0,2,0");
    EXPECT_EQ(Run("return list.SelectedIndex, list.SelectedItem == list:GetItemAt(0), "
                  "list:GetItemAt(0).IsSelected"),
              "0 true true");
    EXPECT_EQ(Logged("add selected listener 2"), 1);
}

TEST_F(ListBindingsTest, TheListsMembersTakeTheirOverloadsAndReportBadPositions) {
    ListObject();
    // A lone boolean is the flag, not data, so AddItem(true) adds an item with nil. The appends
    // give nil, x, 5. Inserting nil at 0, the table at 1 and then 7 at 0 leads to 7, nil, table,
    // nil, x, 5. The "true" in the expected text stands for the table.
    EXPECT_EQ(Run("list = canvas:FindChild('List'):GetOrAddComponent('KList') "
                  "local T = Game.UI.UIComponent.KListItem "
                  "list:AddItem(true) list:AddItem('x', true) list:AddItem(T, 5, true) "
                  "list:AddItemAt(0, false) list:AddItemAt({}, 1, false) list:AddItemAt(T, 7, 0, true) "
                  "local data = {} for i = 0, list:GetItemCount() - 1 do "
                  "data[#data + 1] = tostring(type(list:GetItemAt(i).Data) == 'table' or "
                  "list:GetItemAt(i).Data) end "
                  "return table.concat(data, ',')"),
              "7,nil,true,nil,x,5");
    // Out of range: logged, nothing returned, nothing changed.
    EXPECT_EQ(
        Run("return select('#', list:GetItemAt(6)), select('#', list:RemoveItemAt(-1)), list:GetItemCount()"),
        "0 0 6");
    // The order may be shorter than the list: two entries swap the first two of six items. 7 moves
    // to position 1, and the child now at 0 is named item0.
    EXPECT_EQ(Run("list:Reorders({1, 0}, true) return list:GetItemAt(0).Data, list:GetChildAt(0).name, "
                  "list:getItem(1).Data"),
              "nil item0 7");
    // A repeated index and an order with a gap are refused as a whole. Had {2, 0, 1, 5} been
    // applied even in part, item 0 would hold the table instead of nil.
    EXPECT_EQ(
        Run("list:Reorders({0, 0}, true) list:Reorders({2, 0, 1, 5}, true) return list:GetItemAt(0).Data"),
        "nil");

    // Layout settings, the container's members, the constructors.
    EXPECT_EQ(Run("list:SetPadding(1, 2, 3, 4) list:SetGap(5, 6) list.ItemSize = {x = 3, y = 4} "
                  "local p = list.Padding list.Padding = p list.Visible = false "
                  "return list.LeftToRightGap, list.TopToBottomGap, list.ItemSize.y, list.Visible, "
                  "list.IsExecutingYieldlet"),
              "5 6 4.0 false false");
    // The two constructors differ: KList() returns nil and logs a message, while KListItemBase()
    // returns nothing and adds no such message, hence the single one counted below.
    EXPECT_EQ(Run("return Game.UI.UIComponent.KList(), select('#', Game.UI.UIComponent.KListItemBase())"),
              "nil 0");
    // One message each comes from GetItemAt(6) and RemoveItemAt(-1); valid positions are 0 to 5.
    EXPECT_EQ(Logged("is outside the 6 items"), 2);
    EXPECT_EQ(Logged("Game.UI.UIComponent.KList无效的重排序下标"), 2);
    EXPECT_EQ(Logged("Can't new this object"), 1);
}

TEST_F(ListBindingsTest, ScriptsPageTheScrollerAndReadTheScrollViewsFields) {
    kiln::Sceno* pager = Rect(*canvas, "Pager", {600, 200});
    // The mask and content objects are built before the component is added, so they are already in
    // place when it looks for them.
    Rect(*Rect(*pager, "Image_mask", {600, 200}), "List_content", {600, 200});
    Global("pager", pager->AddComponent<ui::KScrollPage>());
    kiln::Sceno* viewObject = Rect(*canvas, "View", {400, 400});
    Rect(*Rect(*viewObject, "Image_mask", {400, 400}), "content", {10, 10});
    Global("view", viewObject->AddComponent<ui::KScrollView>());

    // Pages count from 0, so with 5 pages 7 is clamped to 4. The listener is added after that
    // move, so only the change to page 2 reaches the queue.
    EXPECT_EQ(Run("pager.TotalPage = 5 pager.Page = 7 local clamped = pager.Page "
                  "id = pager:AddPageChangeListener() pager.Page = 2 "
                  "return clamped, pager.TotalPage, pager.IsMoving, pager.Direction, pager.Draggable, "
                  "pager._onPageIndexChange == pager.onPageIndexChange"),
              "4 5 false 1 true true");
    EXPECT_EQ(Run("t = {} return hbr.EventCenter.GetNewUIEvent(t)"), "1 3 3 3 3 2");
    // The two slots are the listener's number and the new page.
    EXPECT_EQ(Run("return slots(t, 2)"), "1,2");
    EXPECT_EQ(Run("local ok, message = pcall(function() return pager.ViewTransfrom end) "
                  "return ok, message:find('property ViewTransfrom is write only', 1, true) ~= nil"),
              "false true");
    // Replacing the field takes the queue's listener with it.
    EXPECT_EQ(Run("pager._onPageIndexChange = nil pager.Page = 3 return select('#', "
                  "hbr.EventCenter.GetNewUIEvent(t))"),
              "0");

    // Direction 1 makes the scroll rectangle vertical. NeedScroll is false as the 10 x 10 content
    // fits the 400 x 400 mask. The listener gets number 2 because numbering continues from the
    // pager's listener.
    EXPECT_EQ(Run("view.Direction = 1 view._endRangeMax = 2.5 "
                  "return view._isInit, view._contentTransform.name, view._maskTransform.name, "
                  "view.ScrollRect.vertical, view._endRangeMax, view._endRangeMin, view:NeedScroll(), "
                  "view:AddScrollToEndListener()"),
              "true content Image_mask true 2.5 0.0 false 2");
    // Switching scrolling off must also reach the ScrollRect, whose vertical flag was true just
    // before.
    EXPECT_EQ(Run("view:SetScrollable(false) return view._scrollable, view.ScrollRect.vertical"),
              "false false");
}

}  // namespace
}  // namespace hbr::test
