// The start component's downloads against a real server on loopback, its message box pressed through
// replayed input, and the md5 cache with its file.

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include <gtest/gtest.h>

#include "boot/check_res2.h"
#include "boot/lang_mgr.h"
#include "kiln/core/application.h"
#include "loopback_server.h"
#include "services/lua_utils.h"
#include "services/manifest/bundle_location.h"
#include "start_fixture.h"

namespace hbr::test {
namespace {

using LangMgr::GetLang;
using LangMgr::LangTable;

// Runs the start component through whole downloads, message boxes and md5 cache lookups, and
// checks what the screen, the files and the log show. The first fixture builds the loading screen
// and the component; its Download sends one request through the component's routine, frame by
// frame, until a wrapper reports the end. Tests that download start the server and set the
// download type first. The second fixture needs no server: it works on files in the patch folder
// and on the cache reached through CheckRes2's static members.
class BootDownloads : public StartTest {
protected:
    void SetUp() override {
        StartTest::SetUp();
        screen = MakeStartScreen();
        auto* object = new kiln::Sceno("CheckRes");
        start = object->AddComponent<CheckRes2>();
        Frames(2);
        start->Initialize();
        start->text = TextAt(*screen, "Panel/Text");
    }
    void TearDown() override {
        // Idle kept-alive connections would hold the server's stop up; drop them first.
        kiln::ProcessStates::DropAll();
        StartTest::TearDown();
    }

    /// Runs the download routine of a GET of `path` to its end on the component.
    bool Download(const std::string& path, bool isLastTry, const std::string& md5 = {}) {
        std::shared_ptr<kiln::net::WebRequest> request = kiln::net::WebRequest::Get(server.Url(path));
        request->Send();
        bool ended = false;
        // The display name stays cfg.json whatever path is asked for, so the log lines expected
        // for /res/missing.j and /big.j name cfg.json too. An empty md5 means that none was
        // published, and the body is then accepted unchecked.
        kiln::Routine download = start->WWWDownloading(request, "下載配置", "cfg.json", isLastTry, 8, 2, md5);
        start->StartRoutine(Follow(std::move(download), ended));
        EXPECT_TRUE(FramesUntil([&] { return ended; }, 30)) << path;
        return start->wwwDownloadingSucceed;
    }
    // Makes the end of a routine visible: the line after the yield runs only once the inner
    // routine has finished. The routine is taken by value so that it lives in this coroutine's
    // frame, but `ended` is a reference and has to outlive it.
    static kiln::Routine Follow(kiln::Routine download, bool& ended) {
        co_yield std::move(download);
        ended = true;
    }

    // The box does not exist before the first message, so null counts as not shown. The helpers
    // below dereference it unchecked and need a message to have been shown.
    bool BoxShown() const { return start->msgBox && start->msgBox->activeSelf(); }
    std::string BoxText() const { return TextAt(*start->msgBox, "Panel/Text")->text(); }
    bool Shown(std::string_view part) const {
        return At(*start->msgBox, std::string("Panel/") + std::string(part))->activeSelf();
    }
    std::string Label(std::string_view part) const {
        return TextAt(*start->msgBox, std::string("Panel/") + std::string(part) + "/Text")->text();
    }

    LoopbackServer server;
    kiln::Sceno* screen = nullptr;
    CheckRes2* start = nullptr;
};

TEST_F(BootDownloads, ABodyCountsOnlyWithThePublishedMd5AndOnlyTheLastTryShowsTheBox) {
    const std::string body = "{\"major_ver\": \"5\"}";
    server.Routes().Get("/cfg.json", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/json");
    });
    server.Start();
    start->curDownloadingType = CheckRes2::DownloadType::CfgJson;

    EXPECT_TRUE(Download("/cfg.json", true, LuaUtils::GetMD5(body)));
    EXPECT_TRUE(Download("/cfg.json", true));  // Nothing published: any body.
    EXPECT_FALSE(BoxShown());

    const std::string other = LuaUtils::GetMD5("something else");
    EXPECT_FALSE(Download("/cfg.json", false, other));
    EXPECT_FALSE(BoxShown()) << "a try that is not the last moves on quietly";
    EXPECT_FALSE(Download("/cfg.json", true, other));
    ASSERT_TRUE(BoxShown());
    EXPECT_EQ(BoxText(), "無法連接伺服器，請檢查網路。\n錯誤碼：2");
    EXPECT_TRUE(Shown("Confirm"));
    EXPECT_FALSE(Shown("Confirm2"));
    EXPECT_FALSE(Shown("Cancel"));
    EXPECT_EQ(Label("Confirm"), GetLang(LangTable::TryAgain));
    // Both mismatching tries are logged, the quiet one included.
    EXPECT_EQ(log.Count("CheckRes md5 mismatch:cfg.json"), 2);
}

TEST_F(BootDownloads, AFailedRequestIsLoggedWithItsUrlAndBoxedOnTheLastTry) {
    server.Start();  // No routes: every path is a 404.
    start->curDownloadingType = CheckRes2::DownloadType::Res;
    EXPECT_FALSE(Download("/res/missing.j", false));
    EXPECT_FALSE(BoxShown());
    EXPECT_FALSE(Download("/res/missing.j", true));
    ASSERT_TRUE(BoxShown());
    // In these tests the closing number goes with the download type set beforehand: 6 for Res
    // here, 2 for CfgJson and 0 for Bootstrap.
    EXPECT_EQ(BoxText(), "無法連接伺服器，請檢查網路。\n錯誤碼：6");
    const std::string text = log.Text();
    EXPECT_NE(text.find("錯誤: 下載配置失敗 cfg.json--HTTP/1.1 404"), std::string::npos);
    EXPECT_NE(text.find("url:" + server.Url("/res/missing.j")), std::string::npos);
}

/// Holds a server's handler until the test lets it go. The handler keeps it alive, and waits a minute at
/// most, so that a failed test cannot leave the server stuck.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void Wait() {
        std::unique_lock lock(mutex);
        // The predicate is tested before sleeping, so an Open that comes first is not missed, and
        // again after a spurious wake-up.
        opened.wait_for(lock, std::chrono::minutes(1), [this] { return open; });
    }
    void Open() {
        {
            // Changing the flag under the mutex keeps it from flipping between a waiter's check
            // and its sleep, which would lose the notification.
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

TEST_F(BootDownloads, ADownloadThatGainsNothingForTwentySecondsFails) {
    const auto gate = std::make_shared<Gate>();
    // Opens the gate on every way out of the test body, a failed ASSERT's early return included.
    // This comes before TearDown, so the handler is already released when the server has to stop.
    struct Release {
        std::shared_ptr<Gate> gate;
        ~Release() { gate->Open(); }
    } release{gate};
    server.Routes().Get("/big.j", [gate](const httplib::Request&, httplib::Response& response) {
        // The reply promises 1000 bytes. The call at offset 0 sends 500; the next, at offset 500,
        // blocks on the gate and then returns false, which aborts the transfer. Until then the
        // client has an open connection with half a body.
        response.set_content_provider(1000, "application/octet-stream",
                                      [gate](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          if (offset == 0)
                                              return sink.write(std::string(500, 'x').data(), 500);
                                          gate->Wait();
                                          return false;
                                      });
    });
    server.Start();
    start->curDownloadingType = CheckRes2::DownloadType::Bootstrap;
    // 1/30 s of game time a frame: the half-delivered body stalls for 20 s of frames.
    EXPECT_FALSE(Download("/big.j", true));
    // Twenty seconds at 1/30 s a frame are 600 frames; game time past 20 rules out an early
    // network error as the cause.
    EXPECT_GT(kiln::Time::time(), 20.0f);
    ASSERT_TRUE(BoxShown());
    EXPECT_EQ(BoxText(), "無法連接伺服器，請檢查網路。\n錯誤碼：0");
    EXPECT_EQ(log.Count("CheckRes time out:cfg.json" + server.Url("/big.j")), 1);
}

TEST_F(BootDownloads, TheBoxTakesOneMessageAtATimeAndItsButtonsAnswerTaps) {
    start->needConfirmUpdate = true;
    // Passing a cancel action selects the two-button form, Confirm2 beside Cancel; without one the
    // single Confirm is used.
    start->ShowMsg(
        "是否消耗流量下載 1.5 MB更新\n點擊按鈕開始下載", [this] { start->OnConfirmDownloadPatches(); },
        GetLang(LangTable::BeginDownload), [this] { start->OnCancelDownloadPatches(); });
    ASSERT_TRUE(BoxShown());
    EXPECT_EQ(start->msgBox->transform().parent(), &screen->transform())
        << "the box lies on the loading screen";
    EXPECT_TRUE(Shown("Confirm2"));
    EXPECT_TRUE(Shown("Cancel"));
    EXPECT_FALSE(Shown("Confirm"));
    EXPECT_EQ(Label("Confirm2"), "開始下載");
    EXPECT_EQ(Label("Cancel"), "取消");

    // A message while the box is shown is dropped.
    start->ShowMsg("更新出錯", [] {});
    EXPECT_EQ(BoxText(), "是否消耗流量下載 1.5 MB更新\n點擊按鈕開始下載");
    Frames();
    Screenshot("mobile_data_box");

    Tap(ScreenCentre(*At(*start->msgBox, "Panel/Confirm2")));
    EXPECT_FALSE(start->needConfirmUpdate);
    EXPECT_FALSE(BoxShown());

    // The box is made once and takes the next message in the one-button form with the default label.
    kiln::Sceno* made = start->msgBox.Raw();
    int pressed = 0;
    start->ShowMsg("更新出錯", [&pressed] { ++pressed; });
    EXPECT_EQ(start->msgBox.Raw(), made);
    EXPECT_EQ(BoxText(), "更新出錯");
    EXPECT_TRUE(Shown("Confirm"));
    EXPECT_FALSE(Shown("Confirm2"));
    EXPECT_EQ(Label("Confirm"), "確認");
    Tap(ScreenCentre(*At(*start->msgBox, "Panel/Confirm")));
    Tap(ScreenCentre(*At(*start->msgBox, "Panel/Confirm")));
    EXPECT_EQ(pressed, 2) << "a press does not hide the box; the action decides";

    // The mobile-data box's cancel quits the app.
    start->msgBox->SetActive(false);
    // The box had to be hidden first, or this message would be dropped like the earlier one. The
    // empty label falls back to the default.
    start->ShowMsg(
        "是否消耗流量下載 12 KB更新\n點擊按鈕開始下載", [] {}, {},
        [this] { start->OnCancelDownloadPatches(); });
    EXPECT_EQ(Label("Confirm2"), "確認");
    Tap(ScreenCentre(*At(*start->msgBox, "Panel/Cancel")));
    EXPECT_TRUE(kiln::Engine::QuitRequested());
}

TEST_F(BootDownloads, TheLoadingScreenAndTheBoxShowTheirTextsLegibly) {
    ASSERT_TRUE(start->loadingProgress);
    auto* title = TextAt(*screen, "Panel/MsgTitle");
    auto* content = TextAt(*screen, "Panel/MsgContent");
    title->SetText(GetLang(LangTable::MsgTitle));
    content->SetText(GetLang(LangTable::MsgContent));
    start->SetProgressVal(63);
    start->SetTipsText("下載資源更新包： sample_ui.j 63%");
    Frames();
    const kiln::Ref<kiln::Texture2D> loading = Screenshot("loading_screen");

    // Bright glyph pixels inside each text's rectangle, on the dark screen: the texts are drawn.
    const auto brightIn = [&](const kiln::Sceno& object) {
        // Corner 0 has the lowest x and y, corner 2 the highest. They serve directly as pixel
        // positions, which needs world units to match screenshot pixels one to one.
        kiln::Vector3 corners[4];
        object.rectTransform()->GetWorldCorners(corners);
        int bright = 0;
        for (int y = static_cast<int>(corners[0].y); y < static_cast<int>(corners[2].y); ++y)
            for (int x = static_cast<int>(corners[0].x); x < static_cast<int>(corners[2].x); ++x) {
                const kiln::Color c = loading->GetPixel(x, y);
                // A sum above 1.8 is a channel average above 0.6: a grey of 0.7 gives 2.1 and
                // counts, one of 0.5 gives 1.5 and does not.
                if (c.r + c.g + c.b > 1.8f) ++bright;
            }
        return bright;
    };
    EXPECT_GT(brightIn(title->sceno()), 300);
    EXPECT_GT(brightIn(content->sceno()), 1000);
    EXPECT_GT(brightIn(start->text->sceno()), 300);
    // The bar is filled to 63 %: gold left of the effect, the dark track right of it.
    const kiln::Vector2 effect = ScreenCentre(*At(*screen, "Panel/Container_LoadingEffect"));
    // The bar is 1000 wide and centred on x 640, so it starts at 140; 63 % adds 630 and puts the
    // effect at 770.
    EXPECT_NEAR(effect.x, 640 - 500 + 0.63f * 1000, 1.5f);
    const kiln::Color filled = loading->GetPixel(static_cast<int>(effect.x) - 60, static_cast<int>(effect.y));
    const kiln::Color empty = loading->GetPixel(static_cast<int>(effect.x) + 60, static_cast<int>(effect.y));
    EXPECT_GT(filled.r, 0.7f);
    EXPECT_LT(empty.r, 0.3f);

    start->ShowMsg(
        GetLang(LangTable::ErrMsg5), [] {}, GetLang(LangTable::Ok));
    Frames();
    const kiln::Ref<kiln::Texture2D> box = Screenshot("message_box");
    // The shade darkens what lies around the box, and the message stands out on the box.
    EXPECT_LT(box->GetPixel(200, 600).r + box->GetPixel(200, 600).g,
              loading->GetPixel(200, 600).r + loading->GetPixel(200, 600).g + 0.01f);
    const kiln::Sceno& message = *At(*start->msgBox, "Panel/Text");
    kiln::Vector3 corners[4];
    message.rectTransform()->GetWorldCorners(corners);
    // brightIn reads the picture taken before the box appeared, so the count is repeated here on
    // the new one.
    int bright = 0;
    for (int y = static_cast<int>(corners[0].y); y < static_cast<int>(corners[2].y); ++y)
        for (int x = static_cast<int>(corners[0].x); x < static_cast<int>(corners[2].x); ++x)
            if (const kiln::Color c = box->GetPixel(x, y); c.r + c.g + c.b > 1.8f) ++bright;
    EXPECT_GT(bright, 500);
}

// ---- the md5 cache ----

class Md5Cache : public StartTest {
protected:
    void SetUp() override {
        StartTest::SetUp();
        (new kiln::Sceno("CheckRes"))->AddComponent<CheckRes2>();
        Frames();
        std::filesystem::create_directories(res::BundleLoaderPaths::Get().PatchPath);
    }
    // Returns the full path, which is also the file's key in the cache. Parent folders are made
    // first because a name may contain one, as cfg/patch.cw does.
    std::string Local(const std::string& name, const std::string& bytes) {
        const std::string path = res::JoinPath(res::BundleLoaderPaths::Get().PatchPath, name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        kiln::io::WriteFileAtomically(path, bytes);
        return path;
    }
};

TEST_F(Md5Cache, TheCacheFileKeepsPairsOfLinesAndALastPathWithoutMd5MatchesNothing) {
    const std::string& file = CheckRes2::PatchCacheFilePath();
    ASSERT_FALSE(file.empty());
    CheckRes2::ReadPatchCacheFile();
    EXPECT_TRUE(CheckRes2::patchCacheMap().empty());

    // Three lines with mixed endings: a path, its md5, and a path with nothing after it. The
    // carriage returns must be stripped, or the lookup of /p/a.j would miss. The incomplete pair
    // still takes an entry, hence the size of 2, but not even an empty md5 matches it.
    kiln::io::WriteFileAtomically(file, "/p/a.j\r\n0123456789abcdef0123456789abcdef\r\n/p/b.j\n");
    CheckRes2::ReadPatchCacheFile();
    ASSERT_EQ(CheckRes2::patchCacheMap().size(), 2u);
    EXPECT_TRUE(CheckRes2::IsInCache("/p/a.j", "0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(CheckRes2::IsInCache("/p/b.j", ""));
    EXPECT_FALSE(CheckRes2::IsInCache("/p/b.j", "0123456789abcdef0123456789abcdef"));

    // The entry's second member is empty, yet the file must name the path, so that line comes from
    // the map's key.
    CheckRes2::patchCacheMap() = {{"/p/c.j", {"fedcba9876543210fedcba9876543210", std::nullopt}}};
    CheckRes2::WritePatchCacheFile();
    EXPECT_EQ(kiln::io::ReadFile(file), "/p/c.j\nfedcba9876543210fedcba9876543210\n");
    CheckRes2::ReadPatchCacheFile();
    EXPECT_TRUE(CheckRes2::IsInCache("/p/c.j", "fedcba9876543210fedcba9876543210"));
}

TEST_F(Md5Cache, OnlyBundlesTrustTheCacheAndTheMd5ComparesExactly) {
    const std::string path = Local("ui.j", "the bundle as it is now");
    const std::string actual = LuaUtils::GetMD5("the bundle as it is now");
    const std::string cached = LuaUtils::GetMD5("the bundle as it once was");
    // The cached digest differs from the file's real one, so the answers reveal whether the cache
    // or the file was consulted.
    CheckRes2::patchCacheMap()[path] = {cached, path};

    // A bundle that misses the cache is still hashed: with `actual` and true the cache holds
    // another digest, but the file matches and no download is needed. With `cached` and false the
    // cache is passed over, and the file's own digest does not match.
    const struct {
        std::string hash;
        bool isBundle;
        bool download;
    } cases[] = {
        {cached, true, false},  // The cache answers without reading the file.
        {cached, false, true},
        {actual, false, false},
        {actual, true, false},
        {[&] {
             std::string upper = actual;
             // The cast keeps toupper defined for negative chars. Only letter case changes, so
             // this row shows that the comparison is case-sensitive.
             for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             return upper;
         }(),
         false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckRes2::NeedToDownload(path, c.hash, c.isBundle), c.download) << c.hash;
    EXPECT_TRUE(CheckRes2::NeedToDownload(res::JoinPath(res::BundleLoaderPaths::Get().PatchPath, "none.j"),
                                          actual, true));
}

TEST_F(Md5Cache, ASavedDownloadReplacesItsFileWholeAndTheTimestampIsWholeSeconds) {
    const std::string path = Local("cfg/patch.cw", "old");
    CheckRes2::SaveDownload(path, "new bytes");
    EXPECT_EQ(kiln::io::ReadFile(path), "new bytes");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        ++files;
    EXPECT_EQ(files, 1u) << "no temporary file is left beside it";

    const std::string suffix = CheckRes2::GenTimestampSuffix();
    ASSERT_TRUE(suffix.starts_with("?timestamp="));
    const std::string digits = suffix.substr(11);
    // Checked separately because an empty string has no non-digit either and would pass the next
    // line. A fraction such as 12.5 fails there on its point.
    EXPECT_FALSE(digits.empty());
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
}

}  // namespace
}  // namespace hbr::test
