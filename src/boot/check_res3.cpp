#include "boot/check_res3.h"

#include <filesystem>

#include <fmt/format.h>

#include "boot/app_notices.h"
#include "boot/check_res.h"
#include "boot/launch_cfg.h"
#include "kiln/assets/resources.h"
#include "kiln/core/application.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/io/file_writer.h"
#include "kiln/io/paths.h"
#include "kiln/net/web_request.h"
#include "kiln/ui/controls/button.h"
#include "kiln/ui/text.h"
#include "platform/game_stat.h"
#include "services/global/hbr_global.h"
#include "services/log.h"
#include "services/lua_utils.h"
#include "services/manifest/bundle_location.h"

namespace hbr {
namespace {

/// Copies a packaged file to `target`, replacing it; a missing packaged file is logged.
void CopyPackaged(std::string_view file, const std::string& target) {
    const std::optional<std::string> bytes = kiln::io::CurrentPackage().Read(file);
    if (!bytes) {
        Log::KilnLine("[CheckRes] no packaged " + std::string(file));
        return;
    }
    kiln::io::WriteFileAtomically(target, *bytes);
}

}  // namespace

const std::map<std::int32_t, std::string>& CheckRes3::serverIDMap() {
    // The path segments of the studio's own developer servers.
    static const std::map<std::int32_t, std::string> map = {
        {3001, "dev01"}, {3002, "dev02"}, {3003, "dev03"}, {3004, "dev04"}, {3005, "dev05"},  {3006, "dev06"},
        {3007, "dev07"}, {3008, "dev08"}, {3009, "dev09"}, {3010, "dev10"}, {1104, "review"},
    };
    return map;
}

void CheckRes3::Describe(kiln::TypeBuilder<CheckRes3>& type) {
    type.Field<&CheckRes3::targetServer>("targetServer");
}

bool CheckRes3::CheckHttpError(const kiln::net::WebRequest& request, std::string_view msg) {
    if (request.Error().empty()) return false;
    Log::LineError(fmt::format("[CheckRes] {0}\nERROR:{1}\n{2}", msg, request.Error(), request.Url()));
    return true;
}

bool CheckRes3::NeedToDownload(const std::string& path, const std::string& hash) {
    return !std::filesystem::exists(path) || LuaUtils::GetFileMD5(path) != hash;
}

void CheckRes3::ShowMsg(std::string_view msg, std::function<void()> onClicked, std::string_view btnText) {
    const kiln::Ref<kiln::Sceno> box = kiln::Resources::Load<kiln::Sceno>("Start/MsgBox");
    if (!box) {
        Log::LineError("[CheckRes] the message box template Start/MsgBox is missing");
        if (onClicked) onClicked();
        return;
    }
    kiln::Sceno* made = kiln::Instantiate(*box);
    made->SetActive(true);
    kiln::Transform* panel = made->transform().Find("Panel");
    kiln::Transform& body = panel ? *panel : made->transform();
    for (kiln::Transform* part : {body.Find("Confirm2"), body.Find("Cancel")})
        if (part) part->Owner()->SetActive(false);
    if (kiln::Transform* text = body.Find("Text"))
        if (auto* label = text->Owner()->GetComponent<kiln::ui::Text>()) label->SetText(msg);
    if (kiln::Transform* confirm = body.Find("Confirm")) {
        confirm->Owner()->SetActive(true);
        if (auto* button = confirm->Owner()->GetComponent<kiln::ui::Button>()) {
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener([onClicked = std::move(onClicked)] {
                if (onClicked) onClicked();
            });
        }
        if (!btnText.empty())
            if (kiln::Transform* label = confirm->Find("Text"))
                if (auto* text = label->Owner()->GetComponent<kiln::ui::Text>()) text->SetText(btnText);
    }
}

void CheckRes3::Start() {
    StartRoutine(StartDeveloper());
}

kiln::Routine CheckRes3::Fetch(std::string url, std::string hash, std::string msg, std::string& body,
                               bool& fetched) {
    fetched = false;
    std::shared_ptr<kiln::net::WebRequest> request = kiln::net::WebRequest::Get(url);
    request->Send();
    kiln::AsyncOperationRef wait = request;
    co_yield wait;
    if (CheckHttpError(*request, msg)) co_return;
    if (!hash.empty()) {
        const std::string got = LuaUtils::GetMD5(request->Text());
        if (got != hash) {
            Log::LineError(
                fmt::format("[CheckRes] {0}\nERROR:md5 {1}, published {2}\n{3}", msg, got, hash, url));
            co_return;
        }
    }
    body = request->Text();
    fetched = true;
}

kiln::Routine CheckRes3::StartDeveloper() {
    HbrGlobal::GetVendor().init();
    targetServer.clear();
    const std::int32_t serverId = kiln::PlayerPrefs::GetInt(LatestLoginServerKey, 0);
    Log::KilnLine(std::to_string(serverId));
    MakeEventSystem();
    if (const auto found = serverIDMap().find(serverId); found != serverIDMap().end()) {
        targetServer = found->second;
        HbrGlobal::State().CheckForDataServer = true;
        Log::KilnLine("<color=green> client data server:</color>" + std::to_string(serverId));
    }

    const std::string patchPath = res::BundleLoaderPaths::Get().PatchPath;
    std::filesystem::create_directories(res::JoinPath(patchPath, spbDir));
    for (std::string_view file : spbData) CopyPackaged(file, res::JoinPath(patchPath, file));
    if (targetServer.empty()) {
        kiln::Scenes::LoadSceneAsync("StageMgr");
        co_return;
    }

    HbrGlobal::SetTargetServer(targetServer);
    const std::string cfgUrl = HbrGlobal::GetCfgURL();
    Log::KilnLine("!!>>>>> [CheckRes]: cfg url path:" + cfgUrl);
    std::string body;
    bool fetched = false;
    kiln::Routine fetchCfg = Fetch(cfgUrl, {}, "get cfg.json", body, fetched);
    co_yield std::move(fetchCfg);
    std::optional<LaunchCfg> cfg;
    if (fetched) {
        try {
            cfg = LaunchCfg::FromJson(body);
        } catch (const LaunchCfgError& error) {
            Log::LineError(std::string("[CheckRes] ") + error.what());
        }
    }
    if (!cfg) {
        HbrGlobal::SetTargetServer("");
        bool pressed = false;
        ShowMsg(
            "获取配置失败，可能服务器正在重启(?)\n将以本地配置进入游戏", [&pressed] { pressed = true; },
            "好");
        while (!pressed) co_yield nullptr;
        kiln::Scenes::LoadSceneAsync("StageMgr");
        co_return;
    }

    Log::KilnLine("!!>>>>> [CheckRes]: get cfg done");
    std::vector<bool> dirty(cfg->script.size());
    for (std::size_t i = 0; i < cfg->script.size(); ++i)
        dirty[i] = NeedToDownload(res::JoinPath(patchPath, cfg->script[i]), cfg->script_hash[i]);
    Log::KilnLine("!!>>>>> [CheckRes]: downloading lua script");
    std::vector<std::string>& scriptData = HbrGlobal::State().scriptData;
    scriptData.clear();
    for (std::size_t i = cfg->script.size(); i-- > 0;) {
        const std::string local = res::JoinPath(patchPath, cfg->script[i]);
        if (dirty[i]) {
            const std::string url = HbrGlobal::GetCfgPath(cfg->script[i]);
            Log::KilnLine("下载脚本..." + url);
            kiln::Routine fetchScript = Fetch(url, cfg->script_hash[i], "get script patch", body, fetched);
            co_yield std::move(fetchScript);
            if (!fetched) co_return;
            kiln::io::WriteFileAtomically(local, body);
        }
        scriptData.push_back(local);
    }

    Log::KilnLine("!!>>>>> [CheckRes]: get all script done");
    const std::string spbFolder = res::JoinPath(patchPath, spbDir);
    std::filesystem::create_directories(spbFolder);
    for (std::size_t i = 0; i < cfg->spb.size(); ++i) {
        const std::string target = res::JoinPath(spbFolder, cfg->spb[i]);
        if (!std::filesystem::exists(target)) CopyPackaged("spb/" + cfg->spb[i], target);
        if (!NeedToDownload(target, cfg->spb_hash[i])) continue;
        Log::KilnLine("下载协议文件..." + cfg->spb[i]);
        kiln::Routine fetchSpb = Fetch(HbrGlobal::GetCfgPath("spb/" + cfg->spb[i]), cfg->spb_hash[i],
                                       "get spb error:" + cfg->spb[i], body, fetched);
        co_yield std::move(fetchSpb);
        if (!fetched) co_return;
        kiln::io::WriteFileAtomically(target, body);
    }

    Log::KilnLine("!!>>>>> [CheckRes]: get spb done");
    HbrGlobal::State().IsPackedScript = true;
    kiln::Scenes::LoadSceneAsync("StageMgr");
}

void CheckRes3::OnApplicationPause(bool paused) {
    if (paused) AppNotices::Paused("CheckRes3");
}

void CheckRes3::OnApplicationFocus(bool focused) {
    if (!focused) AppNotices::LostFocus("CheckRes3");
}

void CheckRes3::OnApplicationQuit() {
    AppNotices::Quit("CheckRes3");
}

}  // namespace hbr
