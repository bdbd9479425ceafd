#pragma once
// Early release and destruction of script handles: the scripts' Destroy, and handing a scene object a
// fresh handle. A released handle reads as no object from then on, and its finaliser does nothing.

#include <lua.hpp>

#include "host/object_cache.h"

namespace hbr::LuaBindUtils {

/// Releases the handle of a scene object and destroys the object (unparented first) when it still
/// lives. A wrapper whose object is already gone only loses its slot.
void DestroyScenoWrapper(lua_State* L, ScenoWrapper& wrapper);
/// Releases the handle without destroying the object; returns the object (null when it is gone).
kiln::Sceno* ReleaseScenoWrapper(lua_State* L, ScenoWrapper& wrapper);
/// Releases the handle of an engine object that is no scene object; the object itself stays.
void DestroyKilnObject(lua_State* L, kiln::Object* object);
/// The value at `index`: a scene-object handle is destroyed, an engine object's handle released, and
/// anything else left alone.
void DestroyObj(lua_State* L, int index);
/// The globals IsAlive, Instantiate and Destroy: the functions of KilnEngine.Object, which must be
/// registered already.
void RegGlobalFunc(lua_State* L);

}  // namespace hbr::LuaBindUtils
