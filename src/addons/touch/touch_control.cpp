/*
 * Keeps one process-wide list of touch controls and updates them from a step added to the engine's
 * frame. A control joins on waking and leaves on destruction, and the first to wake adds the step.
 * The update pass walks a copy of the list and checks each entry against the live one, so controls
 * may come and go meanwhile.
 */
#include "addons/touch/touch_control.h"

#include <algorithm>
#include <cmath>

#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/ui/event_system.h"

namespace hbr::addons {
namespace {

struct TouchControls {
    std::vector<TouchControl*> controls;
    std::vector<TouchControl*> stepping;  ///< This frame's copy: a control may wake or go in its update.
    std::vector<kiln::ui::RaycastResult> hits;
    // Negative until the step is added; the step then stays, even when the list is empty again.
    int stepKey = -1;
};

TouchControls& State() {
    return kiln::ProcessState<TouchControls>::Get();
}

void UpdateControls() {
    TouchControls& state = State();
    // A control that wakes during the pass joins only `controls`, so its first update comes in the
    // next frame.
    state.stepping = state.controls;
    for (std::size_t i = 0; i < state.stepping.size(); ++i) {
        // Possibly dangling: only compare this pointer until it is found in the live list.
        TouchControl* control = state.stepping[i];
        // A control destroyed by an earlier one's update has left the list.
        if (std::find(state.controls.begin(), state.controls.end(), control) == state.controls.end())
            continue;
        if (!control->IsActiveAndEnabled()) continue;
        kiln::Lifecycle::Guarded(*control, "UpdateControlState",
                                 [control] { control->UpdateControlState(); });
    }
}

}  // namespace

void TouchControl::Describe(kiln::TypeBuilder<TouchControl>& type) {
    type.Field<&TouchControl::isVisible>("visible").Field<&TouchControl::isActivated>("activated");
}

// OnDestroy leaves the list as well; this covers a subclass that overrides it without calling the
// base. `listed` makes the second call do nothing.
TouchControl::~TouchControl() {
    Leave();
}

void TouchControl::SetVisible(bool value) {
    if (value == isVisible) return;
    isVisible = value;
    OnVisibilityChanged();
}

void TouchControl::SetActivated(bool value) {
    if (value == isActivated) return;
    isActivated = value;
    OnActivatedChanged();
}

kiln::ui::Canvas* TouchControl::RootCanvasOf(const kiln::Sceno& sceno) {
    kiln::ui::Canvas* root = nullptr;
    for (const kiln::Transform* at = &sceno.transform(); at; at = at->parent())
        if (kiln::Sceno* owner = at->Owner())
            if (auto* canvas = owner->GetComponent<kiln::ui::Canvas>()) root = canvas;
    return root;
}

kiln::Sceno* TouchControl::UIRaycast(kiln::Vector2 screenPoint) {
    kiln::ui::EventSystem* events = kiln::ui::EventSystem::current();
    if (!events || !std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) return nullptr;
    // The buffer is shared by all calls, so it is cleared first and must not be relied on after
    // the next ray-cast.
    std::vector<kiln::ui::RaycastResult>& hits = State().hits;
    hits.clear();
    events->RaycastAll(screenPoint, hits);
    return hits.empty() ? nullptr : hits.front().sceno.Raw();
}

const std::vector<TouchControl*>& TouchControl::Controls() {
    return State().controls;
}

void TouchControl::Awake() {
    rectTransform = sceno().rectTransform();
    rootCanvas = RootCanvasOf(sceno());
    // A repeated Awake refreshes the cached pointers but must not list the control twice, which
    // would update it twice a frame.
    if (listed) return;
    TouchControls& state = State();
    state.controls.push_back(this);
    listed = true;
    // After LateUpdate, before the canvases are laid out and drawn.
    if (state.stepKey < 0)
        state.stepKey = kiln::Engine::AddStep(kiln::FrameStep::Layout, &UpdateControls, -100);
}

void TouchControl::OnDestroy() {
    Leave();
}

void TouchControl::Leave() {
    if (!listed) return;
    listed = false;
    // With no state there is no list to leave, so a null from Peek is simply accepted.
    if (TouchControls* state = kiln::ProcessState<TouchControls>::Peek()) std::erase(state->controls, this);
}

void RegisterTouchTypes() {
    kiln::Types::Register<TouchControl, kiln::Behaviour>("TouchControl");
}

}  // namespace hbr::addons
