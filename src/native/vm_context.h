#pragma once
// The library's own state of one VM. It lives in a userdata in the registry, so lua_close frees it,
// and a pointer to it sits in the state's extra space, which threads of the VM inherit.

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "native/values.h"

namespace vq {

struct VmContext : HandleState {
    std::function<void(std::string_view)> errorLog;
    std::function<void(std::string_view)> statLog;
    std::function<void(int)> handleFinalizer;
    ValueHandleReader valueHandleReader;

    /// Metatables of the value kinds, indexed by ValueKind, with their registry references.
    std::array<const void*, 6> valueMetatable{};
    std::array<int, 6> valueMetatableRef{};
};

/// The context of a state made by pluaX_newstate; raises a Lua error for any other state.
VmContext& Context(lua_State* L);
/// The context, or null once the VM is closing (or for a foreign state).
VmContext* FindContext(lua_State* L);

/// Sends a text to the error-log sink, shielding the VM from whatever the sink throws.
void LogError(VmContext& context, std::string_view text);

/// Makes the value metatables of a new VM (values.cpp).
void MakeValueMetatables(lua_State* L, VmContext& context);

/// Runs `body` and turns a C++ exception into a Lua error with its text. Lua's own errors (thrown as
/// pointers in this build) pass through untouched.
template <class Body>
int Guarded(lua_State* L, Body&& body) {
    const char* failure = nullptr;
    std::string text;
    try {
        return body();
    } catch (const std::exception& e) {
        text = e.what();
        failure = text.c_str();
    }
    lua_pushlstring(L, failure, text.size());
    return lua_error(L);
}

}  // namespace vq
