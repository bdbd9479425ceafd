// The gesture recognizer fed by replayed touches, a frame at a time, as the player feeds it.

#include "addons/gesture/gesture.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "addons_fixture.h"
#include "kiln/core/time.h"
#include "kiln/input/input.h"
#include "kiln/input/replay.h"

namespace {

using hbr::Gesture;
using hbr::GesturePtr;
using hbr::GestureType;
using hbr::SwipeDirection;
using hbr::addons::GestureEventList;
using hbr::addons::GestureRecognizer;

// One raised event, with the frame it came in. The gesture is a copy, so a test can examine it
// after the raise is over.
struct Seen {
    long long frame;
    GestureType type;
    Gesture gesture;
};

// The types the fixture listens to. A type missing here gets no handler, and a test expecting none
// of it would pass without proving anything.
constexpr GestureType allTypes[] = {
    GestureType::SimpleTap,     GestureType::LongTap,
    GestureType::TouchDown,     GestureType::TouchUp,
    GestureType::LongTapEnd,    GestureType::DoubleTap,
    GestureType::SwipeEnd,      GestureType::TwoFingerSimpleTap,
    GestureType::TouchStart,    GestureType::Pinch,
    GestureType::OverUIElement, GestureType::UIElementTouchUp,
};

// Records the recognizer's events of the listed types in the order they are raised. A test plays a
// text replay whose lines begin with a frame number, then compares the frames in which a type was
// seen. Frames last 0.1 s, so frame distances translate directly into seconds: from frame 2 to
// frame 7 is 0.5 s.
class GestureTest : public test::AddonsTest {
protected:
    void SetUp() override {
        AddonsTest::SetUp();
        // Input and the recognizer are installed before the handlers are added and before a test
        // plays a replay.
        kiln::Input::Install();
        GestureRecognizer::Install();
        for (GestureType type : allTypes) {
            // The type is captured by value, so that each handler checks against the type it was
            // added for; a mismatch fails the test and leaves the event unrecorded.
            GestureRecognizer::Get().Event(type).Add([this, type](const GesturePtr& gesture) {
                ASSERT_EQ(gesture->type, type);
                seen.push_back({kiln::Time::frameCount(), type, *gesture});
            });
        }
    }

    /// Runs the frames of a replay, and a few more.
    void Play(const std::string& replay, int frames) {
        // The count must reach past the last line of the replay, or its final events are never
        // raised. The extra frames also show late events that should not come.
        kiln::InputReplay::Parse(replay, "gestures");
        Frames(frames);
    }

    // Keeps the order of raising, so index 0 is the earliest event of the type.
    std::vector<Seen> Of(GestureType type) const {
        std::vector<Seen> found;
        for (const Seen& s : seen)
            if (s.type == type) found.push_back(s);
        return found;
    }
    std::vector<long long> FramesOf(GestureType type) const {
        std::vector<long long> frames;
        for (const Seen& s : Of(type)) frames.push_back(s.frame);
        return frames;
    }

    std::vector<Seen> seen;
};

using Frames_ = std::vector<long long>;

// The finger drifts by (4, 1) pixels, which a tap tolerates. The press frame raises only the
// start, the frame between raises the held event, and the release raises both the up and the tap.
TEST_F(GestureTest, TapIsOneTapWithTheFingersRecord) {
    Play("2 touch down 0 100 100\n"
         "3 touch move 0 104 101\n"
         "4 touch up 0 104 101\n",
         6);
    EXPECT_EQ(FramesOf(GestureType::TouchStart), Frames_{2});
    EXPECT_EQ(FramesOf(GestureType::TouchDown), Frames_{3});
    EXPECT_EQ(FramesOf(GestureType::TouchUp), Frames_{4});
    ASSERT_EQ(FramesOf(GestureType::SimpleTap), Frames_{4});
    const Gesture tap = Of(GestureType::SimpleTap)[0].gesture;
    EXPECT_EQ(tap.fingerIndex, 0);
    EXPECT_EQ(tap.touchCount, 1);
    EXPECT_EQ(tap.startPosition, kiln::Vector2(100, 100));
    EXPECT_EQ(tap.position, kiln::Vector2(104, 101));
    // Pressed in frame 2 and released in frame 4: two frames of 0.1 s.
    EXPECT_NEAR(tap.actionTime, 0.2f, 1e-4f);
    for (GestureType none : {GestureType::DoubleTap, GestureType::LongTap, GestureType::SwipeEnd,
                             GestureType::TwoFingerSimpleTap, GestureType::Pinch})
        EXPECT_TRUE(Of(none).empty()) << static_cast<int>(none);
}

// Down and up arrive in the same frame, so no frame is left for a held event, yet start, up and
// tap must all come. Finger 3 shows that the index is the touch's own and not a count from zero.
TEST_F(GestureTest, ATouchOfOneFrameStartsEndsAndTaps) {
    Play("2 touch down 3 50 60\n2 touch up 3 50 60\n", 3);
    EXPECT_EQ(FramesOf(GestureType::TouchStart), Frames_{2});
    EXPECT_EQ(FramesOf(GestureType::TouchUp), Frames_{2});
    EXPECT_EQ(FramesOf(GestureType::SimpleTap), Frames_{2});
    EXPECT_EQ(Of(GestureType::SimpleTap)[0].gesture.fingerIndex, 3);
}

// Three ways to miss a tap: held from frame 2 to 6, moved 25 pixels, and cancelled. The touch-up
// event still comes for each of them, the cancel included, so a listener that pairs starts with
// ups stays balanced.
TEST_F(GestureTest, NoTapForAPressTooLongAStrayOrACancel) {
    Play("2 touch down 0 100 100\n6 touch up 0 100 100\n"  // 0.4 s: too long for a tap, too short to hold
         "8 touch down 0 100 100\n9 touch move 0 125 100\n10 touch up 0 125 100\n"  // strayed, no swipe
         "12 touch down 0 100 100\n13 touch cancel 0 100 100\n",
         15);
    EXPECT_TRUE(Of(GestureType::SimpleTap).empty());
    EXPECT_TRUE(Of(GestureType::LongTap).empty());
    EXPECT_TRUE(Of(GestureType::SwipeEnd).empty());
    EXPECT_EQ(FramesOf(GestureType::TouchUp), (Frames_{6, 10, 13}));
}

// The taps end in frames 3, 6, 8, 10 and 21. The second is 0.3 s after the first and a few pixels
// away, so it is raised as a double tap instead of a simple one. The tap in frame 21 is at the
// place of the one before, but 1.1 s later.
TEST_F(GestureTest, DoubleTapReplacesTheSecondTap) {
    Play("2 touch down 0 100 100\n3 touch up 0 100 100\n"
         "5 touch down 0 106 98\n6 touch up 0 106 98\n"
         // A third tap soon after is a simple tap again; one far off is no double tap.
         "7 touch down 0 100 100\n8 touch up 0 100 100\n"
         "9 touch down 0 400 400\n10 touch up 0 400 400\n"
         // Too late after the one before.
         "20 touch down 0 400 400\n21 touch up 0 400 400\n",
         23);
    EXPECT_EQ(FramesOf(GestureType::SimpleTap), (Frames_{3, 8, 10, 21}));
    ASSERT_EQ(FramesOf(GestureType::DoubleTap), Frames_{6});
    EXPECT_EQ(Of(GestureType::DoubleTap)[0].gesture.position, kiln::Vector2(106, 98));
}

// The long tap is raised again in each frame of the hold once it has begun, not just once, while
// the held event goes on beside it from frame 3. The release in frame 12 raises the end in place
// of a further long tap.
TEST_F(GestureTest, LongTapWhileHeldThenOneEndAndNoTap) {
    Play("2 touch down 0 300 300\n12 touch up 0 300 300\n", 14);
    // From 0.5 s after the press until the release.
    EXPECT_EQ(FramesOf(GestureType::LongTap), (Frames_{7, 8, 9, 10, 11}));
    EXPECT_EQ(FramesOf(GestureType::LongTapEnd), Frames_{12});
    EXPECT_EQ(FramesOf(GestureType::TouchDown), (Frames_{3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_TRUE(Of(GestureType::SimpleTap).empty());
    EXPECT_TRUE(Of(GestureType::SwipeEnd).empty());
}

// The hold reaches 0.5 s in frame 7 and is cut off in frame 9, when the second finger lands. The
// end comes then and is not repeated when the first finger lifts in frame 12. Neither finger makes
// a simple tap, though the second is down for only one frame.
TEST_F(GestureTest, ASecondFingerEndsALongTap) {
    Play("2 touch down 0 300 300\n9 touch down 1 500 300\n10 touch up 1 500 300\n12 touch up 0 300 300\n",
         14);
    EXPECT_EQ(FramesOf(GestureType::LongTap), (Frames_{7, 8}));
    EXPECT_EQ(FramesOf(GestureType::LongTapEnd), Frames_{9});
    EXPECT_TRUE(Of(GestureType::SimpleTap).empty());
}

// Up is positive y. The last two cases lean about 17 degrees off an axis (30 against 100 pixels)
// and still count as straight along it, while equal parts of x and y give a diagonal.
TEST_F(GestureTest, SwipeEndCarriesItsDirection) {
    struct Case {
        int dx, dy;
        SwipeDirection direction;
    };
    const Case cases[] = {
        {-100, 0, SwipeDirection::Left},      {100, 0, SwipeDirection::Right},
        {0, 100, SwipeDirection::Up},         {0, -100, SwipeDirection::Down},
        {-80, 80, SwipeDirection::UpLeft},    {80, 80, SwipeDirection::UpRight},
        {-80, -80, SwipeDirection::DownLeft}, {80, -80, SwipeDirection::DownRight},
        {100, 30, SwipeDirection::Right},     {30, -100, SwipeDirection::Down},
    };
    std::string replay;
    int frame = 2;
    for (const Case& c : cases) {
        // The move goes through the midpoint, so the path is straight and only the direction
        // differs between cases.
        const int x = 500 + c.dx / 2, y = 500 + c.dy / 2;
        replay += std::to_string(frame) + " touch down 0 500 500\n";
        replay +=
            std::to_string(frame + 1) + " touch move 0 " + std::to_string(x) + " " + std::to_string(y) + "\n";
        replay += std::to_string(frame + 2) + " touch up 0 " + std::to_string(500 + c.dx) + " " +
                  std::to_string(500 + c.dy) + "\n";
        // Each stroke takes three frames and the next starts six after it began, so case i ends in
        // frame 4 + 6i: case 0 in frame 4, case 1 in frame 10.
        frame += 6;
    }
    Play(replay, frame);
    const std::vector<Seen> swipes = Of(GestureType::SwipeEnd);
    // A fatal check, because the loop below uses the index of a swipe to find its case.
    ASSERT_EQ(swipes.size(), std::size(cases));
    for (std::size_t i = 0; i < swipes.size(); ++i) {
        const Case& c = cases[i];
        const Gesture& swipe = swipes[i].gesture;
        EXPECT_EQ(swipes[i].frame, 4 + 6 * static_cast<long long>(i));
        EXPECT_EQ(swipe.swipe, c.direction) << i;
        EXPECT_EQ(swipe.swipeVector, kiln::Vector2(c.dx, c.dy)) << i;
        EXPECT_EQ(swipe.startPosition, kiln::Vector2(500, 500));
    }
    EXPECT_TRUE(Of(GestureType::SimpleTap).empty());
}

// The first stroke travels 200 pixels out and about 209 back but ends only 60 from its start, so
// it is a swipe without a direction, even though the end lies straight above the start. The second
// averages 50 pixels a second, and the third is quick but covers only 30 pixels.
TEST_F(GestureTest, CrookedSwipeIsOtherAndSlowOrShortStrokesAreNone) {
    Play(  // Out and back: far from straight.
        "2 touch down 0 500 500\n3 touch move 0 700 500\n4 touch up 0 500 560\n"
        // 100 pixels over two seconds: too slow.
        "6 touch down 0 500 500\n16 touch move 0 550 500\n26 touch up 0 600 500\n"
        // 30 pixels: too short.
        "28 touch down 0 500 500\n29 touch up 0 530 500\n",
        31);
    const std::vector<Seen> swipes = Of(GestureType::SwipeEnd);
    ASSERT_EQ(swipes.size(), 1u);
    EXPECT_EQ(swipes[0].frame, 4);
    EXPECT_EQ(swipes[0].gesture.swipe, SwipeDirection::Other);
}

// Three pairs of touches. A pinch needs a large enough change to begin, but once begun it reports
// small ones too: the first pair spreads by 100 pixels, the second closes by 100 and then opens by
// 3, and the third changes by 5 and never begins. Frames without a change of distance raise
// nothing.
TEST_F(GestureTest, PinchOutAndInOnceEachByTheirDistanceChange) {
    Play("2 touch down 0 400 500\n2 touch down 1 600 500\n"
         "3 touch move 1 700 500\n"  // 200 -> 300 apart
         "4 touch up 0 400 500\n4 touch up 1 700 500\n"
         "6 touch down 0 400 500\n6 touch down 1 600 500\n"
         "7 touch move 0 450 500\n7 touch move 1 550 500\n"  // 200 -> 100
         "8 touch move 1 553 500\n"  // too small to start one, but this pinch is under way
         "9 touch up 0 450 500\n9 touch up 1 553 500\n"
         "11 touch down 0 400 500\n11 touch down 1 600 500\n"
         "12 touch move 1 605 500\n"  // 5 pixels: no pinch
         "13 touch up 0 400 500\n13 touch up 1 605 500\n",
         15);
    const std::vector<Seen> pinches = Of(GestureType::Pinch);
    ASSERT_EQ(FramesOf(GestureType::Pinch), (Frames_{3, 7, 8}));
    // The change is signed, positive when the fingers part. The position is the midpoint of the
    // two fingers now, (400 + 700) / 2 = 550, and the start position their midpoint at the press,
    // (400 + 600) / 2 = 500.
    EXPECT_FLOAT_EQ(pinches[0].gesture.deltaPinch, 100);
    EXPECT_FLOAT_EQ(pinches[0].gesture.twoFingerDistance, 300);
    EXPECT_EQ(pinches[0].gesture.position, kiln::Vector2(550, 500));
    EXPECT_EQ(pinches[0].gesture.startPosition, kiln::Vector2(500, 500));
    EXPECT_EQ(pinches[0].gesture.touchCount, 2);
    EXPECT_FLOAT_EQ(pinches[1].gesture.deltaPinch, -100);
    // Measured from the frame before, not from the press: the distance goes from 100 to 103.
    EXPECT_FLOAT_EQ(pinches[2].gesture.deltaPinch, 3);
    // Fingers that pinched make no taps; neither do two on the screen at once.
    EXPECT_TRUE(Of(GestureType::SimpleTap).empty());
    // Finger 1 moved 100 pixels in the first pair, enough for a swipe on its own, but a finger of
    // a pinch makes none.
    EXPECT_TRUE(Of(GestureType::SwipeEnd).empty());
    // Only the pair that never pinched counts as a tap, raised when its fingers lift.
    EXPECT_EQ(FramesOf(GestureType::TwoFingerSimpleTap), Frames_{13});
}

// The fingers lift one frame apart, and the tap is raised with the second release, in frame 4.
TEST_F(GestureTest, TwoFingersMakeATwoFingerTapAndNoTap) {
    Play("2 touch down 0 100 100\n2 touch down 1 200 100\n"
         "3 touch up 0 100 100\n4 touch up 1 200 100\n"
         // Three fingers are no two-finger tap.
         "6 touch down 0 100 100\n6 touch down 1 200 100\n6 touch down 2 300 100\n"
         "7 touch up 0 100 100\n7 touch up 1 200 100\n7 touch up 2 300 100\n",
         9);
    ASSERT_EQ(FramesOf(GestureType::TwoFingerSimpleTap), Frames_{4});
    const Gesture tap = Of(GestureType::TwoFingerSimpleTap)[0].gesture;
    // The midpoint of 100 and 200. No single finger owns this gesture, so its finger index is -1.
    EXPECT_EQ(tap.position, kiln::Vector2(150, 100));
    EXPECT_EQ(tap.fingerIndex, -1);
    EXPECT_TRUE(Of(GestureType::SimpleTap).empty());
    EXPECT_TRUE(Of(GestureType::DoubleTap).empty());
    // Two touches and then three: the plain touch events come for each finger, whatever gesture
    // the group makes.
    EXPECT_EQ(Of(GestureType::TouchStart).size(), 5u);
    EXPECT_EQ(Of(GestureType::TouchUp).size(), 5u);
}

TEST_F(GestureTest, FingersOverTheUIMakeOnlyTheUIEvents) {
    // Replaces the UI test with a simple rule: x below 100 is UI, so (50, 50) is on it and (300,
    // 300) is not.
    GestureRecognizer::Get().uiPicker = [](kiln::Vector2 point) { return point.x < 100; };
    Play("2 touch down 0 50 50\n3 touch up 0 50 50\n"
         "5 touch down 0 50 50\n5 touch down 1 300 300\n6 touch up 0 50 50\n6 touch up 1 300 300\n",
         8);
    EXPECT_EQ(FramesOf(GestureType::OverUIElement), (Frames_{2, 5}));
    EXPECT_EQ(FramesOf(GestureType::UIElementTouchUp), (Frames_{3, 6}));
    EXPECT_TRUE(Of(GestureType::OverUIElement)[0].gesture.isOverUI);
    // Only the finger off the UI starts, and it taps: a finger on the UI shares no screen with it.
    EXPECT_EQ(FramesOf(GestureType::TouchStart), Frames_{5});
    EXPECT_EQ(FramesOf(GestureType::SimpleTap), Frames_{6});
}

// The rules for handlers that change the list while it is being raised: a removed one is not
// called any more, even in the same raise, and an added one first runs in the next raise. A
// handler that throws neither stops those after it nor lets the exception reach the caller.
TEST(GestureEventList, HandlersChangeSafelyDuringARaise) {
    GestureEventList list;
    std::vector<std::string> calls;
    // Captured by reference, since the first handler is added before the second one's id exists.
    // Zero stands for "not added yet", which relies on ids never being 0.
    int second = 0, added = 0;
    list.Add([&](const GesturePtr&) {
        calls.push_back("first");
        list.Remove(second);
        if (added == 0) added = list.Add([&](const GesturePtr&) { calls.push_back("added"); });
    });
    second = list.Add([&](const GesturePtr&) { calls.push_back("second"); });
    list.Add([&](const GesturePtr&) { throw std::runtime_error("a broken handler"); });
    list.Add([&](const GesturePtr&) { calls.push_back("last"); });
    const GesturePtr gesture = std::make_shared<const Gesture>();
    list.Raise(gesture);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "last"}));
    calls.clear();
    // The first handler removes the same id again, which must do nothing, and adds no further
    // handler because its id is now set.
    list.Raise(gesture);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "last", "added"}));
    // The first, the throwing, the last and the added handler remain.
    EXPECT_EQ(list.Count(), 4u);
    list.Remove(added);
    // Removing an id twice takes away one handler only.
    list.Remove(added);
    EXPECT_EQ(list.Count(), 3u);
}

}  // namespace
