// Scroll rects dragged and wheeled through replayed input, their glide and their elastic ends on a
// fixed 1/30 s step, and the normalized positions.

#include "kiln/ui/controls/scroll_rect.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "kiln/core/transform.h"
#include "kiln/ui/controls/button.h"

namespace test {
namespace {

using kiln::Vector2;
using namespace kiln::ui;

class ScrollRectTest : public ControlsTest {
protected:
    /// A vertical 40 x 40 view at the centre (screen x 12 to 52, y 4 to 44) over a 40 x 120 content
    /// hung from its top edge.
    ScrollRect* MakeScroll(Vector2 contentSize = {40, 120}) {
        Image* view = MakeImage(canvas->sceno(), {0, 0}, {40, 40}, {0, 0, 0, 1});
        kiln::Sceno* content = MakeRect(view->sceno(), {0, 0}, contentSize, "Content");
        kiln::RectTransform* rect = content->rectTransform();
        rect->SetAnchorMin({0.5f, 1});
        rect->SetAnchorMax({0.5f, 1});
        rect->SetPivot({0.5f, 1});
        rect->SetAnchoredPosition({0, 0});
        ScrollRect* scroll = view->sceno().AddComponent<ScrollRect>();
        scroll->SetContent(rect);
        scroll->horizontal = false;
        scroll->onValueChanged.AddListener([this](Vector2 at) { positions.push_back(at); });
        return scroll;
    }
    static float Y(const ScrollRect* scroll) { return scroll->content()->anchoredPosition().y; }
    std::vector<Vector2> positions;
};

TEST_F(ScrollRectTest, AReleasedDragGlidesOnAndSlowsByTheDecelerationRate) {
    ScrollRect* scroll = MakeScroll({40, 1000});
    // Up 10 past the drag threshold, then 20 more a frame for two frames.
    Replay("2 touch down 0 32 20\n3 touch move 0 32 31\n4 touch move 0 32 51\n5 touch move 0 32 71\n"
           "6 touch up 0 32 71\n");
    RunTo(5);
    EXPECT_FLOAT_EQ(Y(scroll), 40);  // The content follows the pointer from where the drag began.
    EXPECT_GT(scroll->velocity().y, 0);
    RunTo(6);
    // Released: from now on the speed falls to the rate's share each second.
    const float start = scroll->velocity().y;
    const float from = Y(scroll);
    RunTo(36);
    EXPECT_NEAR(scroll->velocity().y, start * 0.135f, start * 0.01f);
    EXPECT_GT(Y(scroll), from);
    EXPECT_LE(Y(scroll), 960.01f);
    EXPECT_FALSE(positions.empty());

    // Without inertia a release stops at once.
    scroll->inertia = false;
    scroll->SetVelocity({0, 200});
    RunTo(37);
    EXPECT_EQ(scroll->velocity().y, 0);
}

TEST_F(ScrollRectTest, PulledPastItsEndTheContentSpringsBackElasticallyOrIsHeld) {
    struct Case {
        ScrollRect::MovementType type;
        float whileHeld;  ///< Where a drag 30 down past the top leaves the content.
        float afterwards;
    };
    const Case cases[] = {{ScrollRect::MovementType::Elastic, NAN, 0},
                          {ScrollRect::MovementType::Clamped, 0, 0},
                          {ScrollRect::MovementType::Unrestricted, -30, -30}};
    long long frame = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ScrollRect* scroll = MakeScroll();
        scroll->movementType = c.type;
        scroll->inertia = false;  // A glide after the release would hide where the drag left it.
        const auto at = [&](long long f) { return std::to_string(frame + f); };
        Replay(at(0) + " touch down 0 32 40\n" + at(1) + " touch move 0 32 29\n" + at(2) +
               " touch move 0 32 -1\n" + at(3) + " touch up 0 32 -1\n");
        RunTo(frame + 2);
        if (std::isnan(c.whileHeld)) {
            // Elastic: it follows less far than the pointer.
            EXPECT_LT(Y(scroll), -5);
            EXPECT_GT(Y(scroll), -29);
        } else {
            EXPECT_FLOAT_EQ(Y(scroll), c.whileHeld);
        }
        float last = Y(scroll);
        for (int f = 0; f < 30; ++f) {
            RunTo(frame + 3 + f);
            // Springing back never overshoots the end.
            EXPECT_LE(Y(scroll), 0.0001f);
            if (c.type == ScrollRect::MovementType::Elastic) {
                EXPECT_GE(Y(scroll), last - 0.0001f);
            }
            last = Y(scroll);
        }
        EXPECT_NEAR(Y(scroll), c.afterwards, 0.05f);
        EXPECT_EQ(scroll->velocity(), Vector2(0));
        scroll->sceno().SetActive(false);
        frame += 40;
    }
}

TEST_F(ScrollRectTest, TheWheelMovesTheContentBySensitivityStepsAndItsButtonsDoNotClickWhenDragged) {
    ScrollRect* scroll = MakeScroll();
    scroll->scrollSensitivity = 10;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    Replay("2 mouse move 32 24\n3 mouse wheel 0 -1\n4 mouse wheel 0 -2\n5 mouse wheel 0 1\n6 mouse wheel 0 "
           "-9\n");
    RunTo(3);  // Turned down: the content moves up, showing what lies below.
    EXPECT_FLOAT_EQ(Y(scroll), 10);
    RunTo(5);
    EXPECT_FLOAT_EQ(Y(scroll), 20);
    RunTo(6);  // Held at the bottom end.
    EXPECT_FLOAT_EQ(Y(scroll), 80);

    // A button on the content: a drag scrolls, and takes the press away from it.
    Image* image = MakeImage(*scroll->content()->Owner(), {0, 0}, {40, 120});
    scroll->inertia = false;
    auto* button = image->sceno().AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    scroll->SetNormalizedPosition(Vector2(0, 1));
    Replay("8 touch down 0 32 20\n9 touch move 0 32 31\n10 touch move 0 32 41\n11 touch up 0 32 41\n"
           "13 touch down 0 32 20\n14 touch up 0 32 20\n");
    RunTo(12);
    EXPECT_FLOAT_EQ(Y(scroll), 10);
    EXPECT_EQ(clicks, 0);
    RunTo(14);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollRectTest, NormalizedPositionsRunFromTheBottomEndToTheTopEnd) {
    ScrollRect* scroll = MakeScroll();
    RunTo(1);
    positions.clear();
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition2(), 1);
    scroll->SetVelocity({0, 50});
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(Y(scroll), 80);
    EXPECT_EQ(scroll->velocity(), Vector2(0)) << "a move stops the glide on its axis";
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition2(), 0);
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(Y(scroll), 60);
    // A move of 0.01 or less is left undone.
    scroll->SetVerticalNormalizedPosition(0.25f + 0.005f / 80);
    EXPECT_FLOAT_EQ(Y(scroll), 60);
    RunTo(2);  // The change is told once, in the next LateUpdate.
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_FLOAT_EQ(positions[0].y, 0.25f);
    RunTo(4);
    EXPECT_EQ(positions.size(), 1u);
    // Across, the content is as wide as the view: the ordinary position reads 0.
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);
}

TEST_F(ScrollRectTest, AContentSmallerThanItsViewReadsTheSideWithTheLargerGap) {
    ScrollRect* scroll = MakeScroll({40, 20});
    scroll->movementType = ScrollRect::MovementType::Unrestricted;
    struct Case {
        float y;  ///< The content's top below the view's top.
        float expected;
    };
    // The view runs from -20 to 20; a content 20 high hung at the top has its larger gap below.
    for (const Case& c : {Case{0, 0}, Case{-15, 1}, Case{-5, 0}, Case{-20, 1}}) {
        SCOPED_TRACE(c.y);
        scroll->content()->SetAnchoredPosition({0, c.y});
        EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition2(), c.expected);
    }
}

TEST_F(ScrollRectTest, MotionWaitsUntilTheContentsCornersAreKnown) {
    // A content of no size at the world's origin is one not laid out yet.
    auto* view = new kiln::Sceno("View", true);
    view->rectTransform()->SetSizeDelta({40, 40});
    kiln::Sceno* content = MakeRect(*view, {0, 0}, {0, 0}, "Content");
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->SetContent(content->rectTransform());
    scroll->movementType = ScrollRect::MovementType::Unrestricted;
    scroll->SetVelocity({0, 300});
    RunTo(3);
    EXPECT_EQ(Y(scroll), 0);
    content->rectTransform()->SetSizeDelta({40, 120});
    RunTo(4);
    EXPECT_GT(Y(scroll), 0);
}

}  // namespace
}  // namespace test
