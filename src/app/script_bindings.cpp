#include "app/script_bindings.h"

#include "addons/register_types.h"
#include "bindings/addons/registrations.h"
#include "bindings/core/lua_object.h"
#include "bindings/engine/registrations.h"
#include "bindings/host/lua_hbr_error_handler.h"
#include "bindings/host/lua_luasvr.h"
#include "bindings/input/registrations.h"
#include "bindings/platform/registrations.h"
#include "bindings/res/registrations.h"
#include "bindings/scene/registrations.h"
#include "bindings/services/registrations.h"
#include "bindings/ui/registrations.h"
#include "boot/register_types.h"
#include "host/register_types.h"
#include "input/register_types.h"
#include "kiln/anim/animation.h"
#include "kiln/assets/asset_decoders.h"
#include "kiln/audio/audio_clip.h"
#include "kiln/core/register_types.h"
#include "kiln/nav/navmesh_surface.h"
#include "kiln/physics/physics.h"
#include "kiln/render/assets.h"
#include "kiln/text/font.h"
#include "kiln/ui/register_types.h"
#include "platform/register_types.h"
#include "res/register_types.h"
#include "scene/register_types.h"
#include "services/register_types.h"
#include "ui/register_types.h"

namespace hbr::app {

void RegisterAllTypes() {
    kiln::RegisterCoreTypes();
    kiln::RegisterRenderTypes();
    kiln::RegisterTextTypes();
    kiln::ui::RegisterUiTypes();
    RegisterServicesTypes();
    kiln::RegisterPhysicsTypes();
    kiln::RegisterNavTypes();
    kiln::RegisterAnimationTypes();
    kiln::RegisterAudioTypes();
    kiln::RegisterAssetTypes();
    addons::RegisterTypes();
    RegisterSceneTypes();
    RegisterResTypes();
    RegisterHostTypes();
    RegisterPlatformTypes();
    RegisterUiTypes();
    RegisterInputTypes();
    RegisterBootTypes();
}

ScriptRegistrations ScriptBindings() {
    ScriptRegistrations phases;
    phases.init = {&bindings::LuaObject::init};
    // The hand-written bindings in their fixed order; the camera shake sits between the event queues and
    // the global settings.
    phases.manually = {&bindings::BindEngineObjects,
                       &bindings::Lua_hbr_EventCenter::reg,
                       &bindings::Lua_hbr_CameraShake::reg,
                       &bindings::Lua_hbr_Global::reg,
                       &bindings::Lua_ObjMoveMgr::reg,
                       &bindings::lua_joystick::reg,
                       &bindings::Lua_hbr_Service_HttpSrv::reg,
                       &bindings::Lua_Tarn_LuaSvr::reg,
                       &bindings::Lua_hbr_Utils::reg,
                       &bindings::Lua_hbr_Misc_P9PathFinder::reg,
                       &bindings::Lua_hbr_SceneImage::reg,
                       &bindings::Lua_QNText_Tokenizer::reg,
                       &bindings::Lua_SpriteAtlasProxy::reg};
    // The system's own types follow the engine's; the state-machine package's come later among them.
    phases.kiln = {&bindings::BindKiln,
                   &bindings::Lua_hbr_res_ResMgr::reg,
                   &bindings::Lua_AnimCurveHolder::reg,
                   &bindings::Lua_hbr_AudioListenerCtrl::reg,
                   &bindings::Lua_Underline::reg,
                   &bindings::Lua_hbr_Misc_TweenWrapper::reg,
                   &bindings::Lua_hbr_ErrorHandler::reg,
                   &bindings::Lua_hbr_KilnEventListener::reg,
                   &bindings::Lua_hbr_AnimEventReceiver::reg,
                   &bindings::Lua_hbr_InputMgr::reg,
                   &bindings::Lua_hbr_CameraFollow::reg,
                   &bindings::Lua_hbr_EffectProxy::reg,
                   &bindings::Lua_hbr_GameStat::reg,
                   &bindings::Lua_hbr_ui_SpriteAtlas::reg,
                   &bindings::BindGestures,
                   &bindings::Lua_hbr_R5MaterialEffectMgr::reg,
                   &bindings::Lua_hbr_UIFollowMgr::reg,
                   &bindings::Lua_hbr_R5BaTiEffect::reg,
                   &bindings::Lua_hbr_R5HitEffect::reg,
                   &bindings::Lua_hbr_KilnLib::reg,
                   &bindings::Lua_RotateWeapon::reg,
                   &bindings::Lua_DragEventR5_DragEvent::reg,
                   &bindings::Lua_LongTap::reg,
                   &bindings::Lua_ChatBtnPos::reg,
                   &bindings::Lua_AllowScroll::reg,
                   &bindings::Lua_hbr_ui_CalTextWidth::reg,
                   &bindings::Lua_hbr_ui_VerScrollCtrl::reg,
                   &bindings::Lua_hbr_ui_HorScrollCtrl::reg,
                   &bindings::Lua_hbr_ui_CollectClk::reg,
                   &bindings::Lua_hbr_ui_AggregateClk::reg,
                   &bindings::Lua_hbr_ui_VoiceChat::reg,
                   &bindings::Lua_hbr_VoiceWrapper::reg,
                   &bindings::BindWidgets,
                   &bindings::Lua_hbr_ui_ImageLoader2::reg,
                   &bindings::BindSkillAiming,
                   &bindings::BindImageNoTex,
                   &bindings::BindLists,
                   &bindings::BindSlider,
                   &bindings::BindScrollers,
                   &bindings::BindProgressBarAndParticle,
                   &bindings::Lua_hbr_ui_RectTransformHelper::reg,
                   &bindings::BindStateHolders,
                   &bindings::Lua_hbr_CameraCaptureCtrl::reg,
                   &bindings::Lua_hbr_SkeltaUtils::reg,
                   &bindings::BindSkelta,
                   &bindings::BindParticles,
                   &bindings::Lua_QNLabel::reg,
                   &bindings::Lua_hbr_res_ResProgress::reg,
                   &bindings::Lua_hbr_Misc_FollowSth::reg,
                   &bindings::Lua_ClipMask::reg,
                   &bindings::BindAddons,
                   &bindings::Lua_AnimationCollector::reg,
                   &bindings::Lua_CinemaPlayTool::reg,
                   &bindings::Lua_StateMachineAssist::reg,
                   &bindings::Lua_BlendLightmap::reg,
                   &bindings::Lua_hbr_LightmapUtils::reg,
                   &bindings::Lua_DefaultLightmapPath::reg,
                   &bindings::Lua_ExploreOutput::reg,
                   &bindings::Lua_hbr_CommonHelper::reg,
                   &bindings::Lua_hbr_Billboard::reg,
                   &bindings::Lua_CameraPlugin::reg,
                   &bindings::Lua_hbr_ZoneMgr::reg,
                   &bindings::Lua_RotateThis::reg};
    // After every other: the input field's own registration.
    phases.manuallyLater = {&bindings::Lua_Game_UI_UIComponent_KInputField::reg};
    return phases;
}

}  // namespace hbr::app
