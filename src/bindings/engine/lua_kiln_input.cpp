// KilnEngine.Input, KilnEngine.Touch, KilnEngine.TouchPhase, KilnEngine.Gyroscope and KilnEngine.KeyCode:
// what the scripts read of keys, the mouse, touches and the motion sensors this frame.

#include <memory>
#include <string_view>

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/input/input.h"

namespace hbr::bindings {
namespace {

using kiln::Input;
using kiln::KeyCode;
using kiln::Touch;

// Input.GetKey takes either a key code or a key name. Each form gets a function of its own here,
// so that BindInput can hand Static two distinct addresses under one script name; the Down and Up
// pairs below follow the same pattern.
bool GetKeyCode(KeyCode key) {
    return Input::GetKey(key);
}
bool GetKeyName(std::string_view name) {
    return Input::GetKey(name);
}
bool GetKeyDownCode(KeyCode key) {
    return Input::GetKeyDown(key);
}
bool GetKeyDownName(std::string_view name) {
    return Input::GetKeyDown(name);
}
bool GetKeyUpCode(KeyCode key) {
    return Input::GetKeyUp(key);
}
bool GetKeyUpName(std::string_view name) {
    return Input::GetKeyUp(name);
}

/// A touch crosses as a value handle holding a copy of this frame's record.
std::shared_ptr<Touch> GetTouch(int index) {
    return std::make_shared<Touch>(Input::GetTouch(index));
}
// Each call builds new handles, so two reads of Input.touches give separate copies, and a change
// to one reaches neither the other nor the engine's own records.
std::vector<std::shared_ptr<Touch>> Touches() {
    std::vector<std::shared_ptr<Touch>> touches;
    for (const Touch& touch : Input::touches()) touches.push_back(std::make_shared<Touch>(touch));
    return touches;
}

/// The gyroscope is the one of the process; its handle reads and writes it.
kiln::Gyroscope* Gyro() {
    return &Input::gyro();
}
std::shared_ptr<kiln::Gyroscope> GyroHandle() {
    // The aliasing constructor with an empty owner gives a handle that points at the gyroscope but
    // counts no references and deletes nothing. An ordinary shared_ptr would try to free an object
    // that Input holds.
    return std::shared_ptr<kiln::Gyroscope>(std::shared_ptr<void>(), Gyro());
}
// The accessors leave the handle they are given unused and go through Gyro(), so every gyroscope
// handle reads the state of the one in Input at the moment of the call.
bool GyroEnabled(kiln::Gyroscope&) {
    return Gyro()->enabled;
}
void SetGyroEnabled(kiln::Gyroscope&, bool enabled) {
    Gyro()->enabled = enabled;
}
kiln::Quaternion Attitude(kiln::Gyroscope&) {
    return Gyro()->attitude;
}
kiln::Vector3 RotationRate(kiln::Gyroscope&) {
    return Gyro()->rotationRate;
}
kiln::Vector3 GyroGravity(kiln::Gyroscope&) {
    return Gyro()->gravity;
}
kiln::Vector3 UserAcceleration(kiln::Gyroscope&) {
    return Gyro()->userAcceleration;
}

void BindTouchPhase(lua_State* L) {
    using kiln::TouchPhase;
    Enum(L, "KilnEngine.TouchPhase")
        .Value("Began", static_cast<lua_Integer>(TouchPhase::Began))
        .Value("Moved", static_cast<lua_Integer>(TouchPhase::Moved))
        .Value("Stationary", static_cast<lua_Integer>(TouchPhase::Stationary))
        .Value("Ended", static_cast<lua_Integer>(TouchPhase::Ended))
        .Value("Canceled", static_cast<lua_Integer>(TouchPhase::Canceled));
}

}  // namespace

void BindInput(lua_State* L) {
    BindTouchPhase(L);
    Type<Touch>(L, "KilnEngine.Touch")
        .Property<&Touch::fingerId>("fingerId")
        .Property<&Touch::position>("position")
        .Property<&Touch::rawPosition>("rawPosition")
        .Property<&Touch::deltaPosition>("deltaPosition")
        .Property<&Touch::deltaTime>("deltaTime")
        .Property<&Touch::tapCount>("tapCount")
        .Property<&Touch::phase>("phase")
        .Property<&Touch::pressure>("pressure")
        .Property<&Touch::maximumPossiblePressure>("maximumPossiblePressure")
        .Finish(Constructor::Default);
    // Only enabled can be written; the sensor readings are read-only.
    Type<kiln::Gyroscope>(L, "KilnEngine.Gyroscope")
        .Property<&GyroEnabled, &SetGyroEnabled>("enabled")
        .ReadOnly<&Attitude>("attitude")
        .ReadOnly<&RotationRate>("rotationRate")
        .ReadOnly<&GyroGravity>("gravity")
        .ReadOnly<&UserAcceleration>("userAcceleration")
        .Finish();
    // The mouse functions are bound straight from Input. Of the static properties,
    // multiTouchEnabled alone has a setter.
    Type<Input>(L, "KilnEngine.Input")
        .Static<&GetKeyName, &GetKeyCode>("GetKey")
        .Static<&GetKeyDownName, &GetKeyDownCode>("GetKeyDown")
        .Static<&GetKeyUpName, &GetKeyUpCode>("GetKeyUp")
        .Static<&Input::GetMouseButton>("GetMouseButton")
        .Static<&Input::GetMouseButtonDown>("GetMouseButtonDown")
        .Static<&Input::GetMouseButtonUp>("GetMouseButtonUp")
        .Static<&GetTouch>("GetTouch")
        .StaticProperty<&Input::anyKey>("anyKey")
        .StaticProperty<&Input::anyKeyDown>("anyKeyDown")
        .StaticProperty<&Input::mousePosition>("mousePosition")
        .StaticProperty<&Input::mouseScrollDelta>("mouseScrollDelta")
        .StaticProperty<&Input::mousePresent>("mousePresent")
        .StaticProperty<&Input::touchCount>("touchCount")
        .StaticProperty<&Touches>("touches")
        .StaticProperty<&Input::touchSupported>("touchSupported")
        .StaticProperty<&Input::multiTouchEnabled, &Input::SetMultiTouchEnabled>("multiTouchEnabled")
        .StaticProperty<&Input::acceleration>("acceleration")
        .StaticProperty<&GyroHandle>("gyro")
        .Finish();
}

void BindKeyCode(lua_State* L) {
    Enum keys(L, "KilnEngine.KeyCode");
    // The enum is filled from the engine's own key table, so a key added there appears in the
    // scripts with no change here. The name is copied into a std::string because Value takes a C
    // string; that temporary lives until the end of the call.
    for (const kiln::KeyInfo& key : kiln::AllKeys())
        keys.Value(std::string(key.enumName).c_str(), static_cast<lua_Integer>(key.code));
}

}  // namespace hbr::bindings
