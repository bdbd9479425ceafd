// Underline for the scripts: its colour (also from an HTML colour text or four numbers), its
// thickness, and the mesh step itself.

#include <memory>

#include "bindings/core/type.h"
#include "bindings/ui/registrations.h"
#include "kiln/ui/vertex_helper.h"
#include "ui/effects/underline.h"

namespace hbr::bindings {
namespace {

void ModifyMesh(Underline& underline, std::shared_ptr<kiln::ui::VertexHelper> helper) {
    if (!helper) throw BindingError("a mesh vertex buffer is required");
    underline.ModifyMesh(*helper);
}

}  // namespace

void Lua_Underline::reg(lua_State* L) {
    Type<Underline>(L, "Underline")
        .Method<&Underline::SetHexColor>("SetHexColor")
        .Method<&Underline::SetFloatColor>("SetFloatColor")
        .Method<&ModifyMesh>("ModifyMesh")
        .Property<&Underline::UnderlineColor, &Underline::SetUnderlineColor>("UnderlineColor")
        .Property<&Underline::UnderlineWeight, &Underline::SetUnderlineWeight>("UnderlineWeight")
        .Finish<kiln::ui::BaseMeshEffect>(Constructor::Default);
}

}  // namespace hbr::bindings
