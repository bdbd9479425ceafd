#pragma once
// The queues through which components hand events to the scripts. Components append records as their
// engine callbacks fire; once a frame the scripts' drains copy each queue into a table, empty it and
// return the counts. The host never calls into the scripts for these events, drops no record and sets
// no cap. EventDirty tells the scripts cheaply which of the main queues received something since they
// last looked.
//
// Main thread only, without locks: a component that learns of an event on another thread hands it to
// the main thread first (through a LockFreeQueue) and calls the adder there.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kiln/core/object.h"
#include "kiln/core/sceno.h"
#include "kiln/math/math.h"

namespace hbr {

/// The touch-gesture recognizer's record of one gesture; the scripts read it through its binding.
class Gesture;

namespace EventCenter {

/// The bits of EventDirty.
enum class hbrEventType : std::uint32_t {
    Input = 1,  ///< Every input and joystick adder.
    UI = 2,     ///< Set by nothing in the host.
    ObjStart = 4,
    AnimFrame = 8,
    Cam = 16,
    Voice = 32,
    Timer = 64,
};

enum class InputType : std::int32_t {
    SingleClick = 0,
    DoubleClick = 1,
    MutliTouch = 2,
    Slide = 3,
    Hold = 4,
    HotKey1 = 5,
    HotKey100 = 100,
    Touch = 101,
    Pinch = 102,
    KeyUp = 103,
    TouchDown = 104,
    TouchUp = 105,
    OverUI = 106,
    UITouchUp = 107,
    JoystickStart = 200,
    JoystickMove = 201,
    JoystickEnd = 202,
};

enum class SlideDir : std::int32_t {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpLeft = 4,
    UpRight = 5,
    DownLeft = 6,
    DownRight = 7
};

enum class ResEventType : std::int32_t {
    SceneLoaded = 0,
    ResLoaded = 1,
    ABLoaded = 2,
    SceneLoadPorgress = 3
};

enum class VoiceEventType : std::int32_t {
    StartRecord = 0,
    StopRecord = 1,
    StartPlay = 2,
    StopPlay = 3,
    ErrorOccur = 4
};

/// Object message codes, written into UMsg.
enum class UMSG : std::int32_t {
    trigger_enter = 1,
    trigger_exit = 2,
    controller_colliderhit = 3,
    skill_joystick = 4
};

struct InputEvent {
    InputType type;
    std::int32_t data = 0;                ///< The SlideDir of a slide, the key code of a key-up, else 0.
    std::shared_ptr<const Gesture> gest;  ///< The gesture that made it; none for a key-up.
};

struct JoystickEvent {
    InputType type;     ///< JoystickStart, JoystickMove or JoystickEnd.
    kiln::Vector3 pos;  ///< The stick direction of a move, else (0, 0, 0).
};

struct ResEvent {
    ResEventType type;
    std::int32_t param = 0;        ///< The scene-load or asset-load job id.
    kiln::Ref<kiln::Sceno> asset;  ///< Never set.
};

struct VoiceEvent {
    VoiceEventType type;
    std::string param;  ///< "" when the adder got none.
};

/// One camera-permission change.
struct CamEvent {};

}  // namespace EventCenter

/// The queues and values behind EventCenter; the script drains read and empty them.
struct EventCenterState {
    std::uint32_t EventDirty = 0;  ///< hbrEventType bits; the drain reads and clears it in one call.

    std::vector<EventCenter::InputEvent> inputEvents;
    std::vector<EventCenter::JoystickEvent> joystickEvents;
    std::vector<EventCenter::ResEvent> sceneLoadedEvents;
    std::vector<EventCenter::ResEvent> LABEvents;
    std::vector<kiln::Ref<kiln::Sceno>> psEndEvents;
    std::int32_t sceneLoadinggProgress = -1;      ///< -1: no progress to report.
    std::vector<std::int32_t> animEndEvents;      ///< Owner ids.
    std::vector<std::int32_t> animDestroyEvents;  ///< Owner ids.
    std::vector<std::string> animFrameEvents;
    std::vector<std::string> cameraEvents;
    std::vector<EventCenter::VoiceEvent> voiceEvents;
    std::vector<std::int32_t> StartEvents;    ///< Instance ids of objects that started.
    std::vector<std::int32_t> TimerUpEvents;  ///< Timer ids.
    std::vector<EventCenter::CamEvent> camPermissionChangeEventList;
    std::vector<std::int32_t> EnterViewEvent;  ///< Follower ids; the UI followers append directly.
    std::vector<std::int32_t> LeaveViewEvent;  ///< Follower ids; the UI followers append directly.
    std::vector<std::int32_t> UMsg;            ///< Flat: id, msg, count, then the parameters.
    bool isSyncLoadDone = false;  ///< A preload or streamed asset finished; the scripts reset it.
};

namespace EventCenter {

EventCenterState& State();

// Input: each sets the Input bit and appends (type, data, gesture) to inputEvents.
void AddTapEvent(std::shared_ptr<const Gesture> gesture);
void AddDoubleTapEvent(std::shared_ptr<const Gesture> gesture);
void AddMuliTouchEvent(std::shared_ptr<const Gesture> gesture);
void AddSlideEvent(SlideDir dir, std::shared_ptr<const Gesture> gesture);
void AddHoldEvent(std::shared_ptr<const Gesture> gesture);
void AddTouchEvent(std::shared_ptr<const Gesture> gesture);
void AddPinchEvent(std::shared_ptr<const Gesture> gesture);
void AddKeyUpEvent(std::int32_t key);
void AddTouchDown(std::shared_ptr<const Gesture> gesture);
void AddTouchUp(std::shared_ptr<const Gesture> gesture);
void AddOverUIEvent(std::shared_ptr<const Gesture> gesture);
void AddUITouchUpEvent(std::shared_ptr<const Gesture> gesture);

// Joystick: each sets the Input bit and appends to joystickEvents.
void AddJoystickStartEvent();
void AddJoystickMoveEvent(kiln::Vector3 pos);
void AddJoystickEndEvent();

// Resources: no bit.
void AddLevelLoaded(std::int32_t id);   ///< (SceneLoaded, id) to sceneLoadedEvents.
void AddAssetsLoaded(std::int32_t id);  ///< (ABLoaded, id) to LABEvents.
void SetSceneLoadinggProgress(std::int32_t progress);
bool isSyncLoadDone();
void SetIsSyncLoadDone(bool value);

// Effects, animation, camera, objects.
void AddParticleEnd(kiln::Ref<kiln::Sceno> sceno);
/// Removes the first entry that is this object; nothing when it is not queued.
void RemoveParticleEnd(const kiln::Ref<kiln::Sceno>& sceno);
void AddAnimEndEvent(std::int32_t ownerId);
void AddAnimDestroyEvent(std::int32_t ownerId);
void AddAnimFrameEvent(std::string text);  ///< Sets AnimFrame.
void AddCameraEvent(std::string text);     ///< Sets Cam.
void AddOnStart(std::int32_t instanceId);  ///< Sets ObjStart.
void AddTimerEvent(std::int32_t id);       ///< Sets Timer.
/// Appends id, msg, the number of parameters and the parameters to UMsg: the record puts the id first,
/// the reverse of the argument order.
void AddUMsg(UMSG msg, std::int32_t id, std::span<const std::int32_t> params = {});

// Voice and camera permission.
void AddVoiceEvent(VoiceEventType type);                     ///< The same as AddVoiceEvent(type, "").
void AddVoiceEvent(VoiceEventType type, std::string param);  ///< Sets Voice.
void OnCameraPermissionChange();
void RegAREvent();    ///< Does nothing; the scripts call it.
void UnregAREvent();  ///< Empties camPermissionChangeEventList.

/// Empties what the next scene must not see, on a game restart: every queue except the camera-permission
/// list, with the widgets' six per-frame queues; the progress becomes 0 and isSyncLoadDone false.
/// EventDirty keeps its bits.
void Clear();

}  // namespace EventCenter
}  // namespace hbr
