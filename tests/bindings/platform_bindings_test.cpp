/*
 * Runs script chunks against the bound GameStat, ZoneMgr, voice and camera classes, then checks
 * what the script gets back and what the native side has kept. The fixture points the vendor
 * library at an event file in a temporary folder, so a forwarded event can be read back as plain
 * text. Zone uploads go to a loopback server, and their answers are taken in while frames run,
 * because the network pump is installed as an engine step. The voice and camera test binds its
 * further classes itself and reaches the components through script globals.
 */
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "bindings/platform/registrations.h"
#include "kiln/core/engine.h"
#include "kiln/core/sceno.h"
#include "kiln/io/paths.h"
#include "kiln/net/web_request.h"
#include "loopback_server.h"
#include "platform/camera/camera_plugin.h"
#include "platform/game_stat.h"
#include "platform/mvsdk_call.h"
#include "platform/register_types.h"
#include "platform/voice/voice_chat.h"
#include "platform/voice/voice_plugin.h"
#include "platform/voice/voice_wrapper.h"
#include "script_fixture.h"
#include "services/global/hbr_global.h"
#include "services/http/http_srv.h"
#include "services/scene/restart_state.h"
#include "temp_folder.h"

namespace hbr::test {
namespace {

// Gives the global stageMgr a component to point at. Whatever it is notified of is dropped, so the
// tests judge by return values, the event file and the log.
class StageHost : public NotifyHost {
public:
    void Notify(const ScriptArgs&) override {}
};

/// The platform's registrations over the desktop SDK library, with its analytics file in a folder of
/// the test's own.
class PlatformBinding : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // Registered with NotifyHost as its base before AddComponent below makes one.
        kiln::Types::Register<StageHost, NotifyHost>();
        // The last argument replaces a value left by an earlier test, which named a file in that
        // test's own folder.
        setenv("MVSDK_EVENT_FILE", (folder / "events.txt").c_str(), 1);
        mvsdk::SetLibraryPath(HBR_TEST_MVSDK);
        HbrGlobal::State().stageMgr = (new kiln::Sceno("StageMgr"))->AddComponent<StageHost>();
        bindings::Lua_hbr_GameStat::reg(L);
        bindings::Lua_hbr_ZoneMgr::reg(L);
    }
    void TearDown() override {
        kiln::ProcessStates::DropAll();  // Closes kept-alive connections before the server goes.
        ScriptTest::TearDown();
    }
    // Opens the file anew at each call, so it shows the lines written so far. Binary mode keeps
    // tabs and newlines as they are, and a file that does not exist yet reads as an empty string.
    std::string EventFile() const {
        std::ifstream in(folder / "events.txt", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // As a member it exists before SetUp and outlasts TearDown, so the paths made from it hold
    // through both.
    TempFolder folder;
};

TEST_F(PlatformBinding, GameStatForwardsScriptArgumentsToTheVendorAndReturnsItsAnswers) {
    HbrGlobal::GetVendor().init();
    EXPECT_EQ(Run("return hbr.GameStat.IsPushEnable()"), "true");
    EXPECT_EQ(Run("hbr.GameStat.OnDisablePush() return hbr.GameStat.IsPushEnable()"), "false");
    EXPECT_EQ(Run("hbr.GameStat.ShowFloatingBall(1, 0) return hbr.GameStat.IsFloatingBallShow()"), "true");
    // select('#', ...) counts the returned values: 0 means the call returns nothing at all, which
    // is different from returning one nil.
    EXPECT_EQ(Run("return select('#', hbr.GameStat.LogGameEvent('levelup', '{\"lv\":12}'))"), "0");
    // The value of lv becomes the second field, after a tab.
    EXPECT_EQ(EventFile(), "levelup\t12\n");
    // The chunk has no return, which Run shows as nil, so the event file is the real check:
    // without a tag the line starts with EventLog, followed by the log_id 2 and two empty fields.
    EXPECT_EQ(Run("hbr.GameStat.LogGameEvent(nil, '{\"log_id\":2}')"), "nil") << "nil is no tag";
    EXPECT_EQ(EventFile(), "levelup\t12\nEventLog\t2\t\t\n");

    // A failure inside the vendor is logged; the script goes on.
    EXPECT_EQ(Run("return select('#', hbr.GameStat.LogGameEvent('levelup', '{\"lv\":'))"), "0");
    // The cut-off JSON adds no line; the file is the same as before the call.
    EXPECT_EQ(EventFile(), "levelup\t12\nEventLog\t2\t\t\n");
    // The types alone are compared, so the test does not depend on the values the vendor gives.
    EXPECT_EQ(
        Run("return type(hbr.GameStat.IapOrderStart('a', 'b', 0)), type(hbr.GameStat.GetNetworkType())"),
        "boolean number");
    // A raised script error would make Run give nil, so 0 also shows that the bad argument does
    // not stop the chunk.
    EXPECT_EQ(Run("return select('#', hbr.GameStat.DoPay('gem', 'x'))"), "0") << "a text is no integer";
}

TEST_F(PlatformBinding, TheRestartFlagsAreStaticPropertiesAndAnInstanceFinishesARestart) {
    EXPECT_EQ(Run("return hbr.GameStat.RestartFlag, hbr.GameStat.LaunchedLuaSrv"), "false false");
    EXPECT_EQ(Run("hbr.GameStat.RestartFlag = true hbr.GameStat.LaunchedLuaSrv = true "
                  "return hbr.GameStat.RestartFlag, hbr.GameStat.LaunchedLuaSrv"),
              "true true");
    // The two flags live in different places: one in RestartState, the other behind GameStat
    // itself.
    EXPECT_TRUE(RestartState::Get().RestartFlag);
    EXPECT_TRUE(GameStat::LaunchedLuaSrv());
    // Cleared from the native side, then read by the script, which proves that the property is
    // fetched at each read and not kept in the script.
    GameStat::SetRestartFlag(false);
    EXPECT_EQ(Run("return hbr.GameStat.RestartFlag"), "false");

    EXPECT_EQ(Run("local g = hbr.GameStat() return select('#', g:OnUnloadResDone())"), "0");
    EXPECT_EQ(Logged("no scene to load; RestartGame was not called"), 1) << capture.Text();
}

TEST_F(PlatformBinding, ZoneUploadsReturnTheirRequestNumbersAndMinusOneForBadPictures) {
    LoopbackServer server;
    server.Routes().Post("/zone", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("ok", "text/plain");
    });
    server.Start();
    // Without this step the frames run below would not take in the server's answers.
    kiln::Engine::AddStep(kiln::FrameStep::Requests, kiln::net::Pump);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before an
    // upload reads them.
    std::ofstream(folder / "a.jpg") << "jpeg";
    std::ofstream(folder / "b.png") << "png";
    // The single quotes make the text a script string literal when it is pasted into a chunk.
    const std::string url = "'" + server.Url("/zone") + "'";
    const std::string a = "'" + (folder / "a.jpg").string() + "'";
    const std::string b = "'" + (folder / "b.png").string() + "'";
    const std::string missing = "'" + (folder / "c.png").string() + "'";

    EXPECT_EQ(Run("return hbr.ZoneMgr.uploadAvatar(" + url + ", 't', " + missing + ")"), "-1");
    // One missing picture refuses the whole moment, although a.jpg exists.
    EXPECT_EQ(Run("return hbr.ZoneMgr.sendMoment(" + url + ", 't', 'hi', {" + a + ", " + missing + "})"),
              "-1");
    EXPECT_EQ(Service::HttpSrv::session(), 0) << "nothing was sent";
    // Numbers start at 0, so the refused calls above used none up: the first accepted upload is 0
    // and the next is 1.
    EXPECT_EQ(Run("return hbr.ZoneMgr.sendMoment(" + url + ", 't', 'hi', {" + a + ", " + b + "})"), "0");
    EXPECT_EQ(Run("return hbr.ZoneMgr.uploadAvatar(" + url + ", 't', " + b + ")"), "1");

    // The deadline keeps a lost answer from hanging the run; the assertion after the loop then
    // reports it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Service::HttpSrv::events().size() < 2 && std::chrono::steady_clock::now() < end) Frames();
    ASSERT_EQ(Service::HttpSrv::events().size(), 2u) << "both uploads were answered";

    // The one instance is there from the start and can be replaced by another.
    EXPECT_EQ(Run("local z = hbr.ZoneMgr.Instance return z ~= nil, z == hbr.ZoneMgr.Instance"), "true true");
    EXPECT_EQ(Run("local z = hbr.ZoneMgr() local old = hbr.ZoneMgr.Instance hbr.ZoneMgr.Instance = z "
                  "return hbr.ZoneMgr.Instance == z, hbr.ZoneMgr.Instance ~= old"),
              "true true");
}

TEST_F(PlatformBinding, TheVoiceAndCameraComponentsShowTheirMembersToTheScripts) {
    RegisterPlatformTypes();
    // Set before the components are added, since the voice folder is expected inside it further
    // down.
    kiln::io::SetDataFolder(folder.Path());
    bindings::Lua_hbr_ui_VoiceChat::reg(L);
    bindings::Lua_hbr_VoiceWrapper::reg(L);
    bindings::Lua_CameraPlugin::reg(L);
    auto* object = new kiln::Sceno("Voice");
    object->AddComponent<VoicePlugin>();
    Global("w", object->AddComponent<VoiceWrapper>());
    Global("c", object->AddComponent<VoiceChat>());
    Global("p", object->AddComponent<CameraPlugin>());
    Frames();
    // A volume of 150 is held to 100, and the setter returns no value.
    EXPECT_EQ(
        Run("return w.MyVoiceFileName, w.Permission, select('#', w:setPlayVolume(150)), w:getPlayVolume()"),
        "MY_VOICE.amr 2 0 100");
    EXPECT_EQ(Run("return w.DataPath"), (folder / "voice_dir").string());
    EXPECT_EQ(Run("return w:uploadVoice('http://127.0.0.1:9/v', 'token'), w:getRecordingAmplitude()"),
              "-1 0");
    // Reading the status uses it up: the first call gives 1 for the finished recording, the second
    // gives -1.
    EXPECT_EQ(Run("c:FinishRecordCallback('done') return c:GetRecordStatus(), c:GetRecordStatus()"), "1 -1");
    // The local keeps the value from before the callback, which turns the text '1' into the number
    // 1.
    EXPECT_EQ(
        Run("p._permission = 0 local a = p._permission p:onPermissionChange('1') return a, p._permission"),
        "0 1");
}

}  // namespace
}  // namespace hbr::test
