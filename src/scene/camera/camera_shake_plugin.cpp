/*
 * Lists the camera of its own object with the shake package on waking and takes it off again on
 * destruction. Without a camera or a package nothing is listed.
 */
#include "scene/camera/camera_shake_plugin.h"

#include <algorithm>

#include "addons/shake/camera_shake.h"
#include "kiln/core/sceno.h"
#include "kiln/render/camera.h"

namespace hbr {

void CameraShakePlugin::Describe(kiln::TypeBuilder<CameraShakePlugin>&) {}

void CameraShakePlugin::Awake() {
    kiln::Camera* camera = GetComponent<kiln::Camera>();
    addons::CameraShake* package = addons::CameraShake::Instance();
    if (!camera || !package) return;
    package->cameras.emplace_back(camera);
}

void CameraShakePlugin::OnDestroy() {
    addons::CameraShake* package = addons::CameraShake::Instance();
    kiln::Sceno* own = Owner();
    if (!package || !own) return;
    auto& cameras = package->cameras;
    // The search goes by owner and passes over entries whose camera has gone; without a match the
    // list stays as it is.
    const auto mine = std::find_if(
        cameras.begin(), cameras.end(),
        [own](const kiln::Ref<kiln::Camera>& camera) { return camera && camera->Owner() == own; });
    if (mine != cameras.end()) cameras.erase(mine);
}

}  // namespace hbr
