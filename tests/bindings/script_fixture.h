#pragma once
// A script VM with the services' bindings registered, as the script server sets it up, and a log file
// of its own. Run() gives a chunk's results as text.

#include <string>

#include <lua.hpp>

#include "bindings/core/lua_object.h"
#include "bindings/services/registrations.h"
#include "core_fixture.h"
#include "host/object_cache.h"
#include "log_capture.h"
#include "native/kiln_vq.h"
#include "services/log.h"
#include "services/register_types.h"

namespace hbr::test {

class ScriptTest : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        RegisterServicesTypes();
        L = pluaX_newstate();
        luaL_openlibs(L);
        ObjectCache::make(L);
        bindings::LuaObject::init(L);
        for (auto reg : bindings::ServicesBindings) reg(L);
        Log::LineError("the run's first error, which the log writes twice");
        // slots(t, n): t[1] to t[n] as text, comma-separated.
        Run("function slots(t, n) local s = {} for i = 1, n do s[i] = tostring(t[i]) end "
            "return table.concat(s, ',') end");
    }
    void TearDown() override {
        ObjectCache::drop(L);
        lua_close(L);
        CoreTest::TearDown();
    }

    /// Runs a chunk; every result as text, space-separated ("" for none), or "error: " and the message.
    std::string Run(const std::string& chunk) {
        const int base = lua_gettop(L);
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK) {
            std::string error = lua_tostring(L, -1);
            lua_settop(L, base);
            return "error: " + error;
        }
        std::string text;
        for (int i = base + 1; i <= lua_gettop(L); ++i) {
            if (i > base + 1) text += ' ';
            text += luaL_tolstring(L, i, nullptr);
            lua_pop(L, 1);
        }
        lua_settop(L, base);
        return text;
    }

    /// How often `text` was logged; closes the log.
    int Logged(const std::string& text) {
        const std::string log = capture.Text();
        int count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }

    LogCapture capture;
    lua_State* L = nullptr;
};

}  // namespace hbr::test
