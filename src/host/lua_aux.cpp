/*
 * Writes script-side messages to the log, with or without a traceback.
 */
#include "host/lua_aux.h"

#include <string>

#include <lua.hpp>

#include "services/log.h"

namespace hbr::LuaAux {

void pluaL_error(lua_State* L, std::string_view message) {
    const int top = lua_gettop(L);
    lua_pushlstring(L, message.data(), message.size());
    luaL_traceback(L, L, lua_tostring(L, -1), 1);
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    Log::KilnError(std::string_view(text, length));
    // The stack is restored only after logging, because text points into a string that the stack
    // keeps alive.
    lua_settop(L, top);
}

void pluaX_log(lua_State*, std::string_view message) {
    Log::KilnLine(message);
}

}  // namespace hbr::LuaAux
