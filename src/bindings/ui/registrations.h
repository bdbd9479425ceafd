#pragma once
// The scripts' face of the system's own UI components.

#include <lua.hpp>

namespace hbr::bindings {

/// "DragEventR5.DragEvent"; among the system's own types after "RotateWeapon".
struct Lua_DragEventR5_DragEvent {
    static void reg(lua_State* L);
};

/// "LongTap"; after "DragEventR5.DragEvent".
struct Lua_LongTap {
    static void reg(lua_State* L);
};

/// "AllowScroll"; after "ChatBtnPos" (after "LongTap" until that arrives).
struct Lua_AllowScroll {
    static void reg(lua_State* L);
};

}  // namespace hbr::bindings
