// The scroll view: a real drag past the end of a vertical list and its spring back, the end and top
// records at their thresholds, the position record, the arrows, and switching scrolling off.

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/core/transform.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/controls/scroll_rect.h"
#include "ui/scroll/k_scroll_view.h"
#include "widget_fixture.h"

namespace test {
namespace {

using hbr::ui::ImageWrapper;
using hbr::ui::KScrollView;
using hbr::ui::KScrollViewDirection;
using kiln::Vector2;

class ScrollViewTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // 25 units a pixel: the 400-unit mask is 16 pixels, from (24, 16) to (40, 32).
        canvas->SetScaleFactor(0.04f);
        events->pixelDragThreshold = 1;
    }
    /// A view whose mask is 400 x 400, with arrows, over a content hung from the mask's top edge; the
    /// content becomes `contentSize` once the view has fitted it to the mask.
    KScrollView* MakeView(KScrollViewDirection direction, Vector2 contentSize) {
        kiln::Sceno* object = Child(canvas->sceno(), "View", {0, 0}, {400, 400});
        kiln::Sceno* mask = &MakeImage(*object, {0, 0}, {400, 400})->sceno();
        mask->SetName("Image_mask");
        kiln::Sceno* content = Child(*mask, "List_content", {0, 0}, {10, 10});
        content->rectTransform()->SetAnchorMin({0.5f, 1});
        content->rectTransform()->SetAnchorMax({0.5f, 1});
        content->rectTransform()->SetPivot({0.5f, 1});
        kiln::Sceno* arrows = Child(*object, "Container_arrow");
        prev = Child(*arrows, "Image_arrowPrev")->AddComponent<ImageWrapper>();
        next = Child(*arrows, "Image_arrowNext")->AddComponent<ImageWrapper>();
        KScrollView* view = object->AddComponent<KScrollView>();
        EXPECT_EQ(content->rectTransform()->sizeDelta(), Vector2(400, 400));  // Fitted to the mask.
        view->SetDirection(direction);
        content->rectTransform()->SetSizeDelta(contentSize);
        return view;
    }
    static kiln::RectTransform& Content(const KScrollView& view) { return *view._contentTransform; }
    /// How often `id` is in the void queue.
    static long Records(int id) {
        const auto& queue = Queues().UIVoidEvent;
        return std::count(queue.begin(), queue.end(), id);
    }
    ImageWrapper* prev = nullptr;
    ImageWrapper* next = nullptr;
};

TEST_F(ScrollViewTest, ADragPastTheEndQueuesOneRecordWhenTheListSpringsBack) {
    KScrollView* view = MakeView(KScrollViewDirection::vertical, {400, 1000});
    const int moved = view->AddPositionChangeListener();
    const int end = view->AddScrollToEndListener();
    const int top = view->AddScrollToTopListener();
    RunTo(2);
    // Up from the mask's bottom to the top of the screen, 725 units: past the end at 600.
    Replay("3 touch down 0 32 17\n4 touch move 0 32 18\n5 touch move 0 32 30\n6 touch move 0 32 47\n"
           "8 touch up 0 32 47\n");
    RunTo(8);
    EXPECT_GT(Content(*view).anchoredPosition().y, 610);
    EXPECT_TRUE(view->InEndRange());
    EXPECT_EQ(Records(end), 0);  // Being pulled queues nothing.
    EXPECT_GT(Records(moved), 0);
    RunTo(60);
    EXPECT_NEAR(Content(*view).anchoredPosition().y, 600, 0.1);
    EXPECT_FALSE(view->InEndRange());
    EXPECT_EQ(Records(end), 1);
    EXPECT_EQ(Records(top), 0);
}

TEST_F(ScrollViewTest, OnlyAPullOfMoreThanTenUnitsPastAnEndQueuesItsRecord) {
    struct Case {
        KScrollViewDirection direction;
        bool endListener;
        float pulledTo;
        int endRecords, topRecords;
    };
    const Case cases[] = {
        {KScrollViewDirection::vertical, true, 612, 1, 0},
        {KScrollViewDirection::vertical, true, 605, 0, 0},
        {KScrollViewDirection::vertical, true, -15, 0, 1},
        // The top is watched only when an end listener is there too.
        {KScrollViewDirection::vertical, false, -15, 0, 0},
        {KScrollViewDirection::horizontal, true, 612, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pulledTo);
        KScrollView* view = MakeView(c.direction, {400, 1000});
        const int end = c.endListener ? view->AddScrollToEndListener() : 0;
        const int top = view->AddScrollToTopListener();
        Frames(2);
        Content(*view).SetAnchoredPosition({0, c.pulledTo});
        Frames(60);
        EXPECT_EQ(Records(end), c.endRecords);
        EXPECT_EQ(Records(top), c.topRecords);
        kiln::DestroyImmediate(&view->sceno());
    }
    // Setting the range from on to off queues the same record.
    KScrollView* view = MakeView(KScrollViewDirection::vertical, {400, 1000});
    const int end = view->AddScrollToEndListener();
    view->SetInEndRange(true);
    EXPECT_EQ(Records(end), 0);
    view->SetInEndRange(false);
    EXPECT_EQ(Records(end), 1);
}

TEST_F(ScrollViewTest, TheArrowsShowWhereThereIsMoreAndScrollingCanBeSwitchedOff) {
    KScrollView* view = MakeView(KScrollViewDirection::vertical, {400, 1000});
    view->AddPositionChangeListener();
    EXPECT_TRUE(view->NeedScroll());
    Frames(2);
    struct Step {
        float y;
        bool next, prev;
    };
    // In the middle both ways show, at the end only the way up, at the top only the way down.
    for (const Step& step : {Step{300, true, true}, Step{600, false, true}, Step{0, true, false}}) {
        Content(*view).SetAnchoredPosition({0, step.y});
        Frames(1);
        EXPECT_EQ(next->Visible(), step.next) << step.y;
        EXPECT_EQ(prev->Visible(), step.prev) << step.y;
    }
    // Shorter than its mask: nothing to scroll, no arrows.
    Content(*view).SetSizeDelta({400, 300});
    Frames(1);
    EXPECT_FALSE(view->NeedScroll());
    EXPECT_FALSE(next->Visible());
    EXPECT_FALSE(prev->Visible());

    kiln::ui::ScrollRect& scroll = *view->ScrollRect();
    EXPECT_FALSE(scroll.horizontal);
    EXPECT_TRUE(scroll.vertical);
    view->SetScrollable(false);
    EXPECT_FALSE(scroll.horizontal);
    EXPECT_FALSE(scroll.vertical);
    view->SetScrollable(true);
    EXPECT_TRUE(scroll.vertical);
    view->SetDirection(KScrollViewDirection::horizontal);
    EXPECT_TRUE(scroll.horizontal);
    EXPECT_FALSE(scroll.vertical);
    view->ResetContentPosition();  // The local position, not the anchored one.
    EXPECT_EQ(Content(*view).localPosition(), kiln::Vector3(0, 0, 0));
}

}  // namespace
}  // namespace test
