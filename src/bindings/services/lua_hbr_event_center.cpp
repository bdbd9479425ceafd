// The drains of the event queues. The scripts read the dirty mask once a frame, call the drains whose
// bits are set (and every frame those that set no bit) with a table of their own, and each drain copies
// its queues into that table, returns the counts and empties the queues. An empty drain returns nothing
// and allocates nothing.

#include <cstdint>
#include <vector>

#include "addons/gesture/gesture.h"
#include "bindings/core/drain.h"
#include "bindings/core/type.h"
#include "bindings/services/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/input/input.h"
#include "kiln/ui/event_system.h"
#include "services/events/event_center.h"
#include "services/events/gui_event_forwarder.h"

namespace hbr::bindings {
namespace {

using namespace EventCenter;

EventCenterState& Queues() {
    return EventCenter::State();
}

int Results(lua_State* L, std::initializer_list<lua_Integer> counts) {
    for (lua_Integer count : counts) lua_pushinteger(L, count);
    return static_cast<int>(counts.size());
}

/// One slot per record of one queue; the result is the record count.
template <class T>
int DrainOne(lua_State* L, std::vector<T>& queue, std::string_view drain) {
    return Guarded(L, [&] {
        if (queue.empty()) return 0;
        DrainTable table = DrainTable::Top(L, drain);
        if (!table) return 0;
        EachRecord(queue, [&](const T& record) { table.Add(record); });
        const int pushed = Results(L, {table.Written()});
        queue.clear();
        return pushed;
    });
}

int GetEventFlag(lua_State* L) {
    lua_pushinteger(L, Queues().EventDirty);
    Queues().EventDirty = 0;
    return 1;
}

/// The ids that left the view, then those that entered it.
int GetAOIEvent(lua_State* L) {
    return Guarded(L, [&] {
        EventCenterState& q = Queues();
        if (q.EnterViewEvent.empty() && q.LeaveViewEvent.empty()) return 0;
        DrainTable table = DrainTable::Top(L, "GetAOIEvent");
        if (!table) return 0;
        const lua_Integer left = EachRecord(q.LeaveViewEvent, [&](std::int32_t id) { table.Add(id); });
        const lua_Integer entered = EachRecord(q.EnterViewEvent, [&](std::int32_t id) { table.Add(id); });
        const int pushed = Results(L, {left, entered});
        q.LeaveViewEvent.clear();
        q.EnterViewEvent.clear();
        return pushed;
    });
}

/// Copies one widget queue as the next section and empties it; returns where the section began.
template <class T, class Write>
lua_Integer Section(DrainTable& table, std::vector<T>& queue, Write&& write) {
    const lua_Integer first = table.Next();
    EachRecord(queue, write);
    queue.clear();
    return first;
}

/// The six per-frame widget queues; the results are where sections 2 to 6 begin, then the total.
int GetNewUIEvent(lua_State* L) {
    return Guarded(L, [&] {
        ui::GUIEventForwarderState& q = ui::GUIEventForwarder::State();
        if (q.UIVoidEvent.empty() && q.UIListEvent.empty() && q.UIFloatEvent.empty() &&
            q.UIBoolEvent.empty() && q.UIStringEvent.empty() && q.UIPositionEvent.empty())
            return 0;
        DrainTable table = DrainTable::Top(L, "GetNewUIEvent");
        if (!table) return 0;
        Section(table, q.UIVoidEvent, [&](std::int32_t id) { table.Add(id); });
        const lua_Integer list = Section(table, q.UIListEvent, [&](const ui::ListVal& record) {
            table.Add(record.id);
            table.Add(record.index);
        });
        const lua_Integer flags = Section(table, q.UIBoolEvent, [&](const ui::BoolVal& record) {
            table.Add(record.id);
            table.Add(record.isOn);
        });
        const lua_Integer numbers = Section(table, q.UIFloatEvent, [&](const ui::FloatVal& record) {
            table.Add(record.id);
            table.Add(record.value);
        });
        const lua_Integer texts = Section(table, q.UIStringEvent, [&](const ui::StringVal& record) {
            table.Add(record.id);
            table.Add(record.value);
        });
        const lua_Integer positions = Section(table, q.UIPositionEvent, [&](const ui::PositionVal& record) {
            table.Add(record.id);
            table.Add(record.x);
            table.Add(record.y);
        });
        return Results(L, {list, flags, numbers, texts, positions, table.Written()});
    });
}

/// The eleven older widget queues, each record with the reporting object's instance id; the results are
/// where sections 2 to 11 begin, then the total.
int GetUIEvent(lua_State* L) {
    return Guarded(L, [&] {
        ui::GUIEventForwarderState& q = ui::GUIEventForwarder::State();
        if (q.BtnClicked.empty() && q.ToggleToggled.empty() && q.SliderValueChanged.empty() &&
            q.SRValChanged.empty() && q.BtnPointerDown.empty() && q.BtnPointerUp.empty() &&
            q.LongTapStartEventList.empty() && q.LongTapEventList.empty() && q.LongTapEndEventList.empty() &&
            q.DragEventList.empty() && q.DragEndEventList.empty())
            return 0;
        DrainTable table = DrainTable::Top(L, "GetUIEvent");
        if (!table) return 0;
        const auto keyed = [&](const auto& record) {
            table.Add(record.id);
            table.Add(record.inst_id);
        };
        const auto drag = [&](const ui::DR& record) {
            table.Add(record.id);
            table.Add(record.inst_id);
            table.Add(record.x);
            table.Add(record.y);
            table.Add(record.pos_x);
            table.Add(record.pos_y);
        };
        Section(table, q.BtnClicked, keyed);
        const lua_Integer sliders = Section(table, q.SliderValueChanged, [&](const ui::SiliderValue& record) {
            table.Add(record.id);
            table.Add(record.val);
            table.Add(record.inst_id);
        });
        const lua_Integer toggles = Section(table, q.ToggleToggled, [&](const ui::ToggleEvent& record) {
            table.Add(record.id);
            table.Add(record.isOn);
            table.Add(record.inst_id);
        });
        const lua_Integer scrolls = Section(table, q.SRValChanged, [&](const ui::SREvent& record) {
            table.Add(record.id);
            table.Add(record.x);
            table.Add(record.y);
            table.Add(record.inst_id);
        });
        const lua_Integer downs = Section(table, q.BtnPointerDown, keyed);
        const lua_Integer ups = Section(table, q.BtnPointerUp, keyed);
        const lua_Integer tapStarts = Section(table, q.LongTapStartEventList, keyed);
        const lua_Integer taps = Section(table, q.LongTapEventList, keyed);
        const lua_Integer tapEnds = Section(table, q.LongTapEndEventList, keyed);
        const lua_Integer drags = Section(table, q.DragEventList, drag);
        const lua_Integer dragEnds = Section(table, q.DragEndEventList, drag);
        return Results(L, {sliders, toggles, scrolls, downs, ups, tapStarts, taps, tapEnds, drags, dragEnds,
                           table.Written()});
    });
}

/// Loaded scenes, loaded batches and finished effects, with the loading progress, which is reported
/// once: a progress of 0 or more reports even when the queues are empty.
int GetResEvent(lua_State* L) {
    return Guarded(L, [&] {
        EventCenterState& q = Queues();
        if (q.sceneLoadedEvents.empty() && q.psEndEvents.empty() && q.LABEvents.empty() &&
            q.sceneLoadinggProgress < 0)
            return 0;
        DrainTable table = DrainTable::Top(L, "GetResEvent");
        if (!table) return 0;
        const auto param = [&](const ResEvent& event) { table.Add(event.param); };
        const lua_Integer scenes = EachRecord(q.sceneLoadedEvents, param);
        const lua_Integer batches = EachRecord(q.LABEvents, param);
        const lua_Integer effects =
            EachRecord(q.psEndEvents, [&](const kiln::Ref<kiln::Sceno>& effect) { table.Add(effect); });
        const int pushed = Results(L, {scenes, batches, effects, q.sceneLoadinggProgress});
        q.sceneLoadedEvents.clear();
        q.LABEvents.clear();
        q.psEndEvents.clear();
        SetSceneLoadinggProgress(-1);
        return pushed;
    });
}

int GetAREvent(lua_State*) {
    return 0;
}

/// A change carries nothing: each writes 1.
int GetCamPermEvent(lua_State* L) {
    return Guarded(L, [&] {
        std::vector<CamEvent>& queue = Queues().camPermissionChangeEventList;
        if (queue.empty()) return 0;
        DrainTable table = DrainTable::Top(L, "GetCamPermEvent");
        if (!table) return 0;
        EachRecord(queue, [&](const CamEvent&) { table.Add(1); });
        const int pushed = Results(L, {table.Written()});
        queue.clear();
        return pushed;
    });
}

/// Input records (type, gesture, and the data of slides and key-ups), then joystick records (type, and
/// the direction of a move); the results are record counts.
int GetInputEvent(lua_State* L) {
    return Guarded(L, [&] {
        EventCenterState& q = Queues();
        if (q.inputEvents.empty() && q.joystickEvents.empty()) return 0;
        DrainTable table = DrainTable::Top(L, "GetInput");
        if (!table) return 0;
        const lua_Integer inputs = EachRecord(q.inputEvents, [&](const InputEvent& event) {
            table.Add(event.type);
            // Key-ups carry no gesture.
            if (event.gest)
                table.Add(event.gest);
            else
                table.AddNil();
            if (event.type == InputType::Slide || event.type == InputType::KeyUp) table.Add(event.data);
        });
        const lua_Integer sticks = EachRecord(q.joystickEvents, [&](const JoystickEvent& event) {
            table.Add(event.type);
            if (event.type == InputType::JoystickMove) {
                table.Add(event.pos.x);
                table.Add(event.pos.y);
                table.Add(event.pos.z);
            }
        });
        const int pushed = Results(L, {inputs, sticks});
        q.inputEvents.clear();
        q.joystickEvents.clear();
        return pushed;
    });
}

/// Owner ids of ended animations, then of destroyed ones; the second result is the total.
int GetAnimEndEvent(lua_State* L) {
    return Guarded(L, [&] {
        EventCenterState& q = Queues();
        if (q.animEndEvents.empty() && q.animDestroyEvents.empty()) return 0;
        DrainTable table = DrainTable::Top(L, "GetAnimEnd");
        if (!table) return 0;
        const lua_Integer ended = EachRecord(q.animEndEvents, [&](std::int32_t id) { table.Add(id); });
        EachRecord(q.animDestroyEvents, [&](std::int32_t id) { table.Add(id); });
        const int pushed = Results(L, {ended, table.Written()});
        q.animEndEvents.clear();
        q.animDestroyEvents.clear();
        return pushed;
    });
}

int GetAnimFrameEvent(lua_State* L) {
    return DrainOne(L, Queues().animFrameEvents, "GetAnimFrame");
}
int GetCameraEvent(lua_State* L) {
    return DrainOne(L, Queues().cameraEvents, "GetCameraEvent");
}
int GetOnStartEvent(lua_State* L) {
    return DrainOne(L, Queues().StartEvents, "GetOnStartEvent");
}
int GetTimerEvent(lua_State* L) {
    return DrainOne(L, Queues().TimerUpEvents, "GetTimerUp");
}
/// The flat message list as it stands; the result counts ints, not messages.
int GetUMsg(lua_State* L) {
    return DrainOne(L, Queues().UMsg, "GetUMsg");
}

/// Type and text per record; the result counts slots.
int GetVoiceEvent(lua_State* L) {
    return Guarded(L, [&] {
        std::vector<VoiceEvent>& queue = Queues().voiceEvents;
        if (queue.empty()) return 0;
        DrainTable table = DrainTable::Top(L, "GetVoiceEvent");
        if (!table) return 0;
        EachRecord(queue, [&](const VoiceEvent& event) {
            table.Add(event.type);
            table.Add(event.param);
        });
        const int pushed = Results(L, {table.Written()});
        queue.clear();
        return pushed;
    });
}

int IsSyncLoadDone(lua_State* L) {
    lua_pushboolean(L, EventCenter::isSyncLoadDone());
    SetIsSyncLoadDone(false);
    return 1;
}

int GetTouchCount(lua_State* L) {
    lua_pushinteger(L, kiln::Input::touchCount());
    return 1;
}

/// The pixels a press moves before it drags, on the event system of the object named "EventSystem".
int SetDragThreshold(lua_State* L) {
    return Guarded(L, [&] {
        const int pixels = Value<int>::Read(L, 1);
        kiln::Sceno* object = kiln::Sceno::Find("EventSystem");
        if (!object) throw kiln::NullReference("SetDragThreshold: there is no scene object EventSystem");
        auto* system = object->GetComponent<kiln::ui::EventSystem>();
        if (!system) throw kiln::NullReference("SetDragThreshold: EventSystem has no event system");
        system->pixelDragThreshold = pixels;
        return 0;
    });
}

int RegAREvent(lua_State* L) {
    return Guarded(L, [] {
        EventCenter::RegAREvent();
        return 0;
    });
}
int UnregAREvent(lua_State* L) {
    return Guarded(L, [] {
        EventCenter::UnregAREvent();
        return 0;
    });
}

}  // namespace

void Lua_hbr_EventCenter::reg(lua_State* L) {
    Type<Lua_hbr_EventCenter>(L, "hbr.EventCenter")
        .Raw("GetEventFlag", &GetEventFlag, false)
        .Raw("GetAOIEvent", &GetAOIEvent, false)
        .Raw("GetUIEvent", &GetUIEvent, false)
        .Raw("GetNewUIEvent", &GetNewUIEvent, false)
        .Raw("GetResEvent", &GetResEvent, false)
        .Raw("GetAREvent", &GetAREvent, false)
        .Raw("GetCamPermEvent", &GetCamPermEvent, false)
        .Raw("GetInput", &GetInputEvent, false)
        .Raw("GetAnimEnd", &GetAnimEndEvent, false)
        .Raw("GetAnimFrame", &GetAnimFrameEvent, false)
        .Raw("GetCameraEvent", &GetCameraEvent, false)
        .Raw("GetVoiceEvent", &GetVoiceEvent, false)
        .Raw("GetOnStartEvent", &GetOnStartEvent, false)
        .Raw("GetTimerUp", &GetTimerEvent, false)
        .Raw("IsSyncLoadDone", &IsSyncLoadDone, false)
        .Raw("GetUMsg", &GetUMsg, false)
        .Raw("GetTouchCount", &GetTouchCount, false)
        .Raw("SetDragThreshold", &SetDragThreshold, false)
        .Raw("RegAREvent", &RegAREvent, false)
        .Raw("UnregAREvent", &UnregAREvent, false)
        .Finish();
}

}  // namespace hbr::bindings
