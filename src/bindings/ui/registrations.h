#pragma once
// The scripts' face of the system's own UI components: pointer behaviours, UI followers, layout and
// measuring helpers, the clip mask.

#include <lua.hpp>

namespace hbr::bindings {

/// "DragEventR5.DragEvent"; among the system's own types after "RotateWeapon".
struct Lua_DragEventR5_DragEvent {
    static void reg(lua_State* L);
};

/// "LongTap"; after "DragEventR5.DragEvent".
struct Lua_LongTap {
    static void reg(lua_State* L);
};

/// "ChatBtnPos"; after "LongTap".
struct Lua_ChatBtnPos {
    static void reg(lua_State* L);
};

/// "AllowScroll"; after "ChatBtnPos".
struct Lua_AllowScroll {
    static void reg(lua_State* L);
};

/// "hbr.UIFollowMgr"; after "hbr.R5MaterialEffectMgr".
struct Lua_hbr_UIFollowMgr {
    static void reg(lua_State* L);
};

/// "hbr.ui.CalTextWidth"; after "AllowScroll".
struct Lua_hbr_ui_CalTextWidth {
    static void reg(lua_State* L);
};

/// "hbr.ui.VerScrollCtrl"; after "hbr.ui.CalTextWidth".
struct Lua_hbr_ui_VerScrollCtrl {
    static void reg(lua_State* L);
};

/// "hbr.ui.HorScrollCtrl"; after "hbr.ui.VerScrollCtrl".
struct Lua_hbr_ui_HorScrollCtrl {
    static void reg(lua_State* L);
};

/// "hbr.ui.RectTransformHelper"; after "Game.UI.UIComponent.KParticle" (before "hbr.SkeltaUtils" until
/// the widgets arrive).
struct Lua_hbr_ui_RectTransformHelper {
    static void reg(lua_State* L);
};

/// "ClipMask"; after "hbr.Misc.FollowSth" (after the skeletal-animation package until that arrives).
struct Lua_ClipMask {
    static void reg(lua_State* L);
};

}  // namespace hbr::bindings
