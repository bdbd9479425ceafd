// The build and configuration values for the scripts, and the few global settings they change. Almost
// every member reads or writes HbrGlobal; the frame rate is the engine's, the input focus the stage
// manager's and the remote log the HTTP service's.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bindings/core/type.h"
#include "bindings/services/registrations.h"
#include "boot/check_res_routine.h"
#include "host/stage_mgr.h"
#include "input/input_mgr.h"
#include "kiln/core/time.h"
#include "kiln/input/handheld.h"
#include "kiln/render/quality_settings.h"
#include "services/global/hbr_global.h"
#include "services/http/http_srv.h"

namespace hbr::bindings {
namespace {

GlobalState& Global() {
    return HbrGlobal::State();
}

// ---- read-only values ----

std::string_view MajorVersion() {
    return HbrGlobal::MajorVersion;
}
std::string_view BuildTime() {
    return HbrGlobal::AppBuildTime;
}
std::string CfgID() {
    return Global().CfgID;
}
bool InEditor() {
    return Global().InEditor;
}
bool CheckUpdate() {
    return Global().checkUpdate;
}
bool IsPackedScript() {
    return Global().IsPackedScript;
}
std::string Vendor() {
    return Global().Vendor;
}
bool NeedCheckDataServer() {
    return Global().CheckForDataServer;
}
std::string Platform() {
    return Global().Platform;
}
/// No build of the game runs on those devices.
int iOSDevice() {
    return 0;
}
bool LuaDebuggerEnabled() {
    return Global().LuaDebuggerEnabled;
}
std::string Branch() {
    return Global().Branch;
}
int CfgVersion() {
    return Global().CfgVersion;
}
int ResCfgVersion() {
    return Global().ResCfgVersion;
}

// ---- functions ----

void SetPackedScript() {
    Global().IsPackedScript = true;
}

void set_player_name_s(std::string uuid, std::string name) {
    HbrGlobal::SetPlayerInfo(std::move(uuid), std::move(name));
}
/// Keeps the quality and raises the picture-quality event.
void set_picture_quality_s(int quality) {
    HbrGlobal::SetPictureQuality(quality);
}

int GetTargetFrameRate() {
    return kiln::Time::targetFrameRate();
}
/// Rates outside 1 to 100 become 60.
void SetTargetFrameRate(int rate) {
    if (static_cast<std::uint32_t>(rate) - 1u > 99u) rate = 60;
    kiln::Time::SetTargetFrameRate(rate);
}

void SetScriptID(std::optional<std::string> id) {
    Global().scriptID = std::move(id);
}

void RemoteLog(std::string type, std::string text) {
    Service::HttpSrv::SendSthToSvr(std::move(type), std::move(text));
}

std::string GetCfgURL(int index) {
    return HbrGlobal::GetCfgURL(index);
}

bool IsUseDymMeshCombiner() {
    return Global().useDymMeshCombiner;
}
void SetUseDymMeshCombiner(bool on) {
    Global().useDymMeshCombiner = on;
}
void SetDymHideOutOfView(bool on) {
    Global().DymHideOutOfView = on;
}
void AddDymMeshCombinerRoot(std::string name) {
    Global().DymRootName.push_back(std::move(name));
}
void ClearDymMeshCombinerRoot() {
    Global().DymRootName.clear();
}
void SetResLoaderTest() {
    Global().ResLoaderTest = true;
}

/// Items 1 to the raw length of the table at `index`, each as text; an item that gives no text, or an
/// empty one, is reported under `what` and its 1-based position, and still taken (as an empty text).
/// Nil is an empty list; any other value is refused (the caller changes nothing).
std::optional<std::vector<std::string>> ReadTexts(lua_State* L, int index, const char* what) {
    std::vector<std::string> texts;
    if (lua_isnoneornil(L, index)) return texts;
    if (!lua_istable(L, index)) {
        LuaAux::pluaL_error(L, "{} is no table but {}", what, LuaTypeConstantName(lua_type(L, index)));
        return std::nullopt;
    }
    const lua_Integer length = static_cast<lua_Integer>(lua_rawlen(L, index));
    texts.reserve(static_cast<std::size_t>(length));
    for (lua_Integer i = 1; i <= length; ++i) {
        lua_rawgeti(L, index, i);
        std::string text = Value<std::string>::Read(L, -1);
        lua_pop(L, 1);
        if (text.empty()) LuaAux::pluaL_error(L, "error reading {}:{}", what, i);
        texts.push_back(std::move(text));
    }
    return texts;
}

int SetUiAdaptionInfo(lua_State* L) {
    return Guarded(L, [&] {
        auto devices = ReadTexts(L, 1, "devices list");
        auto uiBlacks = ReadTexts(L, 2, "ui black list");
        auto uiInnerBlacks = ReadTexts(L, 3, "ui inner black list");
        if (devices && uiBlacks && uiInnerBlacks)
            HbrGlobal::SetUiAdaptionInfo(std::move(*devices), std::move(*uiBlacks),
                                         std::move(*uiInnerBlacks));
        return 0;
    });
}

/// The path and extension of resource record `index` of the patch manifest; nothing before the manifest
/// is read or past its end. A negative index is a failure.
int GetPatchResMsgByIdx(lua_State* L) {
    return Guarded(L, [&] {
        const int index = Value<int>::Read(L, 1);
        const std::shared_ptr<const SerPatchBundles>& manifest = Global().patchCfg;
        if (index < 0) throw std::out_of_range("no patch resource record " + std::to_string(index));
        if (!manifest || static_cast<std::size_t>(index) >= manifest->infos.size()) return 0;
        const SerResInfo& record = manifest->infos[static_cast<std::size_t>(index)];
        return Push(L, record.path) + Push(L, record.ext);
    });
}

/// Whether a text input of the running stage manager has the focus.
bool ISInputFocus() {
    const auto* stage = dynamic_cast<const StageMgr*>(Global().stageMgr.Raw());
    if (!stage) throw kiln::NullReference("no stage manager runs");
    return stage->ISInputFocus();
}

}  // namespace

void Lua_hbr_Global::reg(lua_State* L) {
    Type<Lua_hbr_Global>(L, "hbr.Global")
        .StaticProperty<&MajorVersion>("MajorVersion")
        .StaticProperty<&BuildTime>("BuildTime")
        .StaticProperty<&CfgID>("CfgID")
        .StaticProperty<&InEditor>("InEditor")
        .StaticProperty<&CheckUpdate>("CheckUpdate")
        .StaticProperty<&IsPackedScript>("IsPackedScript")
        .StaticProperty<&Vendor>("Vendor")
        .StaticProperty<&NeedCheckDataServer>("NeedCheckDataServer")
        .StaticProperty<&Platform>("Platform")
        .StaticProperty<&iOSDevice>("iOSDevice")
        .StaticProperty<&LuaDebuggerEnabled>("LuaDebuggerEnabled")
        .StaticProperty<&Branch>("Branch")
        .StaticProperty<&HbrGlobal::NeedUIAdaption>("NeedUIAdaption")
        .StaticProperty<&CfgVersion>("CfgVersion")
        .StaticProperty<&ResCfgVersion>("ResCfgVersion")
        .Static<&SetPackedScript>("SetPackedScript")
        .Static<&set_player_name_s>("SetPlayerInfo")
        .Static<&set_picture_quality_s>("SetPictureQuality")
        .Static<&GetTargetFrameRate>("GetTargetFrameRate")
        .Static<&SetTargetFrameRate>("SetTargetFrameRate")
        .Static<&kiln::QualitySettings::GetQualityLevel>("GetQualityLevel")
        .Static<&kiln::QualitySettings::SetQualityLevel>("SetQualityLevel")
        .Static<&kiln::QualitySettings::Names>("GetQualityLevelNames")
        .Static<&HbrGlobal::GetProductId>("GetProductId")
        .Static<&HbrGlobal::GetProductEnv>("GetProductEnv")
        .Static<&HbrGlobal::GetAnnoUrl>("GetAnnoUrl")
        .Static<&HbrGlobal::GetCampaignAnnoUrl>("GetCampaignAnnoUrl")
        .Static<&HbrGlobal::GetAnnoTag>("GetAnnoTag")
        .Static<&HbrGlobal::GetIpAddress>("GetIpAddress")
        .Static<&HbrGlobal::GetServerListUrl>("GetServerListUrl")
        .Static<&HbrGlobal::IsReview>("IsReview")
        .Static<&HbrGlobal::SetMaxShaderLod>("SetShaderLod")
        .Static<&SetScriptID>("SetScriptID")
        .Static<&RemoteLog>("RemoteLog")
        .Static<&kiln::Handheld::Vibrate>("Vibrate")
        .Static<&HbrGlobal::GetPatchUrlCnt>("GetPatchUrlCnt")
        .Static<&GetCfgURL>("GetCfgURL")
        .Static<&HbrGlobal::GetServerScriptCfg>("GetServerScriptCfg")
        .Static<&IsUseDymMeshCombiner>("IsUseDymMeshCombiner")
        .Static<&SetUseDymMeshCombiner>("SetUseDymMeshCombiner")
        .Static<&SetDymHideOutOfView>("SetDymHideOutOfView")
        .Static<&AddDymMeshCombinerRoot>("AddDymMeshCombinerRoot")
        .Static<&ClearDymMeshCombinerRoot>("ClearDymMeshCombinerRoot")
        .Static<&SetResLoaderTest>("SetResLoaderTest")
        .Raw("SetUiAdaptionInfo", &SetUiAdaptionInfo, false)
        .Static<&HbrGlobal::UpdateBootstrap>("UpdateBootstrap")
        .Raw("GetPatchResMsgByIdx", &GetPatchResMsgByIdx, false)
        .Static<&HbrGlobal::GetChannelType>("GetChannelType")
        .Static<&ISInputFocus>("ISInputFocus")
        .Static<&AnalogJoystick::ProcessInput>("ProcessAnalogJoystickInput")
        .Static<&HbrGlobal::SetScrollSensitivity>("SetScrollSensitivity")
        .Finish();
}

}  // namespace hbr::bindings
