#pragma once
// The script VM of the host: made on the main thread with the native library's modules, its object
// cache and the host's global functions, and with its script source set up (the package chain of the
// boot, or the developer script folder). Only the main thread may reach the VM.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/lua_ref.h"
#include "services/multicast_event.h"

struct lua_State;

namespace hbr {

/// A registration of script-facing functions or types, run once per VM.
using ScriptRegistration = void (*)(lua_State* L);

/// The 8-byte key that unseals the index of a script package.
using PackageKey = std::array<std::uint8_t, 8>;
/// The key of the game's own packages, until a setting names another.
inline constexpr PackageKey DefaultPackageKey{0x68, 0x62, 0x72, 0x2d, 0x67, 0x6e, 0x62, 0x31};

/// A VM failure of the host's own making (a closed state, the wrong thread).
class LuaStateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LuaState {
public:
    /// How a new VM is set up.
    struct Setup {
        PackageKey packageKey = DefaultPackageKey;  ///< Unseals the script packages.
    };

    /// (VM, text) of every log_error call; the VM is the state the call was made on.
    using ErrorEvent = MulticastEvent<lua_State*, std::string_view>;

    explicit LuaState(const Setup& setup);
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    /// The VM. Throws LuaStateError on another thread than the one that made it, and once closed.
    lua_State* L() const;
    bool isMainThread() const { return std::this_thread::get_id() == mainThread; }
    bool IsOpen() const { return state != nullptr; }

    /// Compiles `text` as the chunk "tmp buffer" and runs it; a compile error is logged, a run-time
    /// error is logged with a traceback. Answers whether it ran.
    bool doString(std::string_view text);
    /// The value of a global, held by reference (empty for nil).
    LuaRef getObject(const char* name);
    /// Releases the script references that host objects gave up on other threads.
    void checkRef();
    /// A full release pass of the object cache; one bounded step of it.
    void gc();
    void gcOneStep();
    /// Collects all of the VM's garbage and answers how many bytes it still holds.
    std::size_t CollectAll();
    /// Closes the VM when this is the main state: script references held elsewhere turn inert.
    void Close();

    /// Calls the function below `nargs` arguments on the stack of `L` in protected mode, with the error
    /// report as handler; leaves `nresults` results and answers true, or leaves nothing and answers false.
    static bool Call(lua_State* L, int nargs, int nresults);
    /// The message handler of every protected call the host makes: logs the error with a traceback.
    static int errorReport(lua_State* L);

    /// The state that owns a VM (or one of its threads); null when none does.
    static LuaState* get(lua_State* L);
    /// The first state made and not yet closed.
    static LuaState* main();
    static ErrorEvent& luaErrorEvent();
    /// Where developer scripts are read without a developer script folder: the data folder's
    /// "Resources/LuaScript/".
    static std::string WorkPath();

private:
    void init(const Setup& setup);
    void SetUpPackedScripts(const PackageKey& key);
    void SetUpScriptFolder();

    lua_State* state = nullptr;
    std::thread::id mainThread;
};

}  // namespace hbr
