#include "ui/register_types.h"

#include "kiln/core/type.h"
#include "ui/pointer/long_tap.h"
#include "ui/pointer/ui_drag_handle.h"

namespace hbr {

void RegisterUiTypes() {
    kiln::Types::Register<LongTap, kiln::Behaviour>();
    kiln::Types::Register<UIDragHandle, kiln::ScriptComponent>();
}

}  // namespace hbr
