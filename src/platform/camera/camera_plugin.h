#pragma once
// CameraPlugin ("CameraPlugin"): the camera permission as the scripts see it. It asks for the permission
// through Grant and tells the scripts of every change it is told or asks for through the camera-
// permission queue of EventCenter. Main thread only.

#include <string_view>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "platform/grant.h"

namespace hbr {

class CameraPlugin final : public kiln::ScriptComponent {
public:
    using PermissionState = PlatformUtil::ScriptPermission;

    /// Reads the permission from Grant, starting from NOT_CONFIRM (the start callback runs it too).
    void Initialize();
    /// Asks Grant for the camera; the answer updates the permission and queues a change.
    void applyPermission();
    /// "0" allows; any other text denies. Queues a change.
    void onPermissionChange(std::string_view text);

    PermissionState _permission = PermissionState::NOT_CONFIRM;

    static void Describe(kiln::TypeBuilder<CameraPlugin>& type);

private:
    void Start() override { Initialize(); }
    void OnApplicationPause(bool paused) override;
};

}  // namespace hbr
