#include "host/register_types.h"

#include "host/stage_mgr.h"
#include "kiln/core/type.h"

namespace hbr {

void RegisterHostTypes() {
    kiln::Types::Register<LuaHost, NotifyHost>();
    kiln::Types::Register<StageMgr, LuaHost>();
}

}  // namespace hbr
