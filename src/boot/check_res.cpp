/*
 * Runs the local start as one routine, from Start to the load of the "StageMgr" scene. It reads
 * the channel configuration before the vendor's init call, then fills the persistent data folder,
 * and only then makes the event system, sets up the shaders and asks for the next scene. A
 * configuration that cannot be read or parsed does not stop the start: the channel map stays as it
 * was.
 */
#include "boot/check_res.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "boot/app_notices.h"
#include "kiln/assets/resources.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "kiln/io/file_writer.h"
#include "kiln/io/paths.h"
#include "kiln/net/web_request.h"
#include "platform/game_stat.h"
#include "res/shader_mgr.h"
#include "services/global/hbr_global.h"
#include "services/log.h"
#include "services/manifest/bundle_location.h"

namespace hbr {

kiln::Sceno* MakeEventSystem() {
    const kiln::Ref<kiln::Sceno> eventSystem = kiln::Resources::Load<kiln::Sceno>("Start/EventSystem");
    if (!eventSystem) return nullptr;
    kiln::Sceno* made = kiln::Instantiate(*eventSystem);
    kiln::Scenes::DontDestroyOnLoad(*made);
    made->SetName("EventSystem");
    return made;
}

void SetChannelCfg(std::string_view text) {
    // With exceptions turned off, malformed text gives a discarded value, which is no object
    // either, so both kinds of bad document end in the same throw.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object()) throw std::runtime_error("channel_cfg.json is no JSON object");
    // Filled aside and moved in at the end, so a bad member halfway through leaves the shared map
    // as it was.
    std::unordered_map<std::string, std::string> cfg;
    for (const auto& [key, value] : document.items()) {
        if (!value.is_string()) throw std::runtime_error("channel_cfg.json: " + key + " is no text");
        cfg[key] = value.get<std::string>();
    }
    HbrGlobal::State().channelCfg = std::move(cfg);
}

void CheckRes::Describe(kiln::TypeBuilder<CheckRes>&) {}

void CheckRes::Start() {
    StartRoutine(StartLocal());
}

kiln::Routine CheckRes::StartLocal() {
    const std::string streaming = kiln::io::StreamingAssetsPath();
    {
        std::shared_ptr<kiln::net::WebRequest> request =
            kiln::net::WebRequest::Get(streaming + "/channel_cfg.json");
        request->Send();
        kiln::AsyncOperationRef wait = request;
        co_yield wait;
        if (request->Error().empty()) {
            try {
                SetChannelCfg(request->Text());
            } catch (const std::exception& error) {
                Log::LineError(std::string("[CheckRes] ") + error.what());
            }
        }
    }
    HbrGlobal::GetVendor().init();

    const std::string persistent = kiln::io::PersistentDataPath();
    for (std::string_view folder : persistentDir)
        std::filesystem::create_directories(res::JoinPath(persistent, folder));
    for (std::string_view file : persistentData) {
        const std::string target = res::JoinPath(persistent, file);
        // A file that is already there is kept whatever its content, so a newer packaged copy does
        // not replace it.
        if (std::filesystem::exists(target)) continue;
        const std::string source = res::JoinPath(streaming, file);
        if (source.find("://") == std::string::npos) {
            kiln::io::WriteFileAtomically(target, kiln::io::ReadFile(source));
            continue;
        }
        std::shared_ptr<kiln::net::WebRequest> request = kiln::net::WebRequest::Get(source);
        request->Send();
        kiln::AsyncOperationRef wait = request;
        co_yield wait;
        // A failed read writes nothing, so the copy is tried again at the next start.
        if (request->Error().empty()) kiln::io::WriteFileAtomically(target, request->Text());
    }

    MakeEventSystem();
    res::ShaderMgr::Init();
    kiln::Scenes::LoadSceneAsync("StageMgr");
}

void CheckRes::OnApplicationPause(bool paused) {
    if (paused) AppNotices::Paused("CheckRes");
}

void CheckRes::OnApplicationFocus(bool focused) {
    if (!focused) AppNotices::LostFocus("CheckRes");
}

void CheckRes::OnApplicationQuit() {
    AppNotices::Quit("CheckRes");
}

}  // namespace hbr
