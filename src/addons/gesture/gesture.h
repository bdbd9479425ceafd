#pragma once
// The touch-gesture recognizer. Once a frame, after the input module has taken in the frame's touches,
// it follows every finger and raises twelve events, each with a record of the gesture:
//
//   touch start      a finger goes down (not over the UI)
//   touch down       every later frame that it stays down
//   touch up         it lifts
//   simple tap       it lifts soon after going down, having stayed where it went down
//   double tap       a second simple tap close to the first, soon after it (instead of a simple tap)
//   long tap         every frame from `longTapTime` after a still press until it lifts
//   long-tap end     a finger that long-tapped lifts (or a second finger joins it)
//   swipe end        a finger that moved far and fast enough lifts; the record has the direction
//   two-finger tap   two fingers go down and lift together, soon, without moving
//   pinch            each frame that the distance between two fingers changes, once it has changed by
//                    `pinchMinDistance`
//   over UI element  a finger goes down over a UI element (as the UI picker tells)
//   UI touch up      a finger that went down over a UI element lifts
//
// A finger that goes down over the UI makes only the last two. While two or more fingers are down, none
// of them makes a tap, long tap or swipe. Screen points are pixels from the bottom-left corner.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "kiln/math/math.h"

namespace hbr {

/// Swipe directions; the codes are those the scripts' input layer maps.
enum class SwipeDirection : std::int32_t {
    None = 0,
    Left = 1,
    Right = 2,
    Up = 3,
    Down = 4,
    UpLeft = 5,
    UpRight = 6,
    DownLeft = 7,
    DownRight = 8,
    Other = 9,  ///< A stroke too crooked for any direction.
};

/// The event that made a gesture record.
enum class GestureType : std::int32_t {
    SimpleTap,
    LongTap,
    TouchDown,
    TouchUp,
    LongTapEnd,
    DoubleTap,
    SwipeEnd,
    TwoFingerSimpleTap,
    TouchStart,
    Pinch,
    OverUIElement,
    UIElementTouchUp,
};

/// One finger as the recognizer saw it on the frame of the event. For a gesture of two fingers the
/// positions are those of the point midway between them and the finger index is -1.
class Finger {
public:
    int fingerIndex = 0;             ///< The input module's finger id.
    int touchCount = 0;              ///< Fingers down on this frame.
    kiln::Vector2 startPosition{0};  ///< Where it went down.
    kiln::Vector2 position{0};       ///< Where it is.
    kiln::Vector2 deltaPosition{0};  ///< Moved since the last frame.
    float actionTime = 0;            ///< Seconds since it went down.
    float deltaTime = 0;             ///< Seconds since the last frame.
    bool isOverUI = false;           ///< It went down over a UI element.
};

/// The record handed to the handlers of every event; a new one for each event raised, never changed.
class Gesture : public Finger {
public:
    GestureType type = GestureType::TouchStart;
    SwipeDirection swipe = SwipeDirection::None;  ///< Swipe end: the stroke's direction.
    float swipeLength = 0;                        ///< Swipe end: pixels from start to end.
    kiln::Vector2 swipeVector{0};                 ///< Swipe end: end less start.
    float deltaPinch = 0;         ///< Pinch: the change of the fingers' distance (> 0 apart, < 0 together).
    float twoFingerDistance = 0;  ///< Pinch and two-finger tap: the fingers' distance.
};

using GesturePtr = std::shared_ptr<const Gesture>;

namespace addons {

/// Handlers of one event. Handlers may be added and removed while the event is being raised: one added
/// then is first called by the next raise, one removed then is not called again.
class GestureEventList {
public:
    using Handler = std::function<void(const GesturePtr&)>;

    /// Adds a handler after the others; returns the key that removes it.
    int Add(Handler handler);
    /// Removes the handler of `key`; an unknown key changes nothing.
    void Remove(int key);
    std::size_t Count() const;

    /// Calls the handlers in the order they were added. A handler that throws is logged and the others
    /// are still called.
    void Raise(const GesturePtr& gesture);

private:
    struct Entry {
        int key;
        Handler handler;
        bool live = true;
    };
    std::deque<Entry> entries;  ///< A deque keeps the running handler in place while others are added.
    int nextKey = 1;
    int raising = 0;
    bool removed = false;
};

class GestureRecognizer {
public:
    /// The process's recognizer.
    static GestureRecognizer& Get();
    /// Steps the recognizer in the Platform step of every frame, after the input module's touches and
    /// the window's events. Once per run; the input module must be installed too.
    static void Install();

    /// One frame: reads the input module's touches and raises the events.
    void Step();

    // ---- thresholds ----
    float tapTime = 0.3f;               ///< Longest press (seconds) that is a tap.
    float doubleTapInterval = 0.3f;     ///< Longest time from a tap's release to the next press.
    float longTapTime = 0.5f;           ///< A still press is a long tap from this long after it began.
    float tapTolerance = 15;            ///< Farthest (pixels) a finger may stray from where it went down
                                        ///< and still tap or long-tap; double taps land this near each other.
    float swipeMinDistance = 40;        ///< Shortest stroke (pixels) that is a swipe.
    float swipeMinSpeed = 100;          ///< Slowest mean speed (pixels a second) of a swipe.
    float swipeMinStraightness = 0.7f;  ///< Start-to-end distance over path length below which a
                                        ///< swipe's direction is Other.
    float pinchMinDistance = 10;        ///< Change of the fingers' distance (pixels) that starts a pinch.

    /// Whether a screen point lies on a UI element; none: nothing is.
    std::function<bool(kiln::Vector2)> uiPicker;

    // ---- the twelve events ----
    GestureEventList onSimpleTap;
    GestureEventList onLongTap;
    GestureEventList onTouchDown;
    GestureEventList onTouchUp;
    GestureEventList onLongTapEnd;
    GestureEventList onDoubleTap;
    GestureEventList onSwipeEnd;
    GestureEventList onTwoFingerSimpleTap;
    GestureEventList onTouchStart;
    GestureEventList onPinch;
    GestureEventList onOverUIElement;
    GestureEventList onUIElementTouchUp;

    /// The list of an event by the type its records carry.
    GestureEventList& Event(GestureType type);

private:
    struct Track {
        int id;
        kiln::Vector2 start, position, delta{0};
        double startTime;
        float pathLength = 0;
        bool overUI = false;
        bool strayed = false;  ///< Went farther than tapTolerance from the start.
        bool multi = false;    ///< Shared the screen with another finger.
        bool longTapping = false;
        bool seen = false;  ///< Among this frame's touches.
        bool ending = false;
        bool canceled = false;
        bool fresh = true;  ///< Went down this frame.
    };
    struct Pair {
        bool active = false;  ///< Two or more fingers went down since the screen was last empty.
        int most = 0;         ///< The most fingers down at once.
        double startTime = 0;
        bool spoiled = false;  ///< A finger strayed or the fingers pinched.
        int a = -1, b = -1;    ///< The ids of the two fingers measured for pinches.
        kiln::Vector2 startMid{0}, lastMid{0};
        float startDistance = 0, lastDistance = 0;
        bool pinching = false;
    };

    void Raise(GestureType type, Gesture& gesture);
    Gesture Record(const Track& track, int touchCount) const;
    void Release(Track& track, int touchCount);
    void StepPair(int touchCount);
    static SwipeDirection DirectionOf(kiln::Vector2 stroke);

    std::vector<Track> tracks;
    Pair pair;
    double clock = 0;  ///< Unscaled seconds; double, so that long runs keep their precision.
    float frameDelta = 0;
    bool lastTapValid = false;
    double lastTapEnd = 0;
    kiln::Vector2 lastTapPosition{0};
    int stepKey = -1;
};

}  // namespace addons
}  // namespace hbr
