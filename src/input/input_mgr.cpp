/*
 * Turns touch gestures, the on-screen stick and the keyboard stick into events queued in
 * EventCenter. InputMgr subscribes to the gesture recognizer in Start, while a
 * JoystickEventReveiver binds its own stick to the manager and releases it when destroyed. Both
 * kinds of stick report a start, then moves as ground vectors relative to the main camera, then an
 * end, and leave out moves that change nothing. The manager in charge and the current keyboard
 * stick are found through process state.
 */
#include "input/input_mgr.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "input/joystick/vext_joystick.h"
#include "input/screen_space.h"
#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/input/input.h"
#include "kiln/render/camera.h"
#include "res/res_mgr.h"
#include "services/events/event_center.h"
#include "services/global/hbr_global.h"
#include "services/global/main_camera.h"
#include "services/log.h"
#include "services/scene/restart_state.h"

namespace hbr {
namespace {

using addons::GestureRecognizer;
using EventCenter::SlideDir;

// Backs InputMgr::Instance() and AnalogJoystick::inst(). Awake fills the first; the second is
// rewritten by every AnalogJoystick::Update that finds a main camera.
struct InputInstances {
    kiln::Ref<InputMgr> inputMgr;
    kiln::Ref<AnalogJoystick> analog;
};

InputInstances& Instances() {
    return kiln::ProcessState<InputInstances>::Get();
}

/// Joystick moves are this long.
constexpr float moveLength = 5;
constexpr kiln::Vector3 up{0, 1, 0};

/// The ground direction of a stick vector for a camera whose right vector is `right`: y along the
/// camera's forward direction on the ground, x along its right.
kiln::Vector3 GroundDirection(kiln::Vector3 right, kiln::Vector2 stick) {
    // Normalising drops how far the stick is pushed: with right (1, 0, 0), the sticks (0, 0.3) and
    // (0, 1) both give (0, 0, 1).
    return screen_space::Normalised(glm::cross(right, up) * stick.y + right * stick.x);
}

bool Near(float a, float b) {
    return std::abs(a - b) < 0.01f;
}

/// The recognizer's swipe codes Left to DownRight, as the scripts' slide directions.
constexpr SlideDir slideOf[] = {SlideDir::Left,   SlideDir::Right,   SlideDir::Up,       SlideDir::Down,
                                SlideDir::UpLeft, SlideDir::UpRight, SlideDir::DownLeft, SlideDir::DownRight};

/// The keyboard stick's keys, in the order they are summed.
struct AnalogKey {
    kiln::KeyCode key;
    kiln::Vector2 direction;
};
constexpr AnalogKey analogData[] = {
    {kiln::KeyCode::W, {0, 1}},
    {kiln::KeyCode::A, {-1, 0}},
    {kiln::KeyCode::S, {0, -1}},
    {kiln::KeyCode::D, {1, 0}},
};

}  // namespace

// ---- InputMgr ----

void InputMgr::Describe(kiln::TypeBuilder<InputMgr>&) {}

InputMgr::~InputMgr() {
    // A manager dropped without its destroy callback (at shutdown) still leaves the recognizer and the
    // sticks clean.
    UnhookSticks();
    // After OnDestroy every key is -1, so this loop then removes nothing.
    if (GestureRecognizer* recognizer = kiln::ProcessState<GestureRecognizer>::Peek())
        for (std::size_t i = 0; i < gestureKeys.size(); ++i)
            if (gestureKeys[i] >= 0) recognizer->Event(static_cast<GestureType>(i)).Remove(gestureKeys[i]);
}

InputMgr* InputMgr::Instance() {
    return Instances().inputMgr.Raw();
}

void InputMgr::Awake() {
    // While one manager is in charge, a second one only logs the error and never takes over, so
    // Start does not bind it either. With the restart flag set, the newcomer replaces the old one.
    if (Instance() && !RestartState::Get().RestartFlag) {
        Log::KilnError("Has multi InputMgr in scene");
        return;
    }
    Instances().inputMgr = this;
    res::ResMgr::DontDestroyOnLoad(sceno());
}

void InputMgr::Start() {
    // Only the manager in charge listens: a duplicate would queue every gesture twice.
    if (Instance() == this) BindEvent();
}

void InputMgr::OnDestroy() {
    ReleaseEvent();
    UnhookSticks();
}

// A stick that is already destroyed yields null from its reference and is skipped.
void InputMgr::UnhookSticks() {
    for (const kiln::Ref<VextJoystick>& stick : hooked)
        if (VextJoystick* live = stick.Raw()) {
            live->onTouchStart.Remove(this, &InputMgr::OnJoystickStart);
            live->onMove.Remove(this, &InputMgr::OnJoystickMove);
            live->onTouchUp.Remove(this, &InputMgr::OnJoystickEnd);
        }
    hooked.clear();
}

void InputMgr::BindEvent() {
    if (gestureKeys[0] >= 0) return;
    GestureRecognizer& recognizer = GestureRecognizer::Get();
    using Handler = void (InputMgr::*)(const GesturePtr&);
    // In the order of the recognizer's event types, which is the order of subscription.
    static constexpr std::pair<GestureType, Handler> handlers[] = {
        {GestureType::SimpleTap, &InputMgr::OnClick},
        {GestureType::LongTap, &InputMgr::OnHold},
        {GestureType::TouchDown, &InputMgr::OnTouchDown},
        {GestureType::TouchUp, &InputMgr::OnTouchUp},
        {GestureType::LongTapEnd, &InputMgr::OnHoldEnd},
        {GestureType::DoubleTap, &InputMgr::OnDoubleClick},
        {GestureType::SwipeEnd, &InputMgr::OnSlideEnd},
        {GestureType::TwoFingerSimpleTap, &InputMgr::OnMutilTouch},
        {GestureType::TouchStart, &InputMgr::OnTouchStart},
        {GestureType::Pinch, &InputMgr::OnPinchStart},
        {GestureType::OverUIElement, &InputMgr::OnOverUIElement},
        {GestureType::UIElementTouchUp, &InputMgr::OnUIElementTouchUp},
    };
    // Each key is stored under the number of its event type, because ReleaseEvent and the
    // destructor turn the index back into the type. The handlers capture this manager and must be
    // removed before it goes.
    for (const auto& entry : handlers)
        gestureKeys[static_cast<std::size_t>(entry.first)] =
            recognizer.Event(entry.first).Add([this, handler = entry.second](const GesturePtr& gesture) {
                (this->*handler)(gesture);
            });
}

// The keys go back to -1 even when the recognizer no longer exists, which lets a later BindEvent
// subscribe again.
void InputMgr::ReleaseEvent() {
    GestureRecognizer* recognizer = kiln::ProcessState<GestureRecognizer>::Peek();
    for (std::size_t i = 0; i < gestureKeys.size(); ++i) {
        if (gestureKeys[i] >= 0 && recognizer)
            recognizer->Event(static_cast<GestureType>(i)).Remove(gestureKeys[i]);
        gestureKeys[i] = -1;
    }
}

void InputMgr::BindJoystickEvent(VextJoystick* stick) {
    joystick = stick;
    if (!stick) throw kiln::NullReference("BindJoystickEvent needs a joystick");
    stick->onTouchStart.Add(this, &InputMgr::OnJoystickStart);
    stick->onMove.Add(this, &InputMgr::OnJoystickMove);
    stick->onTouchUp.Add(this, &InputMgr::OnJoystickEnd);
    hooked.emplace_back(stick);
}

void InputMgr::ReleaseVextJoystick(VextJoystick* stick) {
    if (!stick) throw kiln::NullReference("ReleaseVextJoystick needs a joystick");
    stick->onTouchStart.Remove(this, &InputMgr::OnJoystickStart);
    stick->onMove.Remove(this, &InputMgr::OnJoystickMove);
    // BindJoystickEvent adds one entry to hooked per binding, so one entry goes for each handler
    // really removed. Releasing a stick that was never bound leaves the list alone.
    if (stick->onTouchUp.Remove(this, &InputMgr::OnJoystickEnd))
        if (auto at = std::find(hooked.begin(), hooked.end(), kiln::Ref<VextJoystick>(stick));
            at != hooked.end())
            hooked.erase(at);
}

// While the flag is set, OnHold and OnTouchDown drop their gestures; taps, slides and touch-ups
// still pass. OnHoldEnd clears it. A repeated call is logged, but the flag simply stays set.
void InputMgr::SetInHold() {
    if (dirtyHold) Log::KilnError(Log::NowText() + "\thold状态重复！");
    dirtyHold = true;
}

void InputMgr::OnClick(const GesturePtr& gesture) {
    EventCenter::AddTapEvent(gesture);
}

void InputMgr::OnHold(const GesturePtr& gesture) {
    if (!dirtyHold) EventCenter::AddHoldEvent(gesture);
}

void InputMgr::OnTouchDown(const GesturePtr& gesture) {
    if (!dirtyHold) EventCenter::AddTouchDown(gesture);
}

void InputMgr::OnTouchUp(const GesturePtr& gesture) {
    EventCenter::AddTouchUp(gesture);
}

void InputMgr::OnHoldEnd(const GesturePtr&) {
    dirtyHold = false;
}

void InputMgr::OnDoubleClick(const GesturePtr& gesture) {
    EventCenter::AddDoubleTapEvent(gesture);
}

void InputMgr::OnSlideEnd(const GesturePtr& gesture) {
    const auto code = static_cast<std::int32_t>(gesture->swipe);
    // None, Other and anything unknown are no slide.
    if (code < 1 || code > 8) return;
    // Code 1 (Left) reads entry 0 and code 8 (DownRight) entry 7; the range check above keeps the
    // index inside the table.
    EventCenter::AddSlideEvent(slideOf[code - 1], gesture);
}

void InputMgr::OnMutilTouch(const GesturePtr& gesture) {
    EventCenter::AddMuliTouchEvent(gesture);
}

void InputMgr::OnTouchStart(const GesturePtr& gesture) {
    EventCenter::AddTouchEvent(gesture);
}

void InputMgr::OnPinchStart(const GesturePtr& gesture) {
    EventCenter::AddPinchEvent(gesture);
}

void InputMgr::OnOverUIElement(const GesturePtr& gesture) {
    EventCenter::AddOverUIEvent(gesture);
}

void InputMgr::OnUIElementTouchUp(const GesturePtr& gesture) {
    EventCenter::AddUITouchUpEvent(gesture);
}

// A touch that starts while the stick is hidden leaves joystickInDrag unset, so its moves are
// ignored too, even if the stick appears meanwhile.
void InputMgr::OnJoystickStart() {
    if (!joystick || !joystick->visible()) return;
    lastJoystickPos = kiln::Vector2(0);
    lastForward = kiln::Vector3(0);
    joystickInDrag = true;
    EventCenter::AddJoystickStartEvent();
}

void InputMgr::OnJoystickMove(kiln::Vector2 stick) {
    if (!joystickInDrag || !joystick || !joystick->visible()) return;
    mainCamera = HbrGlobal::GetMainCamera();
    if (!mainCamera) return;
    const kiln::Vector3 right = mainCamera->transform().right();
    // The stick is compared with a tolerance, the camera exactly, so turning the camera under a
    // still stick gets past this test. The stored position changes only past this point, so slow
    // drift adds up: from 0, steps to 0.004 and 0.008 are dropped and 0.012 goes on.
    if (Near(stick.x, lastJoystickPos.x) && Near(stick.y, lastJoystickPos.y) && right == lastCameraRight)
        return;
    lastCameraRight = right;
    lastJoystickPos = stick;
    const kiln::Vector3 forward = GroundDirection(right, stick);
    // Pushing the stick further the same way, say from (0, 0.5) to (0, 1), leaves the direction as
    // it was and queues nothing.
    if (Near(forward.x, lastForward.x) && Near(forward.y, lastForward.y) && Near(forward.z, lastForward.z))
        return;
    lastForward = forward;
    EventCenter::AddJoystickMoveEvent(forward * moveLength);
}

// Unlike start and move, this does not ask whether the stick is visible, so a drag whose stick was
// hidden midway still gets its end event.
void InputMgr::OnJoystickEnd() {
    joystickInDrag = false;
    lastForward = kiln::Vector3(0);
    lastJoystickPos = kiln::Vector2(0);
    EventCenter::AddJoystickEndEvent();
}

// ---- JoystickEventReveiver ----

void JoystickEventReveiver::Start() {
    InputMgr* manager = InputMgr::Instance();
    if (!manager) throw kiln::NullReference("there is no InputMgr to bind the joystick to");
    manager->BindJoystickEvent(GetComponent<VextJoystick>());
}

void JoystickEventReveiver::OnDestroy() {
    // Gone with the manager, the hooks went too.
    InputMgr* manager = InputMgr::Instance();
    // ReleaseVextJoystick throws on null, hence the test of the stick as well.
    VextJoystick* stick = GetComponent<VextJoystick>();
    if (manager && stick) manager->ReleaseVextJoystick(stick);
}

// ---- AnalogJoystick ----

void AnalogJoystick::Describe(kiln::TypeBuilder<AnalogJoystick>&) {}

AnalogJoystick::~AnalogJoystick() = default;

AnalogJoystick* AnalogJoystick::inst() {
    return Instances().analog.Raw();
}

// Codes below 1 are empty slots. W with D sums to (1, 1), W with S to (0, 0), which Step takes as
// rest. An unknown code throws even when no keyboard stick is live to receive the sum.
void AnalogJoystick::ProcessInput(int key1, int key2, int key3, int key4) {
    kiln::Vector2 sum(0);
    for (const int code : {key1, key2, key3, key4}) {
        if (code < 1) continue;
        const AnalogKey* found = nullptr;
        for (const AnalogKey& key : analogData)
            if (static_cast<int>(key.key) == code) found = &key;
        if (!found)
            throw std::out_of_range("the key " + std::to_string(code) +
                                    " is not among the keyboard stick's keys");
        sum += found->direction;
    }
    if (AnalogJoystick* live = inst()) live->Step(sum);
}

void AnalogJoystick::Update() {
    if (!HbrGlobal::GetMainCamera()) return;
    // Must come before the platform test: on "pc" and in the editor ProcessInput reaches this
    // stick only through inst().
    Instances().analog = this;
    const GlobalState& global = HbrGlobal::State();
    // There the scripts read the keys themselves and call ProcessInput.
    if (global.Platform == "pc" || global.InEditor) return;
    kiln::Vector2 sum(0);
    for (const AnalogKey& key : analogData)
        if (kiln::Input::GetKey(key.key)) sum += key.direction;
    Step(sum);
}

// Called with the summed keys, this queues at most one event per call. With W held and camera
// right (1, 0, 0), the first call queues the start, the second the move (0, 0, 5), and further
// ones nothing until the keys or the camera change. Without a camera it returns before touching
// any state, so a release is noticed only at a later call that has one.
void AnalogJoystick::Step(kiln::Vector2 v) {
    kiln::Camera* camera = HbrGlobal::GetMainCamera();
    if (!camera) return;
    const bool rest = v == kiln::Vector2(0);
    if (!inMove) {
        if (rest) return;
        inMove = true;
        // The next vector that is not rest differs from zero, so the first move after a start is
        // always sent, even if the camera has not turned.
        lastPos = kiln::Vector2(0);
        EventCenter::AddJoystickStartEvent();
        return;
    }
    if (rest) {
        inMove = false;
        EventCenter::AddJoystickEndEvent();
        return;
    }
    const kiln::Vector3 right = camera->transform().right();
    // Exact comparison is enough here, as the key sums are whole numbers.
    if (v == lastPos && right == lastCameraRight) return;
    lastPos = v;
    lastCameraRight = right;
    EventCenter::AddJoystickMoveEvent(GroundDirection(right, screen_space::Normalised(v)) * moveLength);
}

}  // namespace hbr
