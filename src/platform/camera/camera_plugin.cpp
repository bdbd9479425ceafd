#include "platform/camera/camera_plugin.h"

#include <stdexcept>
#include <string>

#include "kiln/core/log_stream.h"
#include "services/events/event_center.h"

namespace hbr {
namespace {

constexpr const char* kCamera = "camera";

}  // namespace

void CameraPlugin::Describe(kiln::TypeBuilder<CameraPlugin>& type) {
    type.Message<&CameraPlugin::onPermissionChange>("onPermissionChange");
}

void CameraPlugin::Initialize() {
    _permission = PermissionState::NOT_CONFIRM;
    PlatformUtil::ReadScriptPermission(kCamera, _permission, this);
    kiln::debug::Log(
        std::string("Camera check permission:") + PlatformUtil::ScriptPermissionName(_permission), this);
    kiln::debug::Log("Camera: Initialized", this);
}

void CameraPlugin::applyPermission() {
    kiln::debug::Log("doCheckPermissionNew", this);
    PlatformUtil::Grant* grant = PlatformUtil::Grant::Instance();
    if (!grant) throw std::runtime_error("Camera: no permission helper to ask for the camera");
    kiln::Ref<CameraPlugin> self(this);
    grant->CheckPermission(kCamera, [self](std::int32_t state) {
        if (!self) return;  // The answer came after the component went.
        self->_permission = PlatformUtil::ScriptPermissionOf(state, self->_permission);
        EventCenter::OnCameraPermissionChange();
    });
}

void CameraPlugin::onPermissionChange(std::string_view text) {
    kiln::debug::Log("Camera Permission Change:" + std::string(text), this);
    _permission = text == "0" ? PermissionState::ALLOW : PermissionState::DENY;
    EventCenter::OnCameraPermissionChange();
}

void CameraPlugin::OnApplicationPause(bool paused) {
    if (paused || _permission == PermissionState::ALLOW) return;
    PlatformUtil::ReadScriptPermission(kCamera, _permission, this);
}

}  // namespace hbr
