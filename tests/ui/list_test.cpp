// The grid list: items made at once or a few a frame, the grid they are laid on and the size it gives
// the list, clicks and selection through replayed touches, reordering, removal, resource parts, and the
// errors of bad positions and bad orders.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/core/object.h"
#include "list_fixture.h"
#include "ui/list/k_list.h"
#include "ui/list/k_list_item.h"
#include "ui/list/list_data.h"

namespace test {
namespace {

using hbr::ui::IndexList;
using hbr::ui::ItemData;
using hbr::ui::KList;
using hbr::ui::KListDirection;
using hbr::ui::KListItem;
using kiln::Vector2;

std::vector<std::string> Names(const KList& list) {
    std::vector<std::string> names;
    for (const auto& item : list.ItemList()) names.push_back(item->sceno().Name());
    return names;
}

TEST_F(ListTest, ItemsAreMadeAtOnceOrAFewAFrameAfterThoseAlreadyThere) {
    KList* list = MakeList({10, 8});
    EXPECT_EQ(list->ItemSize(), Vector2(10, 8));  // Taken from the template.
    int finished = 0;
    list->SetDataList<KListItem>(std::make_shared<IndexList>(3), 0, [&] { ++finished; });
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"item0", "item1", "item2"}));
    EXPECT_EQ(Shown(*list), Span(0, 3, 3));
    EXPECT_EQ(Corner(*list->GetItemAt(2)), Vector2(0, 16));
    EXPECT_EQ(finished, 0);

    // Five more, two a frame: the first batch at once, one batch each frame, and the end the frame after
    // the last batch. The items come after those there, named by their position.
    list->SetDataList<KListItem>(std::make_shared<IndexList>(5), 2, [&] { ++finished; });
    EXPECT_TRUE(list->IsExecutingYieldlet());
    EXPECT_EQ(list->GetItemCount(), 5);
    EXPECT_EQ(list->AddItem(true), nullptr);  // Refused while the creation runs.
    list->SetDataList<KListItem>(std::make_shared<IndexList>(4), 0, {});
    EXPECT_EQ(list->GetItemCount(), 5);
    Frames(1);
    EXPECT_EQ(list->GetItemCount(), 7);
    Frames(1);
    EXPECT_EQ(list->GetItemCount(), 8);
    EXPECT_EQ(finished, 0);
    Frames(1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(list->IsExecutingYieldlet());
    EXPECT_EQ(Shown(*list), (std::vector<std::int64_t>{0, 1, 2, 0, 1, 2, 3, 4}));
    EXPECT_EQ(Names(*list).back(), "item7");
    EXPECT_EQ(Corner(*list->GetItemAt(7)), Vector2(0, 56));

    // A count below 0 makes them all at once, as 0 does; one value at one a frame makes that one item.
    list->SetDataList<KListItem>(std::make_shared<IndexList>(2), -3, [&] { ++finished; });
    EXPECT_EQ(list->GetItemCount(), 10);
    list->SetDataList<KListItem>(std::make_shared<IndexList>(1), 1, [&] { ++finished; });
    EXPECT_EQ(list->GetItemCount(), 11);
    Frames(2);
    EXPECT_EQ(finished, 2);

    EXPECT_EQ(log.Count("有尚未执行完毕的协程~~"), 2);
}

TEST_F(ListTest, ItemsLieInTheCellsOfTheirGridAndTheListTakesTheSizeOfTheLastCell) {
    struct Case {
        const char* name;
        KListDirection direction;
        int leftToRight, topToBottom;  ///< SetDirection's counts; -1 for the one-count form.
        int count;                     ///< The one-count form's count.
        int item;
        Vector2 corner;  ///< Of `item`.
        Vector2 size;    ///< The list's, with `items` items.
        int items;
    };
    // Items 100 x 40, padding top 5, left 3 (right 1, bottom 2), 10 between rows, 20 between columns.
    const Case cases[] = {
        {"one column when both counts are 0",
         KListDirection::TopToBottom,
         0,
         0,
         -1,
         2,
         {3, 105},
         {104, 147},
         3},
        {"one row when both counts are 0", KListDirection::LeftToRight, 0, 0, -1, 2, {243, 5}, {344, 47}, 3},
        {"three columns growing down", KListDirection::LeftToRight, -1, -1, 3, 4, {123, 55}, {224, 97}, 5},
        // A part-filled last row: the size is the last item's, narrower than the full rows.
        {"a part-filled last row", KListDirection::LeftToRight, -1, -1, 3, 3, {3, 55}, {104, 97}, 4},
        {"three rows growing right", KListDirection::TopToBottom, -1, -1, 3, 4, {123, 55}, {224, 97}, 5},
        {"pages of 3 x 2 side by side", KListDirection::LeftToRight, 3, 2, -1, 6, {363, 5}, {464, 47}, 7},
        {"pages of 3 x 2 stacked", KListDirection::TopToBottom, 3, 2, -1, 6, {3, 105}, {104, 147}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KList* list = MakeList({100, 40});
        list->SetPadding(5, 1, 2, 3);
        list->SetGap(20, 10);
        if (c.count >= 0)
            list->SetDirection(c.direction, c.count);
        else
            list->SetDirection(c.direction, c.leftToRight, c.topToBottom);
        list->CreateItems(c.items, 0);
        EXPECT_EQ(Corner(*list->GetItemAt(c.item)), c.corner);
        EXPECT_EQ(list->sceno().rectTransform()->sizeDelta(), c.size);
        kiln::DestroyImmediate(&list->sceno());
    }

    // The pivot of the item's own rectangle is honoured; an empty list has no size.
    KList* list = MakeList({10, 8}, {0, 0}, {0, 1});
    list->CreateItems(2, 0);
    EXPECT_EQ(list->GetItemAt(1)->sceno().rectTransform()->anchoredPosition(), Vector2(0, -8));
    list->RemoveAll();
    EXPECT_EQ(list->sceno().rectTransform()->sizeDelta(), Vector2(0, 0));
    // The count across the flow is clamped so that a page's size fits an int32.
    list->SetDirection(KListDirection::LeftToRight, 3, 2147483647);
    EXPECT_EQ(list->TopToBottomCount(), 715827882);
    list->SetDirection(KListDirection::TopToBottom, 5, 0);
    EXPECT_EQ(list->LeftToRightCount(), 0);
    // A size that is not a number is refused.
    list->SetItemSize({NAN, 4});
    EXPECT_EQ(list->ItemSize(), Vector2(10, 8));
}

TEST_F(ListTest, ATouchedItemIsReportedAndSelectedAndTheSelectionChangeFollowsIt) {
    // Items 10 x 8 in a column from the screen's centre (32, 24) downwards.
    KList* list = MakeList({10, 8});
    list->CreateItems(3, 0);
    const int clickId = list->AddItemClickListener();
    const int changeId = list->AddSelectedChangeListener();
    std::vector<std::string> seen;
    list->onItemClick().AddListener(
        [&](int id, int index) {
            seen.push_back("click " + std::to_string(id) + " " + std::to_string(index));
        },
        {&seen, {1, 0}}, "test", "click");
    list->onSelectedIndexChanged().AddListener(
        [&](int id, int index) {
            seen.push_back("change " + std::to_string(id) + " " + std::to_string(index));
        },
        {&seen, {2, 0}}, "test", "change");
    // Item 1, item 1 again, then item 2.
    Replay("2 touch down 0 37 12\n3 touch up 0 37 12\n5 touch down 0 37 12\n6 touch up 0 37 12\n"
           "8 touch down 0 37 4\n9 touch up 0 37 4\n");
    RunTo(10);
    const auto c = std::to_string(clickId), s = std::to_string(changeId);
    EXPECT_EQ(seen, (std::vector<std::string>{"click " + c + " 1", "change " + s + " 1", "click " + c + " 1",
                                              "click " + c + " 2", "change " + s + " 2"}));
    const auto& queue = Queues().UIListEvent;
    ASSERT_EQ(queue.size(), 5u);
    EXPECT_EQ(queue[0].id, clickId);
    EXPECT_EQ(queue[1].id, changeId);
    EXPECT_EQ(queue[2].id, clickId);
    EXPECT_EQ(queue[4].index, 2);
    EXPECT_EQ(list->SelectedIndex(), 2);
    EXPECT_FALSE(list->GetItemAt(1)->IsSelected());
    EXPECT_TRUE(list->GetItemAt(2)->IsSelected());

    // Setting the selection raises nothing; -1 clears it.
    list->SetSelectedIndex(0);
    EXPECT_TRUE(list->GetItemAt(0)->IsSelected());
    list->SetSelectedIndex(-1);
    EXPECT_EQ(list->SelectedItem(), nullptr);
    EXPECT_FALSE(list->GetItemAt(0)->IsSelected());
    EXPECT_EQ(queue.size(), 5u);
    EXPECT_EQ(log.Count("add selected listener " + s), 1);
}

TEST_F(ListTest, AListenerMayDestroyTheListWhileItsClickIsReported) {
    KList* list = MakeList({10, 8});
    list->CreateItems(2, 0);
    const int clickId = list->AddItemClickListener();
    list->AddSelectedChangeListener();
    kiln::Sceno* object = &list->sceno();
    list->onItemClick().AddListener([object](int, int) { kiln::DestroyImmediate(object); }, {object, {1, 0}},
                                    "test", "destroy");
    kiln::Ref<KList> alive(list);
    Replay("2 touch down 0 37 20\n3 touch up 0 37 20\n");
    RunTo(5);
    EXPECT_FALSE(alive);
    // The click is reported; no selection follows from a list that is gone.
    ASSERT_EQ(Queues().UIListEvent.size(), 1u);
    EXPECT_EQ(Queues().UIListEvent[0].id, clickId);
}

TEST_F(ListTest, ReordersMovesTheFirstItemsAndRefusesAnOrderThatIsNoReordering) {
    KList* list = MakeList({10, 8});
    list->CreateItems(4, 0);
    const std::vector<KListItem*> before = {list->GetItemAt(0), list->GetItemAt(1), list->GetItemAt(2),
                                            list->GetItemAt(3)};
    list->Reorders({1, 0}, true);
    EXPECT_EQ(list->GetItemAt(0), before[1]);
    EXPECT_EQ(list->GetItemAt(1), before[0]);
    EXPECT_EQ(list->GetItemAt(2), before[2]);
    // Renamed and placed by their new grid index; their data stays with them.
    EXPECT_EQ(Names(*list), (std::vector<std::string>{"item0", "item1", "item2", "item3"}));
    EXPECT_EQ(Shown(*list), (std::vector<std::int64_t>{1, 0, 2, 3}));
    EXPECT_EQ(before[0]->Index(), 1);
    EXPECT_EQ(Corner(*before[0]), Vector2(0, 8));

    // Longer than the items, a target out of range, a target named twice: nothing changes.
    for (const std::vector<std::int32_t>& bad :
         {std::vector<std::int32_t>{0, 1, 2, 3, 4}, std::vector<std::int32_t>{0, 3, 1},
          std::vector<std::int32_t>{-1, 0}, std::vector<std::int32_t>{1, 1, 0}}) {
        list->Reorders(bad, true);
        EXPECT_EQ(Shown(*list), (std::vector<std::int64_t>{1, 0, 2, 3}));
    }
    EXPECT_EQ(log.Count("Game.UI.UIComponent.KList无效的重排序列表"), 1);
    EXPECT_EQ(log.Count("Game.UI.UIComponent.KList无效的重排序下标"), 3);
}

TEST_F(ListTest, APositionOutsideTheItemsIsAnErrorThatChangesNothing) {
    KList* list = MakeList({10, 8});
    list->CreateItems(3, 0);
    EXPECT_THROW(list->GetItemAt(3), std::out_of_range);
    EXPECT_THROW(list->GetChildAt(-1), std::out_of_range);
    EXPECT_THROW(list->AddItemAt(4, true), std::out_of_range);
    EXPECT_THROW(list->RemoveItemAt(3), std::out_of_range);
    EXPECT_THROW(list->RemoveItemRangle(1, 5), std::out_of_range);
    EXPECT_THROW(list->RemoveItemRangle(2, -1), std::out_of_range);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(Shown(*list), Span(0, 3, 3));
    // The last position is a place to add at.
    EXPECT_NE(list->AddItemAt(3, true), nullptr);
    EXPECT_EQ(list->GetItemCount(), 4);
    EXPECT_THROW(list->AddItem(kiln::Types::Of<KList>(), {}, true), std::invalid_argument);
}

TEST_F(ListTest, ARemovedItemGoesAtTheEndOfTheFrameAndItsSelectionWithIt) {
    KList* list = MakeList({10, 8});
    list->CreateItems(4, 0);
    list->SetSelectedIndex(3);
    kiln::Ref<KListItem> last(list->GetItemAt(3));
    kiln::Ref<KListItem> second(list->GetItemAt(1));
    list->RemoveItemAt(3);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->SelectedIndex(), 3);  // Kept until the object is gone.
    list->RemoveItemRangle(0, 2);
    EXPECT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(Names(*list), std::vector<std::string>{"item0"});  // The old item2, laid out again.
    Frames(1);
    EXPECT_FALSE(last);
    EXPECT_FALSE(second);
    EXPECT_EQ(list->SelectedIndex(), -1);
}

TEST_F(ListTest, AnItemRefreshesOnNewDataOnlyAndCopiesTheListsResourceParts) {
    KList* first = MakeList({10, 8});
    kiln::Sceno& object = first->sceno();
    kiln::DestroyImmediate(first);
    // A holder of extra parts, template/icons/star, there when the list wakes.
    kiln::Sceno* holder = Child(object, "template");
    kiln::Sceno* icons = Child(*holder, "icons");
    Child(*icons, "star", {0, 0}, {4, 4});
    holder->SetActive(false);
    KList* list = object.AddComponent<KList>();
    KListItem* item = list->AddItem(kiln::Types::Of<KListItem>(), std::int64_t{7}, true);
    ASSERT_NE(item, nullptr);

    struct Value final : hbr::ui::ItemValue {
        bool Same(const ItemValue& other) const override { return &other == this; }
    };
    const auto value = std::make_shared<const Value>();
    std::vector<std::string> refreshed;
    item->SetRefreshUI([&](KListItem& self, const ItemData& data) {
        refreshed.push_back(std::holds_alternative<std::int64_t>(data) ? "number" : "value");
        // The action may replace itself while it runs.
        self.SetRefreshUI([&](KListItem&, const ItemData&) { refreshed.push_back("second"); });
    });
    item->SetData(std::int64_t{7});  // The same number: nothing.
    item->SetData(ItemData(value));
    item->SetData(ItemData(value));  // The same object: nothing.
    item->SetData(std::int64_t{8});
    EXPECT_EQ(refreshed, (std::vector<std::string>{"value", "second"}));

    kiln::Sceno* star = item->GetResourceClone("icons/star");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->Name(), "star");
    EXPECT_EQ(star->transform().parent(), &item->transform());
    EXPECT_EQ(item->GetResourceClone("icons/moon"), nullptr);
    EXPECT_EQ(item->List(), list);
}

}  // namespace
}  // namespace test
