// Widgets: the drain that copies a frame's widget records into a script's table, against a loop that
// writes the same values into that table by raw sets; and a control's change of state through its state
// holders, against switching the same state children directly.

#include <stdexcept>
#include <string>
#include <vector>

#include <lua.hpp>

#include "bindings/core/lua_object.h"
#include "bindings/engine/registrations.h"
#include "bindings/services/registrations.h"
#include "harness.h"
#include "host/object_cache.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/register_types.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/render/assets.h"
#include "kiln/ui/register_types.h"
#include "native/kiln_vq.h"
#include "services/events/gui_event_forwarder.h"
#include "ui/register_types.h"
#include "ui/state/state_changeable.h"
#include "ui/state/state_facade.h"

namespace hbr::bench {
namespace {

constexpr int records = 1'000;
constexpr int frames = 2'000;

/// The same values as the drain writes, written by raw sets.
int WriteRaw(lua_State* L) {
    for (int i = 1; i <= 2 * records; i += 2) {
        lua_pushinteger(L, i);
        lua_rawseti(L, 1, i);
        lua_pushnumber(L, 0.5);
        lua_rawseti(L, 1, i + 1);
    }
    for (int i = 1; i <= records; ++i) {
        lua_pushinteger(L, i);
        lua_rawseti(L, 1, 2 * records + i);
    }
    for (int i = 0; i < 6; ++i) lua_pushinteger(L, i);
    return 6;
}

class DrainVm {
public:
    DrainVm() {
        kiln::RegisterCoreTypes();
        L = pluaX_newstate();
        luaL_openlibs(L);
        ObjectCache::make(L);
        bindings::LuaObject::init(L);
        bindings::BindEngineObjects(L);
        bindings::Lua_hbr_EventCenter::reg(L);
        lua_register(L, "WriteRaw", &WriteRaw);
        if (luaL_dostring(L, "t = {} function drain() return hbr.EventCenter.GetNewUIEvent(t) end "
                             "function raw() return WriteRaw(t) end") != LUA_OK)
            throw std::runtime_error(lua_tostring(L, -1));
    }
    ~DrainVm() {
        ObjectCache::drop(L);
        lua_close(L);
        kiln::Engine::Shutdown();
        kiln::ProcessStates::DropAll();
    }
    DrainVm(const DrainVm&) = delete;
    DrainVm& operator=(const DrainVm&) = delete;

    /// Calls the global `function` once a frame, timed; the queues are filled before each call, untimed.
    void Frames(Stopwatch& watch, const char* function, bool fill) {
        for (int frame = 0; frame < frames; ++frame) {
            if (fill)
                for (int i = 0; i < records; ++i) {
                    ui::GUIEventForwarder::AddUIVoidEvent(i);
                    ui::GUIEventForwarder::AddUIFloatEvent(i, 0.5f);
                }
            lua_getglobal(L, function);
            watch.Start();
            const int status = lua_pcall(L, 0, 6, 0);
            watch.Stop();
            if (status != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
            if (lua_tointeger(L, -1) != (fill ? 3 * records : 5))
                throw std::runtime_error("a drain lost records");
            lua_pop(L, 6);
        }
    }

private:
    lua_State* L;
};

/// A control with ten state holders of four states each.
class Control {
public:
    Control() {
        kiln::RegisterCoreTypes();
        kiln::RegisterRenderTypes();
        kiln::ui::RegisterUiTypes();
        RegisterUiTypes();
        root = new kiln::Sceno("Control", true);
        for (int i = 0; i < 10; ++i) {
            auto* holder = new kiln::Sceno("Look", true);
            holder->transform().SetParent(&root->transform(), false);
            for (const char* state : {"normal", "over", "down", "disable"}) {
                auto* child = new kiln::Sceno(state, true);
                child->transform().SetParent(&holder->transform(), false);
                child->SetActive(std::string_view(state) == "normal");
                states.push_back(child);
            }
            holder->AddComponent<ui::StateChangeable>();
        }
    }
    ~Control() {
        kiln::Engine::Shutdown();
        kiln::ProcessStates::DropAll();
    }
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    kiln::Sceno* root;
    std::vector<kiln::Sceno*> states;  ///< normal, over, down, disable of each holder in turn.
};

}  // namespace

void AddWidgetBenchmarks(Harness& harness) {
    harness.Add({.name = "widget drain: 1,000 clicks and 1,000 slider values into a reused table against raw "
                         "sets of the same values",
                 .limit = 1.5,
                 .reference = [](Stopwatch& watch) { DrainVm().Frames(watch, "raw", false); },
                 .subject = [](Stopwatch& watch) { DrainVm().Frames(watch, "drain", true); },
                 .operations = frames * 3.0 * records,
                 .operation = "a slot"});
    harness.Add({.name = "widget state change: a press and release through 10 state holders against "
                         "switching the state children directly",
                 .limit = 4,
                 .reference =
                     [](Stopwatch& watch) {
                         Control control;
                         watch.Start();
                         for (int i = 0; i < 100'000; ++i) {
                             const bool down = i % 2 == 0;
                             for (std::size_t at = 0; at < control.states.size(); at += 4) {
                                 control.states[at]->SetActive(!down);
                                 control.states[at + 2]->SetActive(down);
                             }
                         }
                         watch.Stop();
                     },
                 .subject =
                     [](Stopwatch& watch) {
                         Control control;
                         watch.Start();
                         for (int i = 0; i < 100'000; ++i)
                             ui::StateChangeableFacade::ChangeState(*control.root,
                                                                    i % 2 == 0 ? "down" : "normal");
                         watch.Stop();
                     },
                 .operations = 100'000,
                 .operation = "a change"});
}

}  // namespace hbr::bench
