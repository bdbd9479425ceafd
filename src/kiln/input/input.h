#pragma once
// Keys, the mouse, touches and the motion sensors, as they stand this frame.
//
// The state changes once a frame, at the start of the Platform step: what was pressed or released in
// the previous frame stops counting as pressed or released, touches that ended are gone, and the rest
// become stationary. Then the frame's events arrive: the graphics device's window events (through
// Graphics::AddEventHandler) and the lines of a replay file for this frame. Both go through Apply().
//
// Screen points are in pixels from the bottom-left corner of the screen, as the cameras take them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/math/math.h"

union SDL_Event;

namespace kiln {

/// Key codes: printable keys have their ASCII value (letters lower case), the rest follow on from 256.
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Clear = 12,
    Return = 13,
    Pause = 19,
    Escape = 27,
    Space = 32,
    Exclaim = 33,
    DoubleQuote = 34,
    Hash = 35,
    Dollar = 36,
    Ampersand = 38,
    Quote = 39,
    LeftParen = 40,
    RightParen = 41,
    Asterisk = 42,
    Plus = 43,
    Comma = 44,
    Minus = 45,
    Period = 46,
    Slash = 47,
    Alpha0 = 48,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Colon = 58,
    Semicolon = 59,
    Less = 60,
    Equals = 61,
    Greater = 62,
    Question = 63,
    At = 64,
    LeftBracket = 91,
    Backslash = 92,
    RightBracket = 93,
    Caret = 94,
    Underscore = 95,
    BackQuote = 96,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    Keypad0 = 256,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadPeriod = 266,
    KeypadDivide = 267,
    KeypadMultiply = 268,
    KeypadMinus = 269,
    KeypadPlus = 270,
    KeypadEnter = 271,
    KeypadEquals = 272,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Insert = 277,
    Home = 278,
    End = 279,
    PageUp = 280,
    PageDown = 281,
    F1 = 282,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Numlock = 300,
    CapsLock = 301,
    ScrollLock = 302,
    RightShift = 303,
    LeftShift = 304,
    RightControl = 305,
    LeftControl = 306,
    RightAlt = 307,
    LeftAlt = 308,
    Print = 316,
    Menu = 319,
    Mouse0 = 323,  ///< The left button.
    Mouse1,        ///< The right button.
    Mouse2,        ///< The middle button.
    Mouse3,
    Mouse4,
};

struct KeyInfo {
    KeyCode code;
    std::string_view enumName;  ///< As the KeyCode enumeration names it ("LeftShift").
    std::string_view name;      ///< As key names are written in scenes ("left shift").
};
/// Every key code, in the order of the enumeration.
const std::vector<KeyInfo>& AllKeys();
/// The key of a KeyCode name ("Escape") or a key name ("escape"); none when there is no such key.
std::optional<KeyCode> KeyFromName(std::string_view name);

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    Vector2 position{0};
    Vector2 rawPosition{0};    ///< Where the finger went down.
    Vector2 deltaPosition{0};  ///< Moved since the last frame.
    float deltaTime = 0;       ///< Seconds since the touch last changed.
    int tapCount = 1;          ///< Quick taps at about the same place, this one included.
    TouchPhase phase = TouchPhase::Began;
    float pressure = 1;
    float maximumPossiblePressure = 1;
};

/// The device's gyroscope; its readings stay at rest while it is not enabled.
struct Gyroscope {
    bool enabled = false;
    Quaternion attitude{1, 0, 0, 0};  ///< The device's orientation, integrated from the rotation rate.
    Vector3 rotationRate{0};          ///< Radians a second about the device's axes.
    Vector3 gravity{0, -1, 0};        ///< In g.
    Vector3 userAcceleration{0};      ///< Acceleration less gravity, in g.
};

/// One input event, whether it came from the window or from a replay file.
struct InputEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        MouseDown,
        MouseMove,
        MouseUp,
        MouseWheel,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        KeyRepeat,    ///< A held key repeats: one more key stroke.
        TextInput,    ///< Text committed by the keyboard or the input method, in `text`.
        Composition,  ///< The input method's text being composed, in `text`; its cursor in `index`.
        Acceleration,
        GyroRate,
        GyroAttitude,
        GyroGravity,
        GyroUserAcceleration,
    };
    Kind kind = Kind::KeyDown;
    KeyCode key = KeyCode::None;  ///< Keys.
    int index = 0;                ///< The mouse button (0 left, 1 right, 2 middle) or the finger.
    Vector4 value{0};             ///< A screen point (x, y), a wheel step (x, y) or a sensor reading.
    std::string text;             ///< Typed or composed text, as the system gave it (any bytes).
};

/// One key press (a repeat of a held key included) or one piece of typed text (`key` None).
struct KeyStroke {
    KeyCode key = KeyCode::None;
    std::string text;
};

class Input {
public:
    /// Hooks input into the frame loop and the graphics device; opens the motion sensors when a
    /// device is open. Once per run.
    static void Install();

    /// Adds one event to this frame's state.
    static void Apply(const InputEvent& event);
    /// A window event as the graphics device hands it over.
    static void Handle(const SDL_Event& event);
    /// Ends the frame's pressed and released keys, buttons and touches (the Platform step does this
    /// first thing every frame).
    static void NextFrame();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    /// The same by name ("escape", "a", "left shift"); an unknown name throws std::invalid_argument.
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    /// Some key or mouse button is held; pressed this frame.
    static bool anyKey();
    static bool anyKeyDown();

    /// This frame's key presses, repeats and typed text, in the order they came; what text fields read.
    static const std::vector<KeyStroke>& keyStrokes();
    /// The text the input method is composing and has not committed; empty when none. Its bytes are
    /// as the system gave them, so readers must take them as untrusted UTF-8.
    static const std::string& compositionString();
    /// The composition's cursor, in code points from its start.
    static int compositionCursor();
    /// Asks the system for typed text: opens the input method, and the on-screen keyboard where there
    /// is one. Off until a text field asks; turning it off drops any composition.
    static void SetTextInputActive(bool active);
    static bool textInputActive();
    /// Where the input method shows its candidates: a screen rectangle in pixels from the bottom left.
    static void SetTextInputRect(const Rect& screenRect);

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    static bool mousePresent();

    static int touchCount();
    /// Throws std::out_of_range unless 0 <= index < touchCount().
    static const Touch& GetTouch(int index);
    static const std::vector<Touch>& touches();
    static bool touchSupported();
    /// With multi-touch off only the first finger down is followed until it lifts.
    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    /// The last accelerometer reading in g, (0, 0, -1) for a device lying face up at rest.
    static Vector3 acceleration();
    static Gyroscope& gyro();
    /// Whether a gyroscope reports (a sensor was found, or a replay gives readings).
    static bool supportsGyroscope();
    static bool supportsAccelerometer();
};

}  // namespace kiln
