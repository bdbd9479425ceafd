// The restart of the game scene, as the scripts ask for it.

#include <filesystem>
#include <fstream>
#include <thread>

#include "bindings/res/registrations.h"
#include "boot/check_res2.h"
#include "boot/register_types.h"
#include "boot/res_progress.h"
#include "host/res_restart.h"
#include "kiln/assets/asset_decoders.h"
#include "kiln/assets/bundle_file.h"
#include "kiln/core/scene.h"
#include "kiln/core/time.h"
#include "kiln/io/paths.h"
#include "kiln/render/assets.h"
#include "kiln/render/camera.h"
#include "kiln/text/font.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/register_types.h"
#include "kiln/ui/text.h"
#include "res/dlc/dlc.h"
#include "res/i_loader.h"
#include "res/register_types.h"
#include "res/res_loader.h"
#include "res/res_mgr.h"
#include "scene/behaviours/audio_listener_ctrl.h"
#include "scene/effects/effect_proxy.h"
#include "scene/register_types.h"
#include "script_host_fixture.h"
#include "services/events/event_center.h"

namespace hbr::test {
namespace {

namespace ResMgr = res::ResMgr;

// Works on a package written by hand, without the packer: scenes and bundles are put under its
// assets folder and the manifest is built in memory. Tests that need no bundles clear that
// manifest before ResMgr::Init.
class Restart : public ScriptHost {
protected:
    void SetUp() override {
        ScriptHost::SetUp();
        kiln::RegisterAssetTypes();
        RegisterResTypes();
        kiln::RegisterRenderTypes();
        RegisterSceneTypes();
        kiln::Time::SetFixedFrameTime(1.0f / 30);
        // The only binding restartingMain needs beyond those the base SetUp registers.
        ScriptServerSettings::Get().registrations.kiln = {&bindings::Lua_hbr_res_ResMgr::reg};
        Put("scenes/GameOver.scene", R"({ "objects": [] })");
        Put("scenes/StageMgr.scene",
            R"({ "objects": [ { "name": "StageMgr", "components": [ { "type": "StageMgr", "startScript": "main" } ] } ] })");
        // The game's road: a bundle manifest, the common bundles and a bundle of the scripts' panel.
        kiln::io::SetPackage(package.Path());
        kiln::io::SetDataFolder(data.Path());
        // A valid bundle with no assets. It stands in for both common bundles, font.j in the
        // package and shader.j in the patches folder, so that they can be opened without real
        // content.
        const std::string empty = kiln::BundleWriter().Finish();
        Put("bundles/font.j", empty);
        std::filesystem::create_directories(data.Path() / "patches");
        std::ofstream(data.Path() / "patches/shader.j", std::ios::binary) << empty;
        kiln::BundleWriter ui;
        ui.Add("assets/resources/ui/panel.template", R"({ "name": "Panel" })");
        Put("bundles/ui.j", ui.Finish());
        auto manifest = std::make_shared<SerBundles>();
        manifest->nodes.push_back({{"ui.j"}});
        // The three entries have to agree: the key "ui/panel" with ".template" names the asset
        // added above as assets/resources/ui/panel.template, and 0 is the index of the node that
        // lists ui.j.
        manifest->infos.push_back({"ui/panel", 0, ".template"});
        HbrGlobal::State().bundleCfg = manifest;
        kiln::Scenes::SetReader([](std::string_view name) {
            return kiln::io::CurrentPackage().Read("scenes/" + std::string(name) + ".scene");
        });
    }
    // Writes below the package's assets folder. A second call with the same path replaces the
    // file, which a test uses to swap the empty GameOver scene for its own.
    void Put(const std::string& path, const std::string& text) {
        const auto file = package.Path() / "assets" / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    /// The id of the stage manager now serving, or 0.
    static std::int32_t StageId() {
        StageMgr* stage = StageMgr::Inst();
        return stage ? stage->GetInstanceID() : 0;
    }
    // Linux keeps one entry in this folder for each thread of the process, so counting entries
    // counts threads.
    static std::size_t Threads() {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                      std::filesystem::directory_iterator()));
    }
    /// The count once the on-demand checker's pre-scan, which ends by itself, has ended.
    static std::size_t SettledThreads() {
        // Waits only while a checker exists and isn't ready, for 2000 rounds at most, so a checker
        // that never finishes can't hang the test.
        for (int i = 0; i < 2000 && DLC::Inst() && !DLC::Inst()->IsReady(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::size_t count = Threads();
        // The count is taken as settled after five equal readings in a row, and any change starts
        // the row again. With 9 first and 8 from then on, the first round resets the row and the
        // next five fill it, so 8 is answered after six rounds. After 2000 rounds the last reading
        // is answered as it is.
        for (int same = 0, i = 0; same < 5 && i < 2000; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const std::size_t now = Threads();
            same = now == count ? same + 1 : 0;
            count = now;
        }
        return count;
    }
    TempFolder package;
    TempFolder data;
};

/// Makes a panel from a bundle, then restarts while it lives and a load is queued.
const char* restartingMain = R"(
local R = hbr.res.ResMgr
local restarting = false
function hbr_lua_init() R.PreloadAssetsAsync(1, {'ui/panel'}, 0, false) end
function hbr_lua_update()
    if not restarting and R.IsAssetLoaded('ui/panel') then
        restarting = true
        R.GetSceno('ui/panel', false)
        R.PreloadAssetsAsync(2, {'ui/panel'}, 0, false)
        R.RestartGame(false)
    end
end
function hbr_lua_late_update() end
function hbr_lua_notify() end
function hbr_lua_on_error() end
function hbr_lua_on_hostside_error() end
)";

TEST_F(Restart, TwentyRestartsLeaveTheLiveObjectsOpenBundlesAndThreadsWhereTheyWere) {
    DeveloperScripts({{"main.lua", restartingMain}});
    kiln::Scenes::LoadScene("StageMgr");
    std::vector<std::size_t> objects, threads, files;
    std::int32_t serving = 0;
    // Of the 22 samples, index 0 is the first start and index 1 the state after one restart, the
    // baseline below. Index 21 lies twenty restarts after it. The frame limit ends the loop if
    // restarts stop coming.
    for (int frame = 0; frame < 3000 && objects.size() < 22; ++frame) {
        Frames(1);
        // Each game scene is counted once its panel is loaded, with every bundle open.
        if (StageId() == 0 || StageId() == serving || !ResMgr::Get().Inited ||
            !ResMgr::IsAssetLoaded("ui/panel"))
            continue;
        serving = StageId();
        objects.push_back(kiln::ObjectStore::Count());
        // This wait sleeps without running frames, so the game can't move on to its next restart
        // between the three counts.
        threads.push_back(SettledThreads());
        files.push_back(static_cast<std::size_t>(kiln::BundleFile::OpenCount()));
    }
    ASSERT_EQ(objects.size(), 22u) << "every restart brings a new stage manager";
    // The first start makes what lives for the process (the job runner, the recycle bin).
    EXPECT_EQ(objects.back(), objects[1]);
    EXPECT_EQ(threads.back(), threads[1]);
    EXPECT_EQ(files.back(), files[1]);
    EXPECT_EQ(files.back(), 3u) << "the common bundles and the panel's";
}

TEST_F(Restart, ClearAllTakesThePreloadedTemplatesTheAudioListenerAndTheLongLivedObjects) {
    auto* shelf = new kiln::Sceno("shelf");
    (new kiln::Sceno("Hero"))->transform().SetParent(&shelf->transform(), false);
    ResMgr::AddPreloadRes(*shelf);
    // The child "Hero" is filed under the lower-case key "hero". With at(), a missing key throws
    // here instead of adding an empty entry.
    kiln::Ref<kiln::Sceno> hero = ResMgr::Get().preloadedRes.at("hero");
    auto* keeper = new kiln::Sceno("keeper");
    ResMgr::AddImmortalObject(*keeper);
    // A Ref reads as false once its object is destroyed, so it can be tested after ClearAll, when
    // the raw pointer may no longer be used.
    kiln::Ref<kiln::Sceno> kept(keeper);
    auto* host = new kiln::Sceno("host");
    kiln::Ref<hbr::AudioListenerCtrl> listener(
        (new kiln::Sceno("ear"))->AddComponent<hbr::AudioListenerCtrl>());
    listener->SetRefHost(&host->transform(), &host->transform());
    // Checked beforehand, so that the null expected at the end shows a change.
    ASSERT_EQ(hbr::AudioListenerCtrl::Inst(), listener.Raw());
    kiln::Ref<kiln::Sceno> stays(host);

    ResMgr::ClearAll();
    // Destruction may be completed only during a frame, so one is run before the references are
    // read.
    Frames(1);
    EXPECT_FALSE(hero);
    EXPECT_TRUE(ResMgr::Get().preloadedRes.empty());
    EXPECT_FALSE(kept);
    EXPECT_TRUE(ResMgr::Get().immortalObjects.empty());
    EXPECT_FALSE(listener);
    EXPECT_EQ(hbr::AudioListenerCtrl::Inst(), nullptr);
    EXPECT_TRUE(stays) << "the listener's host is the scene's";
}

TEST_F(Restart, TheRestartWaitsFrameByFrameForTheLoadsAndThenClearsEverything) {
    HbrGlobal::State().bundleCfg = nullptr;
    ResMgr::Init();
    // This name and the pooled placeholder of the next line are probes: both are there before the
    // restart, so their absence later shows that the clearing took place.
    ResMgr::RefResName("kept");
    EffectProxy::Create(false, -1)->GetComponent<EffectProxy>()->Unload();
    // A load job that runs for a few frames.
    struct Held {
        // The counter is a parameter because a coroutine keeps its parameters in its own frame,
        // where they live as long as the routine does. Starting from 4, it yields on 4, 3, 2 and
        // 1, and ends when it reads 0.
        static kiln::Routine Run(std::shared_ptr<int> frames) {
            while ((*frames)-- > 0) co_yield nullptr;
        }
    };
    ResLoader::StartAsyncLoad(Held::Run(std::make_shared<int>(4)), "a long load");
    ResMgr::RestartGame(false);
    // Two frames are fewer than the four yields of the load, so the restart must still be waiting
    // here.
    Frames(2);
    EXPECT_TRUE(ResMgr::IsResInUse("kept")) << "a load still runs";
    EXPECT_TRUE(ResMgr::Get().Inited);
    // Stops at the first frame that finds the manager cleared. The limit of ten leaves room for
    // the rest of the load and the clearing.
    for (int i = 0; i < 10 && ResMgr::Get().Inited; ++i) Frames(1);
    EXPECT_FALSE(ResMgr::Get().Inited);
    EXPECT_FALSE(ResMgr::IsResInUse("kept"));
    EXPECT_EQ(EffectProxy::PoolCount(), 0u) << "the pooled effect placeholders go";
    EXPECT_FALSE(ResMgr::IsTampletExist("anything")) << "the empty loader answers";
}

TEST_F(Restart, WithUpdateTheLoadingScreenShowsAndTheRestartScenesStartComponentTakesTheBootUpAgain) {
    kiln::RegisterTextTypes();
    kiln::ui::RegisterUiTypes();
    RegisterBootTypes();
    HbrGlobal::State().Vendor = "inhouse";
    std::ifstream font("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary);
    Put(std::string(kiln::ui::Text::defaultFontPath), std::string(std::istreambuf_iterator<char>(font), {}));
    // Replaces the empty scene from SetUp, so that loading GameOver brings a component that starts
    // the boot chain.
    Put("scenes/GameOver.scene",
        R"({ "objects": [ { "name": "CheckRes", "components": [ { "type": "CheckRes2" } ] } ] })");
    // The loading screen, kept from the start scene and hidden by the game.
    auto* screen = new kiln::Sceno("StartQuinode", true);
    auto* status = new kiln::Sceno("Text", true);
    auto* panel = new kiln::Sceno("Panel", true);
    panel->transform().SetParent(&screen->transform(), false);
    status->transform().SetParent(&panel->transform(), false);
    status->AddComponent<kiln::ui::Text>();
    // The text is hidden here and the screen below, so finding both active later is the work of
    // RestartGame.
    status->SetActive(false);
    // The restart changes the scene, and without this the screen would go with the old one.
    kiln::Scenes::DontDestroyOnLoad(*screen);
    ResMgr::Get().progressUI = screen->AddComponent<res::ResProgress>();
    screen->SetActive(false);
    HbrGlobal::State().bundleCfg = nullptr;
    ResMgr::Init();
    // Starting from Done makes the state reached at the end proof that the chain ran anew.
    CheckRes2::SetCurState(CheckRes2::State::Done);

    ResMgr::RestartGame(true);
    // No frame has run since the call, so the screen and its message must appear within
    // RestartGame itself.
    EXPECT_TRUE(screen->activeSelf());
    EXPECT_TRUE(status->activeSelf());
    EXPECT_EQ(status->GetComponent<kiln::ui::Text>()->text(), "正在重啟遊戲……");
    for (int i = 0; i < 20 && CheckRes2::CurState() != CheckRes2::State::PlatformUtilIniting; ++i) Frames(1);
    ASSERT_TRUE(kiln::Scenes::Active());
    EXPECT_EQ(kiln::Scenes::Active()->name, "GameOver");
    // No permission helper runs in this scene, so the chain waits for it.
    EXPECT_EQ(CheckRes2::CurState(), CheckRes2::State::PlatformUtilIniting);
}

TEST_F(Restart, InitPutsTheLoadingScreenInFrontOfTheGamesPanels) {
    kiln::RegisterTextTypes();
    kiln::ui::RegisterUiTypes();
    RegisterBootTypes();
    auto* screen = new kiln::Sceno("StartQuinode", true);
    auto* canvas = screen->AddComponent<kiln::ui::Canvas>();
    ResMgr::Get().progressUI = screen->AddComponent<res::ResProgress>();
    auto* camera = (new kiln::Sceno("UICamera"))->AddComponent<kiln::Camera>();
    // Both the camera and the loading screen must be set before Init, which gives the camera to
    // the screen's canvas.
    ResMgr::Get().UICam = kiln::Ref<kiln::Camera>(camera);
    HbrGlobal::State().bundleCfg = nullptr;
    ResMgr::Init();
    EXPECT_EQ(canvas->worldCamera(), camera);
    EXPECT_EQ(canvas->planeDistance(), 50);
    EXPECT_EQ(canvas->sortingOrder(), 200);
}

TEST_F(Restart, TheCommonFontReachesTheLoadingScreensTexts) {
    kiln::RegisterTextTypes();
    kiln::ui::RegisterUiTypes();
    RegisterBootTypes();
    std::ifstream font("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", std::ios::binary);
    // Stored in the package as a plain file at the common font's path, since this test runs
    // without a bundle manifest.
    Put("resources/" + std::string(res::ILoader::FontPath) + ".ttf",
        std::string(std::istreambuf_iterator<char>(font), {}));
    auto* screen = new kiln::Sceno("StartQuinode", true);
    auto* panel = new kiln::Sceno("Panel", true);
    panel->transform().SetParent(&screen->transform(), false);
    std::vector<kiln::ui::Text*> texts;
    // Three texts under the panel, to show that the font reaches each of them and not just the
    // status line.
    for (const char* name : {"Text", "MsgTitle", "MsgContent"}) {
        auto* child = new kiln::Sceno(name, true);
        child->transform().SetParent(&panel->transform(), false);
        texts.push_back(child->AddComponent<kiln::ui::Text>());
    }
    ResMgr::Get().progressUI = screen->AddComponent<res::ResProgress>();
    HbrGlobal::State().bundleCfg = nullptr;
    ResMgr::Init();
    Frames(1);  // The loading screen finds its texts when it starts.

    ResMgr::ApplyInitFont();
    const kiln::Ref<kiln::Font> common = ResMgr::GetFont();
    ASSERT_TRUE(common);
    // Compares pointers, so each text must use the very font object that GetFont answers. The name
    // in the message tells which text missed it.
    for (const kiln::ui::Text* text : texts) EXPECT_EQ(text->font(), common.Raw()) << text->sceno().Name();
}

}  // namespace
}  // namespace hbr::test
