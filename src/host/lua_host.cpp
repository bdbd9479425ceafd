/*
 * Drives a script context through the component's life: Start sets up the services and then the
 * context, the frame calls are forwarded to it, and OnDestroy ends it before the subclass cleans
 * up.
 */
#include "host/lua_host.h"

#include "host/lua_svr.h"
#include "kiln/core/application.h"
#include "kiln/core/time.h"
#include "kiln/core/type.h"
#include "res/res_mgr.h"
#include "services/log.h"

namespace hbr {

void LuaHost::Describe(kiln::TypeBuilder<LuaHost>& type) {
    type.Field<&LuaHost::startScript>("startScript");
}

// An empty context stands in until Start, so ctx is not null if Notify arrives earlier.
LuaHost::LuaHost() : ctx(std::make_unique<EmptyScriptCtx>()) {}

LuaHost::~LuaHost() = default;

void LuaHost::Notify(const ScriptArgs& args) {
    ctx->Notify(args);
}

void LuaHost::LaunchLuaSrv() {
    Log::Line("-->> LaunchLuaSrv ...");
    ctx = std::make_unique<LuaSvr>(startScript, this);
}

void LuaHost::Start() {
    kiln::Time::SetTargetFrameRate(30);
    kiln::Screen::SetSleepTimeout(kiln::Screen::NeverSleep);
    Log::Init();
    PreAwake();
    res::ResMgr::Init();
    LaunchLuaSrv();
    DoAwake();
}

void LuaHost::Update() {
    ctx->OnUpdate(kiln::Time::deltaTime());
    DoUpdate();
}

void LuaHost::LateUpdate() {
    ctx->OnLateUpdate();
}

void LuaHost::OnDestroy() {
    ctx->OnEnd();
    DoDestroy();
}

}  // namespace hbr
