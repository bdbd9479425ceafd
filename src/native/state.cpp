#include <cstring>
#include <new>

#include "native/kiln_vq.h"
#include "native/vm_context.h"

namespace vq {
namespace {

constexpr const char* contextKey = "kiln_vq.context";

/// The extra space holds the handle state, which is the context's base.
HandleState*& ExtraSpace(lua_State* L) {
    static_assert(LUA_EXTRASPACE >= sizeof(HandleState*));
    return *static_cast<HandleState**>(lua_getextraspace(L));
}

int DropContext(lua_State* L) {
    auto* context = static_cast<VmContext*>(lua_touserdata(L, 1));
    // Handle finalisers that run after this one find no context and stay quiet.
    ExtraSpace(L) = nullptr;
    context->~VmContext();
    return 0;
}

}  // namespace

VmContext* FindContext(lua_State* L) {
    return static_cast<VmContext*>(ExtraSpace(L));
}

void SetHostData(lua_State* L, void* data) {
    Context(L).hostData = data;
}

VmContext& Context(lua_State* L) {
    VmContext* context = FindContext(L);
    if (!context) luaL_error(L, "this VM was not made by kiln_vq, or is closing");
    return *context;
}

void LogError(VmContext& context, std::string_view text) {
    if (!context.errorLog) return;
    try {
        context.errorLog(text);
    } catch (const std::exception&) {
        // A log that fails has nowhere to report to; the VM goes on.
    }
}

}  // namespace vq

lua_State* pluaX_newstate() {
    lua_State* L = luaL_newstate();
    if (!L) throw std::bad_alloc();
    vq::ExtraSpace(L) = nullptr;
    // Nothing here runs protected yet, so a failure must not raise past this frame.
    auto setUp = [](lua_State* state) -> int {
        auto* context = new (lua_newuserdata(state, sizeof(vq::VmContext))) vq::VmContext();
        lua_createtable(state, 0, 1);
        lua_pushcfunction(state, vq::DropContext);
        lua_setfield(state, -2, "__gc");
        lua_setmetatable(state, -2);
        lua_setfield(state, LUA_REGISTRYINDEX, vq::contextKey);
        vq::ExtraSpace(state) = context;
        vq::MakeValueMetatables(state, *context);
        return 0;
    };
    lua_pushcfunction(L, setUp);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        lua_close(L);
        throw std::bad_alloc();
    }
    return L;
}

void plua_seterrlog(lua_State* L, std::function<void(std::string_view)> sink) {
    vq::Context(L).errorLog = std::move(sink);
}

void set_log(lua_State* L, std::function<void(std::string_view)> sink) {
    vq::Context(L).statLog = std::move(sink);
}

void pluaX_logError(lua_State* L, std::string_view text) {
    vq::LogError(vq::Context(L), text);
}
