/*
 * Registers the effect proxy for the scripts as a kiln::Behaviour: Create and Clear are called on
 * the type itself, while unloading, freeing and the end call go through a proxy's handle.
 */
#include "bindings/core/type.h"
#include "bindings/scene/registrations.h"
#include "scene/effects/effect_proxy.h"

namespace hbr::bindings {

void Lua_hbr_EffectProxy::reg(lua_State* L) {
    using P = EffectProxy;
    Type<P>(L, "hbr.EffectProxy")
        .Method<&P::Unload>("Unload")
        .Method<&P::Free>("Free")
        .Method<&P::IsActive>("IsActive")
        .Method<&P::GetUId>("GetUId")
        .Method<&P::OnEnd>("OnEnd")
        .Method<&P::SetFXObj>("SetFXObj")
        .Static<&P::Create>("Create")
        .Static<&P::Clear>("Clear")
        .Finish<kiln::Behaviour>();
}

}  // namespace hbr::bindings
