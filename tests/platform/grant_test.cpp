#include "platform/grant.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core_fixture.h"
#include "kiln/android/java_bridge.h"
#include "kiln/core/application.h"
#include "kiln/core/engine.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/io/paths.h"
#include "kiln/net/web_request.h"
#include "platform/android_classes.h"
#include "platform/register_types.h"
#include "temp_folder.h"

namespace hbr::test {
namespace {

using PlatformUtil::Grant;

constexpr const char* kRecordAudio = "android.permission.RECORD_AUDIO";

/// A permission helper over a streaming-assets folder of the test's own, with the engine's log kept.
class GrantTest : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        RegisterPlatformTypes();
        kiln::io::SetDataFolder(data.Path());
        kiln::Application::SetStreamingAssetsPath("file://" + assets.Path().string());
        kiln::Engine::AddStep(kiln::FrameStep::Requests, kiln::net::Pump);
        listener = kiln::debug::Subscribe(
            [this](std::string_view message, std::string_view, kiln::LogType) { log.emplace_back(message); });
    }
    void TearDown() override {
        kiln::debug::Unsubscribe(listener);
        CoreTest::TearDown();
    }
    void Config(const std::string& text) { std::ofstream(assets.Path() / Grant::CONFIG_FILE) << text; }
    /// Wakes the helper and runs frames until it has read its configuration.
    Grant* Wake() {
        Grant* grant = (new kiln::Sceno("PermissionHelper"))->AddComponent<Grant>();
        for (int i = 0; i < 200 && !grant->inited; ++i) Frames();
        EXPECT_TRUE(grant->inited);
        return grant;
    }
    bool Logged(const std::string& text) const {
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    /// The last request that went to the Android side.
    nlohmann::ordered_json LastRequest() const {
        const std::string prefix = "Android Permission Requestion:";
        for (auto at = log.rbegin(); at != log.rend(); ++at)
            if (at->starts_with(prefix)) return nlohmann::ordered_json::parse(at->substr(prefix.size()));
        return {};
    }

    TempFolder data, assets;
    std::vector<std::string> log;
    int listener = 0;
};

TEST_F(GrantTest, ARequestCarriesTheConfiguredTextsWithDefaultsAndTheDesktopGrantsAndKeepsIt) {
    Config(R"({"permissionJsonFileEntries":[
        {"callbackid":9,"name":"record_audio","msg":"speak","okBtn":"OK","rejectMsg":null}]})");
    Grant* grant = Wake();
    EXPECT_TRUE(Logged("Grant: Load Setting:record_audio"));
    EXPECT_EQ(grant->GetPermissionState("record_audio"), Grant::DENY) << "never asked";

    std::vector<int> answers;
    grant->CheckPermission("record_audio", [&](int state) { answers.push_back(state); });
    EXPECT_TRUE(Logged("CheckPermission:record_audio"));
    const nlohmann::ordered_json request = LastRequest();
    std::vector<std::string> keys;
    for (const auto& item : request.items()) keys.push_back(item.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"callbackid", "permissions", "title", "msg", "okBtn", "cancelBtn",
                                        "rejectTitle", "rejectMsg", "rejectOkBtn", "rejectCancelBtn",
                                        "titleGoSet", "msgGoSet", "okBtnGoSet", "cancelBtnGoSet"}));
    EXPECT_EQ(request["callbackid"], 1);
    EXPECT_EQ(request["permissions"], nlohmann::ordered_json::array({kRecordAudio}));
    EXPECT_EQ(request["title"], "許可權要求");
    EXPECT_EQ(request["msg"], "speak");
    EXPECT_EQ(request["okBtn"], "OK");
    EXPECT_EQ(request["cancelBtn"], "");
    EXPECT_EQ(request["rejectMsg"], "") << "a null text is empty";
    EXPECT_EQ(request["rejectOkBtn"], "開放權限");
    EXPECT_EQ(request["msgGoSet"], "");
    EXPECT_EQ(request["cancelBtnGoSet"], "取消");

    EXPECT_TRUE(answers.empty()) << "the answer comes as a message";
    Frames();
    EXPECT_EQ(answers, std::vector<int>{Grant::GRANTED});
    EXPECT_TRUE(Logged("CheckResult: Callback Id : 1 Result: 0"));
    EXPECT_EQ(grant->GetPermissionState("record_audio"), Grant::GRANTED);
    EXPECT_TRUE(Logged("Grant: GetPermissionStateAndroid:record_audio RESULT:GRANTED"));
    EXPECT_EQ(kiln::PlayerPrefs::GetInt(Android::PermissionKey(kRecordAudio), 5), 0);

    // A refusal kept for good is answered again without asking.
    kiln::PlayerPrefs::SetInt(Android::PermissionKey(kRecordAudio), Grant::DENY_DONT_ASK);
    grant->CheckPermission("record_audio", [&](int state) { answers.push_back(state); });
    Frames();
    EXPECT_EQ(answers, (std::vector<int>{Grant::GRANTED, Grant::DENY_DONT_ASK}));
    EXPECT_EQ(grant->GetPermissionState("record_audio"), Grant::DENY_DONT_ASK);
    EXPECT_EQ(grant->callbackIndex, 2);
}

/// An Android side that keeps the requests and answers nothing by itself.
struct QuietPlugin {
    QuietPlugin() {
        auto table = std::make_shared<kiln::android::JavaMethodTable>("GrantPlugin");
        table->Method("Initialize", [](auto&) -> kiln::android::JavaValue { return {}; });
        table->Method("CheckPermission", [this](auto& arguments) -> kiln::android::JavaValue {
            requests.push_back(std::get<std::string>(arguments.at(0)));
            return {};
        });
        table->Method("GetPermissionState", [this](auto&) -> kiln::android::JavaValue {
            ++stateCalls;
            return std::int32_t(0);
        });
        kiln::android::JavaBridge::RegisterClass("GrantPlugin", table);
    }
    std::vector<std::string> requests;
    int stateCalls = 0;
};

TEST_F(GrantTest, AnswersReachTheirOwnCallbackOnceInAnyOrderAndMapUnknownResultsToDeny) {
    QuietPlugin plugin;
    Config(R"({"permissionJsonFileEntries":[{"name":"record_audio"},{"name":"camera"}]})");
    Grant* grant = Wake();
    std::vector<std::pair<int, int>> answers;
    for (int i = 0; i < 4; ++i)
        grant->CheckPermission(i % 2 ? "camera" : "record_audio",
                               [&answers, i](int state) { answers.emplace_back(i, state); });
    ASSERT_EQ(plugin.requests.size(), 4u);
    EXPECT_EQ(nlohmann::json::parse(plugin.requests[1])["permissions"][0], "android.permission.CAMERA");

    const struct {
        const char* answer;
        std::pair<int, int> reached;
    } cases[] = {
        {R"({"callbackid":2,"ret":"3"})", {1, Grant::DENY}},
        {R"({"callbackid":1,"ret":"2"})", {0, Grant::DENY_DONT_ASK}},
        {R"({"callbackid":4})", {3, Grant::DENY}},
        {R"({"callbackid":3,"ret":"0"})", {2, Grant::GRANTED}},
    };
    for (const auto& c : cases) grant->onCheckPermissionResult(c.answer);
    grant->onCheckPermissionResult(R"({"callbackid":3,"ret":"0"})");  // answered already
    grant->onCheckPermissionResult(R"({"callbackid":77,"ret":"0"})");
    grant->onCheckPermissionResult(R"({"ret":)");
    ASSERT_EQ(answers.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(answers[i], cases[i].reached) << cases[i].answer;
    EXPECT_TRUE(grant->callbackMap.empty());

    EXPECT_EQ(grant->GetPermissionState("location"), Grant::DENY);
    EXPECT_EQ(plugin.stateCalls, 0) << "an unknown name asks nothing";
    EXPECT_EQ(grant->GetPermissionState("camera"), Grant::GRANTED);
    EXPECT_EQ(plugin.stateCalls, 1);
}

TEST_F(GrantTest, ARequestTheAndroidSideRefusesKeepsNoCallbackWaiting) {
    auto table = std::make_shared<kiln::android::JavaMethodTable>("GrantPlugin");
    table->Method("Initialize", [](auto&) -> kiln::android::JavaValue { return {}; });
    table->Method("CheckPermission", [](auto&) -> kiln::android::JavaValue {
        throw kiln::android::JavaException("java.lang.IllegalStateException");
    });
    kiln::android::JavaBridge::RegisterClass("GrantPlugin", table);
    Config(R"({"permissionJsonFileEntries":[{"name":"record_audio"}]})");
    Grant* grant = Wake();
    int answers = 0;
    EXPECT_THROW(grant->CheckPermission("record_audio", [&](int) { ++answers; }),
                 kiln::android::JavaException);
    EXPECT_TRUE(grant->callbackMap.empty());
    grant->onCheckPermissionResult(R"({"callbackid":1,"ret":"0"})");
    EXPECT_EQ(answers, 0);
}

TEST_F(GrantTest, AnUnusableConfigurationIsLoggedAndItsMissingNamesAreDeniedAtOnce) {
    const struct {
        const char* file;  ///< Null: no file.
        const char* error;
        bool audioKept;
    } cases[] = {
        {nullptr, "permission_config.json", false},
        {R"({"permissionJsonFileEntries":[)", "parse error", false},
        {R"({"entries":[]})", "permissionJsonFileEntries", false},
        {R"({"permissionJsonFileEntries":[{"name":"record_audio"},{"name":"record_audio"}]})",
         "the permission record_audio is configured twice", true},
        {R"({"permissionJsonFileEntries":[{"name":"record_audio"},{"name":"camera","title":7}]})",
         "type must be string", true},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(assets.Path() / Grant::CONFIG_FILE);
        if (c.file) Config(c.file);
        log.clear();
        QuietPlugin plugin;
        Grant* grant = Wake();
        EXPECT_TRUE(Logged(c.error)) << (c.file ? c.file : "no file");
        EXPECT_EQ(grant->checkPermissionInfoMap.contains("record_audio"), c.audioKept);
        EXPECT_FALSE(grant->checkPermissionInfoMap.contains("camera"));
        std::vector<int> answers;
        grant->CheckPermission("camera", [&](int state) { answers.push_back(state); });
        EXPECT_EQ(answers, std::vector<int>{Grant::DENY});
        EXPECT_TRUE(plugin.requests.empty());
        kiln::DestroyImmediate(grant->Owner());
    }
}

TEST_F(GrantTest, TheStartUpWaitsForTheHelperToReadItsConfiguration) {
    Config(R"({"permissionJsonFileEntries":[]})");
    auto* boot = (new kiln::Sceno("Boot"))->AddComponent<kiln::ScriptComponent>();
    boot->StartRoutine(PlatformUtil::WaitPlatformUtilInitDone());
    Frames(2);
    EXPECT_TRUE(Logged("Begin WaitPlatformUtilInitDone"));
    EXPECT_TRUE(Logged("PlatformUtil.Grant.Instance is null"));
    EXPECT_FALSE(Logged("PlatformUtil init done"));
    Wake();
    Frames();
    EXPECT_TRUE(Logged("PlatformUtil init done"));
}

TEST_F(GrantTest, TheDesktopPermissionClassRefusesBadRequests) {
    kiln::android::AndroidJavaClass plugin("GrantPlugin");
    for (const char* request : {"{", R"({"callbackid":1})", R"({"callbackid":1,"permissions":[]})"})
        EXPECT_THROW(plugin.CallStatic("CheckPermission", request), kiln::android::JavaException) << request;
    EXPECT_THROW(plugin.CallStatic("CheckPermission", 5), kiln::android::JavaException);
    EXPECT_THROW(plugin.CallStatic<int>("GetPermissionState"), kiln::android::JavaException);
}

}  // namespace
}  // namespace hbr::test
