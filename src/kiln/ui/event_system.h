#pragma once
// Pointer and selection events: the ray-caster finds the graphics under a screen point, and the event
// system turns the mouse and the touches into enter, exit, down, up, click, drag and scroll events on the
// objects under them. It also keeps one selected object, which gets an update event every frame and a
// submit event when Return is pressed. A handler is any component that implements one of the interfaces
// below; a pointer event goes to the first object at or above the hit that has a handler for it.

#include <cstdint>
#include <memory>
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
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;
    int depth = 0;
    int sortingOrder = 0;
    int index = 0;  ///< Place among the hits as the ray-casters gave them; keeps ties in that order.
    Vector2 screenPosition{0};
    bool isValid() const { return static_cast<bool>(sceno); }
    /// The camera through which the hit was seen; null for an overlay.
    Camera* eventCamera() const;
};

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

/// What every event carries.
class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    /// A handler that used the event stops those after it from acting on it (the selected object's
    /// update event stops the frame's submit).
    bool used = false;
    void Use() { used = true; }
    /// The event system's selected object.
    Sceno* selectedObject() const;
};

/// One pointer's state, handed to every handler. The event system keeps one for each mouse button and
/// one for each finger down.
class PointerEventData : public BaseEventData {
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
    /// Off: a press becomes a drag at the first movement (sliders want this).
    bool useDragThreshold = true;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Ref<Sceno> pointerEnter;     ///< The object the pointer is over (that took the enter).
    Ref<Sceno> pointerPress;     ///< The object that took the down.
    Ref<Sceno> rawPointerPress;  ///< The object hit at the press, handler or not.
    Ref<Sceno> pointerDrag;      ///< The object being dragged.
    std::vector<Ref<Sceno>> hovered;

    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
    bool IsScrolling() const { return scrollDelta.x != 0 || scrollDelta.y != 0; }
    /// The camera of the object the pointer is over, and of the one it pressed; null for overlays.
    Camera* enterEventCamera() const { return pointerCurrentRaycast.eventCamera(); }
    Camera* pressEventCamera() const { return pointerPressRaycast.eventCamera(); }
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
struct ISelectHandler : IEventSystemHandler {
    virtual void OnSelect(BaseEventData& data) = 0;
};
struct IDeselectHandler : IEventSystemHandler {
    virtual void OnDeselect(BaseEventData& data) = 0;
};
/// Sent to the selected object once every frame, before the pointers are processed.
struct IUpdateSelectedHandler : IEventSystemHandler {
    virtual void OnUpdateSelected(BaseEventData& data) = 0;
};
/// Sent to the selected object when Return is pressed and its update event did not use the frame.
struct ISubmitHandler : IEventSystemHandler {
    virtual void OnSubmit(BaseEventData& data) = 0;
};

/// Sending events to handlers.
class ExecuteEvents {
public:
    /// Calls `call` on every active, enabled component of `target` that implements H; each call runs
    /// in the callback guard. Returns whether any did.
    template <class H, class Call>
    static bool Execute(Sceno* target, Call&& call) {
        if (!target || !target->activeInHierarchy()) return false;
        // Handlers may add or remove components, and send events of their own: the handlers are
        // gathered first, into a list of this depth of sending that is kept for the next event.
        Gathered gathered;
        std::vector<Ref<Component>>& handlers = gathered.list;
        for (Component* component : target->Components())
            if (dynamic_cast<H*>(component)) handlers.emplace_back(component);
        bool handled = false;
        for (std::size_t i = 0; i < handlers.size(); ++i) {
            // A handler may have destroyed or switched off a later one.
            Component* component = handlers[i].Raw();
            if (!component || !component->IsActiveAndEnabled()) continue;
            auto* handler = dynamic_cast<H*>(component);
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
    /// Execute on GetEventHandler's object; returns it, or null when none handled the event or a
    /// handler destroyed it.
    template <class H, class Call>
    static Sceno* ExecuteHierarchy(Sceno* start, Call&& call) {
        const Ref<Sceno> target = GetEventHandler<H>(start);
        if (target) Execute<H>(target.Raw(), call);
        return target.Raw();
    }
    template <class H>
    static bool CanHandle(const Sceno& sceno) {
        if (!sceno.activeInHierarchy()) return false;
        for (Component* component : sceno.Components())
            if (dynamic_cast<H*>(component) && component->IsActiveAndEnabled()) return true;
        return false;
    }

private:
    /// A handler list for one depth of nested sending.
    struct Gathered {
        Gathered();
        ~Gathered();
        Gathered(const Gathered&) = delete;
        Gathered& operator=(const Gathered&) = delete;
        std::vector<Ref<Component>>& list;
    };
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

/// Turns the mouse and the touches into pointer events and keeps the selected object, once a frame
/// before Update (the most recently enabled event system does this).
class EventSystem : public Behaviour {
public:
    static void Describe(TypeBuilder<EventSystem>& type);
    ~EventSystem() override;
    void OnEnable() override;
    void OnDisable() override;

    /// The most recently enabled event system, or null.
    static EventSystem* current();

    /// Pixels a pointer moves before a press becomes a drag.
    std::int32_t pixelDragThreshold = 10;
    /// Whether Return sends a submit event to the selected object.
    bool sendNavigationEvents = true;

    /// The selected object: what a press on a selectable chose, until something else is pressed.
    Sceno* currentSelectedGameObject() const { return selected.Raw(); }
    /// Deselects the selected object, then selects `object` (null: none). A selection made while
    /// another is being made is refused with an error.
    void SetSelectedGameObject(Sceno* object, BaseEventData* data = nullptr);
    bool alreadySelecting() const { return selecting; }

    /// Every enabled ray-caster's hits at `screenPoint`, topmost first: overlay canvases first, then
    /// by canvas sorting order and depth.
    void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results) const;
    /// Whether some pointer is over a UI object; with an id, whether that pointer is.
    bool IsPointerOverGameObject() const;
    bool IsPointerOverGameObject(int pointerId) const;

    /// One frame of the selected object's update and submit, then of every pointer.
    void Process();
    /// Runs one pointer's frame: `pressed` and `released` this frame, at `position`, over `hits`.
    void ProcessPointer(PointerEventData& data, Vector2 position, bool pressed, bool released,
                        const std::vector<RaycastResult>& hits);

    /// The pointer of a mouse button (0 left, 1 right, 2 middle), and of a finger while it is down
    /// (null otherwise). Scripts may hold them: they are shared.
    const std::shared_ptr<PointerEventData>& MousePointer(int button);
    std::shared_ptr<PointerEventData> TouchPointer(int fingerId) const;

private:
    bool SendUpdateSelected();
    void SendSubmit();
    void ProcessTouches();
    void ProcessMouse();
    PointerEventData& TouchData(int fingerId);
    void ProcessPress(PointerEventData& data, const Ref<Sceno>& hit);
    void ProcessRelease(PointerEventData& data, const Ref<Sceno>& hit);
    void ProcessDrag(PointerEventData& data);
    void HandleEnterExit(PointerEventData& data, Sceno* hit);
    void DeselectIfSelectionChanged(Sceno* pressed, BaseEventData& data);

    bool listed = false;
    Ref<Sceno> selected;
    bool selecting = false;
    BaseEventData selectionData;
    std::vector<std::shared_ptr<PointerEventData>> mouse;
    std::vector<std::shared_ptr<PointerEventData>> touchPointers;
    std::vector<RaycastResult> hits;
};

}  // namespace kiln::ui
