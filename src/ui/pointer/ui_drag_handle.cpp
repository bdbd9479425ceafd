/*
 * Unpacks a drag event's delta and position into four floats and raises the matching delegate if
 * set.
 */
#include "ui/pointer/ui_drag_handle.h"

namespace hbr {

void UIDragHandle::OnDrag(kiln::ui::PointerEventData& data) {
    if (cb) cb.Raise(data.delta.x, data.delta.y, data.position.x, data.position.y);
}

void UIDragHandle::OnEndDrag(kiln::ui::PointerEventData& data) {
    if (end_cb) end_cb.Raise(data.delta.x, data.delta.y, data.position.x, data.position.y);
}

}  // namespace hbr
