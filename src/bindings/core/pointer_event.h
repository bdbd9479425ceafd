#pragma once
// A pointer event as the scripts hold it: a shared handle, which a script may pass as nil.

#include <memory>

#include "kiln/core/object.h"
#include "kiln/ui/event_system.h"

namespace hbr::bindings {

using PointerEvent = std::shared_ptr<kiln::ui::PointerEventData>;

/// The event behind a handle; a nil handle is a null reference, which the call reports.
inline kiln::ui::PointerEventData& PointerOf(const PointerEvent& data) {
    if (!data) throw kiln::NullReference("a pointer event is needed");
    return *data;
}

/// A pointer handler of `T` as a method that the scripts call with a pointer event.
template <class T, void (T::*Handler)(kiln::ui::PointerEventData&)>
void HandlePointer(T& target, const PointerEvent& data) {
    (target.*Handler)(PointerOf(data));
}

}  // namespace hbr::bindings
