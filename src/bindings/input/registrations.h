#pragma once
// The scripts' face of input and path finding.

#include <lua.hpp>

namespace hbr::bindings {

/// "hbr.Misc.P9PathFinder": loading and activating map graphs, searching, and reading the status and the
/// points. Among the hand-bound registrations, after "hbr.Utils".
struct Lua_hbr_Misc_P9PathFinder {
    static void reg(lua_State* L);
};

/// "VextJoystick": showing and hiding the on-screen stick, moving its base, dragging and releasing it.
/// Among the hand-bound registrations, after "hbr.ObjMoveMgr".
struct lua_joystick {
    static void reg(lua_State* L);
};

/// "hbr.InputMgr"; among the system's own types after "hbr.AnimEventReceiver", before "hbr.CameraFollow".
struct Lua_hbr_InputMgr {
    static void reg(lua_State* L);
};

/// "RotateWeapon"; among the system's own types after "hbr.KilnLib", before "DragEventR5.DragEvent"
/// (after "Gesture" until those arrive).
struct Lua_RotateWeapon {
    static void reg(lua_State* L);
};

/// The skill-aiming controls, "SkillJoystick", "SkillDir3" and "UiMsgHelp" in this order; among the
/// system's own types after "hbr.ui.ImageLoader2".
void BindSkillAiming(lua_State* L);

}  // namespace hbr::bindings
