#include "services/events/gui_event_forwarder.h"

#include <utility>

#include "kiln/core/process_state.h"

namespace hbr::ui::GUIEventForwarder {

GUIEventForwarderState& State() {
    return kiln::ProcessState<GUIEventForwarderState>::Get();
}

void AddUIVoidEvent(std::int32_t event_id) {
    State().UIVoidEvent.push_back(event_id);
}
void AddUIListEvent(std::int32_t event_id, std::int32_t index) {
    State().UIListEvent.push_back({event_id, index});
}
void AddUIBoolEvent(std::int32_t event_id, bool isValOn) {
    State().UIBoolEvent.push_back({event_id, isValOn});
}
void AddUIFloatEvent(std::int32_t event_id, float fval) {
    State().UIFloatEvent.push_back({event_id, fval});
}
void AddUIStringEvent(std::int32_t event_id, std::string sval) {
    State().UIStringEvent.push_back({event_id, std::move(sval)});
}
void AddUIPositionEvent(std::int32_t event_id, float x, float y) {
    State().UIPositionEvent.push_back({event_id, x, y});
}

void AddBtnClickEvent(std::int32_t id, std::int32_t inst_id) {
    State().BtnClicked.push_back({id, inst_id});
}
void AddBtnPointerDownEvent(std::int32_t id, std::int32_t inst_id) {
    State().BtnPointerDown.push_back({id, inst_id});
}
void AddBtnPointerUpEvent(std::int32_t id, std::int32_t inst_id) {
    State().BtnPointerUp.push_back({id, inst_id});
}
void AddDragEvent(std::int32_t id, std::int32_t inst_id, float x, float y, float pos_x, float pos_y) {
    State().DragEventList.push_back({id, inst_id, x, y, pos_x, pos_y});
}
void AddDragEndEvent(std::int32_t id, std::int32_t inst_id, float x, float y, float pos_x, float pos_y) {
    State().DragEndEventList.push_back({id, inst_id, x, y, pos_x, pos_y});
}
void AddSliderChangeEvent(std::int32_t id, float val, std::int32_t inst_id) {
    State().SliderValueChanged.push_back({id, val, inst_id});
}
void AddToggleChangeEvent(std::int32_t id, bool isOn, std::int32_t inst_id) {
    State().ToggleToggled.push_back({id, isOn, inst_id});
}
void AddSRChangeEvent(std::int32_t id, kiln::Vector2 v, std::int32_t inst_id) {
    State().SRValChanged.push_back({id, v.x, v.y, inst_id});
}
void AddLongTapStartEvent(std::int32_t id, std::int32_t inst_id) {
    State().LongTapStartEventList.push_back({id, inst_id});
}
void AddLongTapEvent(std::int32_t id, std::int32_t inst_id) {
    State().LongTapEventList.push_back({id, inst_id});
}
void AddLongTapEndEvent(std::int32_t id, std::int32_t inst_id) {
    State().LongTapEndEventList.push_back({id, inst_id});
}

void ClearFrameQueues() {
    GUIEventForwarderState& state = State();
    state.UIVoidEvent.clear();
    state.UIListEvent.clear();
    state.UIBoolEvent.clear();
    state.UIFloatEvent.clear();
    state.UIStringEvent.clear();
    state.UIPositionEvent.clear();
}

}  // namespace hbr::ui::GUIEventForwarder
