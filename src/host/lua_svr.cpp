/*
 * Starts a Lua VM for one main module and forwards the context's operations to global script
 * functions. The constructor makes the VM and runs the registrations; start() then fills GAME_ENV,
 * runs the boot chunk and keeps a reference to each entry function it finds. Calls into those
 * entries go through CallEntry, which checks the VM and the thread and restores the stack. end()
 * undoes the setup and serves OnEnd, the destructor and a failed constructor alike; a repeated
 * call finds no VM and returns.
 */
#include "host/lua_svr.h"

#include <fmt/format.h>

#include "host/lua_aux.h"
#include "host/lua_bind_utils.h"
#include "host/lua_host.h"
#include "host/object_cache.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "native/kiln_vq.h"
#include "services/global/hbr_global.h"
#include "services/log.h"

namespace hbr {
namespace {

// start() pairs these names by position with its array of LuaFunction members, so both lists must
// keep the same order and length.
constexpr const char* entryNames[] = {
    "hbr_lua_init",    "hbr_lua_update",   "hbr_lua_late_update",      "hbr_lua_notify",
    "hbr_lua_destroy", "hbr_lua_on_error", "hbr_lua_on_hostside_error"};

void PushValue(lua_State* L, const ScriptValue& value) {
    std::visit(
        [L](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                lua_pushnil(L);
            } else if constexpr (std::is_same_v<T, bool>) {
                lua_pushboolean(L, held);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                lua_pushinteger(L, static_cast<lua_Integer>(held));
            } else if constexpr (std::is_same_v<T, double>) {
                lua_pushnumber(L, held);
            } else if constexpr (std::is_same_v<T, std::string>) {
                lua_pushlstring(L, held.data(), held.size());
            } else if constexpr (std::is_same_v<T, ScriptValue::Bytes>) {
                lua_pushlstring(L, reinterpret_cast<const char*>(held.data()), held.size());
            } else {
                // What remains is a reference to an engine object. A null one, or a VM without an
                // object cache, gives nil, so the argument count still holds.
                ObjectCache* cache = ObjectCache::get(L);
                if (held && cache)
                    cache->push(L, held.Raw());
                else
                    lua_pushnil(L);
            }
        },
        value.Value());
}

int PushValues(lua_State* L, const ScriptArgs& args) {
    luaL_checkstack(L, static_cast<int>(args.size()) + 1, "too many arguments for a script call");
    for (const ScriptValue& value : args) PushValue(L, value);
    return static_cast<int>(args.size());
}

/// Runs one registration in protected mode: a script error or a C++ failure in it is logged with a
/// traceback, and the registrations after it still run.
void Register(lua_State* L, ScriptRegistration registration) {
    lua_pushcfunction(L, [](lua_State* vm) -> int {
        auto run = reinterpret_cast<ScriptRegistration>(lua_touserdata(vm, 1));
        lua_settop(vm, 0);
        // Carries the message out of the catch block: what() ends with the exception, and the Lua
        // error is raised only after the handler has been left.
        std::string failure;
        try {
            run(vm);
            return 0;
        } catch (const std::exception& error) {
            failure = error.what();
        }
        return luaL_error(vm, "%s", failure.c_str());
    });
    lua_pushlightuserdata(L, reinterpret_cast<void*>(registration));
    LuaState::Call(L, 1, 0);
}

}  // namespace

ScriptServerSettings& ScriptServerSettings::Get() {
    return kiln::ProcessState<ScriptServerSettings>::Get();
}

// The name replaces {0}, so "game.main" yields require('game.main'); fmt would read a further
// brace in the template as a field. Since pcall catches a failing require, the chunk itself still
// succeeds and start() goes on to look up the entries.
std::string BootChunk(std::string_view main) {
    return fmt::format(
        "\r\nlocal function init()\r\n    local main = require('{0}')\r\nend\r\nlocal ok, msg = "
        "pcall(init)\r\nlog('lua start', ok, msg)\r\n",
        main);
}

LuaSvr::LuaSvr(std::string main, LuaHost* host) : host(host) {
    const ScriptServerSettings& settings = ScriptServerSettings::Get();
    // No destructor runs for an object whose constructor throws, so the catch below calls end()
    // itself to remove the event handlers and close the VM.
    try {
        luaState = std::make_unique<LuaState>(settings.vm);
        lua_State* L = luaState->L();

        const auto began = std::chrono::steady_clock::now();
        const ScriptRegistrations& phases = settings.registrations;
        for (const auto* phase : {&phases.init, &phases.manually, &phases.kiln, &phases.manuallyLater})
            for (ScriptRegistration registration : *phase) Register(L, registration);
        // IsAlive, Instantiate and Destroy are the engine-object type's, so they follow its registration.
        Register(L, &LuaBindUtils::RegGlobalFunc);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        kiln::debug::Log(fmt::format("检查完毕 耗时{}s", took.count()));

        if (host) tickKey = host->updateEvent.Add([this] { tick(); });
        start(BootChunk(main));

        // errorReported is still 0 here, so one value left behind gives a top of 1 and is logged.
        // The height found is then kept in the field.
        if (lua_gettop(L) != errorReported)
            Log::KilnError("Some function not remove temp value from lua stack. You should fix it.");
        errorReported = lua_gettop(L);
    } catch (const std::exception&) {
        end();
        throw;
    }
}

LuaSvr::~LuaSvr() {
    end();
}

void LuaSvr::start(const std::string& text) {
    InitGameEnv();
    kiln::debug::Log("luasvr start 1");
    // Listening begins before the boot chunk. Until the loop below has stored hbr_lua_on_error,
    // luaOnError is invalid and CallEntry drops the call.
    errorKey = LuaState::luaErrorEvent().Add(
        [this](lua_State* l, std::string_view message) { luaErrorDispatcher(l, message); });
    luaState->doString(text);

    lua_State* L = luaState->L();
    LuaFunction* entries[] = {&luaInit,    &luaUpdate,  &luaLateUpdate,     &luaNotify,
                              &luaDestroy, &luaOnError, &luaOnHostsideError};
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        const int type = lua_getglobal(L, entryNames[i]);
        if (type == LUA_TFUNCTION) {
            *entries[i] = LuaFunction(L, -1);
        } else if (type != LUA_TNIL) {
            lua_pop(L, 1);
            throw LuaException(fmt::format("the script global {} is a {}, not a function", entryNames[i],
                                           lua_typename(L, type)));
        } else if (entries[i] != &luaDestroy) {
            // A missing entry stops nothing: its LuaFunction stays empty and CallEntry skips it.
            // hbr_lua_destroy may be absent without a log line.
            Log::KilnError(fmt::format("the scripts define no entry function {}", entryNames[i]));
        }
        lua_pop(L, 1);
    }
}

void LuaSvr::InitGameEnv() {
    luaState->doString("GAME_ENV = {}");
    const GlobalState& global = HbrGlobal::State();
    if (global.CfgDataPath && !global.CfgDataPath->empty()) SetGameEnv("config_path", *global.CfgDataPath);
    SetGameEnv("USE_FILE_CTABLE", 1);
    SetGameEnv("AUDIO_GC", 1);
    SetGameEnv("LOG_UPLOAD", 1);
    // The quotes pick the string overload: scripts read "2" as a string, unlike the integers
    // above.
    SetGameEnv("APP_VERSION", "2");
    if (global.SpbPath && !global.SpbPath->empty()) SetGameEnv("spb_path", *global.SpbPath);
}

void LuaSvr::SetGameEnv(const char* key, std::string_view value) {
    lua_State* L = luaState->L();
    // When GAME_ENV is no longer a table the write is skipped. lua_setfield consumes the value, so
    // one pop fits both cases.
    if (lua_getglobal(L, "GAME_ENV") == LUA_TTABLE) {
        lua_pushlstring(L, value.data(), value.size());
        lua_setfield(L, -2, key);
    }
    lua_pop(L, 1);
}

void LuaSvr::SetGameEnv(const char* key, int value) {
    lua_State* L = luaState->L();
    if (lua_getglobal(L, "GAME_ENV") == LUA_TTABLE) {
        lua_pushinteger(L, value);
        lua_setfield(L, -2, key);
    }
    lua_pop(L, 1);
}

// A closed VM, another thread or a missing function skips the call without throwing. The thread
// test must precede L(), which throws off the main thread. A script error ends inside
// LuaState::Call, while an exception from `push` passes on to the caller once the stack is back at
// `top`.
template <class Push>
void LuaSvr::CallEntry(const LuaFunction& function, lua_State* on, Push&& push) {
    if (!luaState || !luaState->IsOpen()) return;
    if (!luaState->isMainThread()) {
        Log::KilnError("Can't call lua function in bg thread");
        return;
    }
    if (!function.IsValid()) return;
    lua_State* L = on ? on : luaState->L();
    const int top = lua_gettop(L);
    try {
        function.Push(L);
        if (!lua_isfunction(L, -1)) throw LuaException("Call invalid function.");
        const int count = push(L);
        LuaState::Call(L, count, 0);
    } catch (const std::exception&) {
        lua_settop(L, top);
        throw;
    }
    lua_settop(L, top);
}

void LuaSvr::OnScriptInit(const ScriptArgs& args) {
    CallEntry(luaInit, nullptr, [&](lua_State* L) {
        // The context itself comes first; scripts reach its members through its registered type.
        ObjectCache* cache = ObjectCache::get(L);
        // This shared_ptr has an address but no owner, so releasing the handle never deletes the
        // context. end() closes the VM before the context is gone.
        if (cache && cache->metatableFor(typeid(LuaSvr)))
            cache->pushValue(L, std::shared_ptr<void>(std::shared_ptr<void>(), this), typeid(LuaSvr));
        else
            lua_pushnil(L);
        return 1 + PushValues(L, args);
    });
}

void LuaSvr::OnUpdate(float deltaTime) {
    CallEntry(luaUpdate, nullptr, [&](lua_State* L) {
        lua_pushnumber(L, static_cast<lua_Number>(deltaTime));
        return 1;
    });
    if (luaState && luaState->IsOpen()) luaState->checkRef();
}

void LuaSvr::OnLateUpdate() {
    CallEntry(luaLateUpdate, nullptr, [](lua_State*) { return 0; });
}

void LuaSvr::OnEnd() {
    end();
}

void LuaSvr::gc() {
    if (luaState && luaState->IsOpen()) luaState->gc();
}

void LuaSvr::gcOneStep() {
    if (luaState && luaState->IsOpen()) luaState->gcOneStep();
}

void LuaSvr::Notify(const ScriptArgs& args) {
    CallEntry(luaNotify, nullptr, [&](lua_State* L) { return PushValues(L, args); });
}

void LuaSvr::NotifyHostsideError(std::string_view text) {
    CallEntry(luaOnHostsideError, nullptr, [&](lua_State* L) {
        lua_pushlstring(L, text.data(), text.size());
        return 1;
    });
}

void LuaSvr::tick() {
    if (luaState && luaState->IsOpen()) luaState->checkRef();
}

void LuaSvr::luaErrorDispatcher(lua_State* l, std::string_view text) {
    // The event is shared by every VM, so errors of another one are filtered out. get() maps a
    // coroutine to its owning state.
    if (!luaState || LuaState::get(l) != luaState.get()) return;
    // The call runs on the thread that raised it, which may be a coroutine of the VM.
    CallEntry(luaOnError, l, [&](lua_State* L) {
        lua_pushlstring(L, text.data(), text.size());
        return 1;
    });
}

void LuaSvr::end() {
    if (!luaState) return;
    // The script's destroy function runs first, while the VM and the references still stand. Its
    // exceptions stop here, because one that escaped the destructor would terminate the process.
    if (luaState->IsOpen() && luaDestroy.IsValid()) {
        try {
            CallEntry(luaDestroy, nullptr, [](lua_State*) { return 0; });
        } catch (const std::exception& error) {
            Log::KilnError(error.what());
        }
    }
    if (errorKey) LuaState::luaErrorEvent().Remove(std::exchange(errorKey, 0));
    if (host && tickKey) host->updateEvent.Remove(std::exchange(tickKey, 0));
    // The references are dropped while the VM is still open; Close() turns those that are left
    // inert.
    for (LuaFunction* entry :
         {&luaInit, &luaUpdate, &luaLateUpdate, &luaNotify, &luaDestroy, &luaOnError, &luaOnHostsideError})
        *entry = LuaFunction();
    luaState->Close();
    luaState.reset();
}

}  // namespace hbr
