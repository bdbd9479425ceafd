#include "services/register_types.h"

#include "kiln/core/type.h"
#include "services/global/notify_host.h"

namespace hbr {

void RegisterServicesTypes() {
    kiln::Types::Register<NotifyHost, kiln::ScriptComponent>();
}

}  // namespace hbr
