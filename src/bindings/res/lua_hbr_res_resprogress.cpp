/*
 * Binds five member functions of the loading screen's component as methods, so scripts need an
 * instance, which ResMgr's progressUI property can supply; the type is finished with
 * ScriptComponent as its base.
 */
#include "bindings/core/type.h"
#include "bindings/res/registrations.h"
#include "boot/res_progress.h"
#include "kiln/text/font.h"

namespace hbr::bindings {

void Lua_hbr_res_ResProgress::reg(lua_State* L) {
    Type<res::ResProgress>(L, "hbr.res.ResProgress")
        .Method<&res::ResProgress::SetProgress>("SetProgress")
        .Method<&res::ResProgress::_SetProgress>("_SetProgress")
        .Method<&res::ResProgress::SetTipsContent>("SetTipsContent")
        .Method<&res::ResProgress::ApplyFont>("ApplyFont")
        .Method<&res::ResProgress::SetEnable>("SetEnable")
        .Finish<kiln::ScriptComponent>();
}

}  // namespace hbr::bindings
