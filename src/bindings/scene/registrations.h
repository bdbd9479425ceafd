#pragma once
// The scripts' face of the scene: animation playback and events, the object mover, tweens, the
// skeletal-animation helpers and the small animation data components. Each is registered at its place in
// the fixed order (see the player's registration lists).

#include <lua.hpp>

namespace hbr::bindings {

/// "hbr.ObjMoveMgr": objects moved and turned by handle. Among the hand-bound registrations, after
/// "hbr.Global".
struct Lua_ObjMoveMgr {
    static void reg(lua_State* L);
};

/// "AnimCurveHolder": named curves. Among the system's own types, first after the resource manager.
struct Lua_AnimCurveHolder {
    static void reg(lua_State* L);
};

/// "hbr.Misc.TweenWrapper": move and scale tweens, and the switch that turns the move tweens off.
struct Lua_hbr_Misc_TweenWrapper {
    static void reg(lua_State* L);
};

/// "hbr.KilnEventListener": an object's start, trigger contacts and controller hits as messages.
struct Lua_hbr_KilnEventListener {
    static void reg(lua_State* L);
};

/// "hbr.AnimEventReceiver": clip playback for the scripts, with end and destroy events.
struct Lua_hbr_AnimEventReceiver {
    static void reg(lua_State* L);
};

/// "hbr.SkeltaUtils": skeletal-animation UI objects, animation durations and releasing skeleton data.
struct Lua_hbr_SkeltaUtils {
    static void reg(lua_State* L);
};

/// "AnimationCollector": a list of animation names.
struct Lua_AnimationCollector {
    static void reg(lua_State* L);
};

/// "hbr.DestructableGroup": BeginDestruction(instance id, point). Kept out of every registration phase,
/// so the scripts have no such table.
struct Lua_hbr_DestructableGroup {
    static void reg(lua_State* L);
};

}  // namespace hbr::bindings
