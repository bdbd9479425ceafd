#include "platform/register_types.h"

#include "kiln/core/type.h"
#include "platform/android_classes.h"
#include "platform/grant.h"

namespace hbr {

void RegisterPlatformTypes() {
    kiln::Types::Register<PlatformUtil::Grant, kiln::ScriptComponent>();
    Android::RegisterDesktopClasses();
}

}  // namespace hbr
