#pragma once
// Script callbacks: a script function that host code holds, as a LuaFunction or as a delegate parameter
// read into a std::function, and calls later with host values. Arguments are pushed and results read as
// marshal.h pushes and reads them. The call is protected: a script error is logged with its traceback
// and the host goes on with no result, as it does for a call off the VM's thread, into a closed VM or of
// an empty reference. A callback never raises into its caller.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <lua.hpp>

#include "bindings/core/marshal.h"
#include "host/lua_aux.h"
#include "host/lua_ref.h"
#include "host/lua_state.h"
#include "services/log.h"

namespace hbr::bindings {

namespace detail {

/// How the results of a script call are read: one value, several as a tuple, or none.
template <class R>
struct Results {
    static_assert(!std::is_same_v<R, std::string_view>,
                  "a script's text result outlives the call as a string");
    static constexpr int count = 1;
    static R Read(lua_State* L, int first) { return Value<R>::Read(L, first); }
};
template <>
struct Results<void> {
    static constexpr int count = 0;
};
template <class... T>
struct Results<std::tuple<T...>> {
    static constexpr int count = sizeof...(T);
    static std::tuple<T...> Read(lua_State* L, int first) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return std::tuple<T...>{Value<T>::Read(L, first + static_cast<int>(I))...};
        }
        (std::index_sequence_for<T...>{});
    }
};

}  // namespace detail

/// What a script call gives: for void, whether the function ran; else its results, or none.
template <class R>
using ScriptResult = std::conditional_t<std::is_void_v<R>, bool, std::optional<R>>;

/// Calls `function` with `arguments` and reads its results as R (see the top of this file).
template <class R = void, class... A>
ScriptResult<R> CallScript(const LuaFunction& function, A&&... arguments) {
    const auto none = [] {
        if constexpr (std::is_void_v<R>)
            return false;
        else
            return std::optional<R>();
    };
    if (!function.OnVmThread()) {
        if (function.State()) Log::KilnError("Can't call lua function in bg thread");
        return none();
    }
    lua_State* L = function.State();
    if (!L || !function.IsValid()) return none();
    const int top = lua_gettop(L);
    try {
        if (!lua_checkstack(L, static_cast<int>(sizeof...(A)) * 4 + 2))
            throw BindingError("too many arguments for a script call");
        function.Push(L);
        int count = 0;
        ((count += Push(L, std::forward<A>(arguments))), ...);
        if (!LuaState::Call(L, count, detail::Results<R>::count)) {
            lua_settop(L, top);
            return none();
        }
        if constexpr (std::is_void_v<R>) {
            lua_settop(L, top);
            return true;
        } else {
            std::optional<R> results(detail::Results<R>::Read(L, top + 1));
            lua_settop(L, top);
            return results;
        }
    } catch (const std::exception& error) {
        lua_settop(L, top);
        LuaAux::pluaL_error(L, "a script callback failed: " + std::string(error.what()));
        return none();
    }
}

/// A delegate parameter: a script function, called as CallScript calls it; a call that gives no result
/// returns R{}. Nil (and any value that is no function) reads as an empty delegate.
template <class R, class... A>
struct Value<std::function<R(A...)>> {
    static std::function<R(A...)> Read(lua_State* L, int index) {
        if (lua_type(L, index) != LUA_TFUNCTION) return {};
        auto held = std::make_shared<const LuaFunction>(L, index);
        return [held](A... arguments) -> R {
            if constexpr (std::is_void_v<R>)
                CallScript<void>(*held, std::forward<A>(arguments)...);
            else
                return CallScript<R>(*held, std::forward<A>(arguments)...).value_or(R{});
        };
    }
    static bool Matches(lua_State* L, int index) {
        return lua_type(L, index) == LUA_TFUNCTION || lua_isnil(L, index);
    }
};

}  // namespace hbr::bindings
