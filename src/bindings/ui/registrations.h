#pragma once
// The scripts' face of the system's own UI components: pointer behaviours, UI followers, layout and
// measuring helpers, the clip mask; world-space labels, the text effects and the text tokenizer.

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

/// "hbr.ui.RectTransformHelper"; after "Game.UI.UIComponent.KParticle".
struct Lua_hbr_ui_RectTransformHelper {
    static void reg(lua_State* L);
};

/// "ClipMask"; after "hbr.Misc.FollowSth" (after the skeletal-animation package until that arrives).
struct Lua_ClipMask {
    static void reg(lua_State* L);
};

/// "QNText.Tokenizer" (static Tokenize); among the hand-bound registrations, after
/// "hbr.Misc.P9PathFinder".
struct Lua_QNText_Tokenizer {
    static void reg(lua_State* L);
};

/// "QNLabel", with the handles of its three geometry lists; after the skeletal-animation package's
/// component, before "ClipMask".
struct Lua_QNLabel {
    static void reg(lua_State* L);
};

/// "Underline", a child of "KilnEngine.UI.BaseMeshEffect"; after "AnimCurveHolder".
struct Lua_Underline {
    static void reg(lua_State* L);
};

/// "hbr.ui.CollectClk" and "hbr.ui.AggregateClk"; after "AllowScroll".
struct Lua_hbr_ui_CollectClk {
    static void reg(lua_State* L);
};
struct Lua_hbr_ui_AggregateClk {
    static void reg(lua_State* L);
};

/// "Game.UI.UIComponent.KComponentUtility", "KButton", "KShrinkableButton", "KToggle", "KToggleGroup",
/// "KContainer", then "Game.UI.TextWrapper" and "Game.UI.ImageWrapper"; after "hbr.VoiceWrapper".
void BindWidgets(lua_State* L);

/// "Game.UI.ImageNoTex"; after "UiMsgHelp".
void BindImageNoTex(lua_State* L);

/// "Game.UI.UIComponent.KList", "KListItemBase" and "KListItem"; after "Game.UI.ImageNoTex".
void BindLists(lua_State* L);

/// "Game.UI.UIComponent.KSlider"; after the lists.
void BindSlider(lua_State* L);

/// "Game.UI.UIComponent.KScrollView" and "KScrollPage"; after "KSlider".
void BindScrollers(lua_State* L);

/// "Game.UI.UIComponent.KProgressBar" and "KParticle"; after the scrollers.
void BindProgressBarAndParticle(lua_State* L);

/// "Game.UI.UIComponent.StateChangeable" and "StateImage"; after "hbr.ui.RectTransformHelper", before
/// "hbr.CameraCaptureCtrl".
void BindStateHolders(lua_State* L);

/// "Game.UI.UIComponent.KInputField", among the hand-written registrations that follow all others.
struct Lua_Game_UI_UIComponent_KInputField {
    static void reg(lua_State* L);
};

}  // namespace hbr::bindings
