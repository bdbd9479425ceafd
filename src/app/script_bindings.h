#pragma once
// What every part of the system registers, in the one order the player uses: the types of the object
// model, and the script bindings of every VM in their phases.

#include "host/lua_svr.h"

namespace hbr::app {

/// Registers every engine and own type with the object model; scene files and the bindings name them.
void RegisterAllTypes();

/// The bound types of a script VM, phase by phase, each phase in its fixed order.
ScriptRegistrations ScriptBindings();

}  // namespace hbr::app
