#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "bindings/host/lua_hbr_error_handler.h"
#include "bindings/platform/registrations.h"
#include "host/error_handler.h"
#include "kiln/core/component.h"
#include "kiln/core/engine.h"
#include "kiln/core/object.h"
#include "kiln/core/time.h"
#include "kiln/input/input.h"
#include "kiln/input/replay.h"
#include "kiln/render/assets.h"
#include "kiln/render/camera.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/register_types.h"
#include "platform/game_stat.h"
#include "platform/mvsdk_call.h"
#include "platform/win32_help.h"
#include "res/loaders/bundle_loader.h"
#include "res/res_mgr.h"
#include "script_host_fixture.h"
#include "services/events/event_center.h"
#include "services/log.h"

namespace hbr::test {
namespace {

/// The position of `part` in `text`, failing the test when it is missing.
std::size_t At(const std::string& text, const std::string& part) {
    const std::size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    return at;
}

TEST_F(ScriptHost, TheEntryFunctionsRunInTheirOrderFromStartToDestroy) {
    DeveloperScripts({{"main.lua", recordingMain}});
    // Both flags of the last run are cleared when the stage manager wakes.
    GameStat::SetRestartFlag(true);
    GameStat::SetLaunchedLuaSrv(true);
    StageMgr* stage = Stage();
    Frames(2);
    EXPECT_FALSE(GameStat::RestartFlag());
    EXPECT_FALSE(GameStat::LaunchedLuaSrv());
    EXPECT_EQ(StageMgr::Inst(), stage);
    EXPECT_EQ(HbrGlobal::State().stageMgr.Raw(), stage);
    kiln::Lifecycle::BroadcastPause(true);
    kiln::Lifecycle::BroadcastPause(false);
    kiln::Destroy(&stage->sceno(), 0);
    Frames(1);

    const std::string text = LogText();
    // The context comes first, as a handle of the script server.
    const std::size_t init = At(text, "[LOG] -> call init    userdata    true");
    const std::size_t vendor = At(text, "[LOG] -> call notify    104");
    const std::size_t update = At(text, "[LOG] -> call update    float");
    const std::size_t late = At(text, "[LOG] -> call late    0");
    const std::size_t paused = At(text, "[LOG] -> call notify    100    OnApplicationPause    true");
    const std::size_t resumed = At(text, "[LOG] -> call notify    100    OnApplicationPause    false");
    const std::size_t destroy = At(text, "[LOG] -> call destroy");
    const std::size_t closed = At(text, "Finalizing Lua State.");
    EXPECT_LT(At(text, "-->> LaunchLuaSrv ..."), At(text, "检查完毕 耗时"));
    EXPECT_LT(At(text, "luasvr start 1"), At(text, "[LOG] -> lua start    true    nil"));
    EXPECT_LT(init, vendor);
    EXPECT_LT(vendor, update);
    EXPECT_LT(update, late);
    EXPECT_LT(late, paused);
    EXPECT_LT(paused, resumed);
    EXPECT_LT(resumed, destroy);
    EXPECT_LT(destroy, closed);
    EXPECT_EQ(Count(text, "call update"), 3);  // Two frames, and the one that destroys.
    EXPECT_EQ(Count(text, "call late"), 3);
    EXPECT_EQ(Count(text, "\tError\t"), 0) << text;
    EXPECT_EQ(StageMgr::Inst(), nullptr);
}

TEST_F(ScriptHost, AnEntryFunctionThatFailsEveryFrameIsLoggedWithItsTracebackAndTheHostGoesOn) {
    DeveloperScripts({{"main.lua", std::string(recordingMain) + R"(
local function explode(dt) error('update exploded') end
function hbr_lua_update(dt) explode(dt) end
)"}});
    Stage();
    Frames(4);
    const std::string text = LogText();
    // The first of them is logged once more, as the run's first error.
    EXPECT_GE(Count(text, "update exploded"), 4) << text;
    EXPECT_GE(Count(text, "stack traceback:"), 4);
    EXPECT_NE(text.find("in upvalue 'explode'"), std::string::npos);
    EXPECT_EQ(Count(text, "call late"), 4);
}

TEST_F(ScriptHost, AMissingDestroyStillClosesTheVmAndMissingEntriesAreNamed) {
    DeveloperScripts({{"main.lua", "function hbr_lua_update() end\n"}});
    StageMgr* stage = Stage();
    Frames(2);
    kiln::Destroy(&stage->sceno(), 0);
    Frames(1);
    const std::string text = LogText();
    EXPECT_NE(text.find("the scripts define no entry function hbr_lua_init"), std::string::npos);
    EXPECT_NE(text.find("the scripts define no entry function hbr_lua_on_hostside_error"), std::string::npos);
    EXPECT_EQ(text.find("hbr_lua_destroy"), std::string::npos);
    EXPECT_NE(text.find("Finalizing Lua State."), std::string::npos);
}

TEST_F(ScriptHost, AnEntryNameHoldingNoFunctionKeepsTheEmptyContext) {
    DeveloperScripts({{"main.lua", std::string(recordingMain) + "hbr_lua_notify = 5\n"}});
    StageMgr* stage = Stage();
    Frames(3);
    EXPECT_EQ(dynamic_cast<EmptyScriptCtx*>(&stage->Context()) != nullptr, true);
    EXPECT_EQ(StageMgr::Inst(), nullptr);
    const std::string text = LogText();
    EXPECT_NE(text.find("the script global hbr_lua_notify is a number, not a function"), std::string::npos);
    EXPECT_EQ(text.find("call update"), std::string::npos);
    EXPECT_NE(text.find("Finalizing Lua State."), std::string::npos);
}

TEST_F(ScriptHost, AMainModuleThatDoesNotCompileIsReportedByTheStartLine) {
    DeveloperScripts({{"main.lua", "function hbr_lua_update(\n"}});
    Stage();
    Frames(2);
    const std::string text = LogText();
    EXPECT_NE(text.find("[LOG] -> lua start    false    "), std::string::npos) << text;
    EXPECT_NE(text.find("main.lua"), std::string::npos);
}

TEST_F(ScriptHost, GameErrorsReachTheHostsideEntryAndOthersDoNot) {
    DeveloperScripts({{"main.lua", recordingMain}});
    StageMgr* stage = Stage();
    Frames(1);
    // The first error of the run from game code, through the log's own error handling.
    Log::KilnLogCallback("boom", "Game.Thing.Run () (at Assets/game/thing.cpp:7)", LogLevel::Error);
    Log::DispatchOnMainThread();
    const struct {
        const char* message;
        const char* stack;
        bool forwarded;
    } cases[] = {
        {"loader gave up", "(at Assets/res/loader.cpp:1)", true},
        {"[BundleLoader] no bundle", "no stack", true},
        {"engine trouble", "(at kiln/core/engine.cpp:3)", false},
        {"bundleloader lower case", "no stack", false},
    };
    for (const auto& c : cases) stage->OnKilnErrorLog(c.message, c.stack);
    // The loader's errors reach the stage manager through the loader's error event.
    for (int i = 0; i < 11; ++i) res::BundleLoader::ReportError("bundle error " + std::to_string(i));
    Frames(1);

    const std::string text = LogText();
    EXPECT_NE(
        text.find("call on_hostside_error    boom\r\n|\tGame.Thing.Run () (at Assets/game/thing.cpp:7)"),
        std::string::npos)
        << text;
    for (const auto& c : cases)
        EXPECT_EQ(text.find(std::string("call on_hostside_error    ") + c.message) != std::string::npos,
                  c.forwarded)
            << c.message;
    EXPECT_NE(text.find("call on_hostside_error    bundle error 9"), std::string::npos);
    EXPECT_EQ(text.find("call on_hostside_error    bundle error 10"), std::string::npos);
}

TEST_F(ScriptHost, ScriptsMakeFindAndDestroySceneObjectsThroughTheGlobals) {
    DeveloperScripts({{"main.lua", std::string(recordingMain) + R"(
local box
function hbr_lua_update()
    if not box then
        box = KilnEngine.Sceno.Create('Box')
        log('found', KilnEngine.Sceno.Find('Box') == box, IsAlive(box))
        Destroy(box)
    else
        log('alive after destroy', IsAlive(box))
        hbr_lua_update = nil
    end
end
)"}});
    Stage();
    Frames(3);
    const std::string text = LogText();
    EXPECT_TRUE(text.find("[LOG] -> found    true    true") != std::string::npos) << text;
    EXPECT_TRUE(text.find("[LOG] -> alive after destroy    false") != std::string::npos);
    EXPECT_EQ(kiln::Sceno::Find("Box"), nullptr);
}

TEST_F(ScriptHost, ThePanelHidesOnTheThirdClickAndReportsWithoutAStage) {
    kiln::RegisterRenderTypes();
    kiln::ui::RegisterUiTypes();
    auto* panel = kiln::New<kiln::Sceno>("ErrorHandler").Raw();
    auto* canvas = panel->AddComponent<kiln::ui::Canvas>();
    auto* handler = panel->AddComponent<ErrorHandler>();
    EXPECT_EQ(ErrorHandler::Inst(), handler);
    EXPECT_FALSE(panel->activeSelf());
    // No stage manager runs: the report is dropped and nothing fails.
    ErrorHandler::SetErrorMsg("Assets/game.cpp: boom");
    panel->SetActive(true);
    handler->OnBgClick();
    handler->OnBgClick();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(handler->isBgClicked());
    // The UI camera changed while the panel showed: hidden, the panel moves to it.
    auto* uiCamera = kiln::New<kiln::Sceno>("UICamera").Raw()->AddComponent<kiln::Camera>();
    res::ResMgr::Get().UICam = kiln::Ref<kiln::Camera>(uiCamera);
    EXPECT_NE(canvas->worldCamera(), uiCamera);
    handler->OnBgClick();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(handler->isBgClicked());
    EXPECT_EQ(canvas->worldCamera(), uiCamera);
    EXPECT_EQ(Count(LogText(), "\tLog\tclicked"), 3);
}

TEST_F(ScriptHost, ScriptsReachThePanelThroughItsInstance) {
    ScriptServerSettings::Get().registrations.kiln = {&bindings::BindKiln,
                                                      &bindings::Lua_hbr_ErrorHandler::reg};
    auto* handler = kiln::New<kiln::Sceno>("ErrorHandler").Raw()->AddComponent<ErrorHandler>();
    handler->clickCnt = 3;
    DeveloperScripts({{"main.lua", R"(
function hbr_lua_init()
    local panel = hbr.ErrorHandler.Inst
    log('panel', panel == hbr.ErrorHandler.Inst, panel.isBgClicked, panel:GetType() == hbr.ErrorHandler)
    panel:SetErrorMsg('from the scripts')
    log('reported', pcall(function() panel.isBgClicked = false end))
    log('instance', pcall(function() hbr.ErrorHandler.Inst = nil end), hbr.ErrorHandler.Inst == panel)
    -- A behaviour's members, and none of the script-component base's.
    log('behaviour', panel.enabled, pcall(function() return panel.StopAllRoutines end))
end
)"}});
    Stage();
    Frames(1);
    const std::string text = LogText();
    EXPECT_NE(text.find("[LOG] -> panel    true    true    true"), std::string::npos) << text;
    EXPECT_NE(text.find("[LOG] -> reported    false"), std::string::npos) << "isBgClicked is read only";
    EXPECT_NE(text.find("[LOG] -> instance    false    true"), std::string::npos) << "Inst is read only";
    EXPECT_NE(text.find("[LOG] -> behaviour    true    false"), std::string::npos) << text;
}

TEST_F(ScriptHost, AScriptsLoginCrossesIntoTheSdkAndItsAnswerFromTheSdksThreadArrivesAs108) {
    setenv("MVSDK_EVENT_FILE", (folder.Path() / "events.txt").c_str(), 1);
    mvsdk::SetLibraryPath(HBR_TEST_MVSDK);
    ScriptServerSettings::Get().registrations.kiln = {&bindings::BindKiln, &bindings::Lua_hbr_GameStat::reg};
    DeveloperScripts({{"main.lua", R"(
function hbr_lua_init() hbr.GameStat.OpenVendorLogin() end
function hbr_lua_notify(code, name, id, token)
    if code == 108 then log('heard', code, name, id, #token) end
end
)"}});
    HbrGlobal::GetVendor().init();  // as the boot does, before the game scene
    Stage();
    const auto logged = [] {
        Log::Flush();
        std::ifstream in(Log::LogPath(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str().find("[LOG] -> heard") != std::string::npos;
    };
    for (int i = 0; i < 500 && !logged(); ++i) {
        Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string text = LogText();
    EXPECT_NE(
        text.find("[LOG] -> heard    108    getLoginData    guest-" + *GameStat::GetDeviceId() + "    32"),
        std::string::npos)
        << text;
}

TEST_F(ScriptHost, InputFocusIsClearedOnlyByTheFocusedField) {
    DeveloperScripts({{"main.lua", recordingMain}});
    StageMgr* stage = Stage();
    Frames(1);
    stage->SetInputFocus(true, 8);
    stage->SetInputFocus(false, 7);
    EXPECT_TRUE(stage->ISInputFocus());
    stage->SetInputFocus(false, 8);
    EXPECT_FALSE(stage->ISInputFocus());
}

TEST_F(ScriptHost, TheInputMethodIsSwitchedOnlyWhenTheWantedStateChangesUnlessForced) {
    // One window of this process whose input method records every switch.
    std::vector<bool> switches;
    Win32Help::Api api = Win32Help::SystemApi();
    api.GetCurrentProcessId = [] { return 9u; };
    api.GetLastError = [] { return 0u; };
    api.EnumWindows = [](Win32Help::EnumWindowsProc proc, std::intptr_t parameter) {
        return proc(reinterpret_cast<Win32Help::Hwnd>(0x100), parameter);
    };
    api.GetParent = [](Win32Help::Hwnd) -> Win32Help::Hwnd { return nullptr; };
    api.GetWindowThreadProcessId = [](Win32Help::Hwnd, std::uint32_t* process) {
        *process = 9;
        return 1u;
    };
    api.ImmGetContext = [](Win32Help::Hwnd window) -> Win32Help::Himc { return window; };
    api.ImmSetOpenStatus = [&switches](Win32Help::Himc context, std::int32_t open) {
        EXPECT_EQ(context, reinterpret_cast<Win32Help::Himc>(0x100));
        switches.push_back(open != 0);
        return 1;
    };
    Win32Help::SetApi(api);

    DeveloperScripts({{"main.lua", recordingMain}});
    StageMgr* stage = Stage();
    Frames(1);
    EXPECT_FALSE(stage->CurImeEnable);
    stage->TrySetImeEnable(false);
    stage->TrySetImeEnable(true);
    stage->TrySetImeEnable(true);
    EXPECT_TRUE(stage->CurImeEnable);
    stage->SetImeEnable(true);
    stage->TrySetImeEnable(false);
    EXPECT_EQ(switches, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(stage->CurImeEnable);
}

}  // namespace
}  // namespace hbr::test

namespace hbr::test {
namespace {

TEST_F(ScriptHost, KeyUpsOfEscapeReturnAndTabReachTheInputQueueEscapeFirst) {
    DeveloperScripts({{"main.lua", recordingMain}});
    Stage();
    kiln::Input::Install();
    // Tab goes down first but both come up on frame 4; Return and a key the host ignores on frame 5.
    kiln::InputReplay::Parse(R"(
2 key down Tab
3 key down Escape
4 key up Tab
4 key up Escape
5 key down Return
5 key down Space
5 key up Return
5 key up Space
)",
                             "keys");
    const auto keyUps = [] {
        std::vector<std::int32_t> codes;
        for (const EventCenter::InputEvent& event : EventCenter::State().inputEvents) {
            EXPECT_EQ(event.type, EventCenter::InputType::KeyUp);
            codes.push_back(event.data);
        }
        return codes;
    };
    while (kiln::Time::frameCount() < 3) kiln::Engine::RunFrame();
    EXPECT_EQ(keyUps(), std::vector<std::int32_t>{});
    kiln::Engine::RunFrame();
    EXPECT_EQ(keyUps(), (std::vector<std::int32_t>{27, 9}));
    EXPECT_NE(EventCenter::State().EventDirty & static_cast<std::uint32_t>(EventCenter::hbrEventType::Input),
              0u);
    kiln::Engine::RunFrame();
    EXPECT_EQ(keyUps(), (std::vector<std::int32_t>{27, 9, 13}));
    kiln::Engine::RunFrame();
    EXPECT_EQ(keyUps(), (std::vector<std::int32_t>{27, 9, 13}));
}

}  // namespace
}  // namespace hbr::test
