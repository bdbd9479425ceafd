/*
 * Drives the script host with small Lua scripts and judges it chiefly by the log they leave. The
 * usual path supplies scripts through DeveloperScripts or UsePackages, starts the host with Stage,
 * lets it run with Frames and searches LogText. PackedScripts builds package chains for the same
 * path, while the last two tests also work on the Lua state directly. In expected texts the tabs
 * around a channel name pin the channel, a closing line break pins the end of the entry, and
 * script arguments are joined by four spaces.
 */
#include <thread>

#include <lua.hpp>

#include "kiln/core/application.h"
#include "kiln/core/object.h"
#include "native/vm_context.h"
#include "script_host_fixture.h"

namespace hbr::test {
namespace {

// A plain substring search, so an expectation without a channel or a line break leaves those open.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(ScriptHost, TheGlobalLogFunctionsJoinTheirArgumentsAndWriteTheirChannels) {
    DeveloperScripts({{"main.lua", std::string(recordingMain) + R"(
log('x')
log()
print('printed text')
trace('traced', 2)
log_debug('d', true)
log_debug_t('dt', 1.5)
log_warn('w', {} ~= nil)
log_error('a', 1, nil)
)"}});
    Stage();
    Frames(1);
    const std::string text = LogText();
    EXPECT_TRUE(Has(text, "\tLog\t[LOG] -> x\r\n"));
    // A call without arguments still writes an entry, with the prefix alone.
    EXPECT_TRUE(Has(text, "\tLog\t[LOG] -> \r\n"));
    EXPECT_FALSE(Has(text, "printed text"));
    // trace and log_debug_t write to the Log channel without a prefix, unlike log and log_debug.
    EXPECT_TRUE(Has(text, "\tLog\ttraced    2\r\n"));
    EXPECT_TRUE(Has(text, "\tLog\t[DEBUG]-> d    true\r\n"));
    EXPECT_TRUE(Has(text, "\tLog\tdt    1.5\r\n"));
    EXPECT_TRUE(Has(text, "\tWarning\t[WARN]-> w    true\r\n"));
    // log_error before the entry functions are known reaches the error log only.
    EXPECT_TRUE(Has(text, "\tError\ta    1    nil\r\n")) << text;
}

// The script reports its errors from update, once the entry functions are defined, and its `done`
// flag keeps the second frame from reporting them again. Counting exactly one call each therefore
// checks that a single log_error is not delivered twice.
TEST_F(ScriptHost, LogErrorReachesTheErrorEntryOnceAlsoFromACoroutine) {
    DeveloperScripts({{"main.lua", std::string(recordingMain) + R"(
local done = false
function hbr_lua_update()
    if done then return end
    done = true
    log_error('a', 1, nil)
    local co = coroutine.wrap(function(ctx)
        log_error('from coroutine')
        coroutine.yield()
        log('coroutine resumed')
    end)
    co()
    co()
end
)"}});
    Stage();
    Frames(2);
    const std::string text = LogText();
    EXPECT_EQ(Count(text, "call on_error    a    1    nil"), 1) << text;
    EXPECT_EQ(Count(text, "call on_error    from coroutine"), 1);
    EXPECT_TRUE(Has(text, "\tError\ta    1    nil\r\n"));
    // The first co() stops at the yield after log_error, and the second must run on to this text,
    // so reporting an error may not leave the coroutine unusable.
    EXPECT_TRUE(Has(text, "coroutine resumed"));
}

// The coroutine yields from inside a pcall. A C function that called its argument without a
// continuation would fail there with an error about yielding across a C-call boundary.
TEST_F(ScriptHost, BindingsAndThePcallOfTheHostWorkInsideCoroutines) {
    DeveloperScripts({{"main.lua", std::string(recordingMain) + R"(
function hbr_lua_init(ctx)
    local co = coroutine.wrap(function()
        ctx:gc_one_step()
        ctx:gc()
        local ok, value = pcall(function() return coroutine.yield('paused') + 1 end)
        log('pcall across yield', ok, value)
    end)
    log('coroutine', co())
    co(41)
    log('dot call', pcall(ctx.gc, 5))
end
)"}});
    Stage();
    Frames(1);
    const std::string text = LogText();
    EXPECT_TRUE(Has(text, "[LOG] -> coroutine    paused")) << text;
    // co(41) makes the yield return 41, and the function adds 1, so the interrupted pcall finishes
    // with true and 42.
    EXPECT_TRUE(Has(text, "[LOG] -> pcall across yield    true    42"));
    // A call whose first argument is no server handle is reported, and returns nothing.
    EXPECT_TRUE(Has(text, "expect self, but get null"));
    // The line break straight after "true" shows that pcall passed on no values from the call.
    EXPECT_TRUE(Has(text, "[LOG] -> dot call    true\r\n"));
}

TEST_F(ScriptHost, PcallAndImportFollowTheirRules) {
    DeveloperScripts({{"main.lua", std::string(recordingMain) + R"(
log('pcall number', pcall(pcall, 5))
log('pcall sum', pcall(function(a, b) return a + b end, 1, 2))
log('pcall error', pcall(error, 'oops'))
log('pcall table error', type(select(2, pcall(error, {}))))
lib = { sub = { alpha = 1 } }
import('lib.sub')
log('imported', alpha)
taken = 0
clash = { taken = 2 }
import('clash')
log('taken stays', taken)
import('lib.nope')
log('import number', pcall(import, {}))
)"}});
    Stage();
    Frames(1);
    const std::string text = LogText();
    // The inner pcall raises an argument error for a value that is no function, and the outer one
    // catches it. Lua's own pcall would instead return true, false and a message here.
    EXPECT_TRUE(Has(text, "[LOG] -> pcall number    false    bad argument #1 to 'pcall'")) << text;
    EXPECT_TRUE(Has(text, "[LOG] -> pcall sum    true    3"));
    // No script position stands before "oops", because error is called by pcall directly and not
    // from a line of Lua.
    EXPECT_TRUE(Has(text, "[LOG] -> pcall error    false    oops"));
    // select(2, ...) skips the status, so this shows that an error value which is a table stays a
    // table instead of becoming text.
    EXPECT_TRUE(Has(text, "[LOG] -> pcall table error    table"));
    // import makes the fields of the named table global, so `alpha` is read without its `lib.sub`
    // prefix.
    EXPECT_TRUE(Has(text, "[LOG] -> imported    1"));
    EXPECT_TRUE(Has(text, "taken had existed, import can't overload it."));
    // The global was 0 and the imported field 2. Zero counts as an existing value, so the global
    // wins and the clash is only logged.
    EXPECT_TRUE(Has(text, "[LOG] -> taken stays    0"));
    // A name that leads to no table is logged and not raised: the script runs on to its next line.
    EXPECT_TRUE(Has(text, "expect nope is type table"));
    // The argument is a table, which cannot be a name, and this does raise an error, caught by the
    // pcall around import.
    EXPECT_TRUE(Has(text, "[LOG] -> import number    false    bad argument #1 to 'import'"));
}

TEST_F(ScriptHost, GameEnvHoldsItsSettings) {
    // Set before Stage, because the script reads GAME_ENV.config_path while it loads.
    HbrGlobal::State().CfgDataPath = "cfg/here";
    DeveloperScripts({{"main.lua", std::string(recordingMain) + R"(
log('env', math.type(GAME_ENV.AUDIO_GC), GAME_ENV.AUDIO_GC, type(GAME_ENV.APP_VERSION), GAME_ENV.APP_VERSION,
    GAME_ENV.USE_FILE_CTABLE, GAME_ENV.LOG_UPLOAD, GAME_ENV.config_path, GAME_ENV.spb_path)
)"}});
    Stage();
    Frames(1);
    // The types are logged beside the values because the text alone would not tell the string "2"
    // from the number 2, nor show that AUDIO_GC is an integer. spb_path is expected to be nil.
    EXPECT_TRUE(Has(LogText(), "[LOG] -> env    integer    1    string    2    1    1    cfg/here    nil"));
}

TEST_F(ScriptHost, DeveloperFilesLoadByModuleName) {
    DeveloperScripts({{"main.lua", std::string(recordingMain) + R"(
log('dofile', dofile('lib.util'))
log('loadfile', loadfile('lib.util')())
log('missing', loadfile('lib.none'))
log('broken', loadfile('lib.broken'))
log('required', require('lib.util'))
)"},
                      {"lib/util.lua", "return 'util', 7\n"},
                      {"lib/broken.lua", "return +\n"}});
    Stage();
    Frames(1);
    const std::string text = LogText();
    // The dots of a module name become folders, so 'lib.util' is LuaScript/lib/util.lua. Both
    // values that the file returns come through.
    EXPECT_TRUE(Has(text, "[LOG] -> dofile    util    7")) << text;
    EXPECT_TRUE(Has(text, "[LOG] -> loadfile    util    7"));
    EXPECT_TRUE(Has(text, "LuaLoader:Failed to load:" + (folder.Path() / "LuaScript/lib/none.lua").string()));
    // For developer files a failed loadfile returns nothing at all, so the label is followed by
    // the line break. The packed case below returns nil and a text instead.
    EXPECT_TRUE(Has(text, "[LOG] -> missing\r\n"));
    EXPECT_TRUE(Has(text, "lib.broken\"]:1: unexpected symbol"));
    EXPECT_TRUE(Has(text, "[LOG] -> broken\r\n"));
    // There is no line break in this expectation, so further values returned by require are left
    // open.
    EXPECT_TRUE(Has(text, "[LOG] -> required    util"));
}

// Builds a chain of two packages: versions 0 to 3 as the base, and 3 to 5 as the patch on top of
// it.
class PackedScripts : public ScriptHost {
protected:
    vq::gnb::PackageSource Base(vq::gnb::ScriptFiles files) {
        // The files are kept in the fixture because Patch points to them. Call Base first; a later
        // call changes what patches already described refer to.
        baseFiles = std::move(files);
        return {.fromVersion = 0, .toVersion = 3, .key = DefaultPackageKey, .files = baseFiles};
    }
    vq::gnb::PackageSource Patch(vq::gnb::ScriptFiles files) {
        // `older` is a pointer to the member, so a patch source must not outlive the fixture.
        return {.fromVersion = 3,
                .toVersion = 5,
                .key = DefaultPackageKey,
                .files = std::move(files),
                .older = &baseFiles};
    }
    vq::gnb::ScriptFiles baseFiles;
};

// The entry functions are empty stubs; the logs at the end run while the file loads. The view is
// asked for as 'UI.MainView' and 'ui.mainview' but stored as ui/MainView.lua, so both lookups must
// disregard case.
const char* packedMain = R"(
function hbr_lua_update() end
function hbr_lua_late_update() end
function hbr_lua_init() end
function hbr_lua_notify() end
function hbr_lua_on_error() end
function hbr_lua_on_hostside_error() end
log('view', require('UI.MainView'))
log('loadfile', loadfile('ui.mainview')())
log('missing', pcall(require, 'nothere'))
log('missing file', loadfile('nothere'))
)";

TEST_F(PackedScripts, AChainOfTwoPackagesReadsTheNewestFileFirst) {
    const std::string base = Package("base.gnb", Base({{"main.lua", packedMain},
                                                       {"ui/MainView.lua", "return 'old view'"},
                                                       {"util.lua", "return 'util'"}}));
    const std::string patch = Package("patch.gnb", Patch({{"main.lua", packedMain},
                                                          {"ui/MainView.lua", "return 'new view'"},
                                                          {"util.lua", "return 'util'"}}));
    // The base comes first and the patch after it, in the order of their versions.
    UsePackages({base, patch});
    Stage();
    Frames(1);
    const std::string text = LogText();
    EXPECT_TRUE(Has(text, "[LOG] -> lua start    true    nil")) << text;
    EXPECT_TRUE(Has(text, "[LOG] -> view    new view"));
    EXPECT_TRUE(Has(text, "[LOG] -> loadfile    new view"));
    // A module in no package is not found, and the not-found text is never compiled.
    EXPECT_TRUE(Has(text, "module 'nothere' not found:"));
    // In a raw string the backslashes are literal: the log is expected to hold the characters \n\t
    // and not a line break and a tab.
    EXPECT_TRUE(Has(text, R"(\n\tno file 'nothere.lua' in gnb 'LuaScript')"));
    EXPECT_TRUE(Has(text, R"([LOG] -> missing file    nil    \n\tno file 'nothere.lua' in gnb 'LuaScript')"));
    EXPECT_FALSE(Has(text, "unexpected symbol"));
    EXPECT_EQ(Count(text, "\tError\t"), 0);
}

TEST_F(PackedScripts, ABrokenChainIsLoggedAndTheHostRunsOn) {
    const vq::gnb::ScriptFiles files{{"main.lua", packedMain}, {"ui/MainView.lua", "return 'view'"}};
    const auto good = vq::gnb::WritePackage(Base(files));
    auto wrongKey = Base(files);
    wrongKey.key = {1, 2, 3, 4, 5, 6, 7, 8};
    // The base ends at version 3, so a patch that starts from 2 does not connect to it.
    auto notFromTheBase = Patch(files);
    notFromTheBase.fromVersion = 2;
    // The packages are made by functions, not up front, so that each case writes into the folder
    // the fixture has when that case runs.
    const struct {
        const char* name;
        std::function<std::vector<std::string>()> files;
    } cases[] = {
        {"truncated",
         [&] {
             const auto file = folder.Path() / "truncated.gnb";
             // The stream is a temporary, so it is flushed and closed at the end of this
             // statement, before the host opens the file.
             std::ofstream(file, std::ios::binary)
                 .write(reinterpret_cast<const char*>(good.data()),
                        static_cast<std::streamsize>(good.size() / 2));
             return std::vector<std::string>{file.string()};
         }},
        {"altered",
         [&] {
             auto bytes = good;
             // The first half stays as it was. XOR with a value other than zero changes each byte
             // it touches, so the damage is certain.
             for (std::size_t i = bytes.size() / 2; i < bytes.size(); i += 7) bytes[i] ^= 0x5a;
             const auto file = folder.Path() / "altered.gnb";
             std::ofstream(file, std::ios::binary)
                 .write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()));
             return std::vector<std::string>{file.string()};
         }},
        {"wrong key", [&] { return std::vector<std::string>{Package("wrong.gnb", wrongKey)}; }},
        {"version gap",
         [&] {
             return std::vector<std::string>{Package("base.gnb", Base(files)),
                                             Package("gap.gnb", notFromTheBase)};
         }},
        {"missing file", [&] { return std::vector<std::string>{(folder.Path() / "absent.gnb").string()}; }},
    };
    for (const auto& c : cases) {
        // The framework has already set up the fixture for the first case and tears it down after
        // the last, so only the cases between need the pair by hand.
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        UsePackages(c.files());
        StageMgr* stage = Stage();
        Frames(3);
        // Ending the host and running one more frame lets its shutdown reach the log before the
        // text is read.
        kiln::Destroy(&stage->sceno(), 0);
        Frames(1);
        const std::string text = LogText();
        // The closing spaces are the separator before a further value, so an error must follow the
        // false.
        EXPECT_TRUE(Has(text, "[LOG] -> lua start    false    ")) << c.name << text;
        if (std::string(c.name) == "altered") {
            // The index is whole, so the chain stands; the damaged text is found when it is required.
            EXPECT_TRUE(Has(text, "altered.gnb' holds a damaged 'main.lua'"));
        } else {
            // The chain's failure, with its traceback; then nothing is registered.
            EXPECT_TRUE(Has(text, "stack traceback:")) << c.name;
            EXPECT_TRUE(Has(text, R"(\n\tno LuaScript')")) << c.name;
        }
        EXPECT_TRUE(Has(text, "Finalizing Lua State.")) << c.name;
        if (std::string(c.name) == "version gap") {
            EXPECT_TRUE(Has(text, "Invalid patch file version "));
        }
    }
}

TEST_F(ScriptHost, ASecondStateClosesWithItsWrapperAndStatisticsGoToTheMinutesFile) {
    HbrGlobal::State().IsPackedScript = false;
    kiln::Application::SetPersistentDataPath(folder.Path().string());
    auto first = std::make_unique<LuaState>(LuaState::Setup{});
    auto second = std::make_unique<LuaState>(LuaState::Setup{});
    // The first state made stays the main one; a second neither replaces it nor, below, clears it
    // when destroyed.
    EXPECT_EQ(LuaState::main(), first.get());
    // The statistics sink of a VM, as the game's statistics module would call it.
    vq::Context(second->L()).statLog("a line\n");
    vq::Context(first->L()).statLog("another\n");
    second.reset();  // Its VM is freed with it, though only the first state's Close closes.
    EXPECT_EQ(LuaState::main(), first.get());
    // Proves that the first VM still runs after the second has been freed.
    EXPECT_TRUE(first->doString("x = 1"));
    first->Close();
    EXPECT_EQ(LuaState::main(), nullptr);

    std::string statistics;
    // The whole folder is read, since the two writes may lie in different files. Directory order
    // is unspecified, so the lines are looked for singly and not as one text.
    for (const auto& entry : std::filesystem::directory_iterator(kiln::Application::persistentDataPath())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("stat_") && name.ends_with("_.txt")) {
            std::ifstream in(entry.path(), std::ios::binary);
            statistics.append(std::istreambuf_iterator<char>(in), {});
        }
    }
    // Both lines, in one file unless the minute turned between them.
    EXPECT_EQ(statistics.size(), 15u) << statistics;
    EXPECT_TRUE(Has(statistics, "a line\n") && Has(statistics, "another\n")) << statistics;
}

/// The VM is reached from a worker thread.
class ScriptHostThreads : public ScriptHost {};

// Holds one script function in two ways: `held` lives on past the VM, while the other is dropped
// on a worker thread as the VM still runs.
TEST_F(ScriptHostThreads, ScriptFunctionsHeldByTheHostTurnInertWhenTheVmCloses) {
    DeveloperScripts({{"main.lua", std::string(recordingMain) + "held = function() return 1 end\n"}});
    StageMgr* stage = Stage();
    Frames(1);
    auto* server = dynamic_cast<LuaSvr*>(&stage->Context());
    ASSERT_NE(server, nullptr);
    LuaRef held = server->State()->getObject("held");
    LuaFunction fromAnotherThread;
    {
        lua_State* L = server->LuaVM();
        lua_getglobal(L, "held");
        fromAnotherThread = LuaFunction(L, -1);
        // The constructor leaves the function on the stack, so it is popped here to restore the
        // balance.
        lua_pop(L, 1);
    }
    EXPECT_TRUE(held.IsValid());
    // A release asked for on another thread waits for the next frame's reference check.
    std::string refused;
    // Moving the reference into the thread makes the worker its only owner, so the assignment
    // there is what releases it. The lambda is mutable because it changes its own capture.
    std::thread([&, moved = std::move(fromAnotherThread)]() mutable {
        moved = LuaFunction();
        // The exception must be caught inside the thread, since one that escaped would end the
        // program.
        try {
            server->LuaVM();
        } catch (const LuaStateError& error) {
            refused = error.what();
        }
        server->Notify({NotifyType::KILN_EVENT, "from a worker"});
    }).join();
    EXPECT_EQ(refused, "Can't access lua in bg thread");
    // Gives the release asked for by the worker its frame while the VM is still open.
    Frames(1);
    kiln::Destroy(&stage->sceno(), 0);
    Frames(1);
    EXPECT_FALSE(held.IsValid());
    EXPECT_EQ(held.State(), nullptr);
    held = LuaRef();  // Dropping an inert reference touches no VM.
    const std::string text = LogText();
    // Unlike LuaVM, Notify does not throw on the worker: it logs an error and drops the message.
    EXPECT_TRUE(Has(text, "\tError\tCan't call lua function in bg thread"));
    EXPECT_FALSE(Has(text, "from a worker"));
}

}  // namespace
}  // namespace hbr::test
