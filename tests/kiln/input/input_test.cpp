/*
 * Drives kiln::Input through replay scripts, SDL events and direct Apply calls, and checks what a
 * game would read in a given frame. Replay tests that run frames follow one pattern:
 * InputReplay::Parse takes the whole script, in which each event line starts with its frame
 * number, RunTo advances the engine, and the state of that frame is compared. State can be read
 * only while its frame is current, so frames are visited in rising order. The tests without the
 * fixture run no frames: one checks the parser's errors, the other the key names.
 */
#include "kiln/input/input.h"

#include <cmath>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "kiln/core/application.h"
#include "kiln/core/component.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/core/type.h"
#include "kiln/input/replay.h"

namespace {

using kiln::Input;
using kiln::InputReplay;
using kiln::KeyCode;
using kiln::TouchPhase;

class InputTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Game time moves 1/30 s per frame whatever the real time, so frames 5 and 7 of the touch
        // test are 1/15 s apart on a slow machine too.
        kiln::Time::SetFixedFrameTime(1.0f / 30);
        Input::Install();
    }
    /// Runs frames up to and including `frame` (Time.frameCount during it).
    static void RunTo(long long frame) {
        while (kiln::Time::frameCount() < frame) kiln::Engine::RunFrame();
    }
};

TEST_F(InputTest, ReplayedKeysAreDownAndUpForOneFrameAndHeldBetween) {
    InputReplay::Parse(R"(# Escape held from frame 2 to 4; Tab tapped within frame 6.
2 key down Escape
4 key up escape
6 key down Tab
6 key up Tab
)",
                       "keys");
    struct Expected {
        long long frame;
        bool down, held, up, tapDown, tapUp, tapHeld, any;
    };
    // In frame 4 the key is up and no longer held, so `held` covers frames 2 and 3 only. In frame
    // 6 Tab goes down and up: both edges are reported, yet it is not held, and anyKey, which
    // follows held keys, stays false.
    const std::vector<Expected> frames = {
        {1, false, false, false, false, false, false, false},
        {2, true, true, false, false, false, false, true},
        {3, false, true, false, false, false, false, true},
        {4, false, false, true, false, false, false, false},
        {5, false, false, false, false, false, false, false},
        {6, false, false, false, true, true, false, false},
        {7, false, false, false, false, false, false, false},
    };
    for (const Expected& e : frames) {
        RunTo(e.frame);
        SCOPED_TRACE(e.frame);
        EXPECT_EQ(Input::GetKeyDown(KeyCode::Escape), e.down);
        EXPECT_EQ(Input::GetKey(KeyCode::Escape), e.held);
        EXPECT_EQ(Input::GetKeyUp(KeyCode::Escape), e.up);
        // Looked up by its lower-case name, while the script wrote "Tab" and, for the other key,
        // both "Escape" and "escape".
        EXPECT_EQ(Input::GetKeyDown("tab"), e.tapDown);
        EXPECT_EQ(Input::GetKeyUp("tab"), e.tapUp);
        EXPECT_EQ(Input::GetKey(KeyCode::Tab), e.tapHeld);
        EXPECT_EQ(Input::anyKey(), e.any);
    }
    EXPECT_TRUE(InputReplay::Finished());
    // A misspelt name throws here, so it cannot pass for a key that is simply not pressed.
    EXPECT_THROW(Input::GetKeyUp("no such key"), std::invalid_argument);
}

TEST_F(InputTest, ReplayedTouchesGoThroughTheirPhasesFrameByFrame) {
    InputReplay::Parse(R"(
2 touch down 0 100 200
3 touch move 0 130 200
3 touch move 0 140 210
3 touch down 1 500 500
5 touch up 0 150 210
5 touch cancel 1 500 500
7 touch down 0 152 212
7 touch up 0 152 212
8 touch down 3 10 10
)",
                       "touches");
    RunTo(2);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, kiln::Vector2(100, 200));

    RunTo(3);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta runs from the last position of the frame before: (140, 210) - (100, 200) = (40,
    // 10), not just the (10, 10) of the second move.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, kiln::Vector2(40, 10));  // Both moves of the frame.
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);

    RunTo(4);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, kiln::Vector2(0));

    RunTo(5);
    // Touches that ended or were cancelled are still listed for the frame in which that happened,
    // so a game can see the phase; in frame 6 they are gone.
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).tapCount, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);

    RunTo(6);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);

    // Down and up within one frame, near the last lift and soon after: seen once, ended, a second tap.
    RunTo(7);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // The first tap was lifted at (150, 210) in frame 5 and this one lands at (152, 212) two
    // frames later, close enough in place and time to raise the count to 2.
    EXPECT_EQ(Input::GetTouch(0).tapCount, 2);

    // Single touch: a second finger is not followed while the first is down.
    Input::SetMultiTouchEnabled(false);
    RunTo(8);
    Input::Apply({kiln::InputEvent::Kind::TouchDown, KeyCode::None, 4, kiln::Vector4(20, 20, 0, 0)});
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
}

TEST_F(InputTest, MouseAndSensorsFromTheReplay) {
    InputReplay::Parse(R"(
2 mouse down 0 10 20
2 accel 0.5 0 -1
2 gyro rate 1 2 3
3 mouse move 30 40
3 gyro rate 4 5 6
3 gyro attitude 0 0 0 2
4 mouse up 0 30 40
5 gyro attitude 3e38 0 0 3e38
)",
                       "sensors");
    RunTo(2);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetKey(KeyCode::Mouse0));
    // Replay positions are used as written, with no flip of y, unlike the SDL events further down.
    EXPECT_EQ(Input::mousePosition(), kiln::Vector3(10, 20, 0));
    EXPECT_EQ(Input::acceleration(), kiln::Vector3(0.5f, 0, -1));
    // The gyroscope reads nothing until the game enables it, as on a device.
    EXPECT_EQ(Input::gyro().rotationRate, kiln::Vector3(0));
    EXPECT_TRUE(Input::supportsGyroscope());
    Input::gyro().enabled = true;
    RunTo(3);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), kiln::Vector3(30, 40, 0));
    EXPECT_EQ(Input::gyro().rotationRate, kiln::Vector3(4, 5, 6));
    // The script gives x, y, z, w, while this constructor takes w first. So 0 0 0 2 has length 2
    // and becomes w = 1, no rotation.
    EXPECT_EQ(Input::gyro().attitude, kiln::Quaternion(1, 0, 0, 0));  // Normalised.
    RunTo(4);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Mouse0));
    EXPECT_FALSE(Input::anyKey());
    RunTo(5);
    // Components near the float limit still make a rotation: a quarter turn about x.
    const kiln::Quaternion quarterTurn = Input::gyro().attitude;
    EXPECT_NEAR(quarterTurn.w, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(quarterTurn.x, std::sqrt(0.5f), 1e-6f);
}

TEST_F(InputTest, WindowEventsTakeTheSamePath) {
    // Set before the touch, because SDL gives finger positions as fractions of the window and they
    // are scaled by this size.
    kiln::Screen::SetSize(800, 600);
    // Starts a frame first, so that the events handled below belong to a running one.
    RunTo(1);
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_w;
    Input::Handle(event);
    event.key.repeat = 1;  // Auto-repeat is not a new press.
    Input::Handle(event);
    event.type = SDL_KEYDOWN;
    event.key.repeat = 0;
    event.key.keysym.sym = SDLK_LSHIFT;
    Input::Handle(event);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
    EXPECT_TRUE(Input::GetKeyDown("left shift"));

    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 2;
    finger.tfinger.x = 0.25f;
    finger.tfinger.y = 0.25f;  // From the top.
    Input::Handle(finger);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
    // x is 0.25 * 800 = 200. SDL's y runs from the top, so it is flipped: (1 - 0.25) * 600 = 450.
    EXPECT_EQ(Input::GetTouch(0).position, kiln::Vector2(200, 450));

    // A new frame without finger events turns the touch from Began into Stationary and leaves W
    // and the shift key held, so the release that follows concerns W alone.
    kiln::Engine::RunFrame();
    event.type = SDL_KEYUP;
    event.key.keysym.sym = SDLK_w;
    Input::Handle(event);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
}

class AppEvents : public kiln::ScriptComponent {
public:
    void OnApplicationPause(bool paused) override {
        // The frame number is stored with the event, so one comparison of `heard` checks which
        // events came, in which order and in which frame.
        heard.push_back(std::to_string(kiln::Time::frameCount()) + (paused ? " pause" : " resume"));
    }
    void OnApplicationFocus(bool focused) override {
        heard.push_back(std::to_string(kiln::Time::frameCount()) + (focused ? " gained" : " lost"));
    }
    std::vector<std::string> heard;
};

TEST_F(InputTest, ReplayedPauseAndFocusReachComponentsOnTheirFrames) {
    kiln::Types::Register<AppEvents, kiln::ScriptComponent>();
    auto* object = new kiln::Sceno("listener");
    auto* listener = object->AddComponent<AppEvents>();
    InputReplay::Parse("3 focus lost\n3 pause\n5 resume\n6 focus gained\n", "app");
    RunTo(6);
    // Both events of frame 3 arrive in the order of their lines, focus before pause.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"3 lost", "3 pause", "5 resume", "6 gained"}));
}

TEST(InputReplay, MalformedLinesNameTheFileAndLineOnOneLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"2 key down Escpe", "r.txt:1: \"2 key down Escpe\": no key Escpe"},
        {"\n0 pause", "r.txt:2: \"0 pause\": expected a frame number from 1, not 0"},
        {"x pause", "expected a frame number from 1, not x"},
        {"2 key press A", "a key goes down, up or repeat, not press"},
        {"2 text", "missing the text typed"},
        {"2 text a\\q", "no escape \\q"},
        {"2 text \\x4", "\\x takes two hex digits"},
        {"2 compose x ab", "expected a cursor from 0, not x"},
        {"2 key down A B", "unexpected B"},
        {"2 touch down 0 1", "too few values"},
        {"2 touch down 300 1 2", "expected a finger from 0 to 255, not 300"},
        {"2 touch down 0 1 nan", "expected a number, not nan"},
        {"2 touch down 0 1 2e999", "expected a number, not 2e999"},
        {"2 mouse down 7 1 2", "expected a mouse button from 0 to 4, not 7"},
        {"2 gyro attitude 0 0 0 0", "not all zero"},
        {"2 focus away", "focus is lost or gained, not away"},
        {"2 jump", "no event jump"},
        {"2", "missing an event"},
        {"2 pause\r\n3 pause now\r\n", "r.txt:2: \"3 pause now\": unexpected now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            InputReplay::Parse(c.text, "r.txt");
            ADD_FAILURE() << "accepted";
        } catch (const kiln::ReplayError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            // The quoted input must not bring its line break along, so that an error stays one
            // line in a log.
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
    // A file that cannot be opened gives the same exception type as a malformed one, so a caller
    // needs one handler.
    EXPECT_THROW(InputReplay::Load("/nonexistent/replay.txt"), kiln::ReplayError);
}

TEST_F(InputTest, KeyStrokesAndTypedTextKeepTheirOrderAndTheCompositionEndsWithItsCommit) {
    InputReplay::Parse(R"(2 key down Backspace
2 text a b\s\x80
2 key repeat Backspace
2 key repeat Tab
2 compose 1 ni hao
3 text 你好
3 key up Backspace
4 compose 0 x
4 compose 0
)",
                       "typing");
    RunTo(2);
    const std::vector<kiln::KeyStroke>& strokes = Input::keyStrokes();
    // The three are the press, the text and the repeat of Backspace, in script order. Backspace is
    // held by then; Tab never was.
    ASSERT_EQ(strokes.size(), 3u);  // A repeat of a key not held is no stroke.
    EXPECT_EQ(strokes[0].key, KeyCode::Backspace);
    EXPECT_EQ(strokes[1].key, KeyCode::None);
    // \s in the script stands for a space and \x80 for that single byte, which is not valid UTF-8
    // by itself.
    EXPECT_EQ(strokes[1].text, "a b \x80");  // Bytes pass as given; readers check them.
    EXPECT_EQ(strokes[2].key, KeyCode::Backspace);
    EXPECT_EQ(Input::compositionString(), "ni hao");
    EXPECT_EQ(Input::compositionCursor(), 1);
    RunTo(3);
    // The release of Backspace adds no stroke, so the committed text is the only one in this
    // frame.
    ASSERT_EQ(Input::keyStrokes().size(), 1u);
    EXPECT_EQ(Input::keyStrokes()[0].text, "你好");
    // Nothing in the script clears the composition here: the typed text ends it.
    EXPECT_EQ(Input::compositionString(), "");
    RunTo(4);
    EXPECT_TRUE(Input::keyStrokes().empty());
    // The second compose line of the frame has a cursor but no text, which ends the composition
    // without a commit, so there is no stroke either.
    EXPECT_EQ(Input::compositionString(), "");
}

TEST(InputKeys, NamesOfTheEnumerationAndOfScenesBothFindTheKey) {
    EXPECT_EQ(kiln::KeyFromName("Escape"), KeyCode::Escape);
    EXPECT_EQ(kiln::KeyFromName("escape"), KeyCode::Escape);
    EXPECT_EQ(kiln::KeyFromName("W"), KeyCode::W);
    EXPECT_EQ(kiln::KeyFromName("w"), KeyCode::W);
    // 119 is the ASCII code of the lower-case w, although the enumerator is written W.
    EXPECT_EQ(static_cast<int>(KeyCode::W), 119);
    EXPECT_EQ(kiln::KeyFromName("left shift"), KeyCode::LeftShift);
    EXPECT_EQ(kiln::KeyFromName("1"), KeyCode::Alpha1);
    // The brackets tell the keypad digit from the one in the top row, which is plain "1".
    EXPECT_EQ(kiln::KeyFromName("[1]"), KeyCode::Keypad1);
    EXPECT_EQ(kiln::KeyFromName("f12"), KeyCode::F12);
    // None is an enumerator but not a key that can be asked for, so its name finds nothing; nor
    // does a name that merely starts with a valid one.
    EXPECT_EQ(kiln::KeyFromName("None"), std::nullopt);
    EXPECT_EQ(kiln::KeyFromName("escapes"), std::nullopt);
}

}  // namespace
