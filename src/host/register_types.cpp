/*
 * Enters each host component into the engine's type registry, paired with its base; LuaHost
 * precedes the types that build on it.
 */
#include "host/register_types.h"

#include "host/cave_test.h"
#include "host/error_handler.h"
#include "host/stage_mgr.h"
#include "kiln/core/type.h"

namespace hbr {

void RegisterHostTypes() {
    kiln::Types::Register<LuaHost, NotifyHost>();
    kiln::Types::Register<StageMgr, LuaHost>();
    kiln::Types::Register<CaveTest, LuaHost>();
    kiln::Types::Register<ErrorHandler, kiln::ScriptComponent>();
}

}  // namespace hbr
