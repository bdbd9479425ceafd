#pragma once
// The scripts' face of the scene: animation playback and events, the object mover, tweens, the
// skeletal-animation helpers, the small animation data components, the material effects and the
// effect placeholders. Each is registered at its place in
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

/// "hbr.CameraFollow": the follow camera, its zones and cut-scenes. Among the system's own types, after
/// "hbr.InputMgr".
struct Lua_hbr_CameraFollow {
    static void reg(lua_State* L);
};

/// "hbr.CameraCaptureCtrl": the blurred capture of the main view. Among the system's own types, after the
/// state-holding widgets.
struct Lua_hbr_CameraCaptureCtrl {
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

/// "BlendLightmap": two light maps and the blend between them, published to the shaders.
struct Lua_BlendLightmap {
    static void reg(lua_State* L);
};

/// "hbr.LightmapUtils": the scene's first light map.
struct Lua_hbr_LightmapUtils {
    static void reg(lua_State* L);
};

/// "DefaultLightmapPath": a light map path set in the scene.
struct Lua_DefaultLightmapPath {
    static void reg(lua_State* L);
};

/// "hbr.DestructableGroup": BeginDestruction(instance id, point). Kept out of every registration phase,
/// so the scripts have no such table.
struct Lua_hbr_DestructableGroup {
    static void reg(lua_State* L);
};

/// "hbr.EffectProxy": placeholders of effects, pooled, and their ends. Among the system's own types
/// after "hbr.CameraFollow", before "hbr.GameStat".
struct Lua_hbr_EffectProxy {
    static void reg(lua_State* L);
};

/// "hbr.R5MaterialEffectMgr": how a character is drawn under effects. After the gesture records.
struct Lua_hbr_R5MaterialEffectMgr {
    static void reg(lua_State* L);
};

/// "hbr.R5BaTiEffect": the super-armour flash. Its declared parent, the material effect base, has no
/// registration, so its handles reach only its own members.
struct Lua_hbr_R5BaTiEffect {
    static void reg(lua_State* L);
};

/// "hbr.R5HitEffect": the hit flash; the parent as for "hbr.R5BaTiEffect".
struct Lua_hbr_R5HitEffect {
    static void reg(lua_State* L);
};

/// "hbr.KilnLib": the main camera's full-screen material pass.
struct Lua_hbr_KilnLib {
    static void reg(lua_State* L);
};

/// "hbr.SceneImage": shows a scene image's picture in a UI image. Among the hand-bound registrations,
/// after "hbr.Misc.P9PathFinder".
struct Lua_hbr_SceneImage {
    static void reg(lua_State* L);
};

/// "hbr.AudioListenerCtrl": the audio listener's host. Among the system's own types, after
/// "AnimCurveHolder".
struct Lua_hbr_AudioListenerCtrl {
    static void reg(lua_State* L);
};

/// "hbr.Misc.FollowSth": an object kept on another's placement. After "hbr.res.ResProgress".
struct Lua_hbr_Misc_FollowSth {
    static void reg(lua_State* L);
};

/// "CinemaPlayTool": templates and vectors for the cut-scenes. After "AnimationCollector".
struct Lua_CinemaPlayTool {
    static void reg(lua_State* L);
};

/// "StateMachineAssist": the state machines' resource tables. After "CinemaPlayTool".
struct Lua_StateMachineAssist {
    static void reg(lua_State* L);
};

/// "ExploreOutput": a picture copied to the screen after its camera. After "DefaultLightmapPath".
struct Lua_ExploreOutput {
    static void reg(lua_State* L);
};

/// "hbr.CommonHelper": material colours from integers. After "ExploreOutput".
struct Lua_hbr_CommonHelper {
    static void reg(lua_State* L);
};

/// "hbr.Billboard": objects that face the camera. After "hbr.CommonHelper", before "CameraPlugin".
struct Lua_hbr_Billboard {
    static void reg(lua_State* L);
};

/// "RotateThis": the spin of a prop. Last of the system's own types.
struct Lua_RotateThis {
    static void reg(lua_State* L);
};

}  // namespace hbr::bindings
