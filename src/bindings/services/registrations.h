#pragma once
// The hand-written bindings of the host's services: the event queues, the global settings, HTTP, the
// script server and the utilities. They are registered after the vector, object, scene-object and
// behaviour types and before the engine's own types, in the order of ServicesBindings.

#include <lua.hpp>

#include "bindings/host/lua_luasvr.h"

namespace hbr::bindings {

/// "hbr.EventCenter": the dirty mask and the drains of the event queues.
struct Lua_hbr_EventCenter {
    static void reg(lua_State* L);
};

/// "hbr.Global": build and configuration values and the global settings.
struct Lua_hbr_Global {
    static void reg(lua_State* L);
};

/// "hbr.Service.HttpSrv": numbered HTTP requests and the drain of their results.
struct Lua_hbr_Service_HttpSrv {
    static void reg(lua_State* L);
};

/// "hbr.Utils": files, times and small device helpers.
struct Lua_hbr_Utils {
    static void reg(lua_State* L);
};

/// In registration order, with the script server's own table between HTTP and the utilities. The camera
/// shake comes between the event queues and the global settings, the object mover and the joystick
/// between those and HTTP; each arrives with the part of the host that it binds.
inline constexpr void (*ServicesBindings[])(lua_State*) = {
    &Lua_hbr_EventCenter::reg, &Lua_hbr_Global::reg, &Lua_hbr_Service_HttpSrv::reg,
    &Lua_Tarn_LuaSvr::reg,     &Lua_hbr_Utils::reg,
};

}  // namespace hbr::bindings
