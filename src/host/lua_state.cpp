/*
 * Creates script VMs, fills their globals, points them at packed or folder scripts and runs chunks
 * with failures logged. The constructor registers the native modules and the object cache, then
 * runs init through Call, so a Lua error there is logged instead of escaping. A process-wide table
 * maps each VM to its LuaState and remembers the main one. The logging, import and file functions
 * given to scripts turn C++ exceptions into script errors through Guarded. Methods that reach the
 * VM through L() throw on another thread or after closing.
 */
#include "host/lua_state.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "host/lua_aux.h"
#include "host/object_cache.h"
#include "host/script_package_loader.h"
#include "kiln/core/application.h"
#include "kiln/core/process_state.h"
#include "native/kiln_vq.h"
#include "services/global/hbr_global.h"
#include "services/log.h"
#include "services/lua_utils.h"

namespace hbr {
namespace {

// Shared by the whole process. The map is keyed by the main thread of a VM, so a coroutine has to
// be resolved to that thread before it can be found.
struct States {
    std::unordered_map<lua_State*, LuaState*> statemap;
    LuaState* main = nullptr;
    LuaState::ErrorEvent luaErrorEvent;
};

States& AllStates() {
    return kiln::ProcessState<States>::Get();
}

/// Runs a host function body; a C++ failure becomes a script error with its text, so none crosses the
/// VM untranslated. Lua's own errors are no std::exception and pass through as they are.
template <class Body>
int Guarded(lua_State* L, Body&& body) {
    // The text is copied out of the handler because error.what() does not outlive the exception,
    // and the script error is raised only after the catch block has finished.
    std::string failure;
    try {
        return body();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    return luaL_error(L, "%s", failure.c_str());
}

/// The arguments turned into texts by the global tostring and joined with four spaces.
std::string JoinArguments(lua_State* L) {
    // The count is taken before anything is pushed, so the temporary values above the arguments
    // are not joined as well.
    const int count = lua_gettop(L);
    std::string joined;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) joined += "    ";
        lua_getglobal(L, "tostring");
        std::size_t length = 0;
        const char* text = nullptr;
        if (lua_isfunction(L, -1)) {
            lua_pushvalue(L, i);
            lua_call(L, 1, 1);
            text = lua_tolstring(L, -1, &length);
        } else {
            // If scripts have replaced the global tostring with something that is no function,
            // Lua's own conversion is used. Both branches leave exactly one value on the stack,
            // which the pop at the end of the loop removes.
            lua_pop(L, 1);
            text = luaL_tolstring(L, i, &length);
        }
        // A tostring that returns neither a string nor a number gives null here: the argument adds
        // no text, but its separator stays.
        if (text) joined.append(text, length);
        lua_pop(L, 1);
    }
    return joined;
}

// Sink and prefix are template arguments, so each pair is a plain C function that needs no
// upvalues. For example, log(1, 2) writes "[LOG] -> 1    2".
template <void (*Sink)(std::string_view), const char* Prefix>
int LogFunction(lua_State* L) {
    return Guarded(L, [&] {
        Sink(Prefix + JoinArguments(L));
        return 0;
    });
}

// Named arrays with static storage, because a string literal cannot be a template argument.
constexpr char noPrefix[] = "";
constexpr char logPrefix[] = "[LOG] -> ";
constexpr char debugPrefix[] = "[DEBUG]-> ";
constexpr char warnPrefix[] = "[WARN]-> ";

void TraceSink(std::string_view text) {
    Log::Line(text);
}

// Takes the place of the standard print: its arguments are dropped and nothing is written.
int Print(lua_State*) {
    return 0;
}

int LogError(lua_State* L) {
    return Guarded(L, [&] {
        const std::string text = JoinArguments(L);
        LuaState::ErrorEvent& event = LuaState::luaErrorEvent();
        // Handlers get the joined text before it is logged. An exception from one becomes a script
        // error through Guarded, and the logging call below is then not reached.
        if (event.HasHandler()) event.Raise(L, text);
        pluaX_logError(L, text);
        return 0;
    });
}

// Ends Pcall both directly and as the continuation that Lua calls with LUA_YIELD after a yield. On
// failure the error value is on top and is returned behind false; on success the whole stack is
// the result.
int FinishPcall(lua_State* L, int status, lua_KContext extra) {
    if (status != LUA_OK && status != LUA_YIELD) {
        lua_pushboolean(L, 0);
        lua_pushvalue(L, -2);
        return 2;
    }
    return lua_gettop(L) - static_cast<int>(extra);
}

/// pcall without a message handler; it may yield inside a coroutine, as the standard one can.
int Pcall(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // The true goes below the function and so is already the first result on success. For pcall(f,
    // 1, 2) the top is then 4, which gives two arguments; if f returns 7, the stack holds true and
    // 7, and two values are returned.
    lua_pushboolean(L, 1);
    lua_insert(L, 1);
    const int status = lua_pcallk(L, lua_gettop(L) - 2, LUA_MULTRET, 0, 0, FinishPcall);
    return FinishPcall(L, status, 0);
}

int Import(lua_State* L) {
    const std::string path = luaL_checkstring(L, 1);
    return Guarded(L, [&] {
        lua_pushglobaltable(L);
        std::size_t start = 0;
        // Descends one name at a time, with only the current table kept on the stack. For "a.bc"
        // the first step is "a" (start 0, dot 1), the second "bc" (start 2, dot 4), and start 5
        // then ends the loop.
        while (start <= path.size()) {
            const std::size_t dot = std::min(path.find('.', start), path.size());
            const std::string step = path.substr(start, dot - start);
            lua_getfield(L, -1, step.c_str());
            if (!lua_istable(L, -1)) {
                LuaAux::pluaL_error(L, "expect {} is type table", step);
                return 0;
            }
            lua_remove(L, -2);
            start = dot + 1;
        }
        const int source = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, source)) {
            // The name is made from a copy of the key, since lua_next needs the original key
            // unchanged to go on.
            lua_pushvalue(L, -2);
            const std::string name = luaL_tolstring(L, -1, nullptr);
            lua_pop(L, 2);  // The text and the copied key.
            // A name already in use stops the import at that entry; globals set by earlier rounds
            // stay, and the order of lua_next is not specified.
            if (lua_getglobal(L, name.c_str()) != LUA_TNIL) {
                LuaAux::pluaL_error(L, "{} had existed, import can't overload it.", name);
                return 0;
            }
            lua_pop(L, 1);
            // This pops the value and leaves the key on top, as the next lua_next expects.
            lua_setglobal(L, name.c_str());
        }
        return 0;
    });
}

/// The developer folder's file of a module-style name.
std::string ScriptFile(std::string name) {
    for (char& c : name)
        if (c == '.') c = '/';
    const auto& folder = HbrGlobal::State().LuaScriptDataPath;
    // WorkPath already ends in a slash, so one is added only to a configured folder. With the
    // folder "dev", the name "ui.main" becomes "dev/ui/main.lua"; names are therefore given
    // without their extension.
    const std::string base = folder && !folder->empty() ? *folder + "/" : LuaState::WorkPath();
    return base + name + ".lua";
}

/// Pushes the compiled chunk of a developer script and answers 1, or logs and answers 0.
int LoadScriptFile(lua_State* L, const std::string& name) {
    const std::string file = ScriptFile(name);
    std::error_code missing;
    // The error_code overload answers false instead of throwing when the path cannot be examined.
    if (!std::filesystem::is_regular_file(file, missing)) {
        Log::KilnError("LuaLoader:Failed to load:" + file);
        return 0;
    }
    std::string text;
    std::string failure;
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream read;
        read << in.rdbuf();
        if (!in.good() && !in.eof()) failure = std::strerror(errno);
        text = read.str();
    }
    // A failed read is raised as a script error, whereas a missing file or one that does not
    // compile is logged and answered with 0.
    if (!failure.empty()) {
        Log::KilnError("--->> load File failed:" + failure);
        return luaL_error(L, "%s: %s", file.c_str(), failure.c_str());
    }
    if (luaL_loadbuffer(L, text.data(), text.size(), name.c_str()) != LUA_OK) {
        // Copied before the pop, because the pointer is only good while the message is on the
        // stack.
        const std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        LuaAux::pluaL_error(L, message);
        return 0;
    }
    return 1;
}

int DeveloperLoadfile(lua_State* L) {
    const std::string name = luaL_checkstring(L, 1);
    return Guarded(L, [&] { return LoadScriptFile(L, name); });
}

int DeveloperDofile(lua_State* L) {
    const std::string name = luaL_checkstring(L, 1);
    return Guarded(L, [&] {
        // Only the name stays below the chunk, so what lies above it after the run is returned:
        // with two results the top is 3, and 3 - 1 gives 2. The chunk also receives the name as
        // its argument.
        lua_settop(L, 1);
        if (!LoadScriptFile(L, name)) return 0;
        lua_pushvalue(L, 1);
        lua_pcall(L, 1, LUA_MULTRET, 0);
        return lua_gettop(L) - 1;
    });
}

// Lua calls this for an error raised outside any protected call, and aborts the process once it
// returns, so the log line is the last trace.
int Panic(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    Log::KilnError(std::string("------->>> lua state on panic:\t") + (message ? message : ""));
    return 0;
}

/// Statistics texts go to one file per minute in the data folder. The text comes from native code,
/// which a failure must not cross: it is logged.
void AppendStatistics(std::string_view text) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0, hence the additions. Numbers are not
    // padded and ".txt" fills the last placeholder, so a text from minute 7 goes to a name ending
    // in "_7_.txt".
    const std::string file = fmt::format("stat_{}_{}_{}_{}_{}_{}", local.tm_year + 1900, local.tm_mon + 1,
                                         local.tm_mday, local.tm_hour, local.tm_min, ".txt");
    try {
        LuaUtils::AppendFile(file, text);
    } catch (const std::exception& error) {
        Log::KilnError(error.what());
    }
}

}  // namespace

LuaState::LuaState(const Setup& setup) : mainThread(std::this_thread::get_id()) {
    lua_State* made = pluaX_newstate();
    lua_atpanic(made, Panic);
    plua_seterrlog(made, [](std::string_view text) { Log::KilnError(text); });
    set_log(made, AppendStatistics);
    States& states = AllStates();
    // Entered before the modules are registered and init runs, so LuaState::get can already
    // resolve this VM during those steps.
    states.statemap[made] = this;
    // The first state made while there is no main one takes that role; Close and the destructor
    // vacate it.
    if (!states.main) states.main = this;
    state = made;

    for (auto registerModule :
         {hbr_register_lpeg, hbr_register_sproto, hbr_register_lib, hbr_register_conf, hbr_register_socket,
          hbr_register_rc4, hbr_register_crypt, hbr_register_timer, hbr_register_buffer_queue,
          hbr_register_clonefunc, hbr_register_gnback, hbr_register_ctable, hbr_register_stat})
        registerModule(made);
    // Must come before any script value is referenced from the host, since a LuaRef made without a
    // cache stays empty.
    ObjectCache::make(made);

    // init runs inside a protected call, so a Lua error in it does not end in Panic. Both pointers
    // may travel as light userdata because the call is over before the constructor returns.
    lua_pushcfunction(made, [](lua_State* L) -> int {
        const auto* given = static_cast<const Setup*>(lua_touserdata(L, 1));
        static_cast<LuaState*>(lua_touserdata(L, 2))->init(*given);
        return 0;
    });
    lua_pushlightuserdata(made, const_cast<Setup*>(&setup));
    lua_pushlightuserdata(made, this);
    Call(made, 2, 0);
}

LuaState::~LuaState() {
    Close();
    // Close leaves a state that is not the main one open; nothing reaches its VM once this is gone.
    if (state) {
        ObjectCache::drop(state);
        lua_close(std::exchange(state, nullptr));
    }
    States& states = AllStates();
    // The entry is found by its value, as state is null by now and can no longer serve as the key.
    std::erase_if(states.statemap, [this](const auto& entry) { return entry.second == this; });
    if (states.main == this) states.main = nullptr;
}

void LuaState::init(const Setup& setup) {
    lua_State* L = state;
    // A failure of the host's own code here is logged like a script error, and the set-up goes on.
    try {
        luaL_openlibs(L);
        lua_pushlightuserdata(L, L);
        lua_setglobal(L, "__main_state");
        // Set after luaL_openlibs, because print and pcall replace the standard functions of those
        // names.
        const luaL_Reg globals[] = {
            {"print", Print},
            {"log", LogFunction<Log::KilnLine, logPrefix>},
            {"trace", LogFunction<TraceSink, noPrefix>},
            {"log_debug", LogFunction<Log::KilnLine, debugPrefix>},
            {"log_debug_t", LogFunction<Log::KilnLine, noPrefix>},
            {"log_error", LogError},
            {"log_warn", LogFunction<Log::KilnWarning, warnPrefix>},
            {"pcall", Pcall},
            {"import", Import},
        };
        for (const luaL_Reg& global : globals) {
            lua_pushcfunction(L, global.func);
            lua_setglobal(L, global.name);
        }

        const auto& folder = HbrGlobal::State().LuaScriptDataPath;
        // A configured folder wins over packed scripts: the package is used only when
        // IsPackedScript is set and the folder is unset or empty.
        if (HbrGlobal::State().IsPackedScript && (!folder || folder->empty()))
            SetUpPackedScripts(setup.packageKey);
        else
            SetUpScriptFolder();
    } catch (const std::exception& error) {
        LuaAux::pluaL_error(L, error.what());
    }
    lua_settop(L, 0);
}

void LuaState::SetUpPackedScripts(const PackageKey& key) {
    lua_State* L = state;
    // The key is turned into the text of a Lua chunk, which has to return a table with a load
    // function.
    const std::string chunk = ScriptPackageLoader(key);
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=ScriptPackageLoader") != LUA_OK) {
        LuaAux::pluaL_error(L, lua_tostring(L, -1));
        lua_pop(L, 1);
        return;
    }
    // A failed Call has already logged the error and taken everything off the stack, so nothing is
    // left to pop.
    if (!Call(L, 0, 1)) return;
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    // The chain's failure is logged with its traceback; no chain is registered then, and every look-up
    // answers that there is no script package.
    lua_getfield(L, -1, "load");
    lua_pushliteral(L, "LuaScript");
    const std::vector<std::string>& files = HbrGlobal::State().scriptData;
    lua_createtable(L, static_cast<int>(files.size()), 0);
    for (std::size_t i = 0; i < files.size(); ++i) {
        lua_pushlstring(L, files[i].data(), files[i].size());
        // Lua lists count from 1, so files[0] lands at index 1.
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    // Calls load("LuaScript", list). Function and arguments are gone afterwards whether it
    // succeeds or not, which leaves the loader's table for the pop below.
    Call(L, 2, 0);
    lua_pop(L, 1);
}

void LuaState::SetUpScriptFolder() {
    lua_State* L = state;
    const auto& folder = HbrGlobal::State().LuaScriptDataPath;
    const std::string scripts = folder && !folder->empty() ? *folder : "Assets/Resources/LuaScript";
    // The extension of native libraries is read from the package.cpath in force: an entry like
    // "./?.so;" gives "so", which is also the fallback. Both search paths are replaced, not
    // extended.
    static constexpr std::string_view paths =
        "local scripts, natives = ...\n"
        "local ext = string.match(package.cpath, '%?%.([^;]+);?') or 'so'\n"
        "package.path = scripts .. '/?.lua;' .. scripts .. '/?/init.lua'\n"
        "package.cpath = natives .. '/?.' .. ext\n";
    if (luaL_loadbuffer(L, paths.data(), paths.size(), "=ScriptFolder") != LUA_OK) {
        LuaAux::pluaL_error(L, lua_tostring(L, -1));
        lua_pop(L, 1);
    } else {
        // The folders are passed as arguments instead of being pasted into the chunk, so quotes or
        // backslashes in a path cannot change its meaning.
        lua_pushlstring(L, scripts.data(), scripts.size());
        lua_pushliteral(L, "Assets/Plugins/x64");
        Call(L, 2, 0);
    }
    // These replace the standard loadfile and dofile, and are set even when the path chunk above
    // failed.
    lua_pushcfunction(L, DeveloperLoadfile);
    lua_setglobal(L, "loadfile");
    lua_pushcfunction(L, DeveloperDofile);
    lua_setglobal(L, "dofile");
}

lua_State* LuaState::L() const {
    // The thread is checked before state is read, so a background caller gets this error whether
    // or not the VM is closed.
    if (!isMainThread()) throw LuaStateError("Can't access lua in bg thread");
    if (!state) throw LuaStateError("LuaState had been destroyed, can't used yet");
    return state;
}

bool LuaState::Call(lua_State* L, int nargs, int nresults) {
    // With a top of 5 and two arguments the function sits at 3. The handler is inserted there and
    // moves the function to 4; removing it afterwards puts results where the function was, as with
    // a plain lua_call.
    const int function = lua_gettop(L) - nargs;
    lua_pushcfunction(L, errorReport);
    lua_insert(L, function);
    const int status = lua_pcall(L, nargs, nresults, function);
    lua_remove(L, function);
    if (status == LUA_OK) return true;
    lua_pop(L, 1);
    return false;
}

// Runs as the message handler, before the stack unwinds, so the traceback still shows where the
// error arose. luaL_tolstring also copes with error values that are no strings.
int LuaState::errorReport(lua_State* L) {
    std::size_t length = 0;
    const char* message = luaL_tolstring(L, 1, &length);
    luaL_traceback(L, L, message, 1);
    std::size_t tracedLength = 0;
    const char* traced = lua_tolstring(L, -1, &tracedLength);
    try {
        Log::KilnError(std::string_view(traced, tracedLength));
    } catch (const std::exception&) {
        // An error handler's failure must not replace the script's own error.
    }
    // Only the original error value is left and returned, so the traceback goes to the log but not
    // to the caller.
    lua_settop(L, 1);
    return 1;
}

bool LuaState::doString(std::string_view text) {
    lua_State* vm = L();
    const int top = lua_gettop(vm);
    // A chunk that does not compile is logged without a traceback, one that fails while running is
    // logged by Call with one, and both answer false. Results of the chunk are discarded.
    if (luaL_loadbuffer(vm, text.data(), text.size(), "tmp buffer") != LUA_OK) {
        Log::KilnError(lua_tostring(vm, -1) ? lua_tostring(vm, -1) : "tmp buffer does not compile");
        lua_settop(vm, top);
        return false;
    }
    const bool ran = Call(vm, 0, 0);
    lua_settop(vm, top);
    return ran;
}

LuaRef LuaState::getObject(const char* name) {
    lua_State* vm = L();
    lua_getglobal(vm, name);
    // The reference takes its own registry slot, so the stack copy can be popped. A global that is
    // nil gives an empty reference.
    LuaRef value(vm, -1);
    lua_pop(vm, 1);
    return value;
}

void LuaState::checkRef() {
    // References dropped on other threads are only queued, and their values stay in the registry
    // until this drain.
    if (ObjectCache* cache = ObjectCache::get(L())) cache->life->DrainReleases();
}

void LuaState::gc() {
    lua_State* vm = L();
    if (ObjectCache* cache = ObjectCache::get(vm)) cache->gcAll(vm);
}

std::size_t LuaState::CollectAll() {
    lua_State* vm = L();
    lua_gc(vm, LUA_GCCOLLECT, 0);
    // Lua reports whole kilobytes and the remaining bytes separately: 3 and 200 make 3 * 1024 +
    // 200 = 3272 bytes.
    return static_cast<std::size_t>(lua_gc(vm, LUA_GCCOUNT, 0)) * 1024 +
           static_cast<std::size_t>(lua_gc(vm, LUA_GCCOUNTB, 0));
}

void LuaState::gcOneStep() {
    lua_State* vm = L();
    if (ObjectCache* cache = ObjectCache::get(vm)) cache->gcOneStep(vm);
}

void LuaState::Close() {
    States& states = AllStates();
    // Does nothing for a state that is already closed or is not the main one; the destructor
    // closes the latter.
    if (!state || states.main != this) return;
    Log::Line("Finalizing Lua State.");
    lua_State* closing = state;
    // Cleared before lua_close, so host code reached from finalisers gets an exception from L()
    // instead of a VM that is being torn down.
    state = nullptr;
    // The finaliser is detached first: handles that the close collects find no cache.
    ObjectCache::drop(closing);
    lua_close(closing);
    states.statemap.clear();
    states.main = nullptr;
}

LuaState* LuaState::get(lua_State* L) {
    States& states = AllStates();
    if (auto found = states.statemap.find(L); found != states.statemap.end()) return found->second;
    // A thread of the VM: its main thread is the state's handle.
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State* mainThread = lua_tothread(L, -1);
    lua_pop(L, 1);
    auto found = states.statemap.find(mainThread);
    // Null tells the caller that neither the thread nor its VM's main thread is listed.
    return found == states.statemap.end() ? nullptr : found->second;
}

LuaState* LuaState::main() {
    return AllStates().main;
}

LuaState::ErrorEvent& LuaState::luaErrorEvent() {
    // The event belongs to the process, not to a VM: Close leaves it alone, so its handlers also
    // serve states made later.
    return AllStates().luaErrorEvent;
}

std::string LuaState::WorkPath() {
    // The trailing slash matters, because ScriptFile appends the script name directly.
    return kiln::Application::persistentDataPath() + "/Resources/LuaScript/";
}

}  // namespace hbr
