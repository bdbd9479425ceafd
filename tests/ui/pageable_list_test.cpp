// The pageable list: three pages of items that follow the window of the current page, item i always
// showing data start + i in that data index's cell, on every kind of move; no object copied by a page
// turn; and the errors of a list without data or without a page size.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/core/object.h"
#include "list_fixture.h"
#include "ui/list/k_pageable_list.h"
#include "ui/list/list_data.h"

namespace test {
namespace {

using hbr::ui::KListDirection;
using hbr::ui::KListItem;
using hbr::ui::KPageableList;
using kiln::Vector2;

class PageableListTest : public ListTest {
protected:
    /// Pages of 5 columns by 2 rows of 10 x 8 items, side by side.
    KPageableList* MakePaged(int values) {
        KPageableList* list = MakeList<KPageableList>({10, 8});
        list->SetDirection(KListDirection::LeftToRight, 5, 2);
        list->CreateItems(values, 0);
        return list;
    }
    /// Every item shows data start + i (hidden past the end), carries that index and lies in its cell.
    static void ExpectInStep(const KPageableList& list, int values) {
        const int start = list.StartDataIndex();
        EXPECT_EQ(Shown(list), Span(start, list.GetItemCount(), values));
        for (int i = 0; i < list.GetItemCount(); ++i) {
            const int g = start + i;
            const KListItem& item = *list.GetItemAt(i);
            EXPECT_EQ(item.Index(), g);
            EXPECT_EQ(item.sceno().Name(), "item" + std::to_string(g));
            const Vector2 cell{10.0f * static_cast<float>(g / 10 * 5 + g % 5),
                               8.0f * static_cast<float>(g % 10 / 5)};
            EXPECT_EQ(Corner(item), cell) << "item " << i;
        }
    }
};

TEST_F(PageableListTest, ItemsFollowTheWindowPageByPageAndOntoTheLastPageWithoutCopying) {
    KPageableList* list = MakePaged(45);
    EXPECT_EQ(list->TotalPage(), 5);
    EXPECT_EQ(list->Page(), 0);
    EXPECT_EQ(list->GetItemCount(), 20);
    ExpectInStep(*list, 45);

    list->SetPage(1);  // The window start stays at 0: one more page of items.
    EXPECT_EQ(list->GetItemCount(), 30);
    ExpectInStep(*list, 45);
    const std::size_t objects = kiln::ObjectStore::Count();

    // One page on: the first ten items go to the end and show 30 to 39, in page 3's cells.
    const kiln::Ref<KListItem> firstItem(list->GetItemAt(0));
    list->SetPage(2);
    EXPECT_EQ(list->StartDataIndex(), 10);
    EXPECT_EQ(list->GetItemAt(20), firstItem.Raw());
    ExpectInStep(*list, 45);
    // And back: the last ten come to the front and show 0 to 9.
    list->SetPage(1);
    EXPECT_EQ(list->GetItemAt(0), firstItem.Raw());
    ExpectInStep(*list, 45);

    // On to page 3, where the five items past the 45 values hide, then onto the last page and back: the
    // items stay in step on each move.
    for (const int page : {2, 3, 4, 3, 4, 2, 0}) {
        SCOPED_TRACE(page);
        list->SetPage(page);
        EXPECT_EQ(list->Page(), page);
        ExpectInStep(*list, 45);
    }
    EXPECT_EQ(list->GetItemCount(), 30);
    EXPECT_EQ(kiln::ObjectStore::Count(), objects);  // No page turn copied an object.

    // The current page again changes nothing.
    list->SetPage(0);
    ExpectInStep(*list, 45);
}

TEST_F(PageableListTest, AJumpFromTheFirstPageOverTheNextStillBindsEveryItemToItsData) {
    KPageableList* list = MakePaged(45);
    list->SetPage(2);  // The window start moves by one page while only two pages of items exist.
    EXPECT_EQ(list->StartDataIndex(), 10);
    EXPECT_EQ(list->EndDataIndex(), 39);
    EXPECT_EQ(list->GetItemCount(), 30);
    ExpectInStep(*list, 45);
    list->SetPage(1);
    ExpectInStep(*list, 45);

    // A short list: page 0 of 15 values, then 1 and back.
    KPageableList* shortList = MakePaged(15);
    EXPECT_EQ(shortList->TotalPage(), 2);
    for (const int page : {1, 0, 1}) {
        shortList->SetPage(page);
        ExpectInStep(*shortList, 15);
    }
}

TEST_F(PageableListTest, ARefreshActionMayDestroyTheListWhileAPageTurns) {
    struct Move {
        int from, to;
    };
    for (const Move move : {Move{1, 2}, Move{2, 1}, Move{1, 4}}) {  // On, back, a jump.
        SCOPED_TRACE(move.to);
        KPageableList* list = MakePaged(45);
        list->SetPage(1);
        list->SetPage(move.from);
        kiln::Sceno* object = &list->sceno();
        for (const auto& item : list->ItemList())
            item->SetRefreshUI(
                [object](KListItem&, const hbr::ui::ItemData&) { kiln::DestroyImmediate(object); });
        const kiln::Ref<KPageableList> alive(list);
        list->SetPage(move.to);
        EXPECT_FALSE(alive);
    }
}

TEST_F(PageableListTest, WithoutDataOrWithoutAPageSizeThePageStaysAndSingleItemsAreRefused) {
    KPageableList* list = MakeList<KPageableList>({10, 8});
    list->SetPage(2);
    EXPECT_EQ(list->Page(), -1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "需要通过SetDataList接口先设置数据~");

    list->CreateItems(12, 0);  // Both counts of the grid are still 0.
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->Page(), -1);

    list->SetDirection(KListDirection::LeftToRight, 5, 2);
    list->CreateItems(12, 3);  // The per-frame count is not used: all at once.
    EXPECT_EQ(list->GetItemCount(), 12);
    EXPECT_EQ(list->AddItem(true), nullptr);
    list->RemoveItemAt(0);
    list->RemoveAll();
    EXPECT_EQ(list->GetItemCount(), 12);
    EXPECT_EQ(log.Count("Game.UI.UIComponent.KPageableList: a page has no items"), 1);
    EXPECT_EQ(log.Count("Game.UI.UIComponent.KPageableList:不支持插入单个项~"), 1);
    EXPECT_EQ(log.Count("Game.UI.UIComponent.KPageableList 不支持删除Item~~"), 2);
}

}  // namespace
}  // namespace test
