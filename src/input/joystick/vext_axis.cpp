/*
 * Keeps the value of one stick axis between frames and drives scene objects from it. InitAxis
 * records the rest angle that stabilisation returns to. Each frame UpdateAxis shapes the offset
 * into axisValue and the speed-scaled axisSpeedValue; DoDirectAction applies these to the
 * transform, controller or body, so it has to run after UpdateAxis. DoGravity does not depend on
 * the stick's value.
 */
#include "input/joystick/vext_axis.h"

#include <algorithm>
#include <cmath>

#include "kiln/core/time.h"
#include "kiln/core/transform.h"
#include "kiln/physics/physics.h"
#include "services/log.h"

namespace hbr {

void VextAxis::Describe(kiln::TypeBuilder<VextAxis>& type) {
    type.Field<&VextAxis::name>("name")
        .Field<&VextAxis::enable>("enable")
        .Field<&VextAxis::range>("range")
        .Field<&VextAxis::invertedAxis>("invertedAxis")
        .Field<&VextAxis::speed>("speed")
        .Field<&VextAxis::deadValue>("deadValue")
        .Field<&VextAxis::isEnertia>("isEnertia")
        .Field<&VextAxis::inertia>("inertia")
        .Field<&VextAxis::inertiaThreshold>("inertiaThreshold")
        .Field<&VextAxis::isAutoStab>("isAutoStab")
        .Field<&VextAxis::autoStabThreshold>("autoStabThreshold")
        .Field<&VextAxis::autoStabSpeed>("autoStabSpeed")
        .Field<&VextAxis::isClampRotation>("isClampRotation")
        .Field<&VextAxis::maxAngle>("maxAngle")
        .Field<&VextAxis::minAngle>("minAngle")
        .Field<&VextAxis::isValueOverTime>("isValueOverTime")
        .Field<&VextAxis::overTimeStep>("overTimeStep")
        .Field<&VextAxis::maxOverTimeValue>("maxOverTimeValue")
        .Field<&VextAxis::axisThreshold>("axisThreshold")
        .Field<&VextAxis::directTransformValue>("directTransform")
        .Field<&VextAxis::directAction>("directAction")
        .Field<&VextAxis::axisInfluenced>("axisInfluenced")
        .Field<&VextAxis::actionOn>("actionOn")
        .Field<&VextAxis::directCharacterController>("directCharacterController")
        .Field<&VextAxis::directRigidBody>("directRigidBody")
        .Field<&VextAxis::gravity>("gravity");
}

// Leaves startAngle as it is: stabilisation keeps aiming at the angle recorded before until
// InitAxis runs again.
void VextAxis::SetDirectTransform(kiln::Transform* value) {
    directTransformValue = value;
}

void VextAxis::InitAxis() {
    startAngle = GetAngle();
}

void VextAxis::UpdateAxis(float realValue, bool isOnDrag, ControlType type, bool deltaTime) {
    // axisValue still holds the last frame's result here, so stabilisation begins in the frame
    // after the value has returned to 0. It runs for a disabled axis too.
    if (isAutoStab && axisValue == 0) AutoStabilisation();

    float value = invertedAxis ? -realValue : realValue;

    // Build-up over time: the value grows by a step a second towards the stick's side, up to the cap.
    if (isValueOverTime && value != 0) {
        // With a step of 1 and a frame of 0.02 s the value grows by 0.02. A push to the other side
        // first works the old value back through 0. maxOverTimeValue must not be negative, as
        // std::clamp needs its bounds in order.
        axisValue += overTimeStep * (value < 0 ? -1.0f : 1.0f) * kiln::Time::deltaTime();
        if (axisValue >= 0)
            axisValue = std::clamp(axisValue, 0.0f, maxOverTimeValue);
        else
            axisValue = std::clamp(axisValue, -maxOverTimeValue, 0.0f);
    }

    if (!enable) {
        axisValue = 0;
        axisSpeedValue = 0;
        return;
    }

    // The dead zone: up to deadValue counts as rest, and the rest of the travel is stretched to 0..1. A
    // dead zone of the whole travel leaves nothing to stretch: the axis rests.
    if (type == ControlType::Joystick) {
        // With a deadValue of 0.1 an offset of 0.55 becomes 0.45 / 0.9 = 0.5, and -0.55 becomes
        // -0.5: dividing by the magnitude and multiplying by the value restores the sign. The
        // floor of 0.001 prevents 0 / 0 at rest.
        const float magnitude = std::max(std::abs(value), 0.001f);
        const float live = 1 - deadValue;
        value = live > 0 ? (std::max(magnitude - deadValue, 0.0f) / live) / magnitude * value : 0.0f;
    }

    // Inertia of no frames would divide by zero; such an axis follows the stick at once.
    if (!isEnertia || inertia <= 0) {
        // With build-up, a push keeps the value grown above, while an offset inside the dead zone,
        // now 0, drops it to rest at once.
        if (value == 0 || !isValueOverTime) axisValue = value;
    } else {
        // Closes 1/inertia of the gap each frame: at 10, a full push gives 0.1, then 0.19. No
        // frame time enters, so the catch-up depends on the frame rate.
        axisValue += (value - axisValue) / inertia;
        // After a release the value would otherwise shrink in ever smaller steps and the stick
        // would keep reporting movement. During a drag small values are kept.
        if (std::abs(axisValue) < inertiaThreshold && !isOnDrag) axisValue = 0;
    }

    axisSpeedValue = axisValue * speed;
    if (deltaTime) axisSpeedValue *= kiln::Time::deltaTime();
}

void VextAxis::ResetAxis() {
    // A value this large is left for UpdateAxis to run down; zeroing it would cut the glide short.
    if (isEnertia && std::abs(axisValue) >= inertiaThreshold) return;
    axisValue = 0;
    axisSpeedValue = 0;
}

void VextAxis::DoGravity() {
    // A fixed fall speed, not an acceleration: gravity 10 in a frame of 0.02 s moves the
    // controller down by 0.2.
    if (directCharacterController && gravity != 0)
        directCharacterController->Move(kiln::Vector3(0, -1, 0) * gravity * kiln::Time::deltaTime());
}

kiln::Vector3 VextAxis::InfluencedAxis() const {
    switch (axisInfluenced) {
        case AxisInfluenced::X: return {1, 0, 0};
        case AxisInfluenced::Y: return {0, 1, 0};
        case AxisInfluenced::Z: return {0, 0, 1};
    }
    return {1, 0, 0};
}

void VextAxis::DoDirectAction() {
    kiln::Transform* target = directTransformValue.Raw();
    // A direct transform is required even for actions that move just the controller or the body.
    if (!target) return;
    const kiln::Vector3 axis = InfluencedAxis();
    switch (directAction) {
        case DirectAction::Rotate:
            target->Rotate(axis * axisSpeedValue, kiln::Transform::Space::World);
            break;
        case DirectAction::RotateLocal:
            target->Rotate(axis * axisSpeedValue, kiln::Transform::Space::Self);
            // minAngle is a distance below 0, so 90 and 90 allow -90 to 90. This relies on
            // GetAngle's signed result: a turn of -10 read as 350 would jump to maxAngle.
            if (isClampRotation) SetAngle(std::clamp(GetAngle(), -minAngle, maxAngle));
            break;
        case DirectAction::Translate:
            if (directCharacterController)
                directCharacterController->Move(axis * axisSpeedValue);
            else
                target->Translate(axis * axisSpeedValue, kiln::Transform::Space::World);
            break;
        case DirectAction::TranslateLocal:
            if (directCharacterController)
                directCharacterController->Move(
                    directCharacterController->transform().TransformDirection(axis) * axisSpeedValue);
            else
                target->Translate(axis * axisSpeedValue, kiln::Transform::Space::Self);
            break;
        case DirectAction::Scale: target->SetLocalScale(target->localScale() + axis * axisSpeedValue); break;
        case DirectAction::Force:
        case DirectAction::RelativeForce:
        case DirectAction::Torque:
        case DirectAction::RelativeTorque: {
            kiln::Rigidbody* body = directRigidBody.Raw();
            if (!body) {
                Log::KilnWarning("VextAxis : " + name + " No rigidbody on sceno : " + target->Name());
                break;
            }
            // Forces take axisValue * speed rather than axisSpeedValue, so the frame time stays
            // out: 0.5 at speed 15 pushes with 7.5.
            kiln::Vector3 push = axis * axisValue * speed;
            if (directAction == DirectAction::RelativeForce || directAction == DirectAction::RelativeTorque)
                push = body->transform().TransformDirection(push);
            if (directAction == DirectAction::Force || directAction == DirectAction::RelativeForce)
                body->AddForce(push);
            else
                body->AddTorque(push);
            break;
        }
    }
}

float VextAxis::GetAngle() const {
    const kiln::Transform* target = directTransformValue.Raw();
    if (!target) return 0;
    const kiln::Vector3 euler = target->localEulerAngles();
    float angle = axisInfluenced == AxisInfluenced::X   ? euler.x
                  : axisInfluenced == AxisInfluenced::Y ? euler.y
                                                        : euler.z;
    // 350 becomes -10 and 180 becomes -180.
    if (angle >= 180 && angle <= 360) angle -= 360;
    return angle;
}

void VextAxis::SetAngle(float degrees) {
    kiln::Transform* target = directTransformValue.Raw();
    if (!target) return;
    kiln::Vector3 euler = target->localEulerAngles();
    switch (axisInfluenced) {
        case AxisInfluenced::X: euler.x = degrees; break;
        case AxisInfluenced::Y: euler.y = degrees; break;
        case AxisInfluenced::Z: euler.z = degrees; break;
    }
    target->SetLocalEulerAngles(euler);
}

void VextAxis::AutoStabilisation() {
    if (!directTransformValue) return;
    const float angle = GetAngle();
    // The step shrinks with the distance: 30 degrees off, at autoStabSpeed 10 and 0.02 s, gives
    // 0.1 * 30 * 0.02 = 0.06 degrees.
    const float step = (autoStabSpeed / 100) * std::abs(angle - startAngle) * kiln::Time::deltaTime();
    float next = angle;
    if (angle > startAngle - autoStabThreshold) next = angle - step;
    // Below the start angle this rule wins, also where both hold.
    if (angle < startAngle + autoStabThreshold) next = angle + step;
    SetAngle(next);
}

}  // namespace hbr
