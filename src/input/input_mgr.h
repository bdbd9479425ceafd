#pragma once
// Raw input into the scripts' input queues. The scripts never see touches, keys or the stick directly:
// the input manager turns the gesture recognizer's twelve events and the on-screen stick's callbacks into
// EventCenter's input and joystick records, and the keyboard stick turns W, A, S and D (or the keys the
// scripts hand over) into the same joystick records. Joystick moves are directions on the ground relative
// to the main camera: the stick's y pushes along the camera's forward direction, x along its right, and a
// move always has length 5. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "addons/gesture/gesture.h"
#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"

namespace kiln {
class Camera;
}

namespace hbr {

class VextJoystick;

class InputMgr : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<InputMgr>& type);
    ~InputMgr() override;

    /// The live input manager, or null.
    static InputMgr* Instance();

    /// Subscribes the gesture handlers to the recognizer; a second call changes nothing.
    void BindEvent();
    /// Unsubscribes them.
    void ReleaseEvent();
    /// Hooks the stick's touch start, move and touch up, and keeps it as `joystick`. A stick bound
    /// before stays hooked.
    void BindJoystickEvent(VextJoystick* stick);
    /// Unhooks that stick; `joystick` stays as it is.
    void ReleaseVextJoystick(VextJoystick* stick);
    /// The scripts have acted on the current long press: long taps and touch downs are dropped until it
    /// ends. Setting it twice logs an error.
    void SetInHold();

    bool dirtyHold = false;
    kiln::Vector2 lastJoystickPos{0};
    kiln::Vector3 lastForward{0};
    kiln::Vector3 lastCameraRight{0};
    bool joystickInDrag = false;
    kiln::Ref<VextJoystick> joystick;
    kiln::Ref<kiln::Camera> mainCamera;

private:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnClick(const GesturePtr& gesture);
    void OnHold(const GesturePtr& gesture);
    void OnTouchDown(const GesturePtr& gesture);
    void OnTouchUp(const GesturePtr& gesture);
    void OnHoldEnd(const GesturePtr& gesture);
    void OnDoubleClick(const GesturePtr& gesture);
    void OnSlideEnd(const GesturePtr& gesture);
    void OnMutilTouch(const GesturePtr& gesture);
    void OnTouchStart(const GesturePtr& gesture);
    void OnPinchStart(const GesturePtr& gesture);
    void OnOverUIElement(const GesturePtr& gesture);
    void OnUIElementTouchUp(const GesturePtr& gesture);

    void OnJoystickStart();
    void OnJoystickMove(kiln::Vector2 stick);
    void OnJoystickEnd();
    /// Takes this manager's hooks off every stick that still has them: the sticks may outlive it.
    void UnhookSticks();

    /// The recognizer's keys of the twelve handlers while subscribed; -1 otherwise.
    std::array<int, 12> gestureKeys{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    /// One entry for each binding not yet released.
    std::vector<kiln::Ref<VextJoystick>> hooked;
};

/// Glues the stick on its own object to the input manager for as long as it lives.
class JoystickEventReveiver : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<JoystickEventReveiver>&) {}

private:
    void Start() override;
    void OnDestroy() override;
};

/// The keyboard as a stick: the key vector of W, A, S and D, relative to the main camera. On "pc" and in
/// the editor the scripts read the keys and call ProcessInput; elsewhere the component polls them.
class AnalogJoystick : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<AnalogJoystick>& type);
    ~AnalogJoystick() override;

    /// The live instance: the last one to see a main camera in its frame update; null before.
    static AnalogJoystick* inst();

    /// Sums the directions of the four key codes (W 119, A 97, S 115, D 100; 0 or below adds nothing)
    /// and hands the sum to the live instance. A positive code of another key throws
    /// std::out_of_range and queues nothing.
    static void ProcessInput(int key1, int key2, int key3, int key4);

    bool inMove = false;
    kiln::Vector2 lastPos{0};
    kiln::Vector3 lastCameraRight{0};

private:
    void Update() override;
    /// One frame of the key vector `v`: start, move or end of a movement.
    void Step(kiln::Vector2 v);
};

}  // namespace hbr
