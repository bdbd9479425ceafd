/*
 * Follows touches from frame to frame and turns them into gesture events for registered handlers.
 * Step, run once a frame after Install, advances the clock, matches touches to tracks by finger id
 * and then raises each finger's events. A lifting finger goes through Release, which picks between
 * tap, double tap, swipe or nothing more than the touch up. StepPair then judges two-finger taps
 * and pinches from the same tracks, so ended tracks are erased last. Events go out through Raise,
 * which copies the record into a shared constant one for the event's handler list.
 */
#include "addons/gesture/gesture.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "kiln/core/engine.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "kiln/core/time.h"
#include "kiln/input/input.h"

namespace hbr::addons {

// ---- handler lists ----

int GestureEventList::Add(Handler handler) {
    // Keys count up from 1 and are not handed out again, so a key kept after its handler was
    // removed can't hit a later one.
    const int key = nextKey++;
    entries.push_back({key, std::move(handler)});
    return key;
}

void GestureEventList::Remove(int key) {
    for (Entry& entry : entries) {
        if (entry.key != key || !entry.live) continue;
        // Marking instead of erasing keeps indexes and the running handler in place, so a handler
        // may remove itself or another while Raise walks the list.
        entry.live = false;
        removed = true;
    }
    // The list is compacted only when no raise is walking it.
    if (raising == 0 && removed) {
        std::erase_if(entries, [](const Entry& entry) { return !entry.live; });
        removed = false;
    }
}

std::size_t GestureEventList::Count() const {
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](const Entry& entry) { return entry.live; }));
}

void GestureEventList::Raise(const GesturePtr& gesture) {
    // Counts the raises in progress, nested ones included. The destructor lowers the count even
    // when an exception leaves the block.
    struct Depth {
        int& count;
        explicit Depth(int& count) : count(count) { ++count; }
        ~Depth() { --count; }
    };
    {
        Depth depth(raising);
        // Handlers added during the raise sit past `end` and wait for the next one.
        const std::size_t end = entries.size();
        // Indexing up to `end` stays valid because nothing is erased while `raising` is above
        // zero; the list can at most grow at its back.
        for (std::size_t i = 0; i < end; ++i) {
            if (!entries[i].live) continue;
            try {
                entries[i].handler(gesture);
            } catch (const std::exception& error) {
                kiln::debug::Exception(error);
            }
        }
    }
    // The inner block has closed, so the count is already lowered. In a nested raise it is still
    // above zero, and the sweep is left to the outermost one.
    if (raising == 0 && removed) {
        std::erase_if(entries, [](const Entry& entry) { return !entry.live; });
        removed = false;
    }
}

// ---- the recognizer ----

GestureRecognizer& GestureRecognizer::Get() {
    return kiln::ProcessState<GestureRecognizer>::Get();
}

void GestureRecognizer::Install() {
    GestureRecognizer& recognizer = Get();
    // The key is -1 until the step is added, so a second call adds nothing.
    if (recognizer.stepKey >= 0) return;
    // After the input module's new frame (-200) and the window's events (-100).
    recognizer.stepKey = kiln::Engine::AddStep(
        kiln::FrameStep::Platform, [] { Get().Step(); }, -50);
}

GestureEventList& GestureRecognizer::Event(GestureType type) {
    switch (type) {
        case GestureType::SimpleTap: return onSimpleTap;
        case GestureType::LongTap: return onLongTap;
        case GestureType::TouchDown: return onTouchDown;
        case GestureType::TouchUp: return onTouchUp;
        case GestureType::LongTapEnd: return onLongTapEnd;
        case GestureType::DoubleTap: return onDoubleTap;
        case GestureType::SwipeEnd: return onSwipeEnd;
        case GestureType::TwoFingerSimpleTap: return onTwoFingerSimpleTap;
        case GestureType::TouchStart: return onTouchStart;
        case GestureType::Pinch: return onPinch;
        case GestureType::OverUIElement: return onOverUIElement;
        case GestureType::UIElementTouchUp: return onUIElementTouchUp;
    }
    // Reached just by a value outside the enumeration.
    return onTouchStart;
}

void GestureRecognizer::Raise(GestureType type, Gesture& gesture) {
    GestureEventList& list = Event(type);
    // No record is made for an event nobody listens to.
    if (list.Count() == 0) return;
    // The type is written into the caller's record, which is then copied. One record can therefore
    // serve several events in a row, as in Release, without changing those already handed out.
    gesture.type = type;
    list.Raise(std::make_shared<const Gesture>(gesture));
}

Gesture GestureRecognizer::Record(const Track& track, int touchCount) const {
    Gesture gesture;
    gesture.fingerIndex = track.id;
    gesture.touchCount = touchCount;
    gesture.startPosition = track.start;
    gesture.position = track.position;
    gesture.deltaPosition = track.delta;
    gesture.actionTime = static_cast<float>(clock - track.startTime);
    gesture.deltaTime = frameDelta;
    gesture.isOverUI = track.overUI;
    return gesture;
}

SwipeDirection GestureRecognizer::DirectionOf(kiln::Vector2 stroke) {
    if (stroke.x == 0 && stroke.y == 0) return SwipeDirection::None;
    // Eight sectors of 45 degrees, each centred on its direction; y grows upwards.
    const float degrees = std::atan2(stroke.y, stroke.x) * 180.0f / 3.14159265358979f;
    // Rounding down, not towards zero, keeps the sectors equal: 45 degrees gives 67.5 / 45 = 1.5,
    // sector 1; -30 gives -7.5 / 45, sector -1, where truncation would give 0. Left straddles the
    // jump at 180 degrees: 180 gives 4 and -170 gives -4.
    const int sector = static_cast<int>(std::floor((degrees + 22.5f) / 45.0f));  // -4 .. 4
    switch (sector) {
        case 0: return SwipeDirection::Right;
        case 1: return SwipeDirection::UpRight;
        case 2: return SwipeDirection::Up;
        case 3: return SwipeDirection::UpLeft;
        case -1: return SwipeDirection::DownRight;
        case -2: return SwipeDirection::Down;
        case -3: return SwipeDirection::DownLeft;
        default: return SwipeDirection::Left;  // 4 and -4
    }
}

// Ends one finger that isn't over the UI. Touch up comes first in every case; at most one further
// event follows it.
void GestureRecognizer::Release(Track& track, int touchCount) {
    Gesture gesture = Record(track, touchCount);
    Raise(GestureType::TouchUp, gesture);
    if (track.longTapping) {
        track.longTapping = false;
        Raise(GestureType::LongTapEnd, gesture);
        return;
    }
    // Sharing the screen once, even if the other finger has long since lifted, or being cancelled
    // rules out taps and swipes.
    if (track.multi || track.canceled) return;
    const float duration = static_cast<float>(clock - track.startTime);
    if (!track.strayed) {
        // A still press between the tap and long-tap limits makes neither: with the defaults, 0.4
        // seconds yields nothing after the touch up.
        if (duration > tapTime) return;
        // The gap runs from the last tap's release to this press, not to this release. With the
        // defaults, a release at 10.0 and a press at 10.2 pair up, while a press at 10.4 starts
        // over as a simple tap.
        if (lastTapValid && track.startTime - lastTapEnd <= doubleTapInterval &&
            glm::distance(track.start, lastTapPosition) <= tapTolerance) {
            // Forgetting the tap makes a third quick one a simple tap again, not a second double
            // tap.
            lastTapValid = false;
            Raise(GestureType::DoubleTap, gesture);
        } else {
            lastTapValid = true;
            lastTapEnd = clock;
            lastTapPosition = track.position;
            Raise(GestureType::SimpleTap, gesture);
        }
        return;
    }
    const kiln::Vector2 stroke = track.position - track.start;
    const float length = glm::length(stroke);
    // A finger that went down and up within one frame has zero duration; infinite speed lets its
    // distance alone decide.
    const float speed = duration > 0 ? length / duration : std::numeric_limits<float>::infinity();
    // A finger that strayed but came back near its start has a short stroke and ends here.
    if (length < swipeMinDistance || speed < swipeMinSpeed) return;
    gesture.swipeVector = stroke;
    gesture.swipeLength = length;
    // With the default 0.7, a stroke of 60 pixels along a path of 100 scores 0.6 and is Other;
    // along a path of 80 it scores 0.75 and gets a direction.
    gesture.swipe = track.pathLength > 0 && length / track.pathLength < swipeMinStraightness
                        ? SwipeDirection::Other
                        : DirectionOf(stroke);
    Raise(GestureType::SwipeEnd, gesture);
}

// Runs after the fingers' own events and before ended tracks are erased, so fingers lifting on
// this frame still count. Fingers that went down over the UI are left out throughout.
void GestureRecognizer::StepPair(int touchCount) {
    int count = 0;
    const Track* first[2] = {nullptr, nullptr};
    bool strayed = false, allEnding = true;
    for (const Track& track : tracks) {
        if (track.overUI) continue;
        if (count < 2) first[count] = &track;
        ++count;
        strayed = strayed || track.strayed;
        allEnding = allEnding && track.ending;
    }
    if (count >= 2 && !pair.active) {
        pair = {};
        pair.active = true;
        pair.startTime = clock;
        // Time counts from the earliest press: fingers down at 5.0 and 5.1 must both be up by 5.3
        // to tap with the default `tapTime`.
        for (const Track& track : tracks)
            if (!track.overUI) pair.startTime = std::min(pair.startTime, track.startTime);
    }
    if (!pair.active) return;
    pair.most = std::max(pair.most, count);
    // Kept for the whole gesture, since the finger that strayed may lift and lose its track before
    // the last one does.
    if (strayed) pair.spoiled = true;

    if (count == 2) {
        const Track& a = *first[0];
        const Track& b = *first[1];
        const kiln::Vector2 mid = (a.position + b.position) * 0.5f;
        const float distance = glm::distance(a.position, b.position);
        // Without a fresh baseline, exchanging one finger for another would show up as a sudden
        // pinch.
        if (a.id != pair.a || b.id != pair.b) {
            // A new pair of fingers: measure from here.
            pair.a = a.id;
            pair.b = b.id;
            pair.startMid = pair.lastMid = mid;
            pair.startDistance = pair.lastDistance = distance;
            pair.pinching = false;
        } else {
            float change = 0;
            // The first pinch event carries the whole change since the baseline, so the changes
            // add up to the total. From 100 pixels with the default threshold, 104 raises nothing,
            // 112 raises 12 and 115 then raises 3.
            if (!pair.pinching && std::abs(distance - pair.startDistance) >= pinchMinDistance) {
                pair.pinching = true;
                pair.spoiled = true;
                change = distance - pair.startDistance;
            } else if (pair.pinching && distance != pair.lastDistance) {
                change = distance - pair.lastDistance;
            }
            if (change != 0) {
                Gesture gesture;
                gesture.fingerIndex = -1;
                gesture.touchCount = touchCount;
                gesture.startPosition = pair.startMid;
                gesture.position = mid;
                gesture.deltaPosition = mid - pair.lastMid;
                gesture.actionTime = static_cast<float>(clock - pair.startTime);
                gesture.deltaTime = frameDelta;
                gesture.deltaPinch = change;
                gesture.twoFingerDistance = distance;
                Raise(GestureType::Pinch, gesture);
            }
            pair.lastDistance = distance;
            pair.lastMid = mid;
        }
    } else {
        // Forgetting the ids forces a new baseline when two fingers are down again. The midpoints
        // and distances stay, because a two-finger tap whose fingers lift on different frames
        // still reports them.
        pair.a = pair.b = -1;
    }

    // One finger left down keeps the pair active, along with its start time, highest count and
    // spoiled state.
    if (!allEnding) return;
    if (!pair.spoiled && pair.most == 2 && clock - pair.startTime <= tapTime) {
        Gesture gesture;
        gesture.fingerIndex = -1;
        gesture.touchCount = touchCount;
        gesture.startPosition = pair.startMid;
        gesture.position = pair.lastMid;
        gesture.actionTime = static_cast<float>(clock - pair.startTime);
        gesture.deltaTime = frameDelta;
        gesture.twoFingerDistance = pair.lastDistance;
        Raise(GestureType::TwoFingerSimpleTap, gesture);
    }
    pair = {};
}

void GestureRecognizer::Step() {
    frameDelta = kiln::Time::unscaledDeltaTime();
    clock += frameDelta;
    // Whatever is still unmarked after the touches are read has vanished from the input module.
    for (Track& track : tracks) track.seen = false;

    for (const kiln::Touch& touch : kiln::Input::touches()) {
        auto found = std::find_if(tracks.begin(), tracks.end(),
                                  [&](const Track& track) { return track.id == touch.fingerId; });
        Track* track = nullptr;
        if (found == tracks.end()) {
            // A touch that went down and up within one frame arrives already ended; it began where its
            // raw position says.
            Track& made = tracks.emplace_back();
            made.id = touch.fingerId;
            made.start = made.position = touch.rawPosition;
            made.startTime = clock;
            // Asked once, at the press. A finger keeps this answer until it lifts, wherever it
            // slides.
            made.overUI = uiPicker && uiPicker(touch.rawPosition);
            track = &made;
        } else {
            track = &*found;
            track->fresh = false;
        }
        // Must come before the position is overwritten. On a new track it is the movement from the
        // raw position within the first frame.
        track->delta = touch.position - track->position;
        track->pathLength += glm::length(track->delta);
        track->position = touch.position;
        // Never cleared, so returning to the start doesn't make the finger still again.
        if (glm::distance(track->position, track->start) > tapTolerance) track->strayed = true;
        track->seen = true;
        track->ending = touch.phase == kiln::TouchPhase::Ended || touch.phase == kiln::TouchPhase::Canceled;
        track->canceled = touch.phase == kiln::TouchPhase::Canceled;
    }
    // A finger the input module dropped without an end (its state was reset) ends as cancelled.
    for (Track& track : tracks) {
        if (track.seen) continue;
        track.delta = kiln::Vector2(0);
        track.ending = track.canceled = true;
    }

    // Includes fingers over the UI and those ending on this frame, whereas `onScreen` leaves out
    // the UI ones: a finger on a button doesn't spoil another's tap.
    const int touchCount = static_cast<int>(tracks.size());
    const auto onScreen =
        std::count_if(tracks.begin(), tracks.end(), [](const Track& t) { return !t.overUI; });
    if (onScreen >= 2) {
        for (Track& track : tracks) {
            if (track.overUI || track.multi) continue;
            track.multi = true;
            // A second finger ends a long tap.
            if (track.longTapping) {
                // Cleared before the event so that Release doesn't raise a second long-tap end
                // when the finger lifts.
                track.longTapping = false;
                Gesture gesture = Record(track, touchCount);
                Raise(GestureType::LongTapEnd, gesture);
            }
        }
    }

    // Handlers must not step or reset the recognizer, so the tracks stay put while they run.
    for (Track& track : tracks) {
        Gesture gesture = Record(track, touchCount);
        if (track.overUI) {
            if (track.fresh) Raise(GestureType::OverUIElement, gesture);
            if (track.ending) Raise(GestureType::UIElementTouchUp, gesture);
            continue;
        }
        if (track.fresh) Raise(GestureType::TouchStart, gesture);
        // A finger that is both new and ending gets touch start and touch up on the same frame,
        // with no touch down between.
        if (track.ending) {
            Release(track, touchCount);
            continue;
        }
        if (!track.fresh) Raise(GestureType::TouchDown, gesture);
        // Stillness matters just for starting a long tap; once begun, it goes on while the finger
        // moves.
        if (!track.multi &&
            (track.longTapping || (!track.strayed && clock - track.startTime >= longTapTime))) {
            track.longTapping = true;
            Raise(GestureType::LongTap, gesture);
        }
    }
    StepPair(touchCount);
    // Ended tracks must go now, so that a later press reusing the finger id begins a new track.
    std::erase_if(tracks, [](const Track& track) { return track.ending; });
}

}  // namespace hbr::addons
