/*
 * Gives up script handles before their finalisers run, destroying the scene object behind one
 * where asked. Each release first frees the cache slot through gc and then, for a positive index,
 * detaches the script-side handle with destroyHandle. DestroyObj picks the path by what the stack
 * value turns out to be.
 */
#include "host/lua_bind_utils.h"

#include "host/lua_aux.h"
#include "kiln/core/sceno.h"
#include "scene/anim/kiln_event_listener.h"

namespace hbr::LuaBindUtils {

void DestroyScenoWrapper(lua_State* L, ScenoWrapper& wrapper) {
    // Freeing the slot frees the wrapper: keep what is needed of it first.
    const kiln::Ref<kiln::Sceno> go = wrapper.go;
    const int index = ObjectCache::get(L)->gc(wrapper);
    if (go && !go->IsDestroying()) {
        // A protected root goes too; the report names the script that asked, by its traceback.
        if (const auto* listener = go->GetComponent<KilnEventListener>(); listener && listener->limitRoot)
            LuaAux::pluaL_error(L, "ERROR Destroy " + go->Name());
        go->transform().SetParent(nullptr);
        kiln::Destroy(go.Raw());
    }
    // The handle is detached even when the object was already gone, since its slot has been freed
    // either way.
    if (index > 0) ObjectCache::get(L)->destroyHandle(L, index);
}

kiln::Sceno* ReleaseScenoWrapper(lua_State* L, ScenoWrapper& wrapper) {
    const kiln::Ref<kiln::Sceno> go = wrapper.go;
    const int index = ObjectCache::get(L)->gc(wrapper);
    if (index > 0) ObjectCache::get(L)->destroyHandle(L, index);
    return go.Raw();
}

void DestroyKilnObject(lua_State* L, kiln::Object* object) {
    // An object that is null or already being destroyed keeps its handle untouched here.
    if (!object || object->IsDestroying()) return;
    const int index = ObjectCache::get(L)->gc(object);
    if (index > 0) ObjectCache::get(L)->destroyHandle(L, index);
}

void DestroyObj(lua_State* L, int index) {
    ObjectCache* cache = ObjectCache::get(L);
    if (!cache) return;
    if (ScenoWrapper* wrapper = cache->wrapperAt(L, index)) {
        DestroyScenoWrapper(L, *wrapper);
    } else if (kiln::Object* object = cache->objectAt(L, index)) {
        DestroyKilnObject(L, object);
    }
}

void RegGlobalFunc(lua_State* L) {
    const int top = lua_gettop(L);
    if (lua_getglobal(L, "KilnEngine") == LUA_TTABLE && lua_getfield(L, -1, "Object") == LUA_TTABLE) {
        for (const char* name : {"IsAlive", "Instantiate", "Destroy"}) {
            lua_getfield(L, -1, name);
            // lua_setglobal pops the function, which leaves the Object table on top for the next
            // name.
            lua_setglobal(L, name);
        }
    }
    // Drops whatever the look-ups pushed, whether both tables were found or the first one failed.
    lua_settop(L, top);
}

}  // namespace hbr::LuaBindUtils
