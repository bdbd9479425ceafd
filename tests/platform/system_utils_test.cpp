/*
 * Checks the gallery, image picker, battery and browser routes, from the script-facing calls down
 * to the desktop's Java-like classes. Both components sit on one object called PlatformUtil,
 * because answers come back as messages posted to that name. Frames() delivers those messages, and
 * results meant for scripts then wait in the vendor until DeliverUntil() runs its updates, so a
 * test keeps the order init, wake, call, Frames, DeliverUntil. The browser tests need no
 * components: they put a recording script first on PATH and read back how it was started.
 */
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "kiln/android/java_bridge.h"
#include "kiln/core/application.h"
#include "kiln/render/graphics.h"
#include "platform/android_classes.h"
#include "platform/register_types.h"
#include "platform/save2_gallery.h"
#include "platform/sys_util.h"
#include "platform/system_browser.h"
#include "services/lua_utils.h"
#include "vendor_fixture.h"

namespace hbr::test {
namespace {

using PlatformUtil::Save2Gallery;
using PlatformUtil::SysUtil;

// A file that cannot be opened reads as an empty string, which Recorded() relies on while the
// opener has not written yet.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// The gallery and system-utility components on a start-scene object, over the desktop's classes, with
/// the persistent data folder in a folder of the test's own.
class SystemUtils : public VendorTest {
protected:
    // The data path is set before a test can save anything, so the gallery folder is made inside
    // the temporary folder.
    void SetUp() override {
        VendorTest::SetUp();
        RegisterPlatformTypes();
        kiln::Application::SetPersistentDataPath(data.Path().string());
    }
    // Kept out of SetUp() because one test needs the components absent. The object's name is the
    // address that PostMessage uses, so it must stay as it is.
    void WakeComponents() {
        auto* object = new kiln::Sceno("PlatformUtil");
        gallery = object->AddComponent<Save2Gallery>();
        util = object->AddComponent<SysUtil>();
    }
    // The stream is a temporary, so the file is written and closed before its path is returned.
    std::filesystem::path Picture(const std::string& name, const std::string& bytes) {
        const auto file = pictures.Path() / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    TempFolder data, pictures;
    Save2Gallery* gallery = nullptr;
    SysUtil* util = nullptr;
};

TEST_F(SystemUtils, APictureSavedThroughTheVendorLandsInTheGalleryAndItsResultReachesTheScripts) {
    HbrGlobal::GetVendor().init();
    WakeComponents();
    // The length is given because the content has a zero byte at index 8; built from the bare
    // literal, the string would end after 8 of its 15 bytes.
    const auto shot = Picture("shot.png", std::string("\x89PNG\r\n\x1a\n\0pixels", 15));
    GameStat::SavePictureToGallery(shot.string());
    GameStat::SavePictureToGallery(shot.string());  // The same name again keeps the first copy.
    // A source that does not exist still gets an answer, the false expected third below, and adds
    // no file: the folder ends with two.
    GameStat::SavePictureToGallery((pictures.Path() / "missing.png").string());
    Frames();

    const std::filesystem::path folder = Android::GalleryFolder();
    EXPECT_EQ(folder, data.Path() / "Gallery");
    EXPECT_EQ(ReadAll(folder / "shot.png"), ReadAll(shot));
    EXPECT_EQ(ReadAll(folder / "shot (1).png"), ReadAll(shot));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);

    DeliverUntil(3);
    ASSERT_EQ(host->heard.size(), 3u);
    const bool expected[] = {true, true, false};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(TextAt(host->heard[i], 1), "saveGalleryResult");
        // Get returns null for another type, so this also proves the result is a real boolean and
        // not a text such as "true".
        ASSERT_NE(host->heard[i].at(2).Get<bool>(), nullptr);
        EXPECT_EQ(*host->heard[i].at(2).Get<bool>(), expected[i]) << i;
    }
}

// Neither answer is handed over before Frames(), and by then the second call has replaced the
// first callback. It therefore hears both results, and it stays in place for the answers posted by
// hand afterwards.
TEST_F(SystemUtils, ASaveCountsOnlyForTheExactAnswerTrueAndAllAnswersGoToTheLatestCallback) {
    WakeComponents();
    std::vector<bool> first, second;
    gallery->doSave2Gallery(Picture("a.png", "a").string(), [&](bool saved) { first.push_back(saved); });
    gallery->doSave2Gallery(Picture("b.png", "b").string(), [&](bool saved) { second.push_back(saved); });
    Frames();
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, (std::vector<bool>{true, true}));

    second.clear();
    // The comparison is exact: other capitals, an empty text or a leading space all count as a
    // failed save, so six answers give one true and five false.
    for (const char* answer : {"true", "True", "TRUE", "false", "", " true"})
        kiln::Sceno::PostMessage("PlatformUtil", "onSaveResult", std::string(answer));
    Frames();
    EXPECT_EQ(second, (std::vector<bool>{true, false, false, false, false, false}));
}

// The stray path is posted before any pick was asked for and must reach no script, so the one list
// heard belongs to the later pick. That list has two entries, as a failure carries no path.
TEST_F(SystemUtils, TheDesktopHasNoImagePickerSoAPickFailsAndAnUnaskedAnswerIsHarmless) {
    HbrGlobal::GetVendor().init();
    WakeComponents();
    kiln::Sceno::PostMessage("PlatformUtil", "onGetImagePath", std::string("/stray.png"));
    Frames();
    GameStat::DoGetImagePath(1, 2);
    Frames();
    DeliverUntil(1);
    ASSERT_EQ(host->heard.size(), 1u);
    EXPECT_EQ(TextAt(host->heard[0], 1), "onGetImagePathFailed");
    EXPECT_EQ(host->heard[0].size(), 2u);
}

TEST_F(SystemUtils, TheBatteryIsAPercentageOrMinusOneWhenUnknown) {
    WakeComponents();
    const std::int32_t level = GameStat::GetBattery();
    EXPECT_TRUE(level == -1 || (level >= 0 && level <= 100)) << level;
    EXPECT_EQ(util->getBattery(), level);
}

TEST_F(SystemUtils, TheScriptUtilitiesAskTheActivitysBatteryServiceAndTakeAnUnknownLevelAs100) {
    if (std::filesystem::exists("/sys/class/power_supply/battery/capacity"))
        GTEST_SKIP() << "this machine has the kernel's battery file, which is read first";
    const std::int32_t desktop = Android::DesktopBatteryLevel();
    EXPECT_EQ(LuaUtils::GetBatteryLevel(), desktop >= 0 ? desktop : 100);

    using kiln::android::JavaMethodTable;
    using kiln::android::JavaValue;
    // The Java methods capture these by reference, so each case below changes the answers without
    // registering the classes again.
    std::int32_t answer = 57, sdk = 30;
    int asked = 0;
    auto service = std::make_shared<JavaMethodTable>("android.os.BatteryManager");
    service->Method("getIntProperty", [&](std::vector<JavaValue>& arguments) -> JavaValue {
        EXPECT_EQ(std::get<std::int32_t>(arguments.at(0)), 4);
        ++asked;
        return answer;
    });
    auto activity = std::make_shared<JavaMethodTable>("activity");
    activity->Method("getSystemService", [&](std::vector<JavaValue>& arguments) -> JavaValue {
        EXPECT_EQ(std::get<std::string>(arguments.at(0)), "batterymanager");
        return service;
    });
    auto version = std::make_shared<JavaMethodTable>("android.os.Build$VERSION");
    version->Field("SDK_INT", [&] { return JavaValue(sdk); });
    kiln::android::JavaBridge::RegisterClass("android.os.Build$VERSION", version);
    kiln::android::JavaBridge::SetCurrentActivity(activity);

    // Each row gives the SDK number, the service's answer, the expected level and how often the
    // service is asked. An answer of 0 is a real level and stays 0, while the smallest integer and
    // 101 lie outside 0 to 100 and become 100. With SDK 20 the service is not asked at all, so its
    // 57 is ignored.
    const struct {
        std::int32_t sdk, answer, level;
        int asks;
    } cases[] = {
        {30, 57, 57, 1}, {21, 0, 0, 1}, {30, -2147483647 - 1, 100, 1}, {30, 101, 100, 1}, {20, 57, 100, 0}};
    for (const auto& c : cases) {
        sdk = c.sdk;
        answer = c.answer;
        asked = 0;
        EXPECT_EQ(LuaUtils::GetBatteryLevel(), c.level) << c.sdk << " " << c.answer;
        EXPECT_EQ(asked, c.asks);
    }
    // Both removals must happen before the test returns, because the registered lambdas refer to
    // its local variables.
    kiln::android::JavaBridge::SetCurrentActivity(nullptr);
    EXPECT_EQ(LuaUtils::GetBatteryLevel(), 100) << "no activity";
    kiln::android::JavaBridge::UnregisterClass("android.os.Build$VERSION");
    EXPECT_EQ(LuaUtils::GetBatteryLevel(), 100) << "no runtime";
}

// WakeComponents() is deliberately not called. Each route must throw a runtime_error whose text
// holds the component's name, and ADD_FAILURE lets the remaining cases run if one does not.
TEST_F(SystemUtils, WithoutTheComponentsTheirRoutesFailNamingTheMissingOne) {
    HbrGlobal::GetVendor().init();
    const struct {
        const char* name;
        std::function<void()> call;
        const char* missing;
    } cases[] = {
        {"battery", [] { GameStat::GetBattery(); }, "SysUtil"},
        {"web view", [] { GameStat::OpenWebView2(std::string("https://example.com")); }, "SysUtil"},
        {"save", [] { GameStat::SavePictureToGallery(std::string("x.png")); }, "Save2Gallery"},
        {"pick", [] { GameStat::DoGetImagePath(0, 0); }, "Save2Gallery"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.missing), std::string::npos) << error.what();
        }
    }
}

// The scheme is matched whole and in either case, so HTTP passes and httpx does not. Three slashes
// leave the host empty, and a space or line break anywhere refuses the address.
TEST(SystemBrowser, OnlyHttpAndHttpsAddressesWithAHostMayGoToTheBrowser) {
    const struct {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://example.com/q?a=1&b=2", true},
        {"HTTP://example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"httpx://example.com", false},
        {"http:/example.com", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"", false},
        {"--help", false},
        {"http://example.com/\nsecond", false},
        {"http://example.com/ two", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Android::IsBrowserUrl(c.url), c.accepted) << c.url;
}

/// An opener named like the system's, first on PATH, that appends its argument count and first argument.
class FakeOpener : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        Android::RegisterDesktopClasses();
        const auto script = bin.Path() / "xdg-open";
        // For one argument X the script appends the line "1|X". The stream closes at the end of
        // this statement, before the file is made executable.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << record.string()
                              << "'\n";
        chmod(script.c_str(), 0755);
        // The value is copied because setenv may invalidate the pointer that getenv returned.
        if (const char* path = std::getenv("PATH")) oldPath = path;
        setenv("PATH", (bin.Path().string() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so PATH must be put back for the tests
        // that follow.
        setenv("PATH", oldPath.c_str(), 1);
        CoreTest::TearDown();
    }
    /// What the opener recorded once `lines` invocations are in, or after about five seconds.
    std::string Recorded(std::size_t lines) const {
        // The opener runs as a process of its own, so its line may arrive after the launch has
        // returned.
        for (int i = 0; i < 500; ++i) {
            const std::string text = ReadAll(record);
            if (std::size_t(std::count(text.begin(), text.end(), '\n')) >= lines) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ReadAll(record);
    }

    TempFolder bin;
    // Initialised from bin, which must therefore stay declared above it.
    std::filesystem::path record = bin.Path() / "opened.txt";
    std::string oldPath;
};

// LaunchBrowser is called directly, since IsBrowserUrl refuses an address with a space. A shell
// would split the text at the space and semicolon and create the file pwned; the count of 1 and
// the absent file show that none did.
TEST_F(FakeOpener, TheAddressReachesTheOpenerAsOneArgumentThatNoShellReads) {
    const std::string url = "https://example.com/a b;touch pwned $(id)";
    ASSERT_TRUE(Android::LaunchBrowser(url));
    EXPECT_EQ(Recorded(1), "1|" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));
}

TEST_F(FakeOpener, WithoutAWindowOrWithAnotherSchemeNothingIsStarted) {
    kiln::android::AndroidJavaClass webView(SysUtil::WEB_VIEW_CLASS);
    for (const char* url : {"https://example.com", "file:///etc/passwd", "javascript:alert(1)"}) {
        EXPECT_FALSE(Android::OpenInSystemBrowser(url)) << "no device: " << url;
        // This route returns nothing to check, so a wrong start would show only as an extra line
        // in the record.
        webView.CallStatic("openWebView", url);
    }
    kiln::Graphics::Open(kiln::DeviceMode::Headless, 64, 64);
    EXPECT_FALSE(Android::OpenInSystemBrowser("https://example.com")) << "off screen";
    kiln::Graphics::Close();
    // A launch that does start shows the opener works; it is then the only line recorded.
    ASSERT_TRUE(Android::LaunchBrowser("https://marker.example"));
    EXPECT_EQ(Recorded(1), "1|https://marker.example\n");
}

}  // namespace
}  // namespace hbr::test
