// The touch-gesture recognizer's records: "Finger" and "Gesture", whose handles the input drain hands
// the scripts. Every member only reads; the records never change once raised.

#include <tuple>

#include "addons/gesture/gesture.h"
#include "bindings/addons/registrations.h"
#include "bindings/core/type.h"

namespace hbr::bindings {
namespace {

// A handle holds a value of its exact type, so the finger members are bound on both types.
template <class R>
int FingerIndex(const R& record) {
    return record.fingerIndex;
}
template <class R>
int TouchCount(const R& record) {
    return record.touchCount;
}
template <class R>
kiln::Vector2 StartPosition(const R& record) {
    return record.startPosition;
}
template <class R>
kiln::Vector2 Position(const R& record) {
    return record.position;
}
template <class R>
kiln::Vector2 DeltaPosition(const R& record) {
    return record.deltaPosition;
}
template <class R>
float ActionTime(const R& record) {
    return record.actionTime;
}
template <class R>
float DeltaTime(const R& record) {
    return record.deltaTime;
}
template <class R>
bool IsOverUI(const R& record) {
    return record.isOverUI;
}

template <class R>
void FingerMembers(Type<R>& type) {
    type.template ReadOnly<&FingerIndex<R>>("fingerIndex")
        .template ReadOnly<&TouchCount<R>>("touchCount")
        .template ReadOnly<&StartPosition<R>>("startPosition")
        .template ReadOnly<&Position<R>>("position")
        .template ReadOnly<&DeltaPosition<R>>("deltaPosition")
        .template ReadOnly<&ActionTime<R>>("actionTime")
        .template ReadOnly<&DeltaTime<R>>("deltaTime")
        .template ReadOnly<&IsOverUI<R>>("isOverUI");
}

std::tuple<float, float> GetPosition(const Gesture& gesture) {
    return {gesture.position.x, gesture.position.y};
}
std::tuple<float, float> GetStartPosition(const Gesture& gesture) {
    return {gesture.startPosition.x, gesture.startPosition.y};
}
std::tuple<float, float> GetSwipeVector(const Gesture& gesture) {
    return {gesture.swipeVector.x, gesture.swipeVector.y};
}
int TypeOf(const Gesture& gesture) {
    return static_cast<int>(gesture.type);
}
int SwipeOf(const Gesture& gesture) {
    return static_cast<int>(gesture.swipe);
}
float SwipeLength(const Gesture& gesture) {
    return gesture.swipeLength;
}
kiln::Vector2 SwipeVector(const Gesture& gesture) {
    return gesture.swipeVector;
}
float DeltaPinch(const Gesture& gesture) {
    return gesture.deltaPinch;
}
float TwoFingerDistance(const Gesture& gesture) {
    return gesture.twoFingerDistance;
}

}  // namespace

void BindGestures(lua_State* L) {
    {
        Type<Finger> finger(L, "Finger");
        FingerMembers(finger);
        finger.Finish();
    }
    Type<Gesture> gesture(L, "Gesture");
    gesture.Method<&GetPosition>("GetPosition")
        .Method<&GetStartPosition>("GetStartPosition")
        .Method<&GetStartPosition>("GetTouchStartPos")
        .Method<&GetSwipeVector>("GetSwipeVector");
    FingerMembers(gesture);
    gesture.ReadOnly<&TypeOf>("type")
        .ReadOnly<&SwipeOf>("swipe")
        .ReadOnly<&SwipeLength>("swipeLength")
        .ReadOnly<&SwipeVector>("swipeVector")
        .ReadOnly<&DeltaPinch>("deltaPinch")
        .ReadOnly<&TwoFingerDistance>("twoFingerDistance");
    gesture.Finish<Finger>();
}

}  // namespace hbr::bindings
