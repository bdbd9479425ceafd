// The touch-gesture recognizer's records: "Finger" and "Gesture", whose handles the input drain hands
// the scripts. Every member only reads; the records never change once raised.

#include <tuple>

#include "addons/gesture/gesture.h"
#include "bindings/addons/registrations.h"
#include "bindings/core/type.h"

namespace hbr::bindings {
namespace {

/// A field of a record, read through a handle of R (a handle holds a value of its exact type, so the
/// finger's fields are bound on both types). Enumerations reach the scripts as their codes.
template <class R, auto M>
auto Field(const R& record) {
    return record.*M;
}

template <class R>
void FingerMembers(Type<R>& type) {
    type.template ReadOnly<&Field<R, &Finger::fingerIndex>>("fingerIndex")
        .template ReadOnly<&Field<R, &Finger::touchCount>>("touchCount")
        .template ReadOnly<&Field<R, &Finger::startPosition>>("startPosition")
        .template ReadOnly<&Field<R, &Finger::position>>("position")
        .template ReadOnly<&Field<R, &Finger::deltaPosition>>("deltaPosition")
        .template ReadOnly<&Field<R, &Finger::actionTime>>("actionTime")
        .template ReadOnly<&Field<R, &Finger::deltaTime>>("deltaTime")
        .template ReadOnly<&Field<R, &Finger::isOverUI>>("isOverUI");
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
    gesture.ReadOnly<&Field<Gesture, &Gesture::type>>("type")
        .ReadOnly<&Field<Gesture, &Gesture::swipe>>("swipe")
        .ReadOnly<&Field<Gesture, &Gesture::swipeLength>>("swipeLength")
        .ReadOnly<&Field<Gesture, &Gesture::swipeVector>>("swipeVector")
        .ReadOnly<&Field<Gesture, &Gesture::deltaPinch>>("deltaPinch")
        .ReadOnly<&Field<Gesture, &Gesture::twoFingerDistance>>("twoFingerDistance");
    gesture.Finish<Finger>();
}

}  // namespace hbr::bindings
