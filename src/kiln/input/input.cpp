/*
 * Keeps the state of keys, mouse, touches, text input and motion sensors for the game to query.
 * Handle turns SDL events into InputEvent values and Apply carries them out on the shared
 * InputState, which the query functions read. Install adds a platform step in which NextFrame
 * clears what belonged to the last frame before the replay is fed. Pointer positions are kept in
 * pixels from the screen's bottom-left corner.
 */
#include "kiln/input/input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include <SDL.h>

#include "kiln/core/application.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/time.h"
#include "kiln/input/replay.h"
#include "kiln/render/graphics.h"

namespace kiln {
namespace {

// Left, right, middle and two extra buttons; other indexes are ignored by Apply and read as not
// pressed.
constexpr int mouseButtons = 5;
/// A second tap counts as a repeat when it comes down this soon and this near after the last lift.
constexpr float tapSeconds = 0.5f;
constexpr float tapPixels = 40;
/// Smoothing of the accelerometer into gravity: the weight of each new reading.
constexpr float gravityWeight = 0.1f;

// Owns the opened sensors and the registration of the event handler. It has to close the sensors
// before it quits the subsystem they came from.
struct InputState {
    ~InputState() {
        for (SDL_Sensor* sensor : sensors) SDL_SensorClose(sensor);
        if (sensorsOpen) SDL_QuitSubSystem(SDL_INIT_SENSOR);
        // Zero means that no handler was registered.
        if (handlerKey) Graphics::RemoveEventHandler(handlerKey);
    }

    bool installed = false;
    int handlerKey = 0;
    bool sensorsOpen = false;
    std::vector<SDL_Sensor*> sensors;
    bool hasAccelerometer = false;
    bool hasGyroscope = false;
    std::uint32_t lastGyroTime = 0;

    // Keys by code: held, pressed this frame, released this frame.
    std::vector<bool> held, down, up;
    // The number of set entries in `held`, which spares anyKey a scan. It stays right because
    // Apply changes it only when a key really changes state.
    int heldCount = 0;
    // Covers mouse buttons as well as keys.
    bool anyDown = false;

    std::array<bool, mouseButtons> mouseHeld{}, mouseDown{}, mouseUp{};
    Vector2 mouse{0};
    Vector2 wheel{0};

    std::vector<Touch> touches;
    std::vector<float> touchChanged;  ///< Clock time of each touch's last change, beside `touches`.
    bool multiTouch = true;
    int lastTapCount = 0;
    Vector2 lastTapPlace{0};
    // Far in the past, so that the first touch cannot count as a repeated tap.
    float lastTapTime = -1e9f;

    // Key presses, repeats and typed text of this frame in the order they came.
    std::vector<KeyStroke> strokes;
    std::string composition;
    int compositionCursor = 0;
    bool textInput = false;

    // A pull of 1 g along negative z, until a reading replaces it.
    Vector3 acceleration{0, 0, -1};
    Gyroscope gyro;

    float clock = 0;  ///< Unscaled seconds of the frames seen, for taps and touch times.
};

InputState& State() {
    return ProcessState<InputState>::Get();
}

int KeyIndex(KeyCode key) {
    return static_cast<int>(key);
}

// The arrays grow only as keys are set, so a code past the end simply reads as not set. Codes of 0
// and below read the same way.
bool Test(const std::vector<bool>& keys, KeyCode key) {
    const int index = KeyIndex(key);
    return index > 0 && static_cast<std::size_t>(index) < keys.size() &&
           keys[static_cast<std::size_t>(index)];
}

// The code serves as the index, so it must not be negative.
void Set(std::vector<bool>& keys, KeyCode key) {
    const auto index = static_cast<std::size_t>(KeyIndex(key));
    if (keys.size() <= index) keys.resize(index + 1);
    keys[index] = true;
}

constexpr int firstMouseKey = static_cast<int>(KeyCode::Mouse0);

/// The mouse buttons, which are keys too.
std::optional<int> MouseButtonOf(KeyCode key) {
    // The mouse keys are taken to follow each other from Mouse0, so Mouse0 plus 2 is button 2.
    const int index = KeyIndex(key) - firstMouseKey;
    if (index < 0 || index >= mouseButtons) return std::nullopt;
    return index;
}

// A finger can lift and come down again within a frame, leaving an ended entry and a live one with
// the same id, so ended and cancelled entries are passed over. The pointer is good only until
// `touches` changes size.
Touch* FindTouch(InputState& state, int fingerId) {
    for (auto it = state.touches.rbegin(); it != state.touches.rend(); ++it)
        if (it->fingerId == fingerId && it->phase != TouchPhase::Ended && it->phase != TouchPhase::Canceled)
            return &*it;
    return nullptr;
}

void TouchDown(InputState& state, int fingerId, Vector2 at) {
    // A second press of a finger that is already down is ignored.
    if (FindTouch(state, fingerId)) return;
    if (!state.multiTouch) {
        // With multi-touch off, a finger that is still down keeps others out; one that ended in
        // this frame does not.
        for (const Touch& touch : state.touches)
            if (touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled) return;
    }
    Touch touch;
    touch.fingerId = fingerId;
    touch.position = touch.rawPosition = at;
    const Vector2 offset = at - state.lastTapPlace;
    // Distances are compared squared, which avoids a root: an offset of (30, 20) gives 1300,
    // within the limit of 1600.
    const bool repeat = state.clock - state.lastTapTime <= tapSeconds &&
                        offset.x * offset.x + offset.y * offset.y <= tapPixels * tapPixels;
    // After a single tap lifted at 10.0 s, a touch nearby at 10.3 s gets count 2, and one at 10.6
    // s starts again at 1.
    touch.tapCount = repeat ? state.lastTapCount + 1 : 1;
    state.touches.push_back(touch);
    state.touchChanged.push_back(state.clock);
}

void TouchMoveOrEnd(InputState& state, int fingerId, Vector2 at, std::optional<TouchPhase> end) {
    Touch* touch = FindTouch(state, fingerId);
    // Moves and lifts of a finger that TouchDown turned away end here.
    if (!touch) return;
    const auto index = static_cast<std::size_t>(touch - state.touches.data());
    // Adds up, since several moves can arrive in a frame: from x 100 to 104 to 110 the delta is 4
    // + 6 = 10. NextFrame sets it back to zero.
    touch->deltaPosition += at - touch->position;
    touch->position = at;
    touch->deltaTime = state.clock - state.touchChanged[index];
    if (end) {
        touch->phase = *end;
        // A cancelled touch does not count as a tap and leaves the tap memory as it was.
        if (*end == TouchPhase::Ended) {
            state.lastTapCount = touch->tapCount;
            state.lastTapPlace = at;
            state.lastTapTime = state.clock;
        }
    } else if (touch->phase != TouchPhase::Began) {
        touch->phase = TouchPhase::Moved;
    }
}

// ---- SDL ----

std::optional<KeyCode> FromSdl(SDL_Keycode sym) {
    // SDL's codes in this range are ASCII and are taken over as key codes, but only where the key
    // table has such a key.
    if (sym > 0 && sym < 128) {
        const auto key = static_cast<KeyCode>(sym);
        if (std::any_of(AllKeys().begin(), AllKeys().end(),
                        [key](const KeyInfo& info) { return info.code == key; }))
            return key;
        return std::nullopt;
    }
    // Works by offset and so relies on both enumerations being consecutive here: SDLK_F3 is 2 past
    // F1 and becomes F1 + 2.
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return static_cast<KeyCode>(KeyIndex(KeyCode::F1) + (sym - SDLK_F1));
    // SDL places keypad 0 after 9, so it is not part of this run and has its own case below.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return static_cast<KeyCode>(KeyIndex(KeyCode::Keypad1) + (sym - SDLK_KP_1));
    switch (sym) {
        case SDLK_KP_0: return KeyCode::Keypad0;
        case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
        case SDLK_KP_DIVIDE: return KeyCode::KeypadDivide;
        case SDLK_KP_MULTIPLY: return KeyCode::KeypadMultiply;
        case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
        case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        case SDLK_KP_EQUALS: return KeyCode::KeypadEquals;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_NUMLOCKCLEAR: return KeyCode::Numlock;
        case SDLK_CAPSLOCK: return KeyCode::CapsLock;
        case SDLK_SCROLLLOCK: return KeyCode::ScrollLock;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_PRINTSCREEN: return KeyCode::Print;
        case SDLK_MENU: return KeyCode::Menu;
        case SDLK_PAUSE: return KeyCode::Pause;
        case SDLK_CLEAR: return KeyCode::Clear;
        // Keys without a counterpart give no value, and Handle drops them.
        default: return std::nullopt;
    }
}

/// A window point (top-left origin, window units) as a screen point (bottom-left origin, pixels).
Vector2 ScreenPoint(Uint32 windowId, float x, float y) {
    // The screen's size stands in when the window cannot be found, which makes both scales 1.
    int width = Screen::width(), height = Screen::height();
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &width, &height);
    // The two sizes differ on high-density displays. With a window of 800 by 600 and a screen of
    // 1600 by 1200, the point (100, 50) becomes x 200 and y 1200 - 100 = 1100.
    const float sx = width > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(width) : 1;
    const float sy = height > 0 ? static_cast<float>(Screen::height()) / static_cast<float>(height) : 1;
    return {x * sx, static_cast<float>(Screen::height()) - y * sy};
}

/// SDL's buttons are 1 left, 2 middle, 3 right; ours 0 left, 1 right, 2 middle.
int MouseIndex(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        // The extra buttons shift down by one, so 4 becomes 3. Results outside the known buttons
        // are dropped by Apply.
        default: return button - 1;
    }
}

void OpenSensors(InputState& state) {
    // Without the subsystem the game runs on with no sensors, and since sensorsOpen stays false
    // the destructor does not quit it.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
    state.sensorsOpen = true;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        const SDL_SensorType type = SDL_SensorGetDeviceType(i);
        // The type is asked before opening, so that other kinds of sensor are never opened.
        if (type != SDL_SENSOR_ACCEL && type != SDL_SENSOR_GYRO) continue;
        if (SDL_Sensor* sensor = SDL_SensorOpen(i)) {
            state.sensors.push_back(sensor);
            (type == SDL_SENSOR_ACCEL ? state.hasAccelerometer : state.hasGyroscope) = true;
        }
    }
}

// Turns one device reading into events: an accelerometer reading is split into gravity and the
// player's own movement, and a gyroscope reading is also added up into an attitude.
void HandleSensor(const SDL_SensorEvent& event) {
    InputState& state = State();
    SDL_Sensor* sensor = SDL_SensorFromInstanceID(event.which);
    if (!sensor) return;
    const Vector3 data(event.data[0], event.data[1], event.data[2]);
    InputEvent input;
    if (SDL_SensorGetType(sensor) == SDL_SENSOR_ACCEL) {
        // SDL reports the push away from the earth in m/s²; the game reads the pull towards it in g.
        const Vector3 g = -data / SDL_STANDARD_GRAVITY;
        Input::Apply({InputEvent::Kind::Acceleration, KeyCode::None, 0, Vector4(g, 0)});
        // Moves the estimate a tenth of the way to the new reading. With gravity at -1 on an axis
        // and a reading of -2 it becomes -1.1, and the remaining -0.9 counts as the user's
        // acceleration.
        const Vector3 gravity = state.gyro.gravity + (g - state.gyro.gravity) * gravityWeight;
        Input::Apply({InputEvent::Kind::GyroGravity, KeyCode::None, 0, Vector4(gravity, 0)});
        Input::Apply({InputEvent::Kind::GyroUserAcceleration, KeyCode::None, 0, Vector4(g - gravity, 0)});
    } else if (SDL_SensorGetType(sensor) == SDL_SENSOR_GYRO) {
        const std::uint32_t now = event.timestamp;
        // Timestamps are in milliseconds, so 16 apart gives 0.016 s. The first reading has no
        // predecessor and gives 0, which skips the turn below. The unsigned subtraction stays
        // right when the counter wraps.
        const float seconds = state.lastGyroTime ? static_cast<float>(now - state.lastGyroTime) / 1000.0f : 0;
        state.lastGyroTime = now;
        Input::Apply({InputEvent::Kind::GyroRate, KeyCode::None, 0, Vector4(data, 0)});
        const float speed = std::sqrt(data.x * data.x + data.y * data.y + data.z * data.z);
        // The speed is divided by to get the axis, so it must not be zero.
        if (speed > 0 && seconds > 0) {
            // The rate vector points along the axis and its length is the speed in radians per
            // second: 2 for 0.016 s is a turn of 0.032 radians.
            const Quaternion turn = glm::angleAxis(speed * seconds, data / speed);
            // Multiplying on the right applies the turn about the device's own axes. Normalizing
            // keeps rounding errors from building up over many readings.
            const Quaternion attitude = glm::normalize(state.gyro.attitude * turn);
            Input::Apply({InputEvent::Kind::GyroAttitude, KeyCode::None, 0,
                          Vector4(attitude.x, attitude.y, attitude.z, attitude.w)});
        }
    }
}

/// Whether SDL's video, which owns text input, is up.
bool VideoUp() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

}  // namespace

// A repeated call does nothing, so the step and the handler are registered once.
void Input::Install() {
    InputState& state = State();
    if (state.installed) return;
    state.installed = true;
    // Long compositions arrive whole instead of cut at 32 bytes; text input waits for a text field.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // NextFrame has to come before the feed, or it would wipe the presses that the replay has just
    // put in.
    Engine::AddStep(
        FrameStep::Platform,
        [] {
            NextFrame();
            InputReplay::Feed(Time::frameCount());
        },
        -200);
    state.handlerKey = Graphics::AddEventHandler(&Input::Handle);
    if (Graphics::Available()) OpenSensors(state);
}

// Clears what lasts a single frame: presses, releases, strokes, wheel and touch movement. What is
// held, the mouse position and the composition carry over.
void Input::NextFrame() {
    InputState& state = State();
    std::fill(state.down.begin(), state.down.end(), false);
    std::fill(state.up.begin(), state.up.end(), false);
    state.anyDown = false;
    state.strokes.clear();
    // SDL turns text input on when its video starts; it stays off until a text field asks.
    if (!state.textInput && VideoUp() && SDL_IsTextInputActive()) SDL_StopTextInput();
    state.mouseDown = {};
    state.mouseUp = {};
    state.wheel = Vector2(0);
    // Packs the remaining touches towards the front in place, keeping their order. `touchChanged`
    // is packed in the same steps so that an index means the same touch in both.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < state.touches.size(); ++i) {
        Touch& touch = state.touches[i];
        // An ended touch thus stays in the list through the frame it ended in, where the game can
        // see its last phase, and goes now.
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) continue;
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = Vector2(0);
        state.touches[kept] = touch;
        state.touchChanged[kept] = state.touchChanged[i];
        ++kept;
    }
    state.touches.resize(kept);
    state.touchChanged.resize(kept);
    state.clock += Time::unscaledDeltaTime();
}

// Carries out one event on the state. Repeated or unmatched presses and releases change nothing,
// so the flags for pressed and released mark real changes. Which fields of the event count depends
// on its kind.
void Input::Apply(const InputEvent& event) {
    InputState& state = State();
    const Vector2 point(event.value.x, event.value.y);
    const Vector3 reading(event.value.x, event.value.y, event.value.z);
    using Kind = InputEvent::Kind;
    // A reading shows that its sensor is there, whether it came from the device or a replay.
    if (event.kind >= Kind::GyroRate) state.hasGyroscope = true;
    switch (event.kind) {
        case Kind::KeyDown:
            if (event.key == KeyCode::None || Test(state.held, event.key)) break;
            Set(state.held, event.key);
            Set(state.down, event.key);
            ++state.heldCount;
            state.anyDown = true;
            // Recorded beside the flag because the flag cannot tell the order of several keys.
            state.strokes.push_back({event.key, {}});
            break;
        case Kind::KeyRepeat:
            // A repeat adds a stroke for text editing but does not make GetKeyDown true again. It
            // is ignored for a key whose press was not seen.
            if (Test(state.held, event.key)) state.strokes.push_back({event.key, {}});
            break;
        case Kind::TextInput:
            // Committed text replaces the composition that led to it, so the composition ends even
            // if the text is empty.
            state.composition.clear();
            state.compositionCursor = 0;
            if (!event.text.empty()) state.strokes.push_back({KeyCode::None, event.text});
            break;
        case Kind::Composition:
            state.composition = event.text;
            state.compositionCursor = std::max(0, event.index);
            break;
        case Kind::KeyUp:
            // A release without a press, such as for a key held since before the game listened,
            // must not bring the count below zero.
            if (!Test(state.held, event.key)) break;
            // Leaves `down` set, so a key tapped within one frame reads as pressed and released in
            // it, but not as held.
            state.held[static_cast<std::size_t>(KeyIndex(event.key))] = false;
            Set(state.up, event.key);
            --state.heldCount;
            break;
        case Kind::MouseDown:
        case Kind::MouseUp: {
            if (event.index < 0 || event.index >= mouseButtons) break;
            // The position is taken even when the button turns out not to have changed.
            state.mouse = point;
            const auto button = static_cast<std::size_t>(event.index);
            const bool press = event.kind == Kind::MouseDown;
            if (state.mouseHeld[button] == press) break;
            state.mouseHeld[button] = press;
            (press ? state.mouseDown : state.mouseUp)[button] = true;
            if (press) state.anyDown = true;
            break;
        }
        case Kind::MouseMove: state.mouse = point; break;
        // Added up, as several wheel events can fall into one frame.
        case Kind::MouseWheel: state.wheel += point; break;
        case Kind::TouchDown: TouchDown(state, event.index, point); break;
        case Kind::TouchMove: TouchMoveOrEnd(state, event.index, point, std::nullopt); break;
        case Kind::TouchUp: TouchMoveOrEnd(state, event.index, point, TouchPhase::Ended); break;
        case Kind::TouchCancel: TouchMoveOrEnd(state, event.index, point, TouchPhase::Canceled); break;
        case Kind::Acceleration:
            state.hasAccelerometer = true;
            // Stored without regard to the gyroscope's `enabled`, unlike the readings below.
            state.acceleration = reading;
            break;
        case Kind::GyroRate:
            // While the gyroscope is disabled its last values stay as they are.
            if (state.gyro.enabled) state.gyro.rotationRate = reading;
            break;
        case Kind::GyroAttitude:
            // The event carries x, y, z, w, while the constructor takes w first.
            if (state.gyro.enabled)
                state.gyro.attitude = Quaternion(event.value.w, event.value.x, event.value.y, event.value.z);
            break;
        case Kind::GyroGravity:
            if (state.gyro.enabled) state.gyro.gravity = reading;
            break;
        case Kind::GyroUserAcceleration:
            if (state.gyro.enabled) state.gyro.userAcceleration = reading;
            break;
    }
}

// Translates an SDL event into an InputEvent for Apply, bringing positions into screen pixels on
// the way; event types without a case are ignored.
void Input::Handle(const SDL_Event& event) {
    using Kind = InputEvent::Kind;
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (auto key = FromSdl(event.key.keysym.sym)) {
                // SDL reports a held key as further key-down events with a repeat flag, which
                // become a kind of their own.
                const Kind kind = event.type == SDL_KEYUP ? Kind::KeyUp
                                  : event.key.repeat      ? Kind::KeyRepeat
                                                          : Kind::KeyDown;
                Apply({kind, *key, 0, Vector4(0)});
            }
            break;
        case SDL_TEXTINPUT: Apply({Kind::TextInput, KeyCode::None, 0, Vector4(0), event.text.text}); break;
        case SDL_TEXTEDITING:
            // SDL's start of the edit is used as the cursor within the composition.
            Apply({Kind::Composition, KeyCode::None, event.edit.start, Vector4(0), event.edit.text});
            break;
        case SDL_TEXTEDITING_EXT:
            // The one event whose text SDL hands over to be freed.
            if (event.editExt.text) {
                Apply(
                    {Kind::Composition, KeyCode::None, event.editExt.start, Vector4(0), event.editExt.text});
                SDL_free(event.editExt.text);
            }
            break;
        case SDL_MOUSEMOTION:
            // SDL also reports touches as mouse events from a made-up mouse. They are dropped, or
            // one finger would act as a touch and a mouse at once.
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            Apply({Kind::MouseMove, KeyCode::None, 0,
                   Vector4(ScreenPoint(event.motion.windowID, static_cast<float>(event.motion.x),
                                       static_cast<float>(event.motion.y)),
                           0, 0)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            Apply({event.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseDown : Kind::MouseUp, KeyCode::None,
                   MouseIndex(event.button.button),
                   Vector4(ScreenPoint(event.button.windowID, static_cast<float>(event.button.x),
                                       static_cast<float>(event.button.y)),
                           0, 0)});
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            Apply({Kind::MouseWheel, KeyCode::None, 0,
                   Vector4(static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y), 0, 0)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger points run from 0 to 1 across the screen from its top-left corner.
            const float width = static_cast<float>(Screen::width());
            const float height = static_cast<float>(Screen::height());
            // Only y is turned over: on a screen 1200 high, a finger at 0.25 from the top is at
            // 0.75 * 1200 = 900 from the bottom.
            const Vector4 at(event.tfinger.x * width, (1 - event.tfinger.y) * height, 0, 0);
            const Kind kind = event.type == SDL_FINGERDOWN ? Kind::TouchDown
                              : event.type == SDL_FINGERUP ? Kind::TouchUp
                                                           : Kind::TouchMove;
            // Finger ids are large on some devices; the game counts fingers from 0.
            Apply({kind, KeyCode::None, static_cast<int>(event.tfinger.fingerId & 0x7fffffff), at});
            break;
        }
        case SDL_SENSORUPDATE: HandleSensor(event.sensor); break;
        default: break;
    }
}

bool Input::GetKey(KeyCode key) {
    // Mouse keys are answered from the button arrays, where mouse events are recorded, not from
    // the key arrays.
    if (auto button = MouseButtonOf(key)) return GetMouseButton(*button);
    return Test(State().held, key);
}
bool Input::GetKeyDown(KeyCode key) {
    if (auto button = MouseButtonOf(key)) return GetMouseButtonDown(*button);
    return Test(State().down, key);
}
bool Input::GetKeyUp(KeyCode key) {
    if (auto button = MouseButtonOf(key)) return GetMouseButtonUp(*button);
    return Test(State().up, key);
}

namespace {
// Backs the lookups by name. An unknown name throws instead of reading as not pressed, so a
// misspelt key shows up at once.
KeyCode Named(std::string_view name) {
    if (auto key = KeyFromName(name)) return *key;
    throw std::invalid_argument("Input Key named: " + std::string(name) + " is unknown");
}
}  // namespace

bool Input::GetKey(std::string_view name) {
    return GetKey(Named(name));
}
bool Input::GetKeyDown(std::string_view name) {
    return GetKeyDown(Named(name));
}
bool Input::GetKeyUp(std::string_view name) {
    return GetKeyUp(Named(name));
}

bool Input::anyKey() {
    const InputState& state = State();
    // Held mouse buttons count too; they are not part of heldCount and are looked up here.
    return state.heldCount > 0 ||
           std::find(state.mouseHeld.begin(), state.mouseHeld.end(), true) != state.mouseHeld.end();
}
bool Input::anyKeyDown() {
    return State().anyDown;
}

// The reference is to the live list, which NextFrame empties; copy it to keep strokes beyond the
// frame.
const std::vector<KeyStroke>& Input::keyStrokes() {
    return State().strokes;
}
const std::string& Input::compositionString() {
    return State().composition;
}
int Input::compositionCursor() {
    return State().compositionCursor;
}

void Input::SetTextInputActive(bool active) {
    InputState& state = State();
    if (state.textInput == active) return;
    state.textInput = active;
    // An unfinished composition is dropped when its field goes away, so it cannot turn up in the
    // next one.
    if (!active) {
        state.composition.clear();
        state.compositionCursor = 0;
    }
    // Without video only the wish is recorded. SDL starts text input by itself along with its
    // video, and NextFrame stops it if no field wants it.
    if (!VideoUp()) return;
    if (active)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

bool Input::textInputActive() {
    return State().textInput;
}

void Input::SetTextInputRect(const Rect& screenRect) {
    // Infinite or undefined values are refused because converting them to int is undefined.
    if (!VideoUp() || !std::isfinite(screenRect.x) || !std::isfinite(screenRect.y) ||
        !std::isfinite(screenRect.width) || !std::isfinite(screenRect.height))
        return;
    // SDL measures from the window's top-left corner.
    const float top = static_cast<float>(Screen::height()) - (screenRect.y + screenRect.height);
    // The limits keep the conversion within the range of int, and sizes do not go below zero. On a
    // screen 1200 high, a rectangle at y 100 with height 50 has its top at 1050.
    SDL_Rect rect{static_cast<int>(std::clamp(screenRect.x, -1e6f, 1e6f)),
                  static_cast<int>(std::clamp(top, -1e6f, 1e6f)),
                  static_cast<int>(std::clamp(screenRect.width, 0.0f, 1e6f)),
                  static_cast<int>(std::clamp(screenRect.height, 0.0f, 1e6f))};
    SDL_SetTextInputRect(&rect);
}

bool Input::GetMouseButton(int button) {
    // The range test comes first and guards the array, so an unknown button is just not pressed.
    return button >= 0 && button < mouseButtons && State().mouseHeld[static_cast<std::size_t>(button)];
}
bool Input::GetMouseButtonDown(int button) {
    return button >= 0 && button < mouseButtons && State().mouseDown[static_cast<std::size_t>(button)];
}
bool Input::GetMouseButtonUp(int button) {
    return button >= 0 && button < mouseButtons && State().mouseUp[static_cast<std::size_t>(button)];
}
Vector3 Input::mousePosition() {
    return Vector3(State().mouse, 0);
}
Vector2 Input::mouseScrollDelta() {
    return State().wheel;
}
bool Input::mousePresent() {
    // Goes by whether the engine runs in a window, not by a search for a device.
    return Graphics::Mode() == DeviceMode::Window;
}

int Input::touchCount() {
    return static_cast<int>(State().touches.size());
}
// The reference points into the list and is good until touches come or go. An index outside the
// list throws, so test touchCount first.
const Touch& Input::GetTouch(int index) {
    const std::vector<Touch>& touches = State().touches;
    if (index < 0 || static_cast<std::size_t>(index) >= touches.size())
        throw std::out_of_range("Index out of bounds: no touch " + std::to_string(index) + " of " +
                                std::to_string(touches.size()));
    return touches[static_cast<std::size_t>(index)];
}
const std::vector<Touch>& Input::touches() {
    return State().touches;
}
bool Input::touchSupported() {
    return SDL_GetNumTouchDevices() > 0;
}
bool Input::multiTouchEnabled() {
    return State().multiTouch;
}
void Input::SetMultiTouchEnabled(bool enabled) {
    // Touches already down are not ended by this; the setting is read when a new finger comes
    // down.
    State().multiTouch = enabled;
}

Vector3 Input::acceleration() {
    return State().acceleration;
}
Gyroscope& Input::gyro() {
    // Handed out for writing, since the caller switches the gyroscope on through `enabled`, which
    // Apply checks.
    return State().gyro;
}
bool Input::supportsGyroscope() {
    return State().hasGyroscope;
}
bool Input::supportsAccelerometer() {
    return State().hasAccelerometer;
}

}  // namespace kiln
