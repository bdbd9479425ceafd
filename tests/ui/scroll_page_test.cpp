// The paged scroller: replayed drags that turn a page, several or none, the easing and the page events
// after it, the pageable list on the content following the page, the clamps, the page dots and arrows,
// and a listener that destroys the scroller.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/core/transform.h"
#include "kiln/ui/canvas.h"
#include "list_fixture.h"
#include "ui/list/k_pageable_list.h"
#include "ui/scroll/k_scroll_page.h"

namespace test {
namespace {

using hbr::ui::ImageWrapper;
using hbr::ui::KList;
using hbr::ui::KListDirection;
using hbr::ui::KPageableList;
using hbr::ui::KScrollPage;
using kiln::Vector2;

class ScrollPageTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        // 20 units a pixel: the 600 x 200 view is 30 x 10 pixels, from (17, 19) to (47, 29).
        canvas->SetScaleFactor(0.05f);
        events->pixelDragThreshold = 1;
    }

    /// A scroller with a 600 x 200 view over a pageable list of 45 values in pages of 5 x 2 items of
    /// 120 x 100 (one page a view), arrows, and a row of 20 x 20 dots under the view.
    KScrollPage* MakeScroller() {
        kiln::Sceno* object = Child(canvas->sceno(), "ScrollPage", {0, 0}, {600, 200});
        kiln::Sceno* mask = &MakeImage(*object, {0, 0}, {600, 200})->sceno();
        mask->SetName("Image_mask");
        list = MakeList<KPageableList>({120, 100}, {0, 0}, {0.5f, 0.5f}, mask);
        list->sceno().SetName("List_content");
        kiln::RectTransform* content = list->sceno().rectTransform();
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({0, 1});
        content->SetAnchoredPosition({0, 0});
        list->SetDirection(KListDirection::LeftToRight, 5, 2);
        list->CreateItems(45, 0);

        kiln::Sceno* arrows = Child(*object, "Container_arrow");
        next = Child(*arrows, "Image_arrowNext")->AddComponent<ImageWrapper>();
        prev = Child(*arrows, "Image_arrowPrev")->AddComponent<ImageWrapper>();

        dots = MakeList<KList>({20, 20}, {0, -150}, {0.5f, 0.5f}, object);
        dots->sceno().SetName("Image_pager");
        kiln::Sceno* dotTemplate = dots->ItemTemplate();
        Child(*dotTemplate, "Image_spotlight", {0, 0}, {10, 10})->AddComponent<ImageWrapper>();
        return object->AddComponent<KScrollPage>();
    }
    static float ContentX(const KScrollPage& scroller) { return scroller.GetContentPosition().x; }
    /// Which dots show their spotlight.
    std::vector<bool> Spotlights() const {
        std::vector<bool> lit;
        for (const auto& dot : dots->ItemList())
            lit.push_back(dot->GetChild("Image_spotlight")->activeSelf());
        return lit;
    }

    KPageableList* list = nullptr;
    KList* dots = nullptr;
    ImageWrapper* next = nullptr;
    ImageWrapper* prev = nullptr;
};

TEST_F(ScrollPageTest, AReleaseTurnsPagesByTheDragAndThePageFollowsTheLanding) {
    KScrollPage* scroller = MakeScroller();
    scroller->SetTotalPage(5);
    const int id = scroller->AddPageChangeListener();
    struct Case {
        int from;
        int pixels;  ///< Pointer travel after the drag begins: 20 units a pixel, right positive.
        int to;
    };
    const Case cases[] = {
        {1, -8, 2},   // 160 units left: past 100, one page on.
        {1, -4, 1},   // 80 units: back to the nearest page.
        {1, -35, 3},  // 700 units: ceil(700 / 600) = 2 pages.
        {0, 8, 0},    // Right from the first page: held at page 0.
        {4, -8, 4},   // Left from the last page: held there.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.pixels));
        scroller->SetPage(c.from);
        scroller->SetContentPosition({-600.0f * static_cast<float>(c.from), 0});
        Queues().UIListEvent.clear();
        const long long now = kiln::Time::frameCount();
        const int x = c.pixels < 0 ? 46 : 18;
        Replay(std::to_string(now + 1) + " touch down 0 " + std::to_string(x) + " 24\n" +
               std::to_string(now + 2) + " touch move 0 " + std::to_string(x + (c.pixels < 0 ? -1 : 1)) +
               " 24\n" + std::to_string(now + 3) + " touch move 0 " +
               std::to_string(x + (c.pixels < 0 ? -1 : 1) + c.pixels) + " 24\n" + std::to_string(now + 4) +
               " touch up 0 " + std::to_string(x + (c.pixels < 0 ? -1 : 1) + c.pixels) + " 24\n");
        RunTo(now + 5);
        EXPECT_TRUE(scroller->IsMoving());
        EXPECT_EQ(scroller->ContentEndPosition().x, -600.0f * static_cast<float>(c.to));
        EXPECT_EQ(scroller->Page(), c.from);  // Not yet: the page follows the landing.
        RunTo(now + 30);
        EXPECT_FALSE(scroller->IsMoving());
        EXPECT_EQ(ContentX(*scroller), -600.0f * static_cast<float>(c.to));
        EXPECT_EQ(scroller->Page(), c.to);
        EXPECT_EQ(list->Page(), c.to);
        EXPECT_EQ(list->StartDataIndex(), std::max(0, 10 * (c.to - 1)));
        EXPECT_EQ(Shown(*list), Span(list->StartDataIndex(), list->GetItemCount(), 45));
        if (c.to == c.from) {
            EXPECT_TRUE(Queues().UIListEvent.empty());
        } else {
            ASSERT_EQ(Queues().UIListEvent.size(), 1u);
            EXPECT_EQ(Queues().UIListEvent[0].id, id);
            EXPECT_EQ(Queues().UIListEvent[0].index, c.to);
        }
    }
}

TEST_F(ScrollPageTest, TheContentEasesHalfTheWayAFrameAndLandsOnThePage) {
    KScrollPage* scroller = MakeScroller();
    scroller->SetTotalPage(5);
    scroller->SetContentPosition({-300, 0});
    // A release where the press was: back to the nearest page, here page 0.
    kiln::ui::PointerEventData data;
    data.position = {32, 24};
    scroller->OnBeginDrag(data);
    scroller->OnEndDrag(data);
    EXPECT_EQ(scroller->ContentEndPosition(), Vector2(0, 0));
    std::vector<float> xs;
    while (scroller->IsMoving() && xs.size() < 20) {
        Frames(1);
        xs.push_back(ContentX(*scroller));
    }
    EXPECT_EQ(xs,
              (std::vector<float>{-150, -75, -37.5f, -18.75f, -9.375f, -4.6875f, -2.34375f, -1.171875f, 0}));

    // A position that is not a number lands on the target at once.
    scroller->OnBeginDrag(data);
    scroller->SetContentPosition({NAN, 0});
    scroller->OnEndDrag(data);
    Frames(1);
    EXPECT_FALSE(scroller->IsMoving());
    EXPECT_EQ(ContentX(*scroller), 0);
    // Nor does a view whose width is not a number move the content anywhere but where it was going.
    scroller->ViewTransfrom()->SetSizeDelta({NAN, 200});
    scroller->OnBeginDrag(data);
    scroller->OnEndDrag(data);
    Frames(3);
    EXPECT_FALSE(scroller->IsMoving());
    EXPECT_EQ(ContentX(*scroller), 0);
    EXPECT_EQ(scroller->Page(), 0);
}

TEST_F(ScrollPageTest, PagesAreClampedToTheTotalAndTheDotsAndArrowsFollow) {
    KScrollPage* scroller = MakeScroller();
    scroller->SetPage(3);  // Before any total: one page.
    EXPECT_EQ(scroller->Page(), 0);
    scroller->SetTotalPage(0);
    EXPECT_EQ(scroller->TotalPage(), 1);
    scroller->SetTotalPage(5);
    struct Step {
        int set, page;
        bool next, prev;
    };
    for (const Step& step : {Step{7, 4, false, true}, Step{-1, 0, true, false}, Step{2, 2, true, true}}) {
        scroller->SetPage(step.set);
        EXPECT_EQ(scroller->Page(), step.page);
        EXPECT_EQ(next->Visible(), step.next);
        EXPECT_EQ(prev->Visible(), step.prev);
    }
    EXPECT_EQ(Spotlights(), (std::vector<bool>{false, false, true, false, false}));

    // A total that leaves the page behind moves it to the last page, with its record, and lights its dot.
    const int id = scroller->AddPageChangeListener();
    scroller->AddPageChangeListener();  // A new id; the queue is still fed once.
    scroller->SetPage(4);
    Queues().UIListEvent.clear();
    scroller->SetTotalPage(3);
    EXPECT_EQ(scroller->Page(), 2);
    ASSERT_EQ(Queues().UIListEvent.size(), 1u);
    EXPECT_EQ(Queues().UIListEvent[0].id, id + 1);
    EXPECT_EQ(Queues().UIListEvent[0].index, 2);
    EXPECT_EQ(Spotlights(), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(next->Visible());
    EXPECT_EQ(log.Count("重复添加事件监听"), 1);
}

TEST_F(ScrollPageTest, TheDotsLieInARowCentredUnderTheViewAndTakeNoPointer) {
    KScrollPage* scroller = MakeScroller();
    scroller->SetPagerGap(10);
    scroller->SetTotalPage(4);
    ASSERT_EQ(dots->GetItemCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Corner(*dots->GetItemAt(i)).x, 30.0f * static_cast<float>(i));
    kiln::RectTransform& pager = *dots->sceno().rectTransform();
    EXPECT_EQ(pager.sizeDelta().x, 110);
    EXPECT_EQ(pager.anchoredPosition().x, (600 - 110) / 2);
    EXPECT_EQ(Spotlights(), (std::vector<bool>{true, false, false, false}));

    // A ray at a dot goes through it to what lies below.
    Frames(1);  // The canvas takes its scale.
    kiln::Vector3 corners[4];
    dots->GetItemAt(1)->sceno().rectTransform()->GetWorldCorners(corners);
    const Vector2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    MakeImage(canvas->sceno(), {(centre.x - 32) / 0.05f, (centre.y - 24) / 0.05f}, {100, 100})
        ->sceno()
        .SetName("Backdrop");
    std::vector<kiln::ui::RaycastResult> hits;
    events->RaycastAll(centre, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].sceno->Name(), "Backdrop");

    // Made one a frame, the current page's dot is lit once it is there, and the row is as wide as all of
    // them will be.
    scroller->SetPage(2);
    scroller->SetCreateDisplyerByYieldlet(true);
    scroller->SetTotalPage(5);
    EXPECT_EQ(dots->GetItemCount(), 1);
    EXPECT_EQ(pager.anchoredPosition().x, (600 - (5 * 20 + 4 * 10)) / 2);
    Frames(1);
    EXPECT_EQ(Spotlights(), (std::vector<bool>{false, false}));
    Frames(1);
    EXPECT_EQ(Spotlights(), (std::vector<bool>{false, false, true}));
    Frames(3);
    EXPECT_EQ(Spotlights(), (std::vector<bool>{false, false, true, false, false}));
}

TEST_F(ScrollPageTest, DotsRebuiltWhileTheyAreStillMadeOneAFrameEndAsTheNewRow) {
    KScrollPage* scroller = MakeScroller();
    scroller->SetCreateDisplyerByYieldlet(true);
    scroller->SetTotalPage(5);
    Frames(1);
    scroller->SetPagerGap(10);  // The row is made again, from the start.
    scroller->SetPage(1);
    Frames(2);
    scroller->SetTotalPage(3);
    Frames(6);
    EXPECT_EQ(dots->GetItemCount(), 3);
    EXPECT_FALSE(dots->IsExecutingYieldlet());
    EXPECT_EQ(Spotlights(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(log.Count("有尚未执行完毕的协程~~"), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Corner(*dots->GetItemAt(i)).x, 30.0f * static_cast<float>(i));
}

TEST_F(ScrollPageTest, AListenerMayDestroyTheScrollerWhenThePageChanges) {
    KScrollPage* scroller = MakeScroller();
    scroller->SetTotalPage(5);
    scroller->AddPageChangeListener();
    kiln::Sceno* object = &scroller->sceno();
    scroller->onPageChanged().AddListener([object](KScrollPage&) { kiln::DestroyImmediate(object); },
                                          {object, {1, 0}}, "test", "destroy");
    const kiln::Ref<KScrollPage> alive(scroller);
    scroller->SetPage(2);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(Queues().UIListEvent.empty());
}

}  // namespace
}  // namespace test
