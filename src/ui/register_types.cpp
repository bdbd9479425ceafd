#include "ui/register_types.h"

#include "kiln/core/type.h"
#include "ui/pointer/long_tap.h"
#include "ui/pointer/pointer_handles.h"
#include "ui/pointer/scroll_behaviours.h"
#include "ui/pointer/ui_drag_handle.h"

namespace hbr {

void RegisterUiTypes() {
    kiln::Types::Register<LongTap, kiln::Behaviour>();
    kiln::Types::Register<UIDragHandle, kiln::ScriptComponent>();
    kiln::Types::Register<PointerDownHandle, kiln::ScriptComponent>();
    kiln::Types::Register<PointerUpHandle, kiln::ScriptComponent>();
    kiln::Types::Register<DragEventR5::DragEvent, kiln::ScriptComponent>();
    kiln::Types::Register<AllowScroll, kiln::ScriptComponent>();
    kiln::Types::Register<ScrollText, kiln::ScriptComponent>();
}

}  // namespace hbr
