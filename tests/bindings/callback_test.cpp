/*
 * Checks calls from C++ into script functions, both directly through CallScript and through
 * std::function parameters filled by a script. The fixture binds a static Keep, which stores its
 * two delegates in the process-wide Hooks, where a test picks them up and calls them as host code
 * would. Failures must come back as an empty result, with the stack level unchanged and the host
 * still running.
 */
#include "bindings/core/callback.h"

#include <functional>
#include <string>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "vm_fixture.h"

namespace {

using namespace hbr::bindings;

/// What a host delegate keeps of the script function handed to it.
struct Hooks {
    std::function<int(int, std::string)> scale;
    std::function<void(kiln::Sceno*)> visit;
};

// Either delegate may be empty, as a script's nil arrives that way; storing it replaces the one
// kept before.
void Keep(std::function<int(int, std::string)> scale, std::function<void(kiln::Sceno*)> visit) {
    Hooks& hooks = kiln::ProcessState<Hooks>::Get();
    hooks.scale = std::move(scale);
    hooks.visit = std::move(visit);
}

class ScriptCallbackTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        BindEngineObjects(L);
        Type<Hooks>(L, "test.Hooks").Static<&Keep>("Keep").Finish();
    }
    /// The global function `name`, held.
    hbr::LuaFunction Function(const char* name) {
        // The pop removes the pushed global again, so the stack stays level while the returned
        // holder keeps the function.
        lua_getglobal(L, name);
        hbr::LuaFunction function(L, -1);
        lua_pop(L, 1);
        return function;
    }
};

TEST_F(ScriptCallbackTest, HostCodeCallsHeldFunctionsWithValuesAndReadsTheirResults) {
    Run("function twice(n, s) return n * 2, s .. s end "
        "function named(o) return o.name end "
        "calls = 0 function count() calls = calls + 1 end");
    const int top = lua_gettop(L);
    // A tuple asks for several results at once; a call with no result type, as for count below,
    // only tells whether it succeeded.
    EXPECT_EQ((CallScript<std::tuple<int, std::string>>(Function("twice"), 21, "ab")),
              (std::make_tuple(42, std::string("abab"))));
    EXPECT_EQ(CallScript<std::string>(Function("named"), new kiln::Sceno("box")), "box")
        << "an engine object crosses as its handle";
    EXPECT_TRUE(CallScript(Function("count")));
    EXPECT_EQ((CallScript<std::tuple<int, int>>(Function("count"))), (std::make_tuple(0, 0)))
        << "missing results read as nil does";
    EXPECT_EQ(Run("return calls"), "2");
    EXPECT_EQ(lua_gettop(L), top) << "calls leave the stack as they found it";
    // A holder with no function gives no value instead of failing.
    EXPECT_FALSE(CallScript<int>(hbr::LuaFunction()).has_value());
}

TEST_F(ScriptCallbackTest, ADelegateParameterCallsTheScriptFunctionItWasGiven) {
    Run("seen = nil test.Hooks.Keep(function(n, s) return n + #s end, function(o) seen = o.name end)");
    Hooks& hooks = kiln::ProcessState<Hooks>::Get();
    ASSERT_TRUE(hooks.scale && hooks.visit);
    // 1 plus the length of "four" is 5.
    EXPECT_EQ(hooks.scale(1, "four"), 5);
    hooks.visit(new kiln::Sceno("here"));
    EXPECT_EQ(Run("return seen"), "here");

    Run("test.Hooks.Keep(nil, nil)");
    EXPECT_FALSE(hooks.scale) << "nil is an empty delegate";
    Run("test.Hooks.Keep(function() error('scale broke') end, nil)");
    // The delegate must return an int and has no way to report failure, so the error becomes 0
    // here, where CallScript itself would give an empty optional.
    EXPECT_EQ(hooks.scale(1, ""), 0) << "a failed call gives the empty result";
    const std::string log = capture.Text();
    EXPECT_NE(log.find("scale broke\r\n|\tstack traceback:"), std::string::npos)
        << "the script error is logged with its traceback";
}

TEST_F(ScriptCallbackTest, ErrorsAndBadResultsGiveNothingAndTheHostGoesOn) {
    Run("function fails() error('no luck') end function vector() return 5 end");
    const int top = lua_gettop(L);
    // Both calls of fails log their error, hence the count of 2 below. The function vector runs
    // without error, but its 5 cannot be read as a Vector3, which is logged as a failure of its
    // own.
    EXPECT_FALSE(CallScript<int>(Function("fails")).has_value());
    EXPECT_FALSE(CallScript(Function("fails")));
    EXPECT_FALSE(CallScript<kiln::Vector3>(Function("vector")).has_value())
        << "a result that reads as nothing";
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(Logged("no luck\r\n|\tstack traceback:"), 2);
    EXPECT_EQ(Logged("a script callback failed: Invalid vector3 argument at"), 1);
}

TEST_F(ScriptCallbackTest, AFunctionOfAClosedVmIsNotCalled) {
    // A second VM, apart from the fixture's L, which can be closed in the middle of the test. It
    // gets its own object cache, dropped before the state is closed.
    lua_State* other = pluaX_newstate();
    hbr::ObjectCache::make(other);
    luaL_dostring(other, "return function() return 1 end");
    // luaL_dostring leaves the returned function on top of the stack, where index -1 finds it.
    hbr::LuaFunction function(other, -1);
    EXPECT_EQ(CallScript<int>(function), 1);
    hbr::ObjectCache::drop(other);
    lua_close(other);
    // The holder outlives its state, so both this call and the holder's destructor must cope with
    // a closed VM.
    EXPECT_FALSE(CallScript<int>(function).has_value());
}

class ScriptCallbackThreads : public ScriptCallbackTest {};

TEST_F(ScriptCallbackThreads, ACallFromAnotherThreadIsRefused) {
    Run("function one() return 1 end");
    const hbr::LuaFunction function = Function("one");
    // Starts at 7 so that a call which never wrote its answer would fail the check; the join makes
    // the result ready to read.
    std::optional<int> result = 7;
    std::thread([&] { result = CallScript<int>(function); }).join();
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(Logged("Can't call lua function in bg thread"), 1);
}

}  // namespace
