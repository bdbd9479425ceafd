#include "bindings/core/lua_object.h"

#include <map>
#include <string>

#include "bindings/core/marshal.h"
#include "host/lua_aux.h"
#include "host/object_cache.h"
#include "kiln/core/process_state.h"

namespace hbr::bindings {
namespace {

constexpr const char* baseObjectKey = "__luabaseobject";

/// Script paths of registered types, the same in every VM of the process.
struct Paths {
    std::map<std::type_index, std::string> byType;
    std::map<std::string, std::type_index, std::less<>> byPath;
};

Paths& RegisteredPaths() {
    return kiln::ProcessState<Paths>::Get();
}

std::string StaticKey(std::string_view path) {
    return "S:" + std::string(path);
}
std::string InstanceKey(std::string_view path) {
    return "I:" + std::string(path);
}
std::string TypeKey(std::string_view path) {
    return "T:" + std::string(path);
}

/// The name of key `k` for an error text.
std::string KeyText(lua_State* L, int index) {
    std::size_t length = 0;
    const char* text = luaL_tolstring(L, index, &length);
    std::string key(text, length);
    lua_pop(L, 1);
    return key;
}

/// Whether a raw value of a type or instance table stops a look-up. Reading stops only at a member (a
/// function or a property pair) and passes over the tables' own texts; assigning stops at any value.
template <bool reading>
bool Stops(int type) {
    if constexpr (reading)
        return type == LUA_TFUNCTION || type == LUA_TTABLE;
    else
        return type != LUA_TNIL;
}

/// Looks `k` (at 2) up along the parents of the table of upvalue 1, which does not hold it; leaves the
/// value found on the stack and returns its type, or leaves nothing and returns LUA_TNONE. A member that
/// a parent supplies is stored in the table itself, so that the next look-up of the name is one raw
/// read: registration is complete by the first look-up, and an own member always sits in the table
/// before any inherited one could.
template <bool reading>
int FindInherited(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    for (;;) {
        lua_pushliteral(L, "__parent");
        if (lua_rawget(L, -2) != LUA_TTABLE) {
            lua_pop(L, 2);
            return LUA_TNONE;
        }
        lua_remove(L, -2);
        lua_pushvalue(L, 2);
        const int type = lua_rawget(L, -2);
        if (Stops<reading>(type)) {
            lua_remove(L, -2);
            // Members are remembered; a parent's own texts are not.
            if (type == LUA_TFUNCTION || type == LUA_TTABLE) {
                lua_pushvalue(L, 2);
                lua_pushvalue(L, -2);
                lua_rawset(L, lua_upvalueindex(1));
            }
            return type;
        }
        lua_pop(L, 1);
    }
}

/// Looks `k` (at 2) up in the table of upvalue 1, then along its parents.
template <bool reading>
int FindMember(lua_State* L) {
    lua_pushvalue(L, 2);
    const int type = lua_rawget(L, lua_upvalueindex(1));
    if (Stops<reading>(type)) return type;
    lua_pop(L, 1);
    return FindInherited<reading>(L);
}

int Index(lua_State* L) {
    const int type = FindMember<true>(L);
    if (type == LUA_TFUNCTION) return 1;
    if (type == LUA_TNONE) return luaL_error(L, "Can not find %s", KeyText(L, 2).c_str());
    if (lua_rawgeti(L, -1, 1) == LUA_TNIL)
        return luaL_error(L, "property %s is write only", KeyText(L, 2).c_str());
    if (lua_CFunction getter = lua_tocfunction(L, -1)) {
        lua_settop(L, 1);  // The getter sees the handle (or type table) at 1.
        return getter(L);
    }
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

int NewIndex(lua_State* L) {
    const int type = FindMember<false>(L);
    if (type == LUA_TNONE) return luaL_error(L, "can not find %s", KeyText(L, 2).c_str());
    if (type == LUA_TFUNCTION) return luaL_error(L, "attempt to index a %s value", luaL_typename(L, -1));
    // A text of the table itself has no setter either.
    if (type != LUA_TTABLE || lua_rawgeti(L, -1, 2) == LUA_TNIL)
        return luaL_error(L, "property %s is read only", KeyText(L, 2).c_str());
    if (lua_CFunction setter = lua_tocfunction(L, -1)) {
        lua_copy(L, 3, 2);  // The setter sees the handle at 1 and the value at 2.
        lua_settop(L, 2);
        return setter(L);
    }
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 0);
    return 0;
}

/// Pushes a look-up closure for the table at `table`.
void PushLookUp(lua_State* L, int table, lua_CFunction function) {
    lua_pushvalue(L, table);
    lua_pushcclosure(L, function, 1);
}

/// Looks up an operator member along the chain of the handle at 1 and calls it with both operands.
int Compare(lua_State* L, const char* member, const char* name) {
    if (!lua_getmetatable(L, 1)) return 0;
    for (;;) {
        if (lua_getfield(L, -1, member) == LUA_TFUNCTION) break;
        lua_pop(L, 1);
        lua_pushliteral(L, "__parent");
        if (lua_rawget(L, -2) != LUA_TTABLE) {
            LuaAux::pluaL_error(L, "No {} operator", name);
            return 0;
        }
        lua_remove(L, -2);
    }
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

int LessThan(lua_State* L) {
    return Compare(L, "op_LessThan", "lt");
}
int LessOrEqual(lua_State* L) {
    return Compare(L, "op_LessThanOrEqual", "le");
}

/// The name that scripts know a host value's type by: its registered short name.
std::string ValueTypeName(std::type_index type) {
    const std::string path = LuaObject::PathOf(type);
    if (path.empty()) return "HostValue";
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

/// The text of a handle's object.
std::string ObjectText(lua_State* L, int index) {
    ObjectCache* cache = ObjectCache::get(L);
    ObjectCache::ObjSlot* slot = cache ? cache->slotOf(L, index) : nullptr;
    if (!slot) return "null";
    switch (slot->objType) {
        case ObjectCache::OBJ_TYPE::ScenoWrapper:
            return slot->wrapper->go ? slot->wrapper->go->Name() + " (Sceno)" : "null";
        case ObjectCache::OBJ_TYPE::KilnObj:
            return slot->object ? slot->object->Name() + " (" + slot->object->Type().Name() + ")" : "null";
        case ObjectCache::OBJ_TYPE::Value: return ValueTypeName(slot->value.type);
        case ObjectCache::OBJ_TYPE::none: break;
    }
    return "null";
}

int InstanceToString(lua_State* L) {
    const std::string text = ObjectText(L, 1);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

int StaticToString(lua_State* L) {
    lua_getfield(L, 1, "__fullname");
    return 1;
}

int Refuse(lua_State* L) {
    LuaAux::pluaL_error(L, "Can't new this object");
    return 0;
}

// ---- the base object table ----

int BaseToString(lua_State* L) {
    return InstanceToString(L);
}

int BaseGetHashCode(lua_State* L) {
    ObjectCache* cache = ObjectCache::get(L);
    ObjectCache::ObjSlot* slot = cache ? cache->slotOf(L, 1) : nullptr;
    lua_Integer hash = 0;
    if (slot && slot->objType == ObjectCache::OBJ_TYPE::KilnObj) hash = slot->objectId;
    if (slot && slot->objType == ObjectCache::OBJ_TYPE::ScenoWrapper) hash = slot->wrapper->instID;
    if (slot && slot->objType == ObjectCache::OBJ_TYPE::Value)
        hash =
            static_cast<lua_Integer>(reinterpret_cast<std::uintptr_t>(slot->value.value.get()) & 0x7fffffff);
    lua_pushinteger(L, hash);
    return 1;
}

int BaseEquals(lua_State* L) {
    lua_pushboolean(L, lua_rawequal(L, 1, 2));
    return 1;
}

int BaseGetType(lua_State* L) {
    ObjectCache* cache = ObjectCache::get(L);
    ObjectCache::ObjSlot* slot = cache ? cache->slotOf(L, 1) : nullptr;
    if (!slot) return 0;
    if (slot->objType == ObjectCache::OBJ_TYPE::ScenoWrapper) {
        LuaObject::pushTypeTable(L, typeid(ScenoWrapper));
    } else if (slot->objType == ObjectCache::OBJ_TYPE::Value) {
        LuaObject::pushTypeTable(L, slot->value.type);
    } else if (slot->object) {
        for (const kiln::TypeInfo* type = &slot->object->Type(); type; type = type->Base()) {
            if (!LuaObject::PathOf(type->Id()).empty()) {
                LuaObject::pushTypeTable(L, type->Id());
                return 1;
            }
        }
        lua_pushnil(L);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

void NestedTable(lua_State* L, std::string_view path) {
    lua_pushglobaltable(L);
    while (!path.empty()) {
        const std::size_t dot = path.find('.');
        const std::string part(path.substr(0, dot));
        path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
        lua_pushlstring(L, part.data(), part.size());
        if (lua_rawget(L, -2) != LUA_TTABLE) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, part.data(), part.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
        lua_remove(L, -2);
    }
}

}  // namespace

void LuaObject::init(lua_State* L) {
    lua_newtable(L);
    const luaL_Reg base[] = {{"ToString", BaseToString},
                             {"GetHashCode", BaseGetHashCode},
                             {"Equals", BaseEquals},
                             {"GetType", BaseGetType},
                             {nullptr, nullptr}};
    luaL_setfuncs(L, base, 0);
    lua_setfield(L, LUA_REGISTRYINDEX, baseObjectKey);
    lua_newtable(L);
    lua_setglobal(L, "__LuaDelegate");
}

void LuaObject::getTypeTable(lua_State* L, std::string_view path) {
    NestedTable(L, path);
    lua_newtable(L);
    lua_newtable(L);
}

void LuaObject::getEnumTable(lua_State* L, std::string_view path) {
    NestedTable(L, path);
}

void LuaObject::addMember(lua_State* L, lua_CFunction function, const char* name, bool instance) {
    lua_pushcfunction(L, function);
    lua_setfield(L, instance ? -2 : -3, name);
}

void LuaObject::addMember(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set,
                          bool instance) {
    lua_createtable(L, 2, 0);
    if (get) {
        lua_pushcfunction(L, get);
        lua_rawseti(L, -2, 1);
    }
    if (set) {
        lua_pushcfunction(L, set);
        lua_rawseti(L, -2, 2);
    }
    lua_setfield(L, instance ? -2 : -3, name);
}

void LuaObject::addMember(lua_State* L, lua_Integer value, const char* name) {
    lua_pushinteger(L, value);
    lua_setfield(L, -2, name);
}

void LuaObject::createTypeMetatable(lua_State* L, lua_CFunction constructor, std::type_index self,
                                    std::string_view path, const std::type_index* parent) {
    const int t = lua_absindex(L, -3), s = lua_absindex(L, -2), i = lua_absindex(L, -1);
    Paths& paths = RegisteredPaths();
    paths.byType.insert_or_assign(self, std::string(path));
    paths.byPath.insert_or_assign(std::string(path), self);

    // The parent's tables, found by name. A parent that has no registration in this VM (yet) leaves
    // the link empty: the handles reach only their own members. A type registered without a parent
    // ends its instance chain in the base object table.
    if (parent) {
        const std::string parentPath = PathOf(*parent);
        if (!parentPath.empty()) {
            lua_getfield(L, LUA_REGISTRYINDEX, InstanceKey(parentPath).c_str());
            lua_getfield(L, LUA_REGISTRYINDEX, StaticKey(parentPath).c_str());
            if (lua_istable(L, -1) && lua_istable(L, -2)) {
                lua_setfield(L, s, "__parent");
                lua_setfield(L, i, "__parent");
            } else {
                lua_pop(L, 2);
            }
        }
    } else {
        lua_getfield(L, LUA_REGISTRYINDEX, baseObjectKey);
        lua_setfield(L, i, "__parent");
    }

    // The instance table.
    const std::string shortName(
        path.substr(path.rfind('.') == std::string_view::npos ? 0 : path.rfind('.') + 1));
    lua_pushlstring(L, shortName.data(), shortName.size());
    lua_setfield(L, i, "__typename");
    PushLookUp(L, i, Index);
    lua_setfield(L, i, "__index");
    PushLookUp(L, i, NewIndex);
    lua_setfield(L, i, "__newindex");
    lua_pushcfunction(L, LessThan);
    lua_setfield(L, i, "__lt");
    lua_pushcfunction(L, LessOrEqual);
    lua_setfield(L, i, "__le");
    lua_pushcfunction(L, InstanceToString);
    lua_setfield(L, i, "__tostring");

    // The static table.
    PushLookUp(L, s, Index);
    lua_setfield(L, s, "__index");
    PushLookUp(L, s, NewIndex);
    lua_setfield(L, s, "__newindex");
    lua_pushcfunction(L, constructor ? constructor : Refuse);
    lua_setfield(L, s, "__call");
    lua_pushcfunction(L, StaticToString);
    lua_setfield(L, s, "__tostring");

    // The type table.
    lua_pushlstring(L, path.data(), path.size());
    lua_setfield(L, t, "__fullname");
    lua_pushvalue(L, s);
    lua_setmetatable(L, t);

    lua_pushvalue(L, s);
    lua_setfield(L, LUA_REGISTRYINDEX, StaticKey(path).c_str());
    lua_pushvalue(L, i);
    lua_setfield(L, LUA_REGISTRYINDEX, InstanceKey(path).c_str());
    lua_pushvalue(L, t);
    lua_setfield(L, LUA_REGISTRYINDEX, TypeKey(path).c_str());
    // Handles get their finaliser from the native library, which adds it to I.
    if (ObjectCache* cache = ObjectCache::get(L)) cache->setMetatable(self, InstanceKey(path));
    lua_settop(L, t - 1);
}

void LuaObject::createHiddenType(lua_State* L, std::type_index self, std::string_view name) {
    // Tables of the usual shape, reachable from the registry alone.
    lua_newtable(L);
    lua_newtable(L);
    lua_newtable(L);
    createTypeMetatable(L, nullptr, self, name, nullptr);
}

void LuaObject::pushTypeTable(lua_State* L, std::type_index type) {
    const std::string path = PathOf(type);
    if (path.empty()) {
        lua_pushnil(L);
        return;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, TypeKey(path).c_str());
}

void LuaObject::pushInstanceTable(lua_State* L, std::type_index type) {
    const std::string path = PathOf(type);
    if (path.empty()) {
        lua_pushnil(L);
        return;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, InstanceKey(path).c_str());
}

std::string LuaObject::PathOf(std::type_index type) {
    const Paths& paths = RegisteredPaths();
    auto found = paths.byType.find(type);
    return found == paths.byType.end() ? std::string() : found->second;
}

// ---- marshal.h helpers ----

const char* LuaTypeConstantName(int type) {
    switch (type) {
        case LUA_TNONE: return "LUA_TNONE";
        case LUA_TNIL: return "LUA_TNIL";
        case LUA_TBOOLEAN: return "LUA_TBOOLEAN";
        case LUA_TLIGHTUSERDATA: return "LUA_TLIGHTUSERDATA";
        case LUA_TNUMBER: return "LUA_TNUMBER";
        case LUA_TSTRING: return "LUA_TSTRING";
        case LUA_TTABLE: return "LUA_TTABLE";
        case LUA_TFUNCTION: return "LUA_TFUNCTION";
        case LUA_TUSERDATA: return "LUA_TUSERDATA";
        case LUA_TTHREAD: return "LUA_TTHREAD";
        default: return "LUA_TUNKNOWN";
    }
}

std::string ShortTypeName(lua_State* L, int index) {
    if (ObjectCache* cache = ObjectCache::get(L)) {
        if (ObjectCache::ObjSlot* slot = cache->slotOf(L, index)) {
            if (slot->objType == ObjectCache::OBJ_TYPE::KilnObj && slot->object)
                return slot->object->Type().Name();
            if (slot->objType == ObjectCache::OBJ_TYPE::ScenoWrapper) return "ScenoWrapper";
            if (slot->objType == ObjectCache::OBJ_TYPE::Value) return ValueTypeName(slot->value.type);
        }
    }
    return luaL_typename(L, index);
}

TypeArg ReadTypeArg(lua_State* L, int index) {
    TypeArg result;
    if (lua_type(L, index) == LUA_TTABLE) {
        lua_getfield(L, index, "__fullname");
        if (lua_type(L, -1) == LUA_TSTRING) result.name = lua_tostring(L, -1);
        lua_pop(L, 1);
        const Paths& paths = RegisteredPaths();
        if (auto found = paths.byPath.find(result.name); found != paths.byPath.end())
            result.type = kiln::Types::Find(found->second);
    } else if (lua_type(L, index) == LUA_TSTRING) {
        result.name = lua_tostring(L, index);
        const Paths& paths = RegisteredPaths();
        if (auto found = paths.byPath.find(result.name); found != paths.byPath.end())
            result.type = kiln::Types::Find(found->second);
        else
            result.type = kiln::Types::Find(std::string_view(result.name));
    }
    return result;
}

}  // namespace hbr::bindings

namespace hbr::bindings::detail {

int Report(lua_State* L, const std::exception& error) {
    if (dynamic_cast<const NoMatchedOverride*>(&error))
        LuaAux::pluaL_error(L, error.what());
    else
        LuaAux::pluaL_error(L, kiln::Types::PlainName(typeid(error)) + ": " + error.what());
    return 0;
}

}  // namespace hbr::bindings::detail
