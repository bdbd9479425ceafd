/*
 * Carries the script context through the life of a game scene. PreAwake hooks the two error
 * events, DoAwake starts the scripts, and DoDestroy takes the hooks off again. Errors reach the
 * scripts only while the context is a LuaSvr; with another context both handlers drop them.
 */
#include "host/stage_mgr.h"

#include "host/lua_svr.h"
#include "host/running_instance.h"
#include "input/pathfind/p9_path_finder.h"
#include "kiln/input/input.h"
#include "platform/game_stat.h"
#include "platform/win32_help.h"
#include "res/loaders/bundle_loader.h"
#include "scene/misc/obj_move_mgr.h"
#include "services/events/event_center.h"
#include "services/global/hbr_global.h"
#include "services/log.h"
#include "services/scene/restart_state.h"

namespace hbr {
StageMgr* StageMgr::Inst() {
    return RunningInstance<StageMgr>::Get();
}

LuaSvr* StageMgr::Server() const {
    return dynamic_cast<LuaSvr*>(ctx.get());
}

void StageMgr::PreAwake() {
    // The handlers capture this manager, so the keys are kept for DoDestroy to remove them with.
    kilnErrorKey = Log::OnKilnError().Add(
        [this](std::string_view message, std::string_view stack) { OnKilnErrorLog(message, stack); });
    bundleErrorKey = res::BundleLoader::OnBundleLoaderError().Add(
        [this](std::string_view message) { OnBundleLoaderError(message); });
    NotifyBundleLoaderErrorCnt = 0;
}

void StageMgr::DoAwake() {
    RestartState::Get().RestartFlag = false;
    GameStat::SetLaunchedLuaSrv(false);
    // Every game scene starts with an empty mover, made before the scripts' init can use it.
    ObjMoveMgr::Init();
    // Set before the scripts' init, so that services used from there already have their host.
    // Inst() answers this manager only after the init and VENDOR_INIT are done.
    HbrGlobal::State().stageMgr = kiln::Ref<NotifyHost>(this);
    ctx->OnScriptInit({true});
    Notify({NotifyType::VENDOR_INIT});
    Misc::P9PathFinder::Instance()->Init();
    RunningInstance<StageMgr>::Set(this);
    IsInputFocus = false;
}

void StageMgr::DoUpdate() {
    using kiln::KeyCode;
    for (KeyCode key : {KeyCode::Escape, KeyCode::Return, KeyCode::Tab})
        if (kiln::Input::GetKeyUp(key)) EventCenter::AddKeyUpEvent(static_cast<std::int32_t>(key));
    // The publisher SDK's callbacks, queued on its own threads, reach the scripts here as notify 108.
    HbrGlobal::GetVendor().update();
}

void StageMgr::TrySetImeEnable(bool enable) {
    if (enable == CurImeEnable) return;
    SetImeEnable(enable);
}

void StageMgr::SetImeEnable(bool enable) {
    // TrySetImeEnable compares with this value; as it starts false, a first TrySetImeEnable(false)
    // never reaches the window.
    CurImeEnable = enable;
    Win32Help::SetImeEnable(enable);
}

void StageMgr::OnApplicationQuit() {
    HbrGlobal::GetVendor().exit();
}

void StageMgr::DoDestroy() {
    // A key of 0 means no subscription, and the exchange leaves 0 behind, so a second call removes
    // nothing.
    if (kilnErrorKey) Log::OnKilnError().Remove(std::exchange(kilnErrorKey, 0));
    if (bundleErrorKey) res::BundleLoader::OnBundleLoaderError().Remove(std::exchange(bundleErrorKey, 0));
}

void StageMgr::OnApplicationPause(bool paused) {
    Notify({NotifyType::KILN_EVENT, "OnApplicationPause", paused});
}

void StageMgr::OnKilnErrorLog(std::string_view message, std::string_view stack) {
    LuaSvr* server = Server();
    if (!server) return;
    if (stack.find("Assets/") == std::string_view::npos &&
        message.find("BundleLoader") == std::string_view::npos)
        return;
    std::string text(message);
    text += '\n';
    text += stack;
    server->NotifyHostsideError(text);
}

void StageMgr::OnBundleLoaderError(std::string_view message) {
    LuaSvr* server = Server();
    // Errors that come without a script server do not use up the ten.
    if (!server || NotifyBundleLoaderErrorCnt >= 10) return;
    ++NotifyBundleLoaderErrorCnt;
    server->NotifyHostsideError(message);
}

// If field 7 gains focus, then field 9, a late blur of 7 changes nothing; only the blur of 9
// clears it.
void StageMgr::SetInputFocus(bool IsFocus, std::int32_t id) {
    if (IsFocus) {
        CurInputFieldId = id;
        IsInputFocus = true;
    } else if (id == CurInputFieldId) {
        IsInputFocus = false;
    }
}

}  // namespace hbr
