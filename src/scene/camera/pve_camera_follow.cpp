/*
 * Keeps a camera at a fixed slant and distance from the object named "Player". Start finds the
 * player, places the camera without a glide and bounds the far plane; Update then derives a target
 * from the player's position and the camera's own yaw and moves towards it. Pitch and roll are set
 * anew on each followed frame, while the yaw is read back and kept.
 */
#include "scene/camera/pve_camera_follow.h"

#include <algorithm>

#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/render/camera.h"

namespace hbr {

void PVECameraFollow::Describe(kiln::TypeBuilder<PVECameraFollow>& type) {
    type.Field<&PVECameraFollow::DefaultSlantAngle>("DefaultSlantAngle")
        .Field<&PVECameraFollow::DefaultDistance>("DefaultDistance")
        .Field<&PVECameraFollow::DefaultVOPOffset>("DefaultVOPOffset")
        .Field<&PVECameraFollow::DefaultFarClipPlane>("DefaultFarClipPlane")
        .Field<&PVECameraFollow::initOffset>("initOffset")
        .Field<&PVECameraFollow::cameraPreview>("cameraPreview")
        .Field<&PVECameraFollow::cameraSmoothTime>("cameraSmoothTime");
}

kiln::Vector3 PVECameraFollow::GetOffset() const {
    const float yaw = transform().localEulerAngles().y - 180;
    // With slant 45, distance 20 and an own yaw of 180, the turn is pitch -45 and yaw 0, which
    // gives about (0, 14.1, 14.1): above the player, on the side the camera looks from.
    return kiln::math::Euler({-static_cast<float>(DefaultSlantAngle), yaw, 0}) *
           kiln::Vector3(0, 0, DefaultDistance);
}

void PVECameraFollow::Level() {
    kiln::Transform& at = transform();
    at.SetLocalEulerAngles({static_cast<float>(DefaultSlantAngle), at.localEulerAngles().y, 0});
}

void PVECameraFollow::Start() {
    kiln::Sceno* player = kiln::Sceno::Find("Player");
    if (!player) {
        // Without a player there is nothing to follow; staying off spares a failure every frame.
        kiln::debug::Error("PVECameraFollow finds no object named \"Player\"", this);
        SetEnabled(false);
        return;
    }
    playerTransform = kiln::Ref<kiln::Transform>(&player->transform());
    mainCameraTransform = kiln::Ref<kiln::Transform>(&transform());
    initOffset = GetOffset();
    Level();
    transform().SetLocalPosition(playerTransform->localPosition() + initOffset);
    DefaultFarClipPlane = std::clamp(DefaultFarClipPlane, 100.0f, 200.0f);
    if (auto* camera = GetComponent<kiln::Camera>()) camera->farClipPlane = DefaultFarClipPlane;
}

void PVECameraFollow::Update() {
    kiln::Transform* player = playerTransform.Raw();
    if (!player) return;  // The player went; the camera stays where it stood.
    kiln::Transform& at = transform();
    initOffset = GetOffset();
    Level();
    // The yaw less 180 points from the player back towards the camera, so a positive z in
    // DefaultVOPOffset shifts the target that way.
    const float yaw = at.localEulerAngles().y - 180;
    const kiln::Vector3 target = player->localPosition() + player->forward() * cameraPreview + initOffset +
                                 kiln::math::Euler({0, yaw, 0}) * DefaultVOPOffset;
    cameraTargetPos = target;
    // velocity carries the spring's speed from frame to frame; clearing it would restart the glide
    // from rest.
    at.SetLocalPosition(kiln::math::SmoothDamp(at.localPosition(), target, velocity, cameraSmoothTime,
                                               kiln::Time::deltaTime()));
}

}  // namespace hbr
