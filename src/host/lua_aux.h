#pragma once
// Error reports of script-facing code: a text with a script traceback, written to the log. No script
// error is raised; the caller goes on.

#include <string_view>

#include <fmt/format.h>

struct lua_State;

namespace hbr::LuaAux {

/// Logs `message` with a traceback of the script stack (from level 1) through Log::KilnError.
void pluaL_error(lua_State* L, std::string_view message);

template <class... Arguments>
void pluaL_error(lua_State* L, fmt::format_string<Arguments...> format, Arguments&&... arguments) {
    pluaL_error(L, std::string_view(fmt::format(format, std::forward<Arguments>(arguments)...)));
}

/// Logs a plain line (no traceback) through Log::KilnLine.
void pluaX_log(lua_State* L, std::string_view message);

}  // namespace hbr::LuaAux
