// The SDK sample window drawn headless over the desktop SDK library, driven by clicks and by callbacks
// sent from threads of the test's own, as the SDK sends them.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "kiln/gui/gui.h"
#include "kiln/input/input.h"
#include "kiln/render/sprite.h"
#include "log_capture.h"
#include "platform/mvsdk_call.h"
#include "platform/register_types.h"
#include "platform/sdk_sample/mvsdk_api_example.h"
#include "platform/sdk_sample/mvsdk_example_callback.h"
#include "render_fixture.h"
#include "services/register_types.h"

namespace hbr::test {
namespace {

using kiln::InputEvent;
using Window = MVSDKAPIExample;

class SampleWindow : public ::test::RenderTest {
protected:
    static constexpr int screenWidth = 480;
    static constexpr int screenHeight = 360;

    void SetUp() override {
        RenderTest::SetUp();
        RegisterServicesTypes();
        RegisterPlatformTypes();
        kiln::Graphics::Close();
        kiln::Graphics::Open(kiln::DeviceMode::Headless, screenWidth, screenHeight);
        setenv("MVSDK_EVENT_FILE", (folder / "events.txt").c_str(), 1);
        mvsdk::SetLibraryPath(HBR_TEST_MVSDK);
        MakeCamera({0, 0, 0, 1});
    }
    Window* Open() {
        auto* window = (new kiln::Sceno("Sample"))->AddComponent<Window>();
        Frame();
        return window;
    }
    /// A frame with `events` as its input, drawn.
    static void Frame(std::initializer_list<InputEvent> events = {}) {
        for (const InputEvent& event : events) kiln::Input::Apply(event);
        Frames();
        kiln::Graphics::DrawCameras();
        kiln::Input::NextFrame();
    }
    static InputEvent Mouse(InputEvent::Kind kind, float x, float y) {
        return {kind, kiln::KeyCode::None, 0, {x, screenHeight - y, 0, 0}};
    }
    /// Whether the pixel at (x, y) from the top-left is the camera's black.
    static bool Background(const kiln::Texture2D& frame, int x, int y) {
        const kiln::Color c = frame.GetPixel(x, screenHeight - 1 - y);
        return c.r + c.g + c.b < 0.02f;
    }
    static const Window::Row& RowNamed(std::string_view label) {
        for (const Window::Row& row : Window::Rows())
            if (label == row.label) return row;
        throw std::invalid_argument("no row " + std::string(label));
    }
    /// Runs frames until the log holds `text`, or five seconds. The library answers on its own thread,
    /// and a later answer may replace the message line before it is read: the log keeps every line.
    static bool Logged(std::string_view text) {
        for (int i = 0; i < 500; ++i) {
            Log::Flush();
            std::ifstream in(Log::LogPath(), std::ios::binary);
            std::ostringstream all;
            all << in.rdbuf();
            if (all.str().find(text) != std::string::npos) return true;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(SampleWindow, TheWindowFillsTheScreenLessItsMarginsAndAClickedButtonShowsTheAnswer) {
    LogCapture log;
    Window* window = Open();
    EXPECT_EQ(Window::LabelMsg(), "message");
    EXPECT_TRUE(window->callBack);
    const kiln::Ref<kiln::Texture2D> shot = kiln::Graphics::ReadBack();
    EXPECT_TRUE(Background(*shot, 10, 100)) << "left of the window";
    EXPECT_FALSE(Background(*shot, 20, 100));
    EXPECT_FALSE(Background(*shot, screenWidth - 45, screenHeight - 45));
    EXPECT_TRUE(Background(*shot, screenWidth - 35, 100)) << "the margin on the right";
    EXPECT_TRUE(Background(*shot, 100, screenHeight - 35)) << "the margin at the bottom";
    EXPECT_EQ(window->windowRect.width, screenWidth - 15 - 40);

    // The first button is the first run of its own colour below the message line, in the window's
    // middle column.
    const int x = screenWidth / 2;
    int top = -1, bottom = -1;
    for (int y = 40; y < screenHeight - 40 && bottom < 0; ++y) {
        const kiln::Color c = shot->GetPixel(x, screenHeight - 1 - y);
        const bool button = c.b > c.r + 0.15f;
        if (button && top < 0) top = y;
        if (!button && top >= 0) bottom = y;
    }
    ASSERT_GT(bottom, top + 10) << "a button of some height";
    const float middle = 0.5f * static_cast<float>(top + bottom);
    using Kind = InputEvent::Kind;
    Frame({Mouse(Kind::MouseMove, x, middle)});
    Frame({Mouse(Kind::MouseDown, x, middle)});
    Frame({Mouse(Kind::MouseUp, x, middle)});
    Frame();
    EXPECT_EQ(Window::LabelMsg(), "Device ID: " + *MVSDKCall::API_GetDeviceID());
    EXPECT_NE(log.Text().find("Init MVSDKExampleCallBack"), std::string::npos);
}

TEST_F(SampleWindow, ButtonsAskTheLibraryAndItsCallbacksReachTheMessageLineWithoutTheirSecrets) {
    LogCapture log;
    Window* window = Open();
    const auto press = [&](std::string_view label) { window->Press(RowNamed(label)); };
    press("Get Network Type");
    EXPECT_EQ(Window::LabelMsg(), "Network Type: 1");
    press("Disable Push");
    press("Is Push Enable");
    EXPECT_EQ(Window::LabelMsg(), "Push Enable: false");
    press("Show Floating Ball");
    press("Is Floating Ball Show");
    EXPECT_EQ(Window::LabelMsg(), "Floating Ball Show: true");
    press("Network State Listener");
    EXPECT_EQ(Window::LabelMsg(), "Network State Listener: true");
    EXPECT_FALSE(window->bNetListenEnable) << "the next press turns it off";

    press("IAP Order Start");
    EXPECT_EQ(Window::LabelMsg(), "IAP Order Start: false");
    ASSERT_TRUE(Logged("MVSDKAPIExample: Purchase Fail: no store on this desktop build"));
    press("Login");
    ASSERT_TRUE(Logged("MVSDKAPIExample: Login ID: guest-"));

    // Every other button reaches its entry point, which the library has.
    errors.clear();
    for (const Window::Row& row : Window::Rows()) {
        if (!row.press || std::string_view(row.label) == "Exit Example") continue;
        window->Press(row);
        EXPECT_FALSE(Window::LabelMsg().starts_with("Error")) << row.label << ": " << Window::LabelMsg();
    }
    EXPECT_TRUE(errors.empty());
    press("Enable Push");  // The library's state lasts for the process.
    press("Exit Example");
    EXPECT_TRUE(kiln::Engine::QuitRequested());

    // A login token and a receipt are neither shown nor logged. (The library's own answers to the
    // buttons above may still be arriving, so the message line is read through the log.)
    MVSDKCallBackBase::CGetLoginDataCB("id-1", "token-4f1e");
    MVSDKCallBackBase::CIAPPurchaseSuccessCB("receipt-77ab", "payload-1");
    const std::string text = log.Text();
    EXPECT_NE(text.find("MVSDKAPIExample: Login ID: id-1\r\n"), std::string::npos);
    EXPECT_EQ(text.find("token-4f1e"), std::string::npos);
    EXPECT_EQ(text.find("receipt-77ab"), std::string::npos);
    EXPECT_NE(text.find("Purchase Success, Payload: payload-1"), std::string::npos);
}

TEST_F(SampleWindow, VoiceChatEventsAndPicturesFromSdkThreadsReachTheWindowOnTheMainThread) {
    Window* window = Open();
    auto* sprite =
        (new kiln::Sceno(MVSDKExampleCallBack::SPRITE_OBJECT))->AddComponent<kiln::SpriteRenderer>();
    kiln::Texture2D check(8, 4);
    const std::string png = check.EncodeToPNG();
    std::thread sdk([&] {
        using B = MVSDKCallBackBase;
        B::CGVoiceEventsCB("Init", 0, "");
        B::CGVoiceEventsCB("FinishRecord", 0, "file-7");
        B::CGVoiceEventsCB("SetMode", 0, "1");
        B::CGVoiceEventsCB("SetMode", 1, "2");  // failed: nothing changes
        B::CGVoiceEventsCB("JoinTeamRoom", 0, "42");
        B::CGVoiceEventsCB(nullptr, 0, nullptr);
        B::CGVoiceEventsCB("SetMode", 0, "\xFF\xFE");
        std::string lent = png;  // gone as soon as the callback returns
        B::CStorageCloudCB(2, 1, lent.data(), static_cast<mvsdk_int>(lent.size()));
        lent.assign(lent.size(), '\0');
    });
    sdk.join();
    EXPECT_FALSE(window->bGVoiceInit) << "nothing changes off the main thread";
    Frame();
    EXPECT_TRUE(window->bGVoiceInit);
    EXPECT_EQ(window->kFileID, "file-7");
    EXPECT_EQ(window->nGVoiceMode, 0) << "a mode that is no number";
    EXPECT_TRUE(window->bJoinRoom);
    EXPECT_EQ(window->nRoomMemberID, 42);
    ASSERT_TRUE(sprite->sprite());
    EXPECT_EQ(sprite->sprite()->texture()->width(), 8);
    EXPECT_EQ(sprite->sprite()->texture()->height(), 4);

    MVSDKCallBackBase::CGVoiceEventsCB("QuitRoom", 0, "");
    MVSDKCallBackBase::CStorageCloudCB(2, 1, "not a picture", 13);
    MVSDKCallBackBase::CStorageCloudCB(2, 1, nullptr, -5);
    Frame();
    EXPECT_FALSE(window->bJoinRoom);
    EXPECT_TRUE(Window::LabelMsg().starts_with("Error: ")) << Window::LabelMsg();
    EXPECT_TRUE(sprite->sprite()) << "a broken picture leaves the last one";
    MVSDKCallBackBase::CStorageCloudCB(3, 1, nullptr, 0);
    Frame();
    EXPECT_FALSE(sprite->sprite());
}

TEST_F(SampleWindow, WithoutTheLibraryEveryButtonShowsTheErrorAndTheWindowGoesOn) {
    mvsdk::SetLibraryPath((folder / "libnone.so").string());
    Window* window = Open();
    EXPECT_FALSE(window->callBack) << "the callbacks could not be registered";
    for (const char* label : {"Get Network Type", "Login"}) {
        window->Press(RowNamed(label));
        EXPECT_TRUE(Window::LabelMsg().starts_with("Error: mvsdk: cannot open")) << Window::LabelMsg();
    }
    Frame();
    EXPECT_EQ(errors.size(), 3u) << "the start's failure and the two presses are logged";
}

}  // namespace
}  // namespace hbr::test
