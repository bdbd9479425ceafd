// KilnEngine.UI.BaseMeshEffect: the base of the components that change a UI graphic's mesh, which the
// system's own text effects name as their parent.

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/ui/graphic.h"

namespace hbr::bindings {

void BindMeshEffects(lua_State* L) {
    Type<kiln::ui::BaseMeshEffect>(L, "KilnEngine.UI.BaseMeshEffect").Finish<kiln::Behaviour>();
}

}  // namespace hbr::bindings
