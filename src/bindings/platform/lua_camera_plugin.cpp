#include "bindings/core/type.h"
#include "bindings/platform/registrations.h"
#include "platform/camera/camera_plugin.h"

namespace hbr::bindings {
namespace {

std::int32_t Permission(CameraPlugin& plugin) {
    return static_cast<std::int32_t>(plugin._permission);
}

/// The scripts may set any value, as the field they know is a plain number.
void SetPermission(CameraPlugin& plugin, std::int32_t value) {
    plugin._permission = static_cast<CameraPlugin::PermissionState>(value);
}

void OnPermissionChange(CameraPlugin& plugin, const std::string& text) {
    plugin.onPermissionChange(text);
}

}  // namespace

void Lua_CameraPlugin::reg(lua_State* L) {
    Type<CameraPlugin>(L, "CameraPlugin")
        .Method<&CameraPlugin::Initialize>("Initialize")
        .Method<&CameraPlugin::applyPermission>("applyPermission")
        .Method<&OnPermissionChange>("onPermissionChange")
        .Property<&Permission, &SetPermission>("_permission")
        .Finish<kiln::ScriptComponent>();
}

}  // namespace hbr::bindings
