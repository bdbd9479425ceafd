#include <gmock/gmock.h>

#include "vm_fixture.h"

namespace hbr::test {
namespace {

/// The host's side of the protocol: a weak-valued table slot -> handle, a table of type metatables,
/// one registered type, and a record of the slots that finalisers released.
class ObjectHandles : public NativeVm {
protected:
    ObjectHandles() {
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        lua_pushliteral(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        cref = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_newtable(L);
        mtref = luaL_ref(L, LUA_REGISTRYINDEX);
        luaL_newmetatable(L, "Thing");
        lua_pop(L, 1);
        vq::SetHandleFinalizer(L, [this](int slot) { released.push_back(slot); });
    }
    // Closing the VM runs the remaining finalisers, which must not reach a record that is gone.
    ~ObjectHandles() override { vq::SetHandleFinalizer(L, nullptr); }

    /// Pushes a handle for `slot` and keeps it in the registry, out of the scripts' reach; answers its ref.
    int Keep(int slot) {
        pluaX_pushobject(L, slot, "Thing", true, cref, mtref, 1);
        return luaL_ref(L, LUA_REGISTRYINDEX);
    }
    int SlotOf(int ref) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        const int slot = vq::HandleSlot(L, -1);
        lua_pop(L, 1);
        return slot;
    }
    void Drop(int ref) { luaL_unref(L, LUA_REGISTRYINDEX, ref); }
    /// Calls a handle's finaliser by hand, as the VM does late for a handle it collected earlier.
    void Finalise(int ref) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        ASSERT_TRUE(luaL_getmetafield(L, -1, "__gc"));
        lua_insert(L, -2);
        ASSERT_EQ(lua_pcall(L, 1, 0, 0), LUA_OK);
    }
    /// What the collector does to the weak table once a handle is unreachable.
    void ClearCacheEntry(int slot) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, cref);
        lua_pushnil(L);
        lua_rawseti(L, -2, slot);
        lua_pop(L, 1);
    }
    void Collect() { lua_gc(L, LUA_GCCOLLECT, 0); }

    int cref = 0, mtref = 0;
    std::vector<int> released;
};

TEST_F(ObjectHandles, APushedHandleIsCachedAndACollectedOneReleasesItsSlotOnce) {
    pluaX_pushobject(L, 4, "Thing", true, cref, mtref, 1);
    EXPECT_EQ(vq::HandleSlot(L, -1), 4);
    lua_setglobal(L, "h");
    ASSERT_EQ(pluaX_getcacheud(L, 4, cref), 1);
    lua_getglobal(L, "h");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_pop(L, 2);
    EXPECT_EQ(pluaX_is_obj_alive(L, 4, cref), 1);
    EXPECT_EQ(pluaX_getcacheud(L, 9, cref), 0);
    EXPECT_EQ(lua_gettop(L), 0);

    EXPECT_EQ(Run("h = nil"), "");
    Collect();
    Collect();
    EXPECT_EQ(released, std::vector<int>{4});
    EXPECT_EQ(pluaX_is_obj_alive(L, 4, cref), 0);
}

TEST_F(ObjectHandles, ALateFinaliserNeverReleasesTheSlotOfTheObjectThatTookIt) {
    const int stale = Keep(5);
    // The VM collected the handle but has not run its finaliser yet; the host's release pass sees the
    // slot gone, frees it, and a new object takes it.
    ClearCacheEntry(5);
    EXPECT_EQ(pluaX_is_obj_alive(L, 5, cref), 0);
    const int fresh = Keep(5);
    Finalise(stale);
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(SlotOf(stale), 0);
    EXPECT_EQ(SlotOf(fresh), 5);
    EXPECT_EQ(pluaX_is_obj_alive(L, 5, cref), 1);

    Drop(stale);
    Drop(fresh);
    Collect();
    Collect();
    EXPECT_EQ(released, std::vector<int>{5});
}

TEST_F(ObjectHandles, ADestroyedHandleReadsAsNoObjectAndItsFinaliserStaysQuiet) {
    const int destroyed = Keep(7);
    EXPECT_EQ(pluaX_destroyobject(L, 7, cref), 1);
    EXPECT_EQ(pluaX_destroyobject(L, 7, cref), 0);
    EXPECT_EQ(SlotOf(destroyed), 0);
    EXPECT_EQ(pluaX_getcacheud(L, 7, cref), 0);
    const int next = Keep(7);
    EXPECT_EQ(SlotOf(destroyed), 0);
    EXPECT_EQ(SlotOf(next), 7);
    Drop(destroyed);
    Collect();
    Collect();
    EXPECT_TRUE(released.empty());
    Drop(next);
}

TEST_F(ObjectHandles, ARepushForACollectedHandleCancelsTheOldFinaliser) {
    // The host's push of a cached object whose handle the VM dropped: look-up fails, a new handle for the
    // same slot follows, and the old handle's finaliser must not free the slot under the new handle.
    const int old = Keep(3);
    ClearCacheEntry(3);
    ASSERT_EQ(pluaX_getcacheud(L, 3, cref), 0);
    const int renewed = Keep(3);
    Finalise(old);
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(SlotOf(renewed), 3);
    Drop(old);
    Drop(renewed);
}

TEST_F(ObjectHandles, HostFaultsAreLuaErrorsAndAThrowingFinaliserIsLogged) {
    lua_pushcfunction(L, [](lua_State* state) -> int {
        pluaX_pushobject(state, 0, "Thing", true, LUA_NOREF, LUA_NOREF, 1);
        return 1;
    });
    ASSERT_NE(lua_pcall(L, 0, 1, 0), LUA_OK);
    EXPECT_THAT(lua_tostring(L, -1), testing::HasSubstr("out of range"));
    lua_pop(L, 1);
    lua_pushcfunction(L, [](lua_State* state) -> int {
        pluaX_pushobject(state, 2, "NoSuchType", true, LUA_NOREF, LUA_NOREF, 0);
        return 1;
    });
    ASSERT_NE(lua_pcall(L, 0, 1, 0), LUA_OK);
    EXPECT_THAT(lua_tostring(L, -1), testing::HasSubstr("'NoSuchType'"));
    lua_pop(L, 1);

    vq::SetHandleFinalizer(L, [](int) { throw std::runtime_error("cache gone"); });
    Drop(Keep(2));
    Collect();
    Collect();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], testing::HasSubstr("cache gone"));
}

}  // namespace
}  // namespace hbr::test
