// The start component's state machine: the per-frame step, the two waits, the start screen, the
// hand-over to the game scene and the app's notifications.

#include <optional>

#include "boot/app_notices.h"
#include "boot/check_res2.h"
#include "boot/check_res_util.h"
#include "boot/google_obb.h"
#include "boot/lang_mgr.h"
#include "boot/res_progress.h"
#include "kiln/assets/resources.h"
#include "kiln/core/application.h"
#include "kiln/core/process_state.h"
#include "kiln/core/scene.h"
#include "kiln/core/sceno.h"
#include "platform/game_stat.h"
#include "platform/grant.h"
#include "res/shader_mgr.h"
#include "services/global/hbr_global.h"
#include "services/log.h"
#include "services/manifest/bundle_location.h"

namespace hbr {
namespace {

/// The state that outlives the start scene.
struct Shared {
    CheckRes2::State curState = CheckRes2::State::None;
    std::string patchCacheFilePath;
    CheckRes2::PatchCacheMap patchCacheMap;
    /// The expansion-file step of the current attempt; made anew for each.
    std::optional<GoogleOBB> obb;
};

Shared& Boot() {
    return kiln::ProcessState<Shared>::Get();
}

}  // namespace

void CheckRes2::Describe(kiln::TypeBuilder<CheckRes2>&) {}

CheckRes2::State CheckRes2::CurState() {
    return Boot().curState;
}

void CheckRes2::SetCurState(State state) {
    Boot().curState = state;
}

const std::string& CheckRes2::PatchCacheFilePath() {
    return Boot().patchCacheFilePath;
}

CheckRes2::PatchCacheMap& CheckRes2::patchCacheMap() {
    return Boot().patchCacheMap;
}

void CheckRes2::StartUpdate() {
    Log::KilnLine("Try start update");
    SetCurState(State::VendorInitDone);
}

void CheckRes2::Awake() {
    kiln::Screen::SetSleepTimeout(kiln::Screen::NeverSleep);
}

void CheckRes2::Start() {
    Boot().patchCacheFilePath = res::JoinPath(res::BundleLoaderPaths::Get().PatchPath, "patchCache.txt");
    HbrGlobal::State().IsPackedScript = true;
    HbrGlobal::GetVendor().init();
    StartRoutine(WaitVendorInitDone());
}

kiln::Routine CheckRes2::WaitVendorInitDone() {
    for (;;) {
        Vendor::IVendor& vendor = HbrGlobal::GetVendor();
        if (vendor.isInitDone()) {
            vendor.gameEventLog("other", R"({"log_id": 1, "args": "", "login_platform":""})");
            // Only the first start waits here; a component of the restart scene leaves a state that is
            // under way (or done) as it is, and StartUpdate sends it down the chain when asked.
            if (CurState() == State::None) SetCurState(State::VendorInitDone);
            co_return;
        }
        co_yield nullptr;
    }
}

kiln::Routine CheckRes2::WaitPlatformUtilInitDone() {
    kiln::Routine wait = PlatformUtil::WaitPlatformUtilInitDone();
    co_yield std::move(wait);
    SetCurState(State::PlatformUtilInitDone);
}

void CheckRes2::Update() {
    switch (CurState()) {
        case State::VendorInitDone: {
            std::optional<GoogleOBB>& obb = Boot().obb;
            obb.emplace();
            SetCurState(State::FetchingOBB);
            if (!obb->StartFetch()) SetCurState(State::FetchingOBBDone);
            break;
        }
        case State::FetchingOBBDone:
            SetCurState(State::PlatformUtilIniting);
            StartRoutine(WaitPlatformUtilInitDone());
            break;
        case State::PlatformUtilInitDone:
            Initialize();
            SetCurState(State::InitChecker);
            break;
        case State::InitChecker:
            // The routine's first step runs at once and moves the state on, so it starts once.
            RunCheckEnterGame();
            break;
        case State::EnterScene:
            res::ShaderMgr::Init();
            LoadFirstScene();
            break;
        case State::None:
        case State::FetchingOBB:
        case State::PlatformUtilIniting:
        case State::GetCfg:
        case State::FetchPatch:
        case State::CheckRes:
        case State::Done: break;
    }
}

void CheckRes2::RunCheckEnterGame() {
    CheckResUtil::StartThrowableYieldlet(*this, CheckEnterGame(), [this](const std::exception& error) {
        Log::KilnLine(error.what());
        ShowMsg(
            LangMgr::GetLang(LangMgr::LangTable::ErrMsg6),
            [this] {
                if (msgBox) msgBox->SetActive(false);
                SetCurState(State::InitChecker);
            },
            LangMgr::GetLang(LangMgr::LangTable::TryAgain));
    });
}

void CheckRes2::Initialize() {
    if (kiln::Sceno* found = kiln::Sceno::Find("StartQuinode")) {
        startQuinode = found;
        loadingProgress = found->GetComponent<res::ResProgress>();
    }
    if (kiln::Sceno::Find("EventSystem")) return;
    kiln::Ref<kiln::Sceno> eventSystem = kiln::Resources::Load<kiln::Sceno>("Start/EventSystem");
    Log::KilnLine(std::string("1.Check EventSystem Load ") + (eventSystem ? "exitst" : "null"));
    if (!eventSystem) return;
    kiln::Sceno* made = kiln::Instantiate(*eventSystem);
    kiln::Scenes::DontDestroyOnLoad(*made);
    made->SetName("EventSystem");
}

void CheckRes2::LoadFirstScene() {
    if (msgBox) {
        kiln::Destroy(msgBox);
        msgBox = nullptr;
    }
    SetCurState(State::Done);
    Log::KilnLine("[CheckRes2]Start Load StageMgr");
    kiln::Scenes::LoadScene("StageMgr");
    Log::KilnLine("[CheckRes2]Start Load StageMgr Done!");
}

void CheckRes2::OnApplicationPause(bool paused) {
    if (paused) {
        AppNotices::Paused("CheckRes2");
        return;
    }
    if (CurState() != State::FetchingOBB) return;
    std::optional<GoogleOBB>& obb = Boot().obb;
    if (!obb) obb.emplace();
    SetCurState(obb->FetchFinish() ? State::FetchingOBBDone : State::VendorInitDone);
}

void CheckRes2::OnApplicationFocus(bool focused) {
    if (!focused) AppNotices::LostFocus("CheckRes2");
}

void CheckRes2::OnApplicationQuit() {
    AppNotices::Quit("CheckRes2");
}

}  // namespace hbr
