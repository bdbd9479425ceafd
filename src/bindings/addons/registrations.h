#pragma once
// The registrations of the add-on packages' script types.

#include <lua.hpp>

namespace hbr::bindings {

/// "hbr.CameraShake" (static Shake); among the hand-bound registrations, after "hbr.EventCenter".
struct Lua_hbr_CameraShake {
    static void reg(lua_State* L);
};

/// The touch-gesture recognizer's record types, "Finger" and then "Gesture" (its parent); among the
/// system's own types after "hbr.GameStat", before the state-machine package's.
void BindGestures(lua_State* L);

/// The skeletal-animation package's animation component, "Skelta.SkeltaAnimation"; among the system's own
/// types after "hbr.SkeltaUtils", before the state-machine package's.
void BindSkelta(lua_State* L);

/// The state-machine package's seven types, in this order: StateMachine.MachineComponent,
/// StateMachine.Machine, StateMachine.VariableSet, StateMachine.ScenoVariable,
/// StateMachine.ObjectVariable, StateMachine.FloatVariable, StateMachine.MachineDebugOverlay. After
/// BindEngineObjects, which registers the parents they name.
void BindAddons(lua_State* L);

}  // namespace hbr::bindings
