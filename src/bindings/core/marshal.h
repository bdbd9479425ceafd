#pragma once
// How C++ values cross into and out of the VM: one specialisation of Value<T> per kind of C++ type, each
// with Read (a script value at a stack position into T), Matches (whether a script value fits T when
// overloads are chosen) and Push (T onto the stack). Binding functions are made from these (see type.h).
//
// Reads follow the script interface's rules: numbers that do not fit read as 0, a non-boolean where a
// boolean is expected is reported and read by truthiness, an object of the wrong class is reported and
// reads as none; only bad vectors (and rotations) end the call. Nothing here raises a script error.
// When overloads are chosen, nil matches every parameter of a reference kind (texts, byte arrays,
// tables, functions, types, lists, objects and delegates) and no value kind (numbers, booleans, vectors).
//
// Vectors, rectangles and colours cross as the native library's vector values (plain tables with a
// metatable per kind); reading one allocates nothing. Rotations cross as handles of a boxed quaternion:
// the native values have no kind for them, and a handle keeps its type and its members for the scripts.

#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <lua.hpp>

#include "host/lua_aux.h"
#include "host/lua_ref.h"
#include "host/object_cache.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "native/values.h"

namespace hbr::bindings {

/// A failure inside a binding function; its text is reported and the function returns nothing.
class BindingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The text reported when no form of a member fits the arguments given.
inline constexpr const char* noMatchedOverride = "No matched override function to call";

/// No form of a member fits the arguments: reported as its bare text, and the function returns nothing.
class NoMatchedOverride : public BindingError {
public:
    NoMatchedOverride() : BindingError(noMatchedOverride) {}
};

/// An out-parameter: reads nothing, and its value is pushed after the return value.
template <class T>
struct Out {
    T value{};
    T& operator*() { return value; }
    T* operator->() { return &value; }
};

/// Any script value, held by reference: the parameter kind that accepts everything.
class LuaAny {
public:
    LuaAny() = default;
    LuaAny(lua_State* L, int index) : type(lua_type(L, index)), ref(L, index) {}
    int Type() const { return type; }  ///< LUA_TNIL, LUA_TNUMBER, ...
    bool IsNil() const { return type == LUA_TNIL || type == LUA_TNONE; }
    void Push(lua_State* L) const { ref.Push(L); }

private:
    int type = LUA_TNIL;
    LuaRef ref;
};

/// The rest of a call's arguments, read where they lie on the stack (valid during the call only).
class Varargs {
public:
    Varargs(lua_State* L, int first) : L(L), first(first), count(std::max(0, lua_gettop(L) - first + 1)) {}
    int Count() const { return count; }
    /// Stack position of argument i (0-based).
    int At(int i) const { return first + i; }
    lua_State* State() const { return L; }

private:
    lua_State* L;
    int first;
    int count;
};

/// A type given by the script: a type table or a type name.
struct TypeArg {
    const kiln::TypeInfo* type = nullptr;  ///< The engine type, when it is one.
    std::string name;                      ///< The script name or short name given.
};

/// The name of a Lua type as the reports write it ("LUA_TNIL", "LUA_TBOOLEAN", ...).
const char* LuaTypeConstantName(int type);
/// The short name of whatever value lies at `index`, for reports: a handle's object type, else the Lua type.
std::string ShortTypeName(lua_State* L, int index);
/// The registered type of a type table or type name at `index`.
TypeArg ReadTypeArg(lua_State* L, int index);

/// The cache of the VM; a VM without one fails the call.
inline ObjectCache& CacheOf(lua_State* L) {
    ObjectCache* cache = ObjectCache::get(L);
    if (!cache) throw BindingError("the VM has no object cache");
    return *cache;
}

namespace detail {
template <class T>
inline constexpr bool isEngineObject = std::is_base_of_v<kiln::Object, T>;
template <class T>
inline constexpr bool isSceneObject = std::is_same_v<T, kiln::Sceno> || std::is_same_v<T, kiln::Transform> ||
                                      std::is_same_v<T, kiln::RectTransform>;
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsOut : std::false_type {};
template <class T>
struct IsOut<Out<T>> : std::true_type {};
template <class T>
struct IsRefHandle : std::false_type {};
template <class T>
struct IsRefHandle<kiln::Ref<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};

/// The object of type T (a scene object, transform, rect transform or other engine object) at `index`;
/// nil is none, anything else is reported and read as none.
template <class T>
T* ReadObject(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return nullptr;
    ObjectCache& cache = CacheOf(L);
    if constexpr (isSceneObject<T>) {
        if (ScenoWrapper* wrapper = cache.wrapperAt(L, index)) {
            if constexpr (std::is_same_v<T, kiln::Sceno>) return wrapper->go.Raw();
            if constexpr (std::is_same_v<T, kiln::Transform>) return wrapper->transform.Raw();
            if constexpr (std::is_same_v<T, kiln::RectTransform>) return wrapper->rectTransform.Raw();
        }
        LuaAux::pluaL_error(L, "arg {} is not type of ScenoWrapper with type {}", index,
                            ShortTypeName(L, index));
        return nullptr;
    } else {
        if (kiln::Object* object = cache.objectAt(L, index)) {
            if (T* match = dynamic_cast<T*>(object)) return match;
        }
        LuaAux::pluaL_error(L, "arg {} is not type of {}", index, kiln::Types::PlainName(typeid(T)));
        return nullptr;
    }
}

template <class T>
bool MatchesObject(lua_State* L, int index) {
    if (lua_isnil(L, index)) return true;
    ObjectCache* cache = ObjectCache::get(L);
    if (!cache) return false;
    if constexpr (isSceneObject<T>) {
        return cache->wrapperAt(L, index) != nullptr;
    } else {
        return dynamic_cast<T*>(cache->objectAt(L, index)) != nullptr;
    }
}

}  // namespace detail

template <class T, class = void>
struct Value;

template <>
struct Value<bool> {
    static bool Read(lua_State* L, int index) {
        const int type = lua_type(L, index);
        if (type != LUA_TBOOLEAN)
            LuaAux::pluaL_error(L, "checktype Failed -> stack type:{},excetp:{}", LuaTypeConstantName(type),
                                LuaTypeConstantName(LUA_TBOOLEAN));
        return lua_toboolean(L, index) != 0;
    }
    static bool Matches(lua_State* L, int index) { return lua_type(L, index) == LUA_TBOOLEAN; }
    static int Push(lua_State* L, bool value) {
        lua_pushboolean(L, value);
        return 1;
    }
};

template <class T>
struct Value<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
    static T Read(lua_State* L, int index) {
        int isNumber = 0;
        const lua_Integer number = lua_tointegerx(L, index, &isNumber);
        return isNumber ? static_cast<T>(number) : T{};
    }
    static bool Matches(lua_State* L, int index) { return lua_type(L, index) == LUA_TNUMBER; }
    static int Push(lua_State* L, T value) {
        lua_pushinteger(L, static_cast<lua_Integer>(value));
        return 1;
    }
};

template <class T>
struct Value<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static T Read(lua_State* L, int index) {
        int isNumber = 0;
        const lua_Number number = lua_tonumberx(L, index, &isNumber);
        return isNumber ? static_cast<T>(number) : T{};
    }
    static bool Matches(lua_State* L, int index) { return lua_type(L, index) == LUA_TNUMBER; }
    static int Push(lua_State* L, T value) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        return 1;
    }
};

template <>
struct Value<std::string_view> {
    static std::string_view Read(lua_State* L, int index) {
        const int type = lua_type(L, index);
        if (type != LUA_TSTRING && type != LUA_TNUMBER) return {};
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return {text, length};
    }
    /// Nil matches every parameter of a reference type: texts, tables, functions, lists and objects.
    static bool Matches(lua_State* L, int index) {
        const int type = lua_type(L, index);
        return type == LUA_TSTRING || type == LUA_TNIL;
    }
    static int Push(lua_State* L, std::string_view value) {
        lua_pushlstring(L, value.data(), value.size());
        return 1;
    }
};

template <>
struct Value<std::string> {
    static std::string Read(lua_State* L, int index) {
        return std::string(Value<std::string_view>::Read(L, index));
    }
    static bool Matches(lua_State* L, int index) { return Value<std::string_view>::Matches(L, index); }
    static int Push(lua_State* L, const std::string& value) {
        lua_pushlstring(L, value.data(), value.size());
        return 1;
    }
};

template <>
struct Value<const char*> {
    static int Push(lua_State* L, const char* value) {
        if (value)
            lua_pushstring(L, value);
        else
            lua_pushnil(L);
        return 1;
    }
};

/// Bytes go out as a script string of those bytes, and come in from one.
template <>
struct Value<std::vector<std::uint8_t>> {
    static std::vector<std::uint8_t> Read(lua_State* L, int index) {
        std::string_view bytes = Value<std::string_view>::Read(L, index);
        return {bytes.begin(), bytes.end()};
    }
    static bool Matches(lua_State* L, int index) { return Value<std::string_view>::Matches(L, index); }
    static int Push(lua_State* L, const std::vector<std::uint8_t>& value) {
        lua_pushlstring(L, reinterpret_cast<const char*>(value.data()), value.size());
        return 1;
    }
};

/// Engine objects, passed as pointers.
template <class T>
struct Value<T*, std::enable_if_t<detail::isEngineObject<T>>> {
    static T* Read(lua_State* L, int index) { return detail::ReadObject<T>(L, index); }
    static bool Matches(lua_State* L, int index) { return detail::MatchesObject<T>(L, index); }
    static int Push(lua_State* L, T* value) {
        CacheOf(L).push(L, const_cast<std::remove_const_t<T>*>(value));
        return 1;
    }
};

/// Engine objects, passed as Refs.
template <class T>
struct Value<kiln::Ref<T>> {
    static kiln::Ref<T> Read(lua_State* L, int index) {
        return kiln::Ref<T>(detail::ReadObject<T>(L, index));
    }
    static bool Matches(lua_State* L, int index) { return detail::MatchesObject<T>(L, index); }
    static int Push(lua_State* L, const kiln::Ref<T>& value) {
        CacheOf(L).push(L, value.Raw());
        return 1;
    }
};

/// Host values that are no engine objects: the handle shares the value.
template <class T>
struct Value<std::shared_ptr<T>> {
    static std::shared_ptr<T> Read(lua_State* L, int index) {
        ObjectCache::ObjSlot* slot = lua_isnoneornil(L, index) ? nullptr : CacheOf(L).slotOf(L, index);
        if (slot && slot->objType == ObjectCache::OBJ_TYPE::Value && slot->value.type == typeid(T))
            return std::static_pointer_cast<T>(slot->value.value);
        if (!lua_isnoneornil(L, index))
            LuaAux::pluaL_error(L, "arg {} is not type of {}", index, kiln::Types::PlainName(typeid(T)));
        return nullptr;
    }
    static bool Matches(lua_State* L, int index) {
        return lua_isnil(L, index) || CacheOf(L).valueAt(L, index, typeid(T)) != nullptr;
    }
    static int Push(lua_State* L, std::shared_ptr<T> value) {
        CacheOf(L).pushValue(
            L, std::static_pointer_cast<void>(std::const_pointer_cast<std::remove_const_t<T>>(value)),
            typeid(std::remove_const_t<T>));
        return 1;
    }
};

template <>
struct Value<LuaFunction> {
    static LuaFunction Read(lua_State* L, int index) {
        return lua_type(L, index) == LUA_TFUNCTION ? LuaFunction(L, index) : LuaFunction();
    }
    static bool Matches(lua_State* L, int index) {
        return lua_type(L, index) == LUA_TFUNCTION || lua_isnil(L, index);
    }
    static int Push(lua_State* L, const LuaFunction& value) {
        value.Push(L);
        return 1;
    }
};

template <>
struct Value<LuaTable> {
    static LuaTable Read(lua_State* L, int index) {
        return lua_type(L, index) == LUA_TTABLE ? LuaTable(L, index) : LuaTable();
    }
    static bool Matches(lua_State* L, int index) {
        return lua_type(L, index) == LUA_TTABLE || lua_isnil(L, index);
    }
    static int Push(lua_State* L, const LuaTable& value) {
        value.Push(L);
        return 1;
    }
};

template <>
struct Value<LuaAny> {
    static LuaAny Read(lua_State* L, int index) { return LuaAny(L, index); }
    static bool Matches(lua_State*, int) { return true; }
    static int Push(lua_State* L, const LuaAny& value) {
        value.Push(L);
        return 1;
    }
};

template <>
struct Value<TypeArg> {
    static TypeArg Read(lua_State* L, int index) { return ReadTypeArg(L, index); }
    static bool Matches(lua_State* L, int index) {
        const int type = lua_type(L, index);
        return type == LUA_TTABLE || type == LUA_TSTRING || type == LUA_TNIL;
    }
};

/// Optional trailing arguments: absent or nil reads as none.
template <class T>
struct Value<std::optional<T>> {
    static std::optional<T> Read(lua_State* L, int index) {
        if (lua_isnoneornil(L, index)) return std::nullopt;
        return Value<T>::Read(L, index);
    }
    static bool Matches(lua_State* L, int index) {
        return lua_isnoneornil(L, index) || Value<T>::Matches(L, index);
    }
    static int Push(lua_State* L, const std::optional<T>& value) {
        if (!value) {
            lua_pushnil(L);
            return 1;
        }
        return Value<T>::Push(L, *value);
    }
};

/// A result that is a value or no result at all, not even nil: the members that "return nothing" when
/// they have no answer.
template <class T>
struct Maybe {
    Maybe() = default;
    Maybe(std::nullopt_t) {}
    template <class U>
    requires std::is_constructible_v<T, U&&> Maybe(U&& given) : value(std::forward<U>(given)) {}
    std::optional<T> value;
};

template <class T>
struct Value<Maybe<T>> {
    static int Push(lua_State* L, const Maybe<T>& result) {
        return result.value ? Value<T>::Push(L, *result.value) : 0;
    }
};

/// Lists come in from a sequence table and go out as one (1-based, as scripts iterate them).
template <class T>
struct Value<std::vector<T>, std::enable_if_t<!std::is_same_v<T, std::uint8_t>>> {
    static std::vector<T> Read(lua_State* L, int index) {
        std::vector<T> list;
        if (lua_type(L, index) != LUA_TTABLE) return list;
        index = lua_absindex(L, index);
        const lua_Integer length = static_cast<lua_Integer>(lua_rawlen(L, index));
        list.reserve(static_cast<std::size_t>(length));
        for (lua_Integer i = 1; i <= length; ++i) {
            lua_rawgeti(L, index, i);
            list.push_back(Value<T>::Read(L, -1));
            lua_pop(L, 1);
        }
        return list;
    }
    static bool Matches(lua_State* L, int index) {
        return lua_type(L, index) == LUA_TTABLE || lua_isnil(L, index);
    }
    static int Push(lua_State* L, const std::vector<T>& list) {
        lua_createtable(L, static_cast<int>(list.size()), 0);
        for (std::size_t i = 0; i < list.size(); ++i) {
            Value<T>::Push(L, list[i]);
            lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
        return 1;
    }
};

/// Several results, as the flat members return them: each element pushed in order.
template <class... T>
struct Value<std::tuple<T...>> {
    static int Push(lua_State* L, const std::tuple<T...>& values) {
        return std::apply([L](const T&... each) { return (Value<T>::Push(L, each) + ... + 0); }, values);
    }
};

namespace detail {

/// How one kind of native vector value is read and pushed.
template <class V>
struct VectorKind;
template <class V, vq::ValueKind K, bool (*R)(lua_State*, int, V&), void (*P)(lua_State*, const V&)>
struct VectorKindOf {
    static constexpr vq::ValueKind kind = K;
    static constexpr auto read = R;
    static constexpr auto push = P;
};
template <>
struct VectorKind<kiln::Vector2>
    : VectorKindOf<kiln::Vector2, vq::ValueKind::Vector2, &vq::ReadVector2, &vq::PushVector2> {};
template <>
struct VectorKind<kiln::Vector3>
    : VectorKindOf<kiln::Vector3, vq::ValueKind::Vector3, &vq::ReadVector3, &vq::PushVector3> {};
template <>
struct VectorKind<kiln::Vector4>
    : VectorKindOf<kiln::Vector4, vq::ValueKind::Vector4, &vq::ReadVector4, &vq::PushVector4> {};
template <>
struct VectorKind<kiln::Rect> : VectorKindOf<kiln::Rect, vq::ValueKind::Rect, &vq::ReadRect, &vq::PushRect> {
};
template <>
struct VectorKind<kiln::Color>
    : VectorKindOf<kiln::Color, vq::ValueKind::Color, &vq::ReadColor, &vq::PushColor> {};

template <class T, class = void>
struct IsVectorKind : std::false_type {};
template <class T>
struct IsVectorKind<T, std::void_t<decltype(VectorKind<T>::kind)>> : std::true_type {};

/// Ends the call for a bad argument; `kind` is named in lower case ("vector3", "rect", "quaternion").
[[noreturn]] inline void InvalidArgument(std::string kind, int index) {
    for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    throw BindingError("Invalid " + kind + " argument at " + std::to_string(index));
}

}  // namespace detail

/// Vectors of 2, 3 or 4 components, rectangles and colours: the native library's vector values. The
/// readers also take the boxed vectors of vector handles and, where a value is read without choosing an
/// overload, a plain table with the components' names. A value that is none of these ends the call.
template <class V>
struct Value<V, std::enable_if_t<detail::IsVectorKind<V>::value>> {
    using Kind = detail::VectorKind<V>;
    static V Read(lua_State* L, int index) {
        V out{};
        if (!Kind::read(L, index, out)) detail::InvalidArgument(vq::ValueTypeName(Kind::kind), index);
        return out;
    }
    /// A value of this kind, or a handle that holds one; a plain table has no type to match by.
    static bool Matches(lua_State* L, int index) {
        if (vq::ValueKindAt(L, index) == Kind::kind) return true;
        ObjectCache* cache = ObjectCache::get(L);
        return cache && cache->valueAt(L, index, typeid(V)) != nullptr;
    }
    static int Push(lua_State* L, const V& value) {
        Kind::push(L, value);
        return 1;
    }
};

/// Rotations: the handle of a boxed quaternion, read as a copy of it; each push boxes a new copy.
template <>
struct Value<kiln::Quaternion> {
    static kiln::Quaternion Read(lua_State* L, int index) {
        ObjectCache* cache = ObjectCache::get(L);
        const void* held = cache ? cache->valueAt(L, index, typeid(kiln::Quaternion)) : nullptr;
        if (!held) detail::InvalidArgument("quaternion", index);
        return *static_cast<const kiln::Quaternion*>(held);
    }
    static bool Matches(lua_State* L, int index) {
        ObjectCache* cache = ObjectCache::get(L);
        return cache && cache->valueAt(L, index, typeid(kiln::Quaternion)) != nullptr;
    }
    static int Push(lua_State* L, const kiln::Quaternion& value) {
        CacheOf(L).pushValue(L, std::make_shared<kiln::Quaternion>(value), typeid(kiln::Quaternion));
        return 1;
    }
};

/// The space of a move or turn: a number matches it only as one of its values, so that a turn by an
/// axis and an angle is not taken for a turn by Euler angles in a space.
template <>
struct Value<kiln::Transform::Space> {
    using Space = kiln::Transform::Space;
    static Space Read(lua_State* L, int index) {
        return static_cast<Space>(Value<lua_Integer>::Read(L, index));
    }
    static bool Matches(lua_State* L, int index) {
        int isInteger = 0;
        const lua_Integer value = lua_tointegerx(L, index, &isInteger);
        return lua_type(L, index) == LUA_TNUMBER && isInteger &&
               (value == static_cast<lua_Integer>(Space::World) ||
                value == static_cast<lua_Integer>(Space::Self));
    }
    static int Push(lua_State* L, Space value) {
        return Value<lua_Integer>::Push(L, static_cast<lua_Integer>(value));
    }
};

/// Pushes any value by its Value specialisation; returns the number pushed.
template <class T>
int Push(lua_State* L, T&& value) {
    return Value<std::decay_t<T>>::Push(L, std::forward<T>(value));
}

}  // namespace hbr::bindings
