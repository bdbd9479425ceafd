#pragma once
// The widget event queues. Widgets never call into the scripts: a script asks a widget for a listener
// id, and each time the widget's event happens the widget appends a record carrying that id to one of
// these queues. The scripts drain the six per-frame queues (GetNewUIEvent) and the eleven older ones
// (GetUIEvent) once a frame; EventCenter::Clear empties the six on a restart, never the eleven.
//
// Appending never touches EventCenter's dirty mask, drops nothing and sets no cap. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "kiln/math/math.h"

namespace hbr::ui {

struct ListVal {
    std::int32_t id;
    std::int32_t index;
};
struct BoolVal {
    std::int32_t id;
    bool isOn;
};
struct FloatVal {
    std::int32_t id;
    float value;
};
struct StringVal {
    std::int32_t id;
    std::string value;
};
struct PositionVal {
    std::int32_t id;
    float x;
    float y;
};

// The older queues' records, keyed by a listener id and the instance id of the reporting object.
struct BtnVal {
    std::int32_t id;
    std::int32_t inst_id;
};
struct DR {
    std::int32_t id;
    std::int32_t inst_id;
    float x;
    float y;
    float pos_x;
    float pos_y;
};
struct SiliderValue {
    std::int32_t id;
    float val;
    std::int32_t inst_id;
};
struct ToggleEvent {
    std::int32_t id;
    bool isOn;
    std::int32_t inst_id;
};
struct SREvent {
    std::int32_t id;
    float x;
    float y;
    std::int32_t inst_id;
};
struct LongTapStartEvent {
    std::int32_t id;
    std::int32_t inst_id;
};
struct LongTapEvent {
    std::int32_t id;
    std::int32_t inst_id;
};
struct LongTapEndEvent {
    std::int32_t id;
    std::int32_t inst_id;
};

/// The queues, made on first use and never replaced: the drains empty them and keep their storage.
struct GUIEventForwarderState {
    // Per frame.
    std::vector<std::int32_t> UIVoidEvent;
    std::vector<ListVal> UIListEvent;
    std::vector<BoolVal> UIBoolEvent;
    std::vector<FloatVal> UIFloatEvent;
    std::vector<StringVal> UIStringEvent;
    std::vector<PositionVal> UIPositionEvent;

    // Older.
    std::vector<BtnVal> BtnClicked;
    std::vector<BtnVal> BtnPointerDown;
    std::vector<BtnVal> BtnPointerUp;
    std::vector<DR> DragEventList;
    std::vector<DR> DragEndEventList;
    std::vector<SiliderValue> SliderValueChanged;
    std::vector<ToggleEvent> ToggleToggled;
    std::vector<SREvent> SRValChanged;
    std::vector<LongTapStartEvent> LongTapStartEventList;
    std::vector<LongTapEvent> LongTapEventList;
    std::vector<LongTapEndEvent> LongTapEndEventList;
};

namespace GUIEventForwarder {

GUIEventForwarderState& State();

// Each appends one record to the end of its queue.
void AddUIVoidEvent(std::int32_t event_id);
void AddUIListEvent(std::int32_t event_id, std::int32_t index);
void AddUIBoolEvent(std::int32_t event_id, bool isValOn);
void AddUIFloatEvent(std::int32_t event_id, float fval);
void AddUIStringEvent(std::int32_t event_id, std::string sval);
void AddUIPositionEvent(std::int32_t event_id, float x, float y);

void AddBtnClickEvent(std::int32_t id, std::int32_t inst_id);
void AddBtnPointerDownEvent(std::int32_t id, std::int32_t inst_id);
void AddBtnPointerUpEvent(std::int32_t id, std::int32_t inst_id);
void AddDragEvent(std::int32_t id, std::int32_t inst_id, float x, float y, float pos_x, float pos_y);
void AddDragEndEvent(std::int32_t id, std::int32_t inst_id, float x, float y, float pos_x, float pos_y);
void AddSliderChangeEvent(std::int32_t id, float val, std::int32_t inst_id);
void AddToggleChangeEvent(std::int32_t id, bool isOn, std::int32_t inst_id);
void AddSRChangeEvent(std::int32_t id, kiln::Vector2 v, std::int32_t inst_id);
void AddLongTapStartEvent(std::int32_t id, std::int32_t inst_id);
void AddLongTapEvent(std::int32_t id, std::int32_t inst_id);
void AddLongTapEndEvent(std::int32_t id, std::int32_t inst_id);

/// Empties the six per-frame queues (EventCenter::Clear, on a restart).
void ClearFrameQueues();

}  // namespace GUIEventForwarder
}  // namespace hbr::ui
