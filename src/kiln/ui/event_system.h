#pragma once
// Pointer events: the ray-caster finds the graphics under a screen point, and the event system turns
// the mouse and the touches into enter, exit, down, up, click, drag and scroll events on the objects
// under them. A handler is any component that implements one of the interfaces below; an event goes to
// the first object at or above the hit that has a handler for it.

#include <cstdint>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"

namespace kiln {
class Camera;
}

namespace kiln::ui {

class Canvas;
class Graphic;

struct RaycastResult {
    Ref<Sceno> sceno;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    int depth = 0;
    int sortingOrder = 0;
    Vector2 screenPosition{0};
    bool isValid() const { return static_cast<bool>(sceno); }
};

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

/// One pointer's state, handed to every handler.
class PointerEventData {
public:
    int pointerId = -1;  ///< -1, -2, -3 for the mouse buttons; the finger id for a touch.
    InputButton button = InputButton::Left;
    Vector2 position{0};
    Vector2 delta{0};
    Vector2 pressPosition{0};
    Vector2 scrollDelta{0};
    float clickTime = 0;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    bool used = false;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<Sceno> pointerEnter;     ///< The object the pointer is over (that took the enter).
    Ref<Sceno> pointerPress;     ///< The object that took the down.
    Ref<Sceno> rawPointerPress;  ///< The object hit at the press, handler or not.
    Ref<Sceno> pointerDrag;      ///< The object being dragged.
    std::vector<Ref<Sceno>> hovered;

    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
    void Use() { used = true; }
};

// The handler interfaces.
struct IEventSystemHandler {
    virtual ~IEventSystemHandler() = default;
};
struct IPointerEnterHandler : IEventSystemHandler {
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
struct IPointerExitHandler : IEventSystemHandler {
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
struct IPointerDownHandler : IEventSystemHandler {
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct IPointerUpHandler : IEventSystemHandler {
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
struct IPointerClickHandler : IEventSystemHandler {
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
struct IInitializePotentialDragHandler : IEventSystemHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
struct IBeginDragHandler : IEventSystemHandler {
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct IDragHandler : IEventSystemHandler {
    virtual void OnDrag(PointerEventData& data) = 0;
};
struct IEndDragHandler : IEventSystemHandler {
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
struct IDropHandler : IEventSystemHandler {
    virtual void OnDrop(PointerEventData& data) = 0;
};
struct IScrollHandler : IEventSystemHandler {
    virtual void OnScroll(PointerEventData& data) = 0;
};

/// Sending events to handlers.
class ExecuteEvents {
public:
    /// Calls `call` on every active, enabled component of `target` that implements H; each call runs
    /// in the callback guard. Returns whether any did.
    template <class H, class Call>
    static bool Execute(Sceno* target, Call&& call) {
        if (!target || !target->activeInHierarchy()) return false;
        bool handled = false;
        // Handlers may add or remove components: walk a copy.
        const std::vector<Component*> components = target->Components();
        for (Component* component : components) {
            auto* handler = dynamic_cast<H*>(component);
            if (!handler || !component->IsActiveAndEnabled()) continue;
            Lifecycle::Guarded(*component, "event handler", [&] { call(*handler); });
            handled = true;
        }
        return handled;
    }
    /// The first object at or above `start` with an active handler of type H.
    template <class H>
    static Sceno* GetEventHandler(Sceno* start) {
        for (Sceno* at = start; at;
             at = at->transform().parent() ? at->transform().parent()->Owner() : nullptr)
            if (CanHandle<H>(*at)) return at;
        return nullptr;
    }
    /// Execute on GetEventHandler's object; returns it, or null when none handled the event.
    template <class H, class Call>
    static Sceno* ExecuteHierarchy(Sceno* start, Call&& call) {
        Sceno* target = GetEventHandler<H>(start);
        if (target) Execute<H>(target, call);
        return target;
    }
    template <class H>
    static bool CanHandle(const Sceno& sceno) {
        if (!sceno.activeInHierarchy()) return false;
        for (Component* component : sceno.Components())
            if (dynamic_cast<H*>(component) && component->IsActiveAndEnabled()) return true;
        return false;
    }
};

/// Finds the graphics of the canvas on its object under a screen point.
class GraphicRaycaster : public Behaviour {
public:
    static void Describe(TypeBuilder<GraphicRaycaster>& type);
    ~GraphicRaycaster() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Graphics facing away from the camera are not hit.
    bool ignoreReversedGraphics = true;

    /// Adds the hits at `screenPoint`, topmost first.
    void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results) const;

private:
    bool listed = false;
};

/// Turns the mouse and the touches into pointer events, each frame in its Update.
class EventSystem : public Behaviour {
public:
    static void Describe(TypeBuilder<EventSystem>& type);
    ~EventSystem() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// The most recently enabled event system, or null.
    static EventSystem* current();

    /// Pixels a pointer moves before a press becomes a drag.
    std::int32_t pixelDragThreshold = 10;

    /// Every enabled ray-caster's hits at `screenPoint`, topmost first: overlay canvases first, then
    /// by canvas sorting order and depth.
    void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) const;
    /// Whether some pointer is over a UI object.
    bool IsPointerOverGameObject() const;

    /// Runs one pointer's frame: `pressed` and `released` this frame, at `position`.
    void ProcessPointer(PointerEventData& data, Vector2 position, bool pressed, bool released);

private:
    PointerEventData& MouseData(int button);
    PointerEventData& TouchData(int fingerId);
    void ProcessPress(PointerEventData& data, Sceno* hit);
    void ProcessRelease(PointerEventData& data, Sceno* hit);
    void ProcessDrag(PointerEventData& data);
    void HandleEnterExit(PointerEventData& data, Sceno* hit);

    bool listed = false;
    std::vector<PointerEventData> mouse;
    std::vector<PointerEventData> touchPointers;
    std::vector<RaycastResult> hits;
};

}  // namespace kiln::ui
