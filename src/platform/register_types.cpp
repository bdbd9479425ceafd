/*
 * Registers the platform layer's scene components with the engine's type registry, each with
 * kiln::ScriptComponent as its base, and then hands over to Android::RegisterDesktopClasses for
 * the Android-side classes.
 */
#include "platform/register_types.h"

#include "kiln/core/type.h"
#include "platform/android_classes.h"
#include "platform/camera/ar_camera.h"
#include "platform/camera/camera_plugin.h"
#include "platform/crash_reporter.h"
#include "platform/grant.h"
#include "platform/mvsdk_call.h"
#include "platform/save2_gallery.h"
#include "platform/sdk_sample/mvsdk_api_example.h"
#include "platform/sys_util.h"
#include "platform/voice/voice_chat.h"
#include "platform/voice/voice_plugin.h"
#include "platform/voice/voice_wrapper.h"

namespace hbr {

void RegisterPlatformTypes() {
    // The second template argument repeats the base the component is declared with, as in
    // MVSDKCall's own declaration, so change both together. A new platform component needs its own
    // line in this list.
    kiln::Types::Register<MVSDKCall, kiln::ScriptComponent>();
    kiln::Types::Register<MVSDKAPIExample, kiln::ScriptComponent>();
    kiln::Types::Register<PlatformUtil::Grant, kiln::ScriptComponent>();
    kiln::Types::Register<PlatformUtil::Save2Gallery, kiln::ScriptComponent>();
    kiln::Types::Register<PlatformUtil::SysUtil, kiln::ScriptComponent>();
    kiln::Types::Register<PlatformUtil::MVCrashlytics, kiln::ScriptComponent>();
    kiln::Types::Register<VoicePlugin, kiln::ScriptComponent>();
    kiln::Types::Register<VoiceWrapper, kiln::ScriptComponent>();
    kiln::Types::Register<VoiceChat, kiln::ScriptComponent>();
    kiln::Types::Register<CameraPlugin, kiln::ScriptComponent>();
    kiln::Types::Register<ARCameraSetting, kiln::ScriptComponent>();
    kiln::Types::Register<ARCameraGyro, kiln::ScriptComponent>();
    Android::RegisterDesktopClasses();
}

}  // namespace hbr
