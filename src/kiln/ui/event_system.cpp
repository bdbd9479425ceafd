#include "kiln/ui/event_system.h"

#include <algorithm>
#include <memory>

#include "kiln/core/log_stream.h"
#include "kiln/core/time.h"
#include "kiln/input/input.h"
#include "kiln/render/camera.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/graphic.h"
#include "kiln/ui/ui_state.h"

namespace kiln::ui {

// ---- events ----

Camera* RaycastResult::eventCamera() const {
    const Canvas* owner = canvas.Raw();
    return owner ? owner->EventCamera() : nullptr;
}

Sceno* BaseEventData::selectedObject() const {
    const EventSystem* system = EventSystem::current();
    return system ? system->currentSelectedGameObject() : nullptr;
}

namespace {

/// Handler lists by depth of nested sending; they keep their capacity, so sending allocates nothing
/// once the deepest nesting has been seen.
struct HandlerLists {
    std::vector<std::unique_ptr<std::vector<Ref<Component>>>> lists;
    std::size_t depth = 0;
};

HandlerLists& Lists() {
    return ProcessState<HandlerLists>::Get();
}

std::vector<Ref<Component>>& TakeList() {
    HandlerLists& state = Lists();
    if (state.depth == state.lists.size())
        state.lists.push_back(std::make_unique<std::vector<Ref<Component>>>());
    return *state.lists[state.depth++];
}

}  // namespace

ExecuteEvents::Gathered::Gathered() : list(TakeList()) {}

ExecuteEvents::Gathered::~Gathered() {
    list.clear();
    --Lists().depth;
}

// ---- the ray-caster ----

void GraphicRaycaster::Describe(TypeBuilder<GraphicRaycaster>& type) {
    type.Field<&GraphicRaycaster::ignoreReversedGraphics>("ignoreReversedGraphics");
}

GraphicRaycaster::~GraphicRaycaster() {
    if (listed)
        if (UiState* state = UiState::Peek()) Unlist(state->raycasters, this);
}

void GraphicRaycaster::OnEnable() {
    Enlist(UiState::Get().raycasters, this, listed);
}

void GraphicRaycaster::OnDisable() {
    Delist(UiState::Get().raycasters, this, listed);
}

void GraphicRaycaster::Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results) const {
    Canvas* canvas = sceno().GetComponent<Canvas>();
    if (!canvas || !canvas->IsActiveAndEnabled()) return;
    // The canvas's place and drawing order as the next draw will have them.
    canvas->UpdateCanvas();
    const Camera* eye = canvas->EventCamera();
    if (canvas->renderMode() == RenderMode::WorldSpace && !eye) return;
    const std::vector<Graphic*>& graphics = canvas->Graphics();
    // Topmost first: the last drawn is on top.
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
        Graphic* graphic = *it;
        if (!graphic->raycastTarget || !graphic->IsActiveAndEnabled() || graphic->IsDestroying()) continue;
        if (!graphic->Raycast(screenPoint, eye)) continue;
        if (eye && ignoreReversedGraphics &&
            glm::dot(eye->transform().forward(), graphic->transform().forward()) <= 0)
            continue;
        if (!CanvasGroup::BlocksRaycastsAt(graphic->sceno())) continue;
        RaycastResult& hit = results.emplace_back();
        hit.sceno = &graphic->sceno();
        hit.graphic = graphic;
        hit.canvas = canvas;
        hit.depth = graphic->depth();
        hit.sortingOrder = canvas->sortingOrder();
        hit.index = static_cast<int>(results.size()) - 1;
        hit.screenPosition = screenPoint;
    }
}

// ---- the event system ----

void EventSystem::Describe(TypeBuilder<EventSystem>& type) {
    type.Field<&EventSystem::pixelDragThreshold>("pixelDragThreshold")
        .Field<&EventSystem::sendNavigationEvents>("sendNavigationEvents");
}

EventSystem::~EventSystem() {
    if (listed)
        if (UiState* state = UiState::Peek()) Unlist(state->eventSystems, this);
}

void EventSystem::OnEnable() {
    Enlist(UiState::Get().eventSystems, this, listed);
}

void EventSystem::OnDisable() {
    Delist(UiState::Get().eventSystems, this, listed);
    // Pointers that were over something leave it.
    for (auto& data : mouse) HandleEnterExit(*data, nullptr);
    for (auto& data : touchPointers) HandleEnterExit(*data, nullptr);
    mouse.clear();
    touchPointers.clear();
}

EventSystem* EventSystem::current() {
    const UiState* state = UiState::Peek();
    return state && !state->eventSystems.empty() ? state->eventSystems.back() : nullptr;
}

void EventSystem::SetSelectedGameObject(Sceno* object, BaseEventData* data) {
    if (selecting) {
        debug::Error("Attempting to select " + (object ? object->Name() : std::string("nothing")) +
                     " while already selecting an object.");
        return;
    }
    if (object == selected.Raw()) return;
    BaseEventData own;
    BaseEventData& event = data ? *data : own;
    selecting = true;
    // The flag comes down however a handler fails: handlers run guarded, but a Ref may still throw.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{selecting};
    if (Sceno* previous = selected.Raw())
        ExecuteEvents::Execute<IDeselectHandler>(previous, [&](IDeselectHandler& h) { h.OnDeselect(event); });
    selected = object;
    if (object) ExecuteEvents::Execute<ISelectHandler>(object, [&](ISelectHandler& h) { h.OnSelect(event); });
}

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) const {
    results.clear();
    for (const GraphicRaycaster* raycaster : UiState::Get().raycasters)
        if (raycaster->IsActiveAndEnabled()) raycaster->Raycast(screenPoint, results);
    for (std::size_t i = 0; i < results.size(); ++i) results[i].index = static_cast<int>(i);
    const auto overlay = [](const RaycastResult& hit) {
        return hit.canvas->renderMode() == RenderMode::ScreenSpaceOverlay || !hit.canvas->EventCamera();
    };
    // std::sort rather than a stable sort, which would take a buffer from the heap every frame; the
    // index keeps equal hits in the ray-casters' order.
    std::sort(results.begin(), results.end(), [&](const RaycastResult& a, const RaycastResult& b) {
        if (a.canvas != b.canvas) {
            if (overlay(a) != overlay(b)) return overlay(a);
            if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        }
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.index < b.index;
    });
}

bool EventSystem::IsPointerOverGameObject() const {
    for (const auto& data : mouse)
        if (data->pointerEnter) return true;
    for (const auto& data : touchPointers)
        if (data->pointerEnter) return true;
    return false;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    for (const auto& data : mouse)
        if (data->pointerId == pointerId) return static_cast<bool>(data->pointerEnter);
    for (const auto& data : touchPointers)
        if (data->pointerId == pointerId) return static_cast<bool>(data->pointerEnter);
    return false;
}

const std::shared_ptr<PointerEventData>& EventSystem::MousePointer(int button) {
    if (mouse.empty())
        for (int i = 0; i < 3; ++i) {
            auto& data = mouse.emplace_back(std::make_shared<PointerEventData>());
            data->pointerId = -1 - i;
            data->button = static_cast<InputButton>(i);
        }
    return mouse[static_cast<std::size_t>(std::clamp(button, 0, 2))];
}

std::shared_ptr<PointerEventData> EventSystem::TouchPointer(int fingerId) const {
    for (const auto& data : touchPointers)
        if (data->pointerId == fingerId) return data;
    return nullptr;
}

PointerEventData& EventSystem::TouchData(int fingerId) {
    for (auto& data : touchPointers)
        if (data->pointerId == fingerId) return *data;
    auto& data = touchPointers.emplace_back(std::make_shared<PointerEventData>());
    data->pointerId = fingerId;
    return *data;
}

void EventSystem::Process() {
    // The selected object first: a text field takes the frame's keys before they submit anything.
    const bool used = SendUpdateSelected();
    if (sendNavigationEvents && !used) SendSubmit();
    if (Input::touchCount() > 0)
        ProcessTouches();
    else
        ProcessMouse();
}

bool EventSystem::SendUpdateSelected() {
    Sceno* object = selected.Raw();
    if (!object) return false;
    selectionData.used = false;
    ExecuteEvents::Execute<IUpdateSelectedHandler>(
        object, [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(selectionData); });
    return selectionData.used;
}

void EventSystem::SendSubmit() {
    Sceno* object = selected.Raw();
    if (!object || !(Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter))) return;
    selectionData.used = false;
    ExecuteEvents::Execute<ISubmitHandler>(object, [&](ISubmitHandler& h) { h.OnSubmit(selectionData); });
}

void EventSystem::ProcessTouches() {
    // Each finger is a pointer of its own; the mouse stands still while fingers are down.
    for (const Touch& touch : Input::touches()) {
        PointerEventData& data = TouchData(touch.fingerId);
        const bool pressed = touch.phase == TouchPhase::Began;
        const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        if (pressed) data.position = touch.position;
        RaycastAll(touch.position, hits);
        ProcessPointer(data, touch.position, pressed, released, hits);
        if (released) HandleEnterExit(data, nullptr);
    }
    std::erase_if(touchPointers, [](const std::shared_ptr<PointerEventData>& data) {
        for (const Touch& touch : Input::touches())
            if (touch.fingerId == data->pointerId)
                return touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        return true;
    });
}

void EventSystem::ProcessMouse() {
    touchPointers.clear();
    // The mouse is followed whether or not a window shows it: replayed input moves it off screen too.
    const Vector3 at = Input::mousePosition();
    const Vector2 position{at.x, at.y};
    // One ray cast serves the three buttons, which share the place.
    RaycastAll(position, hits);
    for (int button = 0; button < 3; ++button) {
        PointerEventData& data = *MousePointer(button);
        data.scrollDelta = button == 0 ? Input::mouseScrollDelta() : Vector2(0);
        ProcessPointer(data, position, Input::GetMouseButtonDown(button), Input::GetMouseButtonUp(button),
                       hits);
    }
}

void EventSystem::ProcessPointer(PointerEventData& data, Vector2 position, bool pressed, bool released,
                                 const std::vector<RaycastResult>& under) {
    data.delta = position - data.position;
    data.position = position;
    data.used = false;
    data.pointerCurrentRaycast = under.empty() ? RaycastResult{} : under.front();
    // Any handler may destroy what the ray hit: it is held, and looked at again before each step.
    const Ref<Sceno> hit = data.pointerCurrentRaycast.sceno;
    if (pressed) ProcessPress(data, hit);
    if (released) ProcessRelease(data, hit);
    // Only the left button (or a finger) moves the pointer in and out of objects.
    if (data.button == InputButton::Left) HandleEnterExit(data, hit.Raw());
    if (!released) ProcessDrag(data);
    if (Sceno* under = hit.Raw(); data.IsScrolling() && under)
        ExecuteEvents::ExecuteHierarchy<IScrollHandler>(under, [&](IScrollHandler& h) { h.OnScroll(data); });
}

void EventSystem::DeselectIfSelectionChanged(Sceno* pressed, BaseEventData& data) {
    // A press on anything but the selected object (or what lies in it) ends the selection; a
    // selectable that takes the press selects itself afterwards.
    Sceno* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(pressed);
    if (selectable != selected.Raw()) SetSelectedGameObject(nullptr, &data);
}

void EventSystem::ProcessPress(PointerEventData& data, const Ref<Sceno>& hit) {
    data.eligibleForClick = true;
    data.delta = Vector2(0);
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    DeselectIfSelectionChanged(hit.Raw(), data);
    if (hit && data.pointerEnter != hit) HandleEnterExit(data, hit.Raw());
    // The deselect, enter and down handlers may each destroy what was hit, or what took the press.
    Ref<Sceno> pressedObject = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        hit.Raw(), [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // Without a down handler, a click handler still takes the press.
    if (!pressedObject) pressedObject = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit.Raw());
    const float now = Time::realtimeSinceStartup();
    if (pressedObject && pressedObject == data.pointerPress && now - data.clickTime < 0.3f)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress = pressedObject;
    data.rawPointerPress = hit;
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit.Raw());
    if (Sceno* drag = data.pointerDrag.Raw())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::ProcessRelease(PointerEventData& data, const Ref<Sceno>& hit) {
    if (Sceno* pressed = data.pointerPress.Raw())
        ExecuteEvents::Execute<IPointerUpHandler>(pressed,
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    Sceno* clickTarget = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit.Raw());
    if (data.pointerPress && data.pointerPress == clickTarget && data.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(
            clickTarget, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    else if (Sceno* under = hit.Raw(); data.pointerDrag && data.dragging && under)
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(under, [&](IDropHandler& h) { h.OnDrop(data); });
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    if (Sceno* drag = data.pointerDrag.Raw(); drag && data.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    data.dragging = false;
    data.pointerDrag = nullptr;
}

void EventSystem::ProcessDrag(PointerEventData& data) {
    Sceno* drag = data.pointerDrag.Raw();
    if (!drag) return;
    if (!data.dragging) {
        const float threshold = static_cast<float>(pixelDragThreshold);
        const Vector2 moved = data.position - data.pressPosition;
        if (!data.IsPointerMoving()) return;
        if (data.useDragThreshold && glm::dot(moved, moved) < threshold * threshold) return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.dragging = true;
    }
    // A drag takes the press away from what was pressed: no click follows.
    if (Sceno* pressed = data.pointerPress.Raw(); pressed && data.pointerPress != data.pointerDrag) {
        ExecuteEvents::Execute<IPointerUpHandler>(pressed,
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    // The begin and up handlers may have destroyed what is dragged: it is looked at again.
    if (data.IsPointerMoving())
        ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.Raw(),
                                             [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::HandleEnterExit(PointerEventData& data, Sceno* hit) {
    Sceno* previous = data.pointerEnter.Raw();
    if (previous == hit) return;
    const auto parentOf = [](Sceno* at) -> Sceno* {
        Transform* parent = at->transform().parent();
        return parent ? parent->Owner() : nullptr;
    };
    // The nearest object above both: neither it nor its ancestors see the pointer leave or come.
    Sceno* common = nullptr;
    if (previous && hit)
        for (Sceno* a = previous; a && !common; a = parentOf(a))
            for (Sceno* b = hit; b; b = parentOf(b))
                if (a == b) {
                    common = a;
                    break;
                }
    // Exit and enter handlers may destroy objects on either side: both chains are held before any runs.
    std::vector<Ref<Sceno>> leaving;
    std::vector<Ref<Sceno>> entering;
    for (Sceno* at = previous; at && at != common; at = parentOf(at)) leaving.emplace_back(at);
    for (Sceno* at = hit; at && at != common; at = parentOf(at)) entering.emplace_back(at);
    for (const Ref<Sceno>& at : leaving) {
        ExecuteEvents::Execute<IPointerExitHandler>(at.Raw(),
                                                    [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
        std::erase(data.hovered, at);
    }
    data.pointerEnter = hit;
    for (const Ref<Sceno>& at : entering) {
        ExecuteEvents::Execute<IPointerEnterHandler>(
            at.Raw(), [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
        if (at) data.hovered.push_back(at);
    }
}

}  // namespace kiln::ui
