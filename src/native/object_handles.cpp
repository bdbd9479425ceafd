#include <cstdint>
#include <limits>

#include "native/kiln_vq.h"
#include "native/vm_context.h"

namespace vq {
namespace {

/// Slots beyond this are a host fault; it keeps the generation table small.
constexpr int maxSlot = 1 << 24;

int CheckedSlot(lua_State* L, int index) {
    if (index < 1 || index > maxSlot) luaL_error(L, "object slot %d is out of range", index);
    return index;
}

std::uint32_t& Generation(VmContext& context, int slot) {
    if (static_cast<std::size_t>(slot) >= context.slotGeneration.size())
        context.slotGeneration.resize(static_cast<std::size_t>(slot) + 1 + context.slotGeneration.size() / 2,
                                      0);
    return context.slotGeneration[static_cast<std::size_t>(slot)];
}

/// Pushes what the `cref` table holds for `slot` and answers the current handle there, or null (the
/// pushed value stays for the caller to pop or keep).
ObjectHandle* CachedHandle(lua_State* L, VmContext& context, int slot, int cref) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, cref);
    if (!lua_istable(L, -1)) luaL_error(L, "object cache table %d is missing", cref);
    lua_rawgeti(L, -1, slot);
    lua_remove(L, -2);
    ObjectHandle* handle = AnyHandle(L, &context, -1);
    return handle && handle->slot == slot && IsCurrent(context, *handle) ? handle : nullptr;
}

/// The VM no longer holds a handle for the slot and has told the host so, which frees or refills the
/// slot: a finaliser still pending for the old handle must not call back.
void Retire(VmContext& context, int slot) {
    ++Generation(context, slot);
}

int FinaliseHandle(lua_State* L) {
    VmContext* context = FindContext(L);
    if (!context) return 0;
    ObjectHandle* handle = AnyHandle(L, context, 1);
    if (!handle || !handle->finalise || !IsCurrent(*context, *handle)) return 0;
    const int slot = handle->slot;
    handle->destroyed = true;
    Retire(*context, slot);
    if (!context->handleFinalizer) return 0;
    try {
        context->handleFinalizer(slot);
    } catch (const std::exception& e) {
        LogError(*context, std::string("object slot release failed: ") + e.what());
    }
    return 0;
}

/// Leaves the type's metatable on the stack, caching it in the `mtref` table.
void PushTypeMetatable(lua_State* L, const char* t, int mtref, int mtindex) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, mtref);
    const bool haveCache = lua_istable(L, -1);
    if (haveCache && mtindex > 0) {
        if (lua_rawgeti(L, -1, mtindex) == LUA_TTABLE) {
            lua_remove(L, -2);
            return;
        }
        lua_pop(L, 1);
    }
    if (luaL_getmetatable(L, t ? t : "") != LUA_TTABLE) {
        lua_pop(L, 2);
        luaL_error(L, "no metatable is registered as '%s'", t ? t : "(null)");
    }
    if (haveCache && mtindex > 0) {
        lua_pushvalue(L, -1);
        lua_rawseti(L, -3, mtindex);
    }
    lua_remove(L, -2);
}

}  // namespace

void SetHandleFinalizer(lua_State* L, std::function<void(int slot)> finalizer) {
    Context(L).handleFinalizer = std::move(finalizer);
}

}  // namespace vq

void pluaX_pushobject(lua_State* L, int index, const char* t, bool gco, int cref, int mtref, int mtindex) {
    vq::VmContext& context = vq::Context(L);
    const int slot = vq::CheckedSlot(L, index);
    vq::PushTypeMetatable(L, t, mtref, mtindex);
    const int metatable = lua_gettop(L);
    if (gco) {
        // The finaliser must be in place before the metatable is set, or the VM never calls it.
        if (lua_getfield(L, metatable, "__gc") == LUA_TNIL) {
            lua_pushcfunction(L, vq::FinaliseHandle);
            lua_setfield(L, metatable, "__gc");
        }
        lua_pop(L, 1);
    }
    auto* handle = static_cast<vq::ObjectHandle*>(lua_newuserdata(L, sizeof(vq::ObjectHandle)));
    *handle = {.mark = vq::handleMark,
               .owner = &context,
               .slot = slot,
               .generation = ++vq::Generation(context, slot),
               .finalise = gco,
               .destroyed = false};
    lua_pushvalue(L, metatable);
    lua_setmetatable(L, -2);
    lua_remove(L, metatable);

    lua_rawgeti(L, LUA_REGISTRYINDEX, cref);
    if (!lua_istable(L, -1)) luaL_error(L, "object cache table %d is missing", cref);
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, slot);
    lua_pop(L, 1);
}

int pluaX_getcacheud(lua_State* L, int index, int cref) {
    vq::VmContext& context = vq::Context(L);
    const int slot = vq::CheckedSlot(L, index);
    if (vq::CachedHandle(L, context, slot, cref)) return 1;
    lua_pop(L, 1);
    vq::Retire(context, slot);
    return 0;
}

int pluaX_is_obj_alive(lua_State* L, int index, int cref) {
    vq::VmContext& context = vq::Context(L);
    const int slot = vq::CheckedSlot(L, index);
    const bool alive = vq::CachedHandle(L, context, slot, cref) != nullptr;
    lua_pop(L, 1);
    if (!alive) vq::Retire(context, slot);
    return alive ? 1 : 0;
}

int pluaX_destroyobject(lua_State* L, int index, int cref) {
    vq::VmContext& context = vq::Context(L);
    const int slot = vq::CheckedSlot(L, index);
    vq::ObjectHandle* handle = vq::CachedHandle(L, context, slot, cref);
    if (handle) handle->destroyed = true;
    lua_pop(L, 1);
    vq::Retire(context, slot);
    if (!handle) return 0;
    lua_rawgeti(L, LUA_REGISTRYINDEX, cref);
    lua_pushnil(L);
    lua_rawseti(L, -2, slot);
    lua_pop(L, 1);
    return 1;
}
