// Script calls into the scene-object binding against a local math.abs call in the same VM: the flat
// position setter, a property read and write, a member inherited from a parent type, and a vector value
// read by a property setter. The loops must leave the script heap as they found it: these calls
// allocate nothing.

#include <stdexcept>
#include <string>

#include <lua.hpp>

#include "bindings/core/lua_object.h"
#include "bindings/engine/registrations.h"
#include "harness.h"
#include "host/object_cache.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/register_types.h"
#include "kiln/core/sceno.h"
#include "native/kiln_vq.h"
#include "native/values.h"

namespace hbr::bench {
namespace {

constexpr int calls = 2'000'000;

/// A VM with the engine's registrations, a scene object, one of its behaviours and a vector value.
class Vm {
public:
    Vm() {
        kiln::RegisterCoreTypes();
        L = pluaX_newstate();
        luaL_openlibs(L);
        ObjectCache::make(L);
        bindings::LuaObject::init(L);
        bindings::BindEngineObjects(L);
        bindings::BindKiln(L);
        auto* object = new kiln::Sceno("bench");
        ObjectCache::get(L)->push(L, object);
        lua_setglobal(L, "obj");
        ObjectCache::get(L)->push(L, object->AddComponent<kiln::ScriptComponent>());
        lua_setglobal(L, "behaviour");
        vq::PushVector3(L, {1, 2, 3});
        lua_setglobal(L, "vector");
    }
    ~Vm() {
        ObjectCache::drop(L);
        lua_close(L);
        kiln::Engine::Shutdown();
        kiln::ProcessStates::DropAll();
    }
    Vm(const Vm&) = delete;
    Vm& operator=(const Vm&) = delete;

    /// Runs `body` `calls` times in a loop, timed; throws when the loop grew the script heap.
    void Loop(Stopwatch& watch, const std::string& prelude, const std::string& body) {
        const std::string chunk = prelude + " local n = ... for i = 1, n do " + body + " end";
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
        lua_gc(L, LUA_GCCOLLECT, 0);
        lua_gc(L, LUA_GCSTOP, 0);
        // A short warm-up run makes what the VM keeps for later calls (call records, a larger stack),
        // which a collection would drop again.
        lua_pushvalue(L, -1);
        lua_pushinteger(L, 10);
        if (lua_pcall(L, 1, 0, 0) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
        lua_pushinteger(L, calls);
        const int before = lua_gc(L, LUA_GCCOUNTB, 0) + 1024 * lua_gc(L, LUA_GCCOUNT, 0);
        watch.Start();
        const int status = lua_pcall(L, 1, 0, 0);
        watch.Stop();
        const int after = lua_gc(L, LUA_GCCOUNTB, 0) + 1024 * lua_gc(L, LUA_GCCOUNT, 0);
        lua_gc(L, LUA_GCRESTART, 0);
        if (status != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
        if (after != before)
            throw std::runtime_error("'" + body + "' allocated " + std::to_string(after - before) + " bytes");
    }

private:
    lua_State* L;
};

void LocalAbs(Stopwatch& watch) {
    Vm vm;
    vm.Loop(watch, "local abs = math.abs", "abs(-i)");
}

std::function<void(Stopwatch&)> Subject(std::string prelude, std::string body) {
    return [prelude, body](Stopwatch& watch) {
        Vm vm;
        vm.Loop(watch, prelude, body);
    };
}

}  // namespace

void AddBindingBenchmarks(Harness& harness) {
    harness.Add({"binding: obj:SetPos(x, y, z) against a local math.abs", 4, LocalAbs,
                 Subject("local obj = obj", "obj:SetPos(i, 2, 3)")});
    harness.Add({"binding: reading obj.layer against a local math.abs", 3, LocalAbs,
                 Subject("local obj, layer = obj", "layer = obj.layer")});
    harness.Add({"binding: writing obj.layer against a local math.abs", 3, LocalAbs,
                 Subject("local obj = obj", "obj.layer = 3")});
    harness.Add({"binding: an inherited method against a local math.abs", 3.5, LocalAbs,
                 Subject("local behaviour = behaviour", "behaviour:GetInstanceID()")});
    // A property write (as obj.layer) and the native reader's three field reads of the vector.
    harness.Add({"binding: writing obj.position from a vector value against a local math.abs", 6.5, LocalAbs,
                 Subject("local obj, v = obj, vector", "obj.position = v")});
}

}  // namespace hbr::bench
