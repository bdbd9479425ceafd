#pragma once
// The scripts' face of the resource subsystem.

#include <lua.hpp>

namespace hbr::bindings {

/// "hbr.res.ResMgr": loading, instancing and releasing assets, the books' drains and small scene-object
/// chores. A static type: every member is called with a dot.
struct Lua_hbr_res_ResMgr {
    static void reg(lua_State* L);
};

}  // namespace hbr::bindings
