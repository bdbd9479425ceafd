/*
 * Holds script values in the Lua registry for host code and gives them back on the VM's thread.
 * Non-empty references share the VmLife of their VM, taken from the object cache, and drop their
 * slot through its Release.
 */
#include "host/lua_ref.h"

#include <utility>

#include <lua.hpp>

#include "host/object_cache.h"

namespace hbr {

VmLife::VmLife(lua_State* L) : L(L), mainThread(std::this_thread::get_id()) {}

bool VmLife::IsMainThread() const {
    return std::this_thread::get_id() == mainThread;
}

void VmLife::Release(int ref) {
    if (ref < 0 || closed.load(std::memory_order_acquire)) return;
    if (IsMainThread()) {
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
        return;
    }
    std::lock_guard guard(lock);
    // Close sets the flag under the same lock, so this second check keeps a reference from being
    // queued after the queue was cleared.
    if (!closed.load(std::memory_order_relaxed)) queued.push_back(ref);
}

void VmLife::DrainReleases() {
    std::vector<int> due;
    {
        std::lock_guard guard(lock);
        // Swapping empties the queue under the lock, and the Lua calls below then run without
        // holding up releasing threads.
        due.swap(queued);
    }
    if (closed.load(std::memory_order_acquire)) return;
    for (int ref : due) luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

void VmLife::Close() {
    std::lock_guard guard(lock);
    closed.store(true, std::memory_order_release);
    queued.clear();
}

LuaRef::LuaRef(lua_State* L, int index) {
    ObjectCache* cache = ObjectCache::get(L);
    // With no cache or a nil value, life stays null and ref stays -1, so the reference is empty
    // and its destructor does nothing.
    if (!cache || lua_isnoneornil(L, index)) return;
    life = cache->life;
    lua_pushvalue(L, index);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaRef::LuaRef(LuaRef&& other) noexcept : life(std::move(other.life)), ref(std::exchange(other.ref, -1)) {}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept {
    if (this != &other) {
        if (life) life->Release(ref);
        life = std::move(other.life);
        ref = std::exchange(other.ref, -1);
    }
    return *this;
}

LuaRef::~LuaRef() {
    if (life) life->Release(ref);
}

bool LuaRef::IsValid() const {
    return life && ref >= 0 && life->State();
}

void LuaRef::Push(lua_State* L) const {
    if (!IsValid()) {
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
}

}  // namespace hbr
