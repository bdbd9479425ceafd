#pragma once
// The registrations of the engine's own script types: vectors, the object root, scene objects and
// behaviours. Each `reg` makes one type table; parents are registered before their children.

#include <lua.hpp>

namespace hbr::bindings {

struct Lua_KilnEngine_Vector2 {
    static void reg(lua_State* L);
};
struct Lua_KilnEngine_Vector3 {
    static void reg(lua_State* L);
};
struct Lua_KilnEngine_Object {
    static void reg(lua_State* L);
};
struct Lua_KilnEngine_Sceno {
    static void reg(lua_State* L);
};
struct Lua_KilnEngine_Behaviour {
    static void reg(lua_State* L);
};

/// The five in their fixed order: Vector2, Vector3, Object, Sceno, Behaviour.
void BindEngineObjects(lua_State* L);

}  // namespace hbr::bindings
