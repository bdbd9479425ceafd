#pragma once
// The script server: the context that runs the game's scripts. Made, it sets up a VM (modules, global
// functions, script source), registers every bound type, fills GAME_ENV, requires the main module and
// looks up the seven entry functions; the context operations then call them.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/lua_ref.h"
#include "host/lua_state.h"
#include "host/script_context.h"

namespace hbr {

class LuaHost;

/// The registrations of a new VM, in their phases: the base type tables first, then the hand-written
/// bindings, the engine and own types, and the late hand-written ones. The player hands them over.
struct ScriptRegistrations {
    std::vector<ScriptRegistration> init;
    std::vector<ScriptRegistration> manually;
    std::vector<ScriptRegistration> kiln;
    std::vector<ScriptRegistration> manuallyLater;
};

/// How every script server of the process is set up.
struct ScriptServerSettings {
    ScriptRegistrations registrations;
    LuaState::Setup vm;

    static ScriptServerSettings& Get();
};

class LuaSvr final : public ScriptContext {
public:
    /// Sets up and starts the scripts of module `main`. Throws LuaException when a global of an entry
    /// function's name is no function: then nothing of it stays.
    LuaSvr(std::string main, LuaHost* host);
    ~LuaSvr() override;
    LuaSvr(const LuaSvr&) = delete;
    LuaSvr& operator=(const LuaSvr&) = delete;

    void OnScriptInit(const ScriptArgs& args) override;
    void OnUpdate(float deltaTime) override;
    void OnLateUpdate() override;
    void OnEnd() override;
    void gc() override;
    void Notify(const ScriptArgs& args) override;
    void gcOneStep();

    /// Hands a host-side error text to hbr_lua_on_hostside_error.
    void NotifyHostsideError(std::string_view text);
    void SetGameEnv(const char* key, std::string_view value);
    void SetGameEnv(const char* key, int value);
    /// Releases the script references given up on other threads.
    void tick();

    /// The VM; null once ended.
    lua_State* LuaVM() const { return luaState ? luaState->L() : nullptr; }
    LuaState* State() const { return luaState.get(); }

private:
    struct Entry;
    void start(const std::string& text);
    void InitGameEnv();
    void end();
    void luaErrorDispatcher(lua_State* l, std::string_view text);
    /// Calls an entry function with the values that `push` leaves on the stack.
    template <class Push>
    void CallEntry(const LuaFunction& function, lua_State* on, Push&& push);

    std::unique_ptr<LuaState> luaState;
    LuaHost* host;
    int errorReported = 0;
    int tickKey = 0;
    int errorKey = 0;
    LuaFunction luaInit, luaUpdate, luaLateUpdate, luaNotify, luaDestroy, luaOnError, luaOnHostsideError;
};

/// The text run to start the scripts: requires `main` inside pcall and logs the outcome.
std::string BootChunk(std::string_view main);

}  // namespace hbr
