#pragma once
// One axis of an on-screen stick: turns the stick's offset on that axis (-1 to 1 of its radius) into an
// axis value with a dead zone, optional inertia and build-up over time, and can drive a transform,
// character controller or rigid body directly from that value. The stick updates both of its axes once a
// frame; the fields are set in the scene.

#include <cstdint>
#include <string>

#include "kiln/core/object.h"
#include "kiln/core/type.h"

namespace kiln {
class CharacterController;
class Rigidbody;
class Transform;
}  // namespace kiln

namespace hbr {

/// The kinds of touch control that feed an axis; only a stick has a dead zone.
enum class ControlType : std::int32_t { Joystick = 0, TouchPad = 1 };

class VextAxis {
public:
    enum class AxisRange : std::int32_t { Classical = 0, Positif = 1 };
    enum class AxisState : std::int32_t {
        None = 0,
        Down = 1,
        Press = 2,
        Up = 3,
        DownUp = 4,
        DownDown = 5,
        DownLeft = 6,
        DownRight = 7,
        PressUp = 8,
        PressDown = 9,
        PressLeft = 10,
        PressRight = 11,
    };
    enum class DirectAction : std::int32_t {
        Rotate = 0,
        RotateLocal = 1,
        Translate = 2,
        TranslateLocal = 3,
        Scale = 4,
        Force = 5,
        RelativeForce = 6,
        Torque = 7,
        RelativeTorque = 8,
    };
    enum class AxisInfluenced : std::int32_t { X = 0, Y = 1, Z = 2 };
    enum class ActionOn : std::int32_t { Down = 0, Press = 1 };

    static void Describe(kiln::TypeBuilder<VextAxis>& type);
    VextAxis() = default;
    explicit VextAxis(std::string name) : name(std::move(name)) {}

    /// startAngle := the direct transform's angle about the influenced axis.
    void InitAxis();
    /// One frame of the axis from the stick's offset on it (see the comments in the source).
    void UpdateAxis(float realValue, bool isOnDrag, ControlType type, bool deltaTime);
    /// Back to rest, unless inertia is still carrying the value.
    void ResetAxis();
    /// Applies the axis to the direct transform, controller or rigid body as `directAction` says.
    void DoDirectAction();
    /// Pulls the direct character controller down by `gravity`.
    void DoGravity();

    kiln::Transform* directTransform() const { return directTransformValue.Raw(); }
    void SetDirectTransform(kiln::Transform* value);

    std::string name;
    bool enable = true;
    AxisRange range = AxisRange::Classical;
    bool invertedAxis = false;
    float speed = 15;
    float deadValue = 0.1f;
    bool isEnertia = false;
    float inertia = 0;  ///< Frames, roughly, for the value to catch up with the stick.
    float inertiaThreshold = 0.08f;
    bool isAutoStab = false;
    float autoStabThreshold = 0.01f;
    float autoStabSpeed = 10;
    float startAngle = 0;  ///< Degrees.
    bool isClampRotation = false;
    float maxAngle = 90;
    float minAngle = 90;
    bool isValueOverTime = false;
    float overTimeStep = 1;
    float maxOverTimeValue = 1;
    float axisValue = 0;
    float axisSpeedValue = 0;
    float axisThreshold = 0.5f;
    AxisState axisState = AxisState::None;
    DirectAction directAction = DirectAction::Rotate;
    AxisInfluenced axisInfluenced = AxisInfluenced::X;
    ActionOn actionOn = ActionOn::Press;
    kiln::Ref<kiln::CharacterController> directCharacterController;
    kiln::Ref<kiln::Rigidbody> directRigidBody;
    float gravity = 0;

private:
    /// The influenced axis as a unit vector: x right, y up, z forward.
    kiln::Vector3 InfluencedAxis() const;
    /// The direct transform's local Euler angle about the influenced axis, in [-180, 180); 0 without one.
    float GetAngle() const;
    /// Sets that angle, keeping the other two.
    void SetAngle(float degrees);
    void AutoStabilisation();

    kiln::Ref<kiln::Transform> directTransformValue;
};

}  // namespace hbr
