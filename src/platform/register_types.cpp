#include "platform/register_types.h"

#include "kiln/core/type.h"
#include "platform/android_classes.h"
#include "platform/crash_reporter.h"
#include "platform/grant.h"
#include "platform/save2_gallery.h"
#include "platform/sys_util.h"

namespace hbr {

void RegisterPlatformTypes() {
    kiln::Types::Register<PlatformUtil::Grant, kiln::ScriptComponent>();
    kiln::Types::Register<PlatformUtil::Save2Gallery, kiln::ScriptComponent>();
    kiln::Types::Register<PlatformUtil::SysUtil, kiln::ScriptComponent>();
    kiln::Types::Register<PlatformUtil::MVCrashlytics, kiln::ScriptComponent>();
    Android::RegisterDesktopClasses();
}

}  // namespace hbr
