#pragma once
// Reports the drags on its UI element: `cb` on every drag step and `end_cb` when the drag ends, each with
// the pointer's step (delta x, delta y) and its position (x, y) in screen pixels.

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/ui/event_system.h"
#include "services/delegate.h"

namespace hbr {

class UIDragHandle : public kiln::ScriptComponent,
                     public kiln::ui::IDragHandler,
                     public kiln::ui::IEndDragHandler {
public:
    /// (delta x, delta y, position x, position y).
    using ON_DRAG = Delegate<float, float, float, float>;

    static void Describe(kiln::TypeBuilder<UIDragHandle>&) {}

    ON_DRAG cb;
    ON_DRAG end_cb;

    void OnDrag(kiln::ui::PointerEventData& data) override;
    void OnEndDrag(kiln::ui::PointerEventData& data) override;
};

}  // namespace hbr
