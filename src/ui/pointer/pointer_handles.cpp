/*
 * Two components that pass a pointer press or release on to their own event; the pointer data is
 * dropped, so listeners get no position or button.
 */
#include "ui/pointer/pointer_handles.h"

namespace hbr {

void PointerDownHandle::Describe(kiln::TypeBuilder<PointerDownHandle>& type) {
    type.Field<&PointerDownHandle::onPointerDown>("onPointerDown");
}

void PointerDownHandle::OnPointerDown(kiln::ui::PointerEventData&) {
    onPointerDown.Invoke();
}

void PointerUpHandle::Describe(kiln::TypeBuilder<PointerUpHandle>& type) {
    type.Field<&PointerUpHandle::onPointerUp>("onPointerUp");
}

void PointerUpHandle::OnPointerUp(kiln::ui::PointerEventData&) {
    onPointerUp.Invoke();
}

}  // namespace hbr
