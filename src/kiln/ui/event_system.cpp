#include "kiln/ui/event_system.h"

#include <algorithm>

#include "kiln/core/time.h"
#include "kiln/input/input.h"
#include "kiln/render/camera.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/graphic.h"
#include "kiln/ui/ui_state.h"

namespace kiln::ui {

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
        RaycastResult hit;
        hit.sceno = &graphic->sceno();
        hit.graphic = graphic;
        hit.canvas = canvas;
        hit.depth = graphic->depth();
        hit.sortingOrder = canvas->sortingOrder();
        hit.screenPosition = screenPoint;
        results.push_back(std::move(hit));
    }
}

// ---- the event system ----

void EventSystem::Describe(TypeBuilder<EventSystem>& type) {
    type.Field<&EventSystem::pixelDragThreshold>("pixelDragThreshold");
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
    for (PointerEventData& data : mouse) HandleEnterExit(data, nullptr);
    for (PointerEventData& data : touchPointers) HandleEnterExit(data, nullptr);
    mouse.clear();
    touchPointers.clear();
}

EventSystem* EventSystem::current() {
    const UiState* state = UiState::Peek();
    return state && !state->eventSystems.empty() ? state->eventSystems.back() : nullptr;
}

void EventSystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) const {
    results.clear();
    for (const GraphicRaycaster* raycaster : UiState::Get().raycasters)
        if (raycaster->IsActiveAndEnabled()) raycaster->Raycast(screenPoint, results);
    const auto overlay = [](const RaycastResult& hit) {
        return hit.canvas->renderMode() == RenderMode::ScreenSpaceOverlay || !hit.canvas->EventCamera();
    };
    std::stable_sort(results.begin(), results.end(), [&](const RaycastResult& a, const RaycastResult& b) {
        if (a.canvas != b.canvas) {
            if (overlay(a) != overlay(b)) return overlay(a);
            if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        }
        return a.depth > b.depth;
    });
}

bool EventSystem::IsPointerOverGameObject() const {
    for (const PointerEventData& data : mouse)
        if (data.pointerEnter) return true;
    for (const PointerEventData& data : touchPointers)
        if (data.pointerEnter) return true;
    return false;
}

PointerEventData& EventSystem::MouseData(int button) {
    if (mouse.empty()) {
        mouse.resize(3);
        for (int i = 0; i < 3; ++i) {
            mouse[static_cast<std::size_t>(i)].pointerId = -1 - i;
            mouse[static_cast<std::size_t>(i)].button = static_cast<InputButton>(i);
        }
    }
    return mouse[static_cast<std::size_t>(button)];
}

PointerEventData& EventSystem::TouchData(int fingerId) {
    for (PointerEventData& data : touchPointers)
        if (data.pointerId == fingerId) return data;
    PointerEventData& data = touchPointers.emplace_back();
    data.pointerId = fingerId;
    return data;
}

void EventSystem::Update() {
    if (current() != this) return;
    if (Input::touchCount() > 0) {
        // Touches first; the mouse stands still while fingers are down.
        for (const Touch& touch : Input::touches()) {
            PointerEventData& data = TouchData(touch.fingerId);
            const bool pressed = touch.phase == TouchPhase::Began;
            const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
            if (pressed) data.position = touch.position;
            ProcessPointer(data, touch.position, pressed, released);
            if (released) HandleEnterExit(data, nullptr);
        }
        std::erase_if(touchPointers, [](const PointerEventData& data) {
            for (const Touch& touch : Input::touches())
                if (touch.fingerId == data.pointerId)
                    return touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
            return true;
        });
        return;
    }
    touchPointers.clear();
    // The mouse is followed whether or not a window shows it: replayed input moves it off screen too.
    const Vector3 at = Input::mousePosition();
    for (int button = 0; button < 3; ++button) {
        PointerEventData& data = MouseData(button);
        data.scrollDelta = button == 0 ? Input::mouseScrollDelta() : Vector2(0);
        ProcessPointer(data, {at.x, at.y}, Input::GetMouseButtonDown(button),
                       Input::GetMouseButtonUp(button));
    }
}

void EventSystem::ProcessPointer(PointerEventData& data, Vector2 position, bool pressed, bool released) {
    data.delta = position - data.position;
    data.position = position;
    data.used = false;
    RaycastAll(position, hits);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    Sceno* hit = data.pointerCurrentRaycast.sceno.Raw();
    if (pressed) ProcessPress(data, hit);
    if (released) ProcessRelease(data, hit);
    // Only the left button (or a finger) moves the pointer in and out of objects.
    if (data.button == InputButton::Left) HandleEnterExit(data, hit);
    if (!released) ProcessDrag(data);
    if (data.scrollDelta != Vector2(0) && hit)
        ExecuteEvents::ExecuteHierarchy<IScrollHandler>(hit, [&](IScrollHandler& h) { h.OnScroll(data); });
}

void EventSystem::ProcessPress(PointerEventData& data, Sceno* hit) {
    data.eligibleForClick = true;
    data.delta = Vector2(0);
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    if (hit && data.pointerEnter != hit) HandleEnterExit(data, hit);
    Sceno* pressedObject = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        hit, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // Without a down handler, a click handler still takes the press.
    if (!pressedObject) pressedObject = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    const float now = Time::realtimeSinceStartup();
    if (pressedObject && pressedObject == data.pointerPress.Raw() && now - data.clickTime < 0.3f)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress = pressedObject;
    data.rawPointerPress = hit;
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    if (Sceno* drag = data.pointerDrag.Raw())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::ProcessRelease(PointerEventData& data, Sceno* hit) {
    if (Sceno* pressed = data.pointerPress.Raw())
        ExecuteEvents::Execute<IPointerUpHandler>(pressed,
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    Sceno* clickTarget = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    if (data.pointerPress && data.pointerPress == clickTarget && data.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(
            clickTarget, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    else if (data.pointerDrag && data.dragging && hit)
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(hit, [&](IDropHandler& h) { h.OnDrop(data); });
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
        if (data.useDragThreshold && glm::dot(moved, moved) < threshold * threshold) return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.dragging = true;
    }
    // A drag takes the press away from what was pressed: no click follows.
    if (Sceno* pressed = data.pointerPress.Raw(); pressed && pressed != drag) {
        ExecuteEvents::Execute<IPointerUpHandler>(pressed,
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    if (data.IsPointerMoving())
        ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(data); });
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
    for (Sceno* at = previous; at && at != common; at = parentOf(at)) {
        ExecuteEvents::Execute<IPointerExitHandler>(at,
                                                    [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
        std::erase(data.hovered, Ref<Sceno>(at));
    }
    data.pointerEnter = hit;
    for (Sceno* at = hit; at && at != common; at = parentOf(at)) {
        ExecuteEvents::Execute<IPointerEnterHandler>(
            at, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
        data.hovered.emplace_back(at);
    }
}

}  // namespace kiln::ui
