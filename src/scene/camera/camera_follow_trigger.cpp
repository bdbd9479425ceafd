/*
 * Turns the trigger contacts of the moving character into events that carry a camera zone's
 * values. The proxy looks for an enabled sensor on the touched object and calls it with its own
 * object; a zone's overrides then raise the static enter or exit event under the zone's instance
 * id. All zones share the two events, so a handler tells zones apart by that id.
 */
#include "scene/camera/camera_follow_trigger.h"

#include "kiln/core/sceno.h"

namespace hbr {

StaticEvent<std::int32_t, kiln::Sceno*, const CameraFollowInfo&> CameraFollowTrigger::EnterEvent;
StaticEvent<std::int32_t, kiln::Sceno*> CameraFollowTrigger::ExitEvent;

void CameraFollowInfo::Describe(kiln::TypeBuilder<CameraFollowInfo>& type) {
    type.Field<&CameraFollowInfo::farClipPlane>("farClipPlane")
        .Field<&CameraFollowInfo::fov>("fov")
        .Field<&CameraFollowInfo::distance>("distance")
        .Field<&CameraFollowInfo::slantAngle>("slantAngle")
        .Field<&CameraFollowInfo::rotAngle>("rotAngle");
}

void CharacterControllerSensor::Describe(kiln::TypeBuilder<CharacterControllerSensor>&) {}

void CharacterControllerSensorProxy::Describe(kiln::TypeBuilder<CharacterControllerSensorProxy>&) {}

CharacterControllerSensor* CharacterControllerSensorProxy::SensorOf(const kiln::Collider& other) {
    auto* sensor = other.sceno().GetComponent<CharacterControllerSensor>();
    return sensor && sensor->enabled() ? sensor : nullptr;
}

void CharacterControllerSensorProxy::OnTriggerEnter(kiln::Collider& other) {
    if (CharacterControllerSensor* sensor = SensorOf(other)) sensor->OnTriggerControllerEnter(&sceno());
}

void CharacterControllerSensorProxy::OnTriggerExit(kiln::Collider& other) {
    if (CharacterControllerSensor* sensor = SensorOf(other)) sensor->OnTriggerControllerExit(&sceno());
}

void CameraFollowTrigger::Describe(kiln::TypeBuilder<CameraFollowTrigger>& type) {
    type.Field<&CameraFollowTrigger::info>("info");
}

void CameraFollowTrigger::OnTriggerControllerEnter(kiln::Sceno* go) {
    // Handlers get a reference to this temporary copy, which ends with the statement, so one that
    // keeps the values must copy them.
    if (EnterEvent.HasHandlers()) EnterEvent.Raise(GetInstanceID(), go, CameraFollowInfo(info));
}

void CameraFollowTrigger::OnTriggerControllerExit(kiln::Sceno* go) {
    if (ExitEvent.HasHandlers()) ExitEvent.Raise(GetInstanceID(), go);
}

void CameraFollowTrigger::OnDisable() {
    // SensorOf passes over a disabled zone, so a later exit contact would not reach it;
    // subscribers learn of the exit here instead.
    if (ExitEvent.HasHandlers()) ExitEvent.Raise(GetInstanceID(), nullptr);
}

}  // namespace hbr
