#pragma once
// The error panel's component for the scripts, as "hbr.ErrorHandler": its instance, whether its
// background was clicked enough to hide it, and runtime error reports.

#include <lua.hpp>

namespace hbr::bindings {

struct Lua_hbr_ErrorHandler {
    static void reg(lua_State* L);
};

}  // namespace hbr::bindings
