#pragma once
// Aiming a skill. When the player presses a skill button and drags, the scripts attach the aiming stick to
// that button (AttachSceno); on every drag the stick follows the finger within a circle of its own size's
// length and queues a skill aiming message (EventCenter::UMSG::skill_joystick) with six integers: the
// stick's anchored x and y, the aiming direction on the ground relative to the main camera times 100 (x
// and z), and the pointer's screen x and y, each rounded down. Around it: UiMsgHelp hands drags from
// another UI area to the stick, SkillDir3 is a three-part range indicator in the world that the scripts
// stretch to a length, and RotateWeapon reports the last horizontal drag step.

#include <cstdint>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/ui/event_system.h"

namespace kiln {
class Camera;
class RectTransform;
namespace ui {
class Canvas;
class CanvasScaler;
}  // namespace ui
}  // namespace kiln

namespace hbr {

/// The stick image; its parent is the stick's base.
class SkillJoystick : public kiln::ScriptComponent,
                      public kiln::ui::IDragHandler,
                      public kiln::ui::IPointerUpHandler {
public:
    static void Describe(kiln::TypeBuilder<SkillJoystick>&) {}

    /// Takes the stick's rectangles, rest position and canvas; once, later calls do nothing.
    void Init();
    /// Starts aiming on a skill button: the base goes over the button's centre and the stick under the
    /// finger (or over `thumb` without a touch).
    void AttachSceno(kiln::Sceno* ground, kiln::Sceno* thumb);
    /// The aiming step: only when initialised and attached.
    void OnDrag(kiln::ui::PointerEventData& data) override;
    void OnPointerUp(kiln::ui::PointerEventData& data) override;
    /// The stick back to its rest position.
    void Reset();
    /// Further drags queue nothing.
    void Release();
    /// The first current touch's screen position; (0, 0) and false without a touch.
    static bool GetTouchPos(kiln::Vector2& position);
    /// The mean of the object's rectangle's four world corners, as (x, y).
    static kiln::Vector2 CalcCenterPos(const kiln::Sceno* sceno);

    bool inWork = false;
    bool inDrag = false;
    kiln::Vector2 lastTouchPos{0};

private:
    void Awake() override;
    /// Puts the stick under a screen point, in the base's space; false when the point does not convert.
    bool PlaceUnder(kiln::Vector2 screenPoint);
    kiln::Camera* CanvasCamera() const;

    kiln::Ref<kiln::ui::Canvas> cachedRootCanvas;
    kiln::Ref<kiln::ui::CanvasScaler> canvasScaler;
    kiln::Ref<kiln::RectTransform> mParent;
    kiln::Ref<kiln::RectTransform> mRt;
    kiln::Vector2 mPivot{0};
    kiln::Vector2 mSize{0};  ///< Its length is the stick's reach.
    kiln::Vector3 bornPos{0};
    kiln::Vector2 bornScenePos{0};  ///< Screen point of the skill button's centre.
    std::int32_t mInst = 0;         ///< The message id.
    bool _init = false;
    kiln::Ref<kiln::Camera> mainCamera;
};

/// Hands drags on its own UI area to an aiming stick.
class UiMsgHelp : public kiln::ScriptComponent, public kiln::ui::IDragHandler {
public:
    static void Describe(kiln::TypeBuilder<UiMsgHelp>&) {}

    /// The stick on that object becomes the target; none when it has none.
    void AttachTarget(kiln::Sceno* sceno);
    void OnDrag(kiln::ui::PointerEventData& data) override;

    kiln::Ref<SkillJoystick> target;
};

/// A range indicator of three parts (top, middle, bottom) along its forward axis, each with a box
/// collider; SetLength stretches the middle so that the whole is `length` long.
class SkillDir3 : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<SkillDir3>& type);

    /// Records each part's collider size and local position; once.
    void Init();
    void SetLength(float value);

    kiln::Ref<kiln::Sceno> top;
    kiln::Ref<kiln::Sceno> mid;
    kiln::Ref<kiln::Sceno> bottom;
    float length = 2;  ///< Kept for the scripts; not read.

private:
    kiln::Vector3 size1{0}, size2{0}, size3{0};
    kiln::Vector3 initPos1{0}, initPos2{0}, initPos3{0};
    bool _init = false;
};

/// A drag area whose last horizontal drag step (whole screen pixels) the scripts read to turn a model.
class RotateWeapon : public kiln::ScriptComponent,
                     public kiln::ui::IBeginDragHandler,
                     public kiln::ui::IDragHandler,
                     public kiln::ui::IEndDragHandler {
public:
    static void Describe(kiln::TypeBuilder<RotateWeapon>&) {}

    void OnBeginDrag(kiln::ui::PointerEventData& data) override;
    void OnDrag(kiln::ui::PointerEventData& data) override;
    void OnEndDrag(kiln::ui::PointerEventData& data) override;

    std::int32_t left_right = 0;
    kiln::Vector2 start_pos{0};

private:
    void Start() override;
    void Step(kiln::Vector2 position);
};

}  // namespace hbr
