#pragma once
// The registration protocol: every registered type has a type table T at its script path, a static
// table S (T's metatable) and an instance table I (the metatable of its handles). Members are looked up
// in S or I, then along the parents' tables; what a parent supplies is remembered by the child's look-up,
// so an inherited member costs what an own one does after its first use.

#include <string>
#include <string_view>
#include <typeindex>

#include <lua.hpp>

namespace hbr::bindings {

enum class Constructor { None, Default };

class LuaObject {
public:
    /// The base object table ("__luabaseobject") and the global "__LuaDelegate"; once per VM, first.
    static void init(lua_State* L);

    /// Finds or makes the nested global tables of `path`; leaves T, a new S and a new I on the stack.
    static void getTypeTable(lua_State* L, std::string_view path);
    /// Finds or makes the nested global tables of `path`; leaves the innermost on the stack.
    static void getEnumTable(lua_State* L, std::string_view path);

    /// With T, S, I on the stack: a function member in I (instance) or S.
    static void addMember(lua_State* L, lua_CFunction function, const char* name, bool instance);
    /// A property pair in I or S; get or set may be null.
    static void addMember(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set,
                          bool instance);
    /// With an enumeration table on the stack: an integer constant.
    static void addMember(lua_State* L, lua_Integer value, const char* name);

    /// With T, S, I on the stack: links the parent (which must be registered earlier, else the link
    /// stays empty; the base object table when `parent` is null), completes I and S, registers both for
    /// `self`, and pops all three.
    /// `constructor` is T's `__call` (null: the refusing function).
    static void createTypeMetatable(lua_State* L, lua_CFunction constructor, std::type_index self,
                                    std::string_view path, const std::type_index* parent);

    /// A handle type without a script table: its handles reach only the base object's members and
    /// serve to be passed back. `name` is the type name the handles show; no global is made.
    static void createHiddenType(lua_State* L, std::type_index self, std::string_view name);

    /// Pushes the type table T registered for `type`; nil when it has none.
    static void pushTypeTable(lua_State* L, std::type_index type);
    /// Pushes the instance table I registered for `type`; nil when it has none.
    static void pushInstanceTable(lua_State* L, std::type_index type);
    /// The script path registered for `type`, or empty.
    static std::string PathOf(std::type_index type);
};

}  // namespace hbr::bindings
