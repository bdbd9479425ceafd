#pragma once
// The scripts' face of the system's own UI components.

#include <lua.hpp>

namespace hbr::bindings {

/// "LongTap"; among the system's own types after "DragEventR5.DragEvent", before "ChatBtnPos" (after
/// "RotateWeapon" until those arrive).
struct Lua_LongTap {
    static void reg(lua_State* L);
};

}  // namespace hbr::bindings
