#pragma once
// The small components around an on-screen stick: a larger touch area that drives it, fixed-direction
// buttons on it, and its visual state (a direction arrow, a "moving" mark).

#include "input/joystick/vext_joystick.h"
#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/ui/event_system.h"

namespace kiln::ui {
class Graphic;
}

namespace hbr {

/// A touch area that drives a stick: a press there presses the stick, with the area's size as the
/// range the stick's base may move in.
class VextJoystickInput : public kiln::ScriptComponent,
                          public kiln::ui::IPointerDownHandler,
                          public kiln::ui::IDragHandler,
                          public kiln::ui::IPointerUpHandler {
public:
    static void Describe(kiln::TypeBuilder<VextJoystickInput>& type);

    kiln::Ref<VextJoystick> joystick;

    void OnPointerDown(kiln::ui::PointerEventData& data) override;
    void OnDrag(kiln::ui::PointerEventData& data) override;
    void OnPointerUp(kiln::ui::PointerEventData& data) override;
};

/// A button of fixed direction on a stick (a child of the stick's object): a press queues a joystick
/// start and a move in `dir` at once, as given (not turned with the camera, not scaled).
class JoystickBtn : public kiln::ScriptComponent,
                    public kiln::ui::IPointerDownHandler,
                    public kiln::ui::IPointerUpHandler,
                    public kiln::ui::IDragHandler {
public:
    static void Describe(kiln::TypeBuilder<JoystickBtn>& type);

    kiln::Ref<kiln::Sceno> down;    ///< Shown while pressed.
    kiln::Ref<kiln::Sceno> select;  ///< Shown from a press until a release without movement.
    kiln::Vector2 dir{0};

    void OnPointerDown(kiln::ui::PointerEventData& data) override;
    void OnPointerUp(kiln::ui::PointerEventData& data) override;
    void OnDrag(kiln::ui::PointerEventData& data) override;

private:
    /// The stick on the parent object, or null.
    VextJoystick* ParentStick() const;
};

/// The direction arrow of a stick on the same object: shown with its background while the stick moves,
/// and turned so that its up vector points the way the stick is pushed.
class JoystickDirection : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<JoystickDirection>& type);

    kiln::Ref<kiln::Sceno> direction;
    kiln::Ref<kiln::Sceno> background;
    kiln::Ref<kiln::ui::Graphic> img;  ///< The image of the child "Thumb": half transparent at rest.
    kiln::Ref<VextJoystick> joystick;

    /// Turns the arrow's up vector to the stick vector (x, y, 0); a stick at rest leaves it.
    void OnMove(kiln::Vector2 stick);

private:
    void Start() override;
    void OnDestroy() override;
    void OnMoveStart();
    void OnTouchUp();
    void SetThumbAlpha(float alpha);
};

/// Shows `move` while the stick on the same object is pushed.
class JoystickState : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<JoystickState>& type);

    kiln::Ref<kiln::Sceno> move;
    kiln::Ref<VextJoystick> joystick;

private:
    void Start() override;
    void OnDestroy() override;
    void OnMoveStart();
    void OnTouchUp();
};

}  // namespace hbr
