#pragma once
// A VM with an object cache and the base tables, over a clean engine; chunks run and return text.

#include <string>

#include <lua.hpp>

#include "bindings/core/lua_object.h"
#include "core_fixture.h"
#include "host/object_cache.h"
#include "log_capture.h"
#include "native/kiln_vq.h"

namespace test {

class VmTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        L = pluaX_newstate();
        luaL_openlibs(L);
        hbr::ObjectCache::make(L);
        hbr::bindings::LuaObject::init(L);
        hbr::Log::LineError("the run's first error, which the log writes twice");
    }
    void TearDown() override {
        hbr::ObjectCache::drop(L);
        lua_close(L);
        CoreTest::TearDown();
    }
    /// Runs a chunk; returns its results as text joined by spaces, or the error message.
    std::string Run(const std::string& chunk) {
        const int top = lua_gettop(L);
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK) {
            std::string error = lua_tostring(L, -1);
            lua_settop(L, top);
            return "error: " + error;
        }
        std::string result;
        for (int i = top + 1; i <= lua_gettop(L); ++i) {
            if (i > top + 1) result += ' ';
            result += luaL_tolstring(L, i, nullptr);
            lua_pop(L, 1);
        }
        if (lua_gettop(L) == top) result = "nil";
        lua_settop(L, top);
        return result;
    }
    void Global(const char* name, kiln::Object* object) {
        hbr::ObjectCache::get(L)->push(L, object);
        lua_setglobal(L, name);
    }
    /// How often `text` was logged.
    int Logged(const std::string& text) {
        const std::string log = capture.Text();
        int count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }
    hbr::test::LogCapture capture;
    lua_State* L = nullptr;
};

}  // namespace test
