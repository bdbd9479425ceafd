#pragma once
// The touch-controls package's base: a UI control on a canvas (an on-screen stick, a button of one) that
// answers the event system's pointer callbacks itself and gets one state update a frame.
//
// On waking a control caches its rectangle and its root canvas and joins the package's list of
// controls. Once a frame, after every LateUpdate and before the canvases are laid out and drawn, each
// listed control that is active and enabled gets UpdateControlState(), in the order they woke. A
// control's virtual operations, in slot order: Awake (wake-up), Update, FixedUpdate, UpdateControlState,
// OnVisibilityChanged, OnActivatedChanged; Update and FixedUpdate are the component's own, so a control
// that does not override them costs nothing there.

#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/ui/canvas.h"

namespace kiln {
class RectTransform;
class Sceno;
}  // namespace kiln

namespace hbr::addons {

class TouchControl : public kiln::Behaviour {
public:
    static void Describe(kiln::TypeBuilder<TouchControl>& type);
    ~TouchControl() override;

    /// Whether the control is shown. Setting another value stores it, then calls OnVisibilityChanged.
    bool visible() const { return isVisible; }
    void SetVisible(bool value);
    /// Whether the control takes input. Setting another value stores it, then calls OnActivatedChanged.
    bool activated() const { return isActivated; }
    void SetActivated(bool value);
    /// A finger is dragging the control; set and cleared by the control itself.
    bool dragging = false;

    /// The control's rectangle and the canvas at the top of its hierarchy, cached on waking (null before,
    /// or when the control stands on no canvas).
    kiln::RectTransform* cachedRectTransform() const { return rectTransform; }
    kiln::ui::Canvas* cachedRootCanvas() const { return rootCanvas.Raw(); }

    /// The topmost UI element under a screen point (pixels from the bottom-left corner) by the current
    /// event system's ray-casters, or null: with no event system, nothing hit, or a point that is not a
    /// number.
    static kiln::Sceno* UIRaycast(kiln::Vector2 screenPoint);
    /// The outermost canvas on `sceno` or above it, or null.
    static kiln::ui::Canvas* RootCanvasOf(const kiln::Sceno& sceno);
    /// The controls that woke and are not destroyed, in the order they woke.
    static const std::vector<TouchControl*>& Controls();

    /// Caches the rectangle and the root canvas and joins the list; a control that overrides it calls it
    /// first.
    void Awake() override;
    void OnDestroy() override;

    /// Once a frame, late (see above).
    virtual void UpdateControlState() {}
    virtual void OnVisibilityChanged() {}
    virtual void OnActivatedChanged() {}

private:
    void Leave();

    bool isVisible = true;
    bool isActivated = true;
    kiln::RectTransform* rectTransform = nullptr;
    kiln::Ref<kiln::ui::Canvas> rootCanvas;
    bool listed = false;
};

void RegisterTouchTypes();

}  // namespace hbr::addons
