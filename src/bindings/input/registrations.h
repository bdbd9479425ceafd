#pragma once
// The scripts' face of input and path finding.

#include <lua.hpp>

namespace hbr::bindings {

/// "hbr.Misc.P9PathFinder": loading and activating map graphs, searching, and reading the status and the
/// points. Among the hand-bound registrations, after "hbr.Utils".
struct Lua_hbr_Misc_P9PathFinder {
    static void reg(lua_State* L);
};

}  // namespace hbr::bindings
