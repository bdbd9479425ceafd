#pragma once
// The scripts' face of the platform: the vendor facade and the zone uploads. Both are own types of the
// engine phase, registered after the error panel in the order of PlatformBindings.

#include <lua.hpp>

namespace hbr::bindings {

/// "hbr.GameStat": the vendor's operations, the restart flags and the two-step scene restart.
struct Lua_hbr_GameStat {
    static void reg(lua_State* L);
};

/// "hbr.ZoneMgr": the avatar and moment uploads, answered under their request numbers.
struct Lua_hbr_ZoneMgr {
    static void reg(lua_State* L);
};

}  // namespace hbr::bindings
