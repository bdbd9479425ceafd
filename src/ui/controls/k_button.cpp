#include "ui/controls/k_button.h"

#include <algorithm>
#include <vector>

#include "kiln/core/process_state.h"
#include "kiln/core/routine.h"
#include "kiln/core/time.h"
#include "kiln/core/transform.h"
#include "kiln/input/input.h"
#include "kiln/ui/vertex_helper.h"
#include "services/events/gui_event_forwarder.h"
#include "ui/state/state_changeable.h"
#include "ui/state/state_facade.h"

namespace hbr::ui {
namespace {

using kiln::ui::PointerEventData;

/// The buttons passing an event on right now, innermost last. A button lying over another that also
/// passes events would otherwise hand the event back and forth without end.
struct Passing {
    std::vector<const KButton*> buttons;
};

bool Inside(const kiln::Sceno& object, const kiln::Sceno& button) {
    return object.transform().IsChildOf(button.transform());
}

}  // namespace

void KButton::Describe(kiln::TypeBuilder<KButton>& type) {
    type.Field<&KButton::passPointEvent>("passPointEvent");
}

std::int32_t KButton::AddClickListener() {
    return globalEventId = KContainer::NewListenerId();
}
std::int32_t KButton::AddClickBeginListener() {
    return globalClickBeginEventId = KContainer::NewListenerId();
}
std::int32_t KButton::AddClickEndListener() {
    return globalClickEndEventId = KContainer::NewListenerId();
}
std::int32_t KButton::AddClickEnterListener() {
    return globalClickEnterEventId = KContainer::NewListenerId();
}
std::int32_t KButton::AddClickExitListener() {
    return globalClickExitEventId = KContainer::NewListenerId();
}
std::int32_t KButton::AddClickEndWithPosListener() {
    return globalClickEndEventWithPosId = KContainer::NewListenerId();
}

void KButton::CleanUpAllListener() {
    globalEventId = globalClickBeginEventId = globalClickEndEventId = 0;
    globalClickEnterEventId = globalClickExitEventId = globalClickEndEventWithPosId = 0;
}

const std::shared_ptr<KButton::PointerEvent>& KButton::onPointerUpHandle() {
    onPointerUp();
    return _onPointerUp;
}
const std::shared_ptr<KButton::PointerEvent>& KButton::onPointerDownHandle() {
    onPointerDown();
    return _onPointerDown;
}
const std::shared_ptr<KButton::PointerEvent>& KButton::onPointerEnterHandle() {
    onPointerEnter();
    return _onPointerEnter;
}
const std::shared_ptr<KButton::PointerEvent>& KButton::onPointerExitHandle() {
    onPointerExit();
    return _onPointerExit;
}
const std::shared_ptr<KButton::ClickEvent>& KButton::onClickHandle() {
    onClick();
    return _onClick;
}

float KButton::Pressure() const {
    if (pointId < 0 || pointId >= kiln::Input::touchCount()) return 0;
    return kiln::Input::GetTouch(pointId).pressure;
}

float KButton::MaximumPossiblePressure() const {
    if (pointId < 0 || pointId >= kiln::Input::touchCount()) return 0;
    return kiln::Input::GetTouch(pointId).maximumPossiblePressure;
}

StateText* KButton::Label() const {
    return StateText::OfFirstChild(sceno());
}

void KButton::DoStateTransition(SelectionState state, bool) {
    StateChangeableFacade::DoStateTransition(*this, state);
}

void KButton::PointerBookkeeping(const PointerEventData& data) {
    if (kiln::Input::touchCount() < data.pointerId + 1) {
        pressure = 0;
        maximumPossiblePressure = 0;
    } else {
        pointId = data.pointerId;
    }
}

// Each handler may meet a listener that destroys the button at once: the button is held, and nothing
// of it is touched once it is gone.

bool KButton::Report(const std::shared_ptr<PointerEvent>& event, std::int32_t id, PointerEventData& data,
                     Pass kind, std::int32_t positionId) {
    kiln::Ref<KButton> self(this);
    PointerEvent::InvokeEvent(event, *this, data);
    if (!self) return false;
    if (id > 0) GUIEventForwarder::AddUIVoidEvent(id);
    // Where the press began, not where it ended.
    if (positionId > 0)
        GUIEventForwarder::AddUIPositionEvent(positionId, data.pressPosition.x, data.pressPosition.y);
    if (passPointEvent) PassPointEvent(data, kind);
    return static_cast<bool>(self);
}

void KButton::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (Report(_onPointerDown, globalClickBeginEventId, data, Pass::Down)) PointerBookkeeping(data);
}

void KButton::OnPointerUp(PointerEventData& data) {
    Selectable::OnPointerUp(data);
    Report(_onPointerUp, globalClickEndEventId, data, Pass::Up, globalClickEndEventWithPosId);
}

void KButton::OnPointerEnter(PointerEventData& data) {
    Selectable::OnPointerEnter(data);
    if (Report(_onPointerEnter, globalClickEnterEventId, data, Pass::Enter)) PointerBookkeeping(data);
}

void KButton::OnPointerExit(PointerEventData& data) {
    Selectable::OnPointerExit(data);
    Report(_onPointerExit, globalClickExitEventId, data, Pass::Exit);
}

void KButton::OnPointerClick(PointerEventData& data) {
    kiln::Ref<KButton> self(this);
    ClickEvent::InvokeEvent(_onClick, globalEventId);
    if (!self) return;
    if (globalEventId > 0) GUIEventForwarder::AddUIVoidEvent(globalEventId);
    if (passPointEvent) {
        PassPointEvent(data, Pass::Submit);
        if (self) PassPointEvent(data, Pass::Click);
    }
    if (self) PointerBookkeeping(data);
}

void KButton::PassPointEvent(PointerEventData& data, Pass kind) {
    kiln::ui::EventSystem* system = kiln::ui::EventSystem::current();
    if (!system) return;
    std::vector<kiln::ui::RaycastResult> results;
    system->RaycastAll(data.position, results);
    const kiln::Sceno* current = data.pointerCurrentRaycast.sceno.Raw();
    std::vector<const KButton*>& passing = kiln::ProcessState<Passing>::Get().buttons;
    for (const kiln::ui::RaycastResult& result : results) {
        kiln::Sceno* object = result.sceno.Raw();
        if (!object || object == current) continue;
        // What lies in this button, or in a button that is passing this event on, is not "below".
        if (Inside(*object, sceno()) || std::any_of(passing.begin(), passing.end(), [&](const KButton* b) {
                return b->Owner() && Inside(*object, *b->Owner());
            }))
            continue;
        passing.push_back(this);
        struct Pop {
            std::vector<const KButton*>& passing;
            ~Pop() { passing.pop_back(); }
        } pop{passing};
        using namespace kiln::ui;
        switch (kind) {
            case Pass::Down:
                ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
                    object, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
                break;
            case Pass::Up:
                ExecuteEvents::ExecuteHierarchy<IPointerUpHandler>(
                    object, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
                break;
            case Pass::Enter:
                ExecuteEvents::ExecuteHierarchy<IPointerEnterHandler>(
                    object, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
                break;
            case Pass::Exit:
                ExecuteEvents::ExecuteHierarchy<IPointerExitHandler>(
                    object, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
                break;
            case Pass::Submit:
                ExecuteEvents::ExecuteHierarchy<ISubmitHandler>(object,
                                                                [&](ISubmitHandler& h) { h.OnSubmit(data); });
                break;
            case Pass::Click:
                ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(
                    object, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
                break;
        }
        return;
    }
}

// ---- the shrinking button ----

void KShrinkableButton::Describe(kiln::TypeBuilder<KShrinkableButton>& type) {
    type.Field<&KShrinkableButton::shrink_enabled>("shrink_enabled");
}

void KShrinkableButton::OnPointerDown(PointerEventData& data) {
    kiln::Ref<KShrinkableButton> self(this);
    KButton::OnPointerDown(data);
    if (!self) return;
    if (_tween == 0 && _direction == 0) _initScale = transform().localScale().x;
    Shrink(ZOOM_OUT);
}

void KShrinkableButton::OnPointerUp(PointerEventData& data) {
    kiln::Ref<KShrinkableButton> self(this);
    KButton::OnPointerUp(data);
    if (!self) return;
    Shrink(ZOOM_IN);
}

void KShrinkableButton::OnDisable() {
    KButton::OnDisable();
    Clear();
}

void KShrinkableButton::Shrink(int direction) {
    if (!shrink_enabled || !Owner() || !sceno().activeInHierarchy()) return;
    _direction = direction;
    _startScale = transform().localScale().x;
    _targetScale = _initScale * (direction == ZOOM_OUT ? MIN_SCALE : MAX_SCALE);
    if (_tween != 0) StopRoutine(_tween);
    _tween = 0;
    _tween = StartRoutine(Tween(this));
}

kiln::Routine KShrinkableButton::Tween(kiln::Ref<KShrinkableButton> button) {
    float elapsed = 0;
    while (button) {
        if (elapsed >= _duration) {
            button->ClearTween();
            co_return;
        }
        elapsed += kiln::Time::deltaTime();
        const float p = std::clamp(elapsed / _duration, 0.0f, 1.0f);
        button->SetScale(button->_startScale + (button->_targetScale - button->_startScale) * p);
        co_yield nullptr;
    }
}

void KShrinkableButton::ClearTween() {
    // Called by the tween as it ends: it is forgotten, not stopped.
    _tween = 0;
    if (_direction == ZOOM_IN) {
        SetScale(_initScale);
        _direction = 0;
    }
}

void KShrinkableButton::Clear() {
    if (_tween == 0) return;
    StopRoutine(_tween);
    _tween = 0;
    SetScale(_initScale);
}

void KShrinkableButton::SetScale(float scale) {
    transform().SetLocalScale({scale, scale, 1});
}

// ---- hit areas ----

void KButtonHitArea::Describe(kiln::TypeBuilder<KButtonHitArea>&) {}

void KButtonHitArea::OnPopulateMesh(kiln::ui::VertexHelper& helper) {
    helper.Clear();
}

void KDummyButton::Describe(kiln::TypeBuilder<KDummyButton>&) {}

void KDummyButton::Awake() {
    Button::Awake();
    if (!sceno().GetComponent<kiln::ui::Graphic>()) sceno().AddComponent<KButtonHitArea>();
}

}  // namespace hbr::ui
