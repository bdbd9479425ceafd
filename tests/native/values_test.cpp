#include "native/values.h"

#include <gmock/gmock.h>

#include "vm_fixture.h"

namespace hbr::test {
namespace {

using Values = NativeVm;

TEST_F(Values, ScriptsReadAndWriteTheComponentsOfPushedValues) {
    vq::PushVector3(L, {1, 2, 3});
    lua_setglobal(L, "v");
    vq::PushRect(L, {0, 0, 640, 360});
    lua_setglobal(L, "r");
    vq::PushColor(L, {1, 0.5f, 0, 1});
    lua_setglobal(L, "c");
    ASSERT_EQ(Run(R"(
        assert(v.x == 1 and v.y == 2 and v.z == 3)
        v.y = 9
        assert(r.width == 640 and r.height == 360)
        c.a = 0.25
        assert(getmetatable(v).__typename == 'Vector3')
    )"),
              "");
    kiln::Vector3 v;
    lua_getglobal(L, "v");
    ASSERT_TRUE(vq::ReadVector3(L, -1, v));
    EXPECT_EQ(v, kiln::Vector3(1, 9, 3));
    EXPECT_EQ(vq::ValueKindAt(L, -1), vq::ValueKind::Vector3);
    kiln::Vector2 xy;
    EXPECT_TRUE(vq::ReadVector2(L, -1, xy));
    kiln::Vector4 four{7};
    EXPECT_FALSE(vq::ReadVector4(L, -1, four));
    EXPECT_EQ(four, kiln::Vector4(7));
    kiln::Color c;
    lua_getglobal(L, "c");
    ASSERT_TRUE(vq::ReadColor(L, -1, c));
    EXPECT_EQ(c, (kiln::Color{1, 0.5f, 0, 0.25f}));
    lua_pop(L, 2);
}

TEST_F(Values, ReadersTakeTablesWithTheFieldsAndRefuseOtherValues) {
    const struct {
        const char* value;
        bool read;
    } cases[] = {{"{x = 1, y = 2, z = 3}", true},
                 {"{x = 1, y = '2', z = 3}", true},
                 {"{x = 1, y = 2}", false},
                 {"{x = 1, y = 2, z = 'up'}", false},
                 {"{1, 2, 3}", false},
                 {"3", false},
                 {"nil", false},
                 {"'x'", false},
                 {"io.stdout", false}};
    for (const auto& c : cases) {
        ASSERT_EQ(luaL_dostring(L, (std::string("return ") + c.value).c_str()), LUA_OK) << c.value;
        kiln::Vector3 v;
        EXPECT_EQ(vq::ReadVector3(L, -1, v), c.read) << c.value;
        EXPECT_EQ(lua_gettop(L), 1) << c.value;
        lua_pop(L, 1);
    }
}

TEST_F(Values, ReadersTakeTheHostsValueHandles) {
    vq::SetValueHandleReader(L, [](int slot, vq::ValueKind kind, std::array<float, 4>& out) {
        if (slot != 3 || kind != vq::ValueKind::Vector3) return false;
        out = {4, 5, 6, 0};
        return true;
    });
    lua_newtable(L);
    const int cref = luaL_ref(L, LUA_REGISTRYINDEX);
    luaL_newmetatable(L, "Boxed");
    lua_pop(L, 1);
    pluaX_pushobject(L, 3, "Boxed", true, cref, LUA_NOREF, 0);
    kiln::Vector3 v;
    ASSERT_TRUE(vq::ReadVector3(L, -1, v));
    EXPECT_EQ(v, kiln::Vector3(4, 5, 6));
    kiln::Color c;
    EXPECT_FALSE(vq::ReadColor(L, -1, c));
    pluaX_destroyobject(L, 3, cref);
    EXPECT_FALSE(vq::ReadVector3(L, -1, v));
    lua_pop(L, 1);
}

struct Counting {
    lua_Alloc inner;
    void* innerData;
    int allocations = 0;
};

void* CountingAlloc(void* data, void* block, std::size_t oldSize, std::size_t newSize) {
    auto* counting = static_cast<Counting*>(data);
    if (newSize > 0 && (!block || newSize > oldSize)) ++counting->allocations;
    return counting->inner(counting->innerData, block, oldSize, newSize);
}

TEST_F(Values, ReadingAValueAllocatesNothing) {
    vq::PushVector3(L, {1, 2, 3});
    vq::PushRect(L, {1, 2, 3, 4});
    ASSERT_EQ(luaL_dostring(L, "return {r = 1, g = 1, b = 1, a = 1}"), LUA_OK);
    Counting counting;
    counting.inner = lua_getallocf(L, &counting.innerData);
    lua_setallocf(L, CountingAlloc, &counting);
    lua_gc(L, LUA_GCSTOP, 0);
    float sum = 0;
    for (int i = 0; i < 1000; ++i) {
        kiln::Vector3 v;
        kiln::Rect r;
        kiln::Color c;
        ASSERT_TRUE(vq::ReadVector3(L, 1, v) && vq::ReadRect(L, 2, r) && vq::ReadColor(L, 3, c));
        sum += v.z + r.height + c.a;
    }
    const int reads = counting.allocations;
    vq::PushVector3(L, {0, 0, 0});
    const int afterPush = counting.allocations;
    lua_setallocf(L, counting.inner, counting.innerData);
    lua_gc(L, LUA_GCRESTART, 0);
    EXPECT_EQ(sum, 8000);
    EXPECT_EQ(reads, 0);
    EXPECT_GT(afterPush, 0);
}

}  // namespace
}  // namespace hbr::test
