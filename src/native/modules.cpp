#include <memory>
#include <string>

#include <dlfcn.h>

#include "kiln/core/process_state.h"
#include "native/kiln_vq.h"
#include "native/vm_context.h"

extern "C" {
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
}

int luaopen_gnback(lua_State* L);

namespace vq {
namespace {

/// The game's own native library, once a setting named it. It stays mapped until the process ends:
/// VMs may still hold its functions when this state is dropped.
struct GameLibrary {
    void* handle = nullptr;
    GameLibrary() = default;
    GameLibrary(const GameLibrary&) = delete;
    GameLibrary& operator=(const GameLibrary&) = delete;
    ~GameLibrary() {
        if (handle) dlclose(handle);
    }
};

using RegisterFunction = void (*)(lua_State*);

void Preload(lua_State* L, const char* name, lua_CFunction open) {
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
    lua_pushcfunction(L, open);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

int NotIncluded(lua_State* L) {
    return luaL_error(L,
                      "module '%s' is not included: it comes only from the game's own native library, and no "
                      "setting names one that has it",
                      lua_tostring(L, lua_upvalueindex(1)));
}

int CallRegister(lua_State* L) {
    auto registerModule = reinterpret_cast<RegisterFunction>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    return Guarded(L, [&] {
        registerModule(L);
        return 0;
    });
}

/// Takes the module from the game's library when it has one; otherwise `require` of it explains why
/// it is missing. The registration runs protected, so a library that fails leaves the VM usable.
void RegisterFromGameLibrary(lua_State* L, const char* name) {
    RegisterFunction registerModule = nullptr;
    if (GameLibrary* library = kiln::ProcessState<GameLibrary>::Peek(); library && library->handle) {
        const std::string symbol = std::string("hbr_register_") + name;
        registerModule = reinterpret_cast<RegisterFunction>(dlsym(library->handle, symbol.c_str()));
    }
    if (registerModule) {
        const int top = lua_gettop(L);
        lua_pushcfunction(L, CallRegister);
        lua_pushlightuserdata(L, reinterpret_cast<void*>(registerModule));
        if (lua_pcall(L, 1, 0, 0) == LUA_OK) {
            lua_settop(L, top);
            return;
        }
        const char* message = lua_tostring(L, -1);
        LogError(Context(L), std::string("the game library failed to register module '") + name +
                                 "': " + (message ? message : "(no message)"));
        lua_settop(L, top);
    }
    luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
    lua_pushstring(L, name);
    lua_pushcclosure(L, NotIncluded, 1);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

}  // namespace

bool UseGameLibrary(const std::filesystem::path& library, std::string* failure) {
    GameLibrary& state = kiln::ProcessState<GameLibrary>::Get();
    if (library.empty()) {
        if (state.handle) dlclose(state.handle);
        state.handle = nullptr;
        return true;
    }
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        if (failure) *failure = dlerror();
        return false;
    }
    if (state.handle) dlclose(state.handle);
    state.handle = handle;
    return true;
}

}  // namespace vq

void hbr_register_lpeg(lua_State* L) {
    vq::Preload(L, "lpeg", luaopen_lpeg);
}

void hbr_register_socket(lua_State* L) {
    // The Lua half of the socket library lies in the system's folders, which the developer search path
    // leaves out; the core alone has what the game uses (tcp, udp, select, connect, dns, gettime).
    vq::Preload(L, "socket.core", luaopen_socket_core);
    vq::Preload(L, "socket", [](lua_State* state) -> int {
        luaL_requiref(state, "socket.core", luaopen_socket_core, 0);
        return 1;
    });
}

void hbr_register_gnback(lua_State* L) {
    vq::Preload(L, "gnback", luaopen_gnback);
}

void hbr_register_sproto(lua_State* L) {
    vq::RegisterFromGameLibrary(L, "sproto");
}
void hbr_register_lib(lua_State* L) {
    vq::RegisterFromGameLibrary(L, "lib");
}
void hbr_register_conf(lua_State* L) {
    vq::RegisterFromGameLibrary(L, "conf");
}
void hbr_register_rc4(lua_State* L) {
    vq::RegisterFromGameLibrary(L, "rc4");
}
void hbr_register_crypt(lua_State* L) {
    vq::RegisterFromGameLibrary(L, "crypt");
}
void hbr_register_timer(lua_State* L) {
    vq::RegisterFromGameLibrary(L, "timer");
}
void hbr_register_buffer_queue(lua_State* L) {
    vq::RegisterFromGameLibrary(L, "buffer_queue");
}
void hbr_register_clonefunc(lua_State* L) {
    vq::RegisterFromGameLibrary(L, "clonefunc");
}
void hbr_register_ctable(lua_State* L) {
    vq::RegisterFromGameLibrary(L, "ctable");
}
void hbr_register_stat(lua_State* L) {
    vq::RegisterFromGameLibrary(L, "stat");
}
