#pragma once
// The script server for the scripts, as "Tarn.LuaSvr": the context that hbr_lua_init receives runs the
// release passes of the VM's object cache.

#include <lua.hpp>

namespace hbr::bindings {

struct Lua_Tarn_LuaSvr {
    static void reg(lua_State* L);
};

}  // namespace hbr::bindings
