/*
 * Turns engine vectors, rectangles and colours into script tables and back. One table of kinds
 * drives both directions: each typed reader or pusher moves its numbers through a small float
 * array in the order of the names there, while ReadComponents and PushComponents do the stack
 * work. MakeValueMetatables must run before the first push, since it stores the registry
 * references that PushComponents uses and the metatable addresses that ValueKindAt compares.
 */
#include "native/values.h"

#include "native/vm_context.h"

namespace vq {
namespace {

struct KindFields {
    const char* typeName;
    int count;
    const char* names[4];
};

// Fields indexes this by the number of the ValueKind, so the rows must keep the enum's order; row
// 0 is None, without fields.
constexpr KindFields kinds[] = {
    {"", 0, {}},
    {"Vector2", 2, {"x", "y"}},
    {"Vector3", 3, {"x", "y", "z"}},
    {"Vector4", 4, {"x", "y", "z", "w"}},
    {"Rect", 4, {"x", "y", "width", "height"}},
    {"Color", 4, {"r", "g", "b", "a"}},
};

constexpr const char* keysKey = "kiln_vq.value_keys";

const KindFields& Fields(ValueKind kind) {
    return kinds[static_cast<int>(kind)];
}

/// Fills `out` with the kind's components from a table or a value handle at `index`.
bool ReadComponents(lua_State* L, int index, ValueKind kind, float* out) {
    const KindFields& fields = Fields(kind);
    const int type = lua_type(L, index);
    if (type == LUA_TTABLE) {
        index = lua_absindex(L, index);
        // The components gather here first, so a table that fails at its third field has not
        // changed the caller's numbers.
        float read[4];
        for (int i = 0; i < fields.count; ++i) {
            int isNumber = 0;
            lua_getfield(L, index, fields.names[i]);
            // Lua also converts numeric strings, so a field holding "2.5" reads as 2.5; a missing
            // field is nil and fails the read.
            read[i] = static_cast<float>(lua_tonumberx(L, -1, &isNumber));
            lua_pop(L, 1);
            if (!isNumber) return false;
        }
        for (int i = 0; i < fields.count; ++i) out[i] = read[i];
        return true;
    }
    if (type != LUA_TUSERDATA) return false;
    const int slot = HandleSlot(L, index);
    VmContext* context = FindContext(L);
    // No slot, a closing VM or no installed reader makes the read fail quietly; Context would
    // raise a Lua error instead.
    if (!slot || !context || !context->valueHandleReader) return false;
    std::array<float, 4> read{};
    if (!context->valueHandleReader(slot, kind, read)) return false;
    // Only the kind's own count is copied, because a Vector2 caller has room for just two floats.
    for (int i = 0; i < fields.count; ++i) out[i] = read[static_cast<std::size_t>(i)];
    return true;
}

void PushComponents(lua_State* L, ValueKind kind, const float* components) {
    const KindFields& fields = Fields(kind);
    VmContext& context = Context(L);
    lua_createtable(L, 0, fields.count);
    for (int i = 0; i < fields.count; ++i) {
        lua_pushnumber(L, components[i]);
        lua_setfield(L, -2, fields.names[i]);
    }
    // The metatable is fetched by its registry reference and shared by all values of the kind; the
    // new table stays on top of the stack.
    lua_rawgeti(L, LUA_REGISTRYINDEX, context.valueMetatableRef[static_cast<std::size_t>(kind)]);
    lua_setmetatable(L, -2);
}

}  // namespace

void MakeValueMetatables(lua_State* L, VmContext& context) {
    // The field names stay interned for the life of the VM, so looking them up never makes a string.
    lua_newtable(L);
    // One running index covers all kinds, repeated names included: "x" of Vector2 lands at 1 and
    // "x" of Vector3 at 3.
    int keyCount = 0;
    for (const KindFields& fields : kinds)
        for (int i = 0; i < fields.count; ++i) {
            lua_pushstring(L, fields.names[i]);
            lua_rawseti(L, -2, ++keyCount);
        }
    lua_setfield(L, LUA_REGISTRYINDEX, keysKey);

    // None gets no metatable, so the loop starts at 1 and entry 0 of both context arrays stays
    // zero.
    for (int k = 1; k < static_cast<int>(std::size(kinds)); ++k) {
        lua_createtable(L, 0, 2);
        lua_pushstring(L, kinds[k].typeName);
        lua_setfield(L, -2, "__typename");
        lua_pushstring(L, kinds[k].typeName);
        lua_setfield(L, -2, "__name");
        // The address must be taken before luaL_ref pops the table. The reference then keeps the
        // table alive, so no other table can come to have the same address.
        context.valueMetatable[static_cast<std::size_t>(k)] = lua_topointer(L, -1);
        context.valueMetatableRef[static_cast<std::size_t>(k)] = luaL_ref(L, LUA_REGISTRYINDEX);
    }
}

ValueKind ValueKindAt(lua_State* L, int index) {
    VmContext* context = FindContext(L);
    // lua_getmetatable pushes nothing when there is no metatable, so this return leaves the stack
    // as it was.
    if (!context || lua_type(L, index) != LUA_TTABLE || !lua_getmetatable(L, index)) return ValueKind::None;
    const void* metatable = lua_topointer(L, -1);
    lua_pop(L, 1);
    for (std::size_t k = 1; k < context->valueMetatable.size(); ++k)
        if (context->valueMetatable[k] == metatable) return static_cast<ValueKind>(k);
    return ValueKind::None;
}

const char* ValueTypeName(ValueKind kind) {
    return Fields(kind).typeName;
}

void SetValueHandleReader(lua_State* L, ValueHandleReader reader) {
    Context(L).valueHandleReader = std::move(reader);
}

bool ReadVector2(lua_State* L, int index, kiln::Vector2& out) {
    // The array needs room for every field of the kind, as ReadComponents writes that many.
    float c[2];
    if (!ReadComponents(L, index, ValueKind::Vector2, c)) return false;
    out = {c[0], c[1]};
    return true;
}

bool ReadVector3(lua_State* L, int index, kiln::Vector3& out) {
    float c[3];
    if (!ReadComponents(L, index, ValueKind::Vector3, c)) return false;
    out = {c[0], c[1], c[2]};
    return true;
}

bool ReadVector4(lua_State* L, int index, kiln::Vector4& out) {
    float c[4];
    if (!ReadComponents(L, index, ValueKind::Vector4, c)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

bool ReadRect(lua_State* L, int index, kiln::Rect& out) {
    float c[4];
    if (!ReadComponents(L, index, ValueKind::Rect, c)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

bool ReadColor(lua_State* L, int index, kiln::Color& out) {
    float c[4];
    if (!ReadComponents(L, index, ValueKind::Color, c)) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

void PushVector2(lua_State* L, const kiln::Vector2& v) {
    const float c[] = {v.x, v.y};
    PushComponents(L, ValueKind::Vector2, c);
}

void PushVector3(lua_State* L, const kiln::Vector3& v) {
    const float c[] = {v.x, v.y, v.z};
    PushComponents(L, ValueKind::Vector3, c);
}

void PushVector4(lua_State* L, const kiln::Vector4& v) {
    const float c[] = {v.x, v.y, v.z, v.w};
    PushComponents(L, ValueKind::Vector4, c);
}

void PushRect(lua_State* L, const kiln::Rect& r) {
    const float c[] = {r.x, r.y, r.width, r.height};
    PushComponents(L, ValueKind::Rect, c);
}

void PushColor(lua_State* L, const kiln::Color& c) {
    const float components[] = {c.r, c.g, c.b, c.a};
    PushComponents(L, ValueKind::Color, components);
}

}  // namespace vq
