#include "services/events/event_center.h"

#include <algorithm>

#include "kiln/core/process_state.h"
#include "services/events/gui_event_forwarder.h"

namespace hbr::EventCenter {
namespace {

void Mark(EventCenterState& state, hbrEventType bit) {
    state.EventDirty |= static_cast<std::uint32_t>(bit);
}

void Input(InputType type, std::int32_t data, std::shared_ptr<const Gesture> gesture) {
    EventCenterState& state = State();
    Mark(state, hbrEventType::Input);
    state.inputEvents.push_back({type, data, std::move(gesture)});
}

void Joystick(InputType type, kiln::Vector3 pos) {
    EventCenterState& state = State();
    Mark(state, hbrEventType::Input);
    state.joystickEvents.push_back({type, pos});
}

}  // namespace

EventCenterState& State() {
    return kiln::ProcessState<EventCenterState>::Get();
}

void AddTapEvent(std::shared_ptr<const Gesture> gesture) {
    Input(InputType::SingleClick, 0, std::move(gesture));
}
void AddDoubleTapEvent(std::shared_ptr<const Gesture> gesture) {
    Input(InputType::DoubleClick, 0, std::move(gesture));
}
void AddMuliTouchEvent(std::shared_ptr<const Gesture> gesture) {
    Input(InputType::MutliTouch, 0, std::move(gesture));
}
void AddSlideEvent(SlideDir dir, std::shared_ptr<const Gesture> gesture) {
    Input(InputType::Slide, static_cast<std::int32_t>(dir), std::move(gesture));
}
void AddHoldEvent(std::shared_ptr<const Gesture> gesture) {
    Input(InputType::Hold, 0, std::move(gesture));
}
void AddTouchEvent(std::shared_ptr<const Gesture> gesture) {
    Input(InputType::Touch, 0, std::move(gesture));
}
void AddPinchEvent(std::shared_ptr<const Gesture> gesture) {
    Input(InputType::Pinch, 0, std::move(gesture));
}
void AddKeyUpEvent(std::int32_t key) {
    Input(InputType::KeyUp, key, nullptr);
}
void AddTouchDown(std::shared_ptr<const Gesture> gesture) {
    Input(InputType::TouchDown, 0, std::move(gesture));
}
void AddTouchUp(std::shared_ptr<const Gesture> gesture) {
    Input(InputType::TouchUp, 0, std::move(gesture));
}
void AddOverUIEvent(std::shared_ptr<const Gesture> gesture) {
    Input(InputType::OverUI, 0, std::move(gesture));
}
void AddUITouchUpEvent(std::shared_ptr<const Gesture> gesture) {
    Input(InputType::UITouchUp, 0, std::move(gesture));
}

void AddJoystickStartEvent() {
    Joystick(InputType::JoystickStart, kiln::Vector3(0));
}
void AddJoystickMoveEvent(kiln::Vector3 pos) {
    Joystick(InputType::JoystickMove, pos);
}
void AddJoystickEndEvent() {
    Joystick(InputType::JoystickEnd, kiln::Vector3(0));
}

void AddLevelLoaded(std::int32_t id) {
    State().sceneLoadedEvents.push_back({ResEventType::SceneLoaded, id, {}});
}
void AddAssetsLoaded(std::int32_t id) {
    State().LABEvents.push_back({ResEventType::ABLoaded, id, {}});
}
void SetSceneLoadinggProgress(std::int32_t progress) {
    State().sceneLoadinggProgress = progress;
}
bool isSyncLoadDone() {
    return State().isSyncLoadDone;
}
void SetIsSyncLoadDone(bool value) {
    State().isSyncLoadDone = value;
}

void AddParticleEnd(kiln::Ref<kiln::Sceno> sceno) {
    State().psEndEvents.push_back(std::move(sceno));
}
void RemoveParticleEnd(const kiln::Ref<kiln::Sceno>& sceno) {
    auto& list = State().psEndEvents;
    if (auto found = std::find(list.begin(), list.end(), sceno); found != list.end()) list.erase(found);
}
void AddAnimEndEvent(std::int32_t ownerId) {
    State().animEndEvents.push_back(ownerId);
}
void AddAnimDestroyEvent(std::int32_t ownerId) {
    State().animDestroyEvents.push_back(ownerId);
}
void AddAnimFrameEvent(std::string text) {
    EventCenterState& state = State();
    Mark(state, hbrEventType::AnimFrame);
    state.animFrameEvents.push_back(std::move(text));
}
void AddCameraEvent(std::string text) {
    EventCenterState& state = State();
    Mark(state, hbrEventType::Cam);
    state.cameraEvents.push_back(std::move(text));
}
void AddOnStart(std::int32_t instanceId) {
    EventCenterState& state = State();
    Mark(state, hbrEventType::ObjStart);
    state.StartEvents.push_back(instanceId);
}
void AddTimerEvent(std::int32_t id) {
    EventCenterState& state = State();
    Mark(state, hbrEventType::Timer);
    state.TimerUpEvents.push_back(id);
}
void AddUMsg(UMSG msg, std::int32_t id, std::span<const std::int32_t> params) {
    auto& list = State().UMsg;
    list.push_back(id);
    list.push_back(static_cast<std::int32_t>(msg));
    list.push_back(static_cast<std::int32_t>(params.size()));
    list.insert(list.end(), params.begin(), params.end());
}

void AddVoiceEvent(VoiceEventType type) {
    AddVoiceEvent(type, "");
}
void AddVoiceEvent(VoiceEventType type, std::string param) {
    EventCenterState& state = State();
    Mark(state, hbrEventType::Voice);
    state.voiceEvents.push_back({type, std::move(param)});
}
void OnCameraPermissionChange() {
    State().camPermissionChangeEventList.push_back({});
}
void RegAREvent() {}
void UnregAREvent() {
    State().camPermissionChangeEventList.clear();
}

void Clear() {
    // Kept: EventDirty, which only the scripts clear, and the camera-permission list.
    EventCenterState& state = State();
    // The widgets' per-frame queues go first; their older queues stay.
    ui::GUIEventForwarder::ClearFrameQueues();
    state.inputEvents.clear();
    state.joystickEvents.clear();
    state.LeaveViewEvent.clear();
    state.EnterViewEvent.clear();
    state.sceneLoadedEvents.clear();
    state.psEndEvents.clear();
    state.LABEvents.clear();
    state.sceneLoadinggProgress = 0;
    state.animEndEvents.clear();
    state.animDestroyEvents.clear();
    state.animFrameEvents.clear();
    state.cameraEvents.clear();
    state.voiceEvents.clear();
    state.StartEvents.clear();
    state.TimerUpEvents.clear();
    state.isSyncLoadDone = false;
    state.UMsg.clear();
}

}  // namespace hbr::EventCenter
