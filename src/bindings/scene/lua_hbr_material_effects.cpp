// hbr.R5MaterialEffectMgr, its two flashes and hbr.KilnLib.

#include "bindings/core/type.h"
#include "bindings/scene/registrations.h"
#include "scene/effects/flash_effects.h"
#include "scene/effects/img_effect.h"
#include "scene/effects/material_effect_mgr.h"

namespace hbr::bindings {

// Each entry binds a member by its address, with no adapter between, so a changed parameter list
// in the manager changes what the scripts must pass. A second overload of a bound name would make
// its address ambiguous and stop the build here.
void Lua_hbr_R5MaterialEffectMgr::reg(lua_State* L) {
    using M = R5MaterialEffectMgr;
    Type<M>(L, "hbr.R5MaterialEffectMgr")
        .Method<&M::IsReady>("IsReady")
        .Method<&M::BindRender>("BindRender")
        .Method<&M::Init>("Init")
        .Method<&M::Reset>("Reset")
        .Method<&M::ReInit>("ReInit")
        .Method<&M::SetColor>("SetColor")
        .Method<&M::SetFloat>("SetFloat")
        .Method<&M::SetMaterial>("SetMaterial")
        .Method<&M::SetAllMaterial>("SetAllMaterial")
        .Method<&M::SetMatEffect>("SetMatEffect")
        .Method<&M::SetMatEffectWithSlot>("SetMatEffectWithSlot")
        .Method<&M::SetColorParam>("SetColorParam")
        .Method<&M::FadeOut>("FadeOut")
        .Method<&M::Death>("Death")
        .Method<&M::ClearEffect>("ClearEffect")
        .Method<&M::StartEffect>("StartEffect")
        .Method<&M::StopEffect>("StopEffect")
        // The component's tear-down handler, under the engine's callback name.
        .Method<&M::OnDestroy>("OnDestroy")
        .Method<&M::ClearRes>("ClearRes")
        .Method<&M::ClearTmpRes>("ClearTmpRes")
        .Method<&M::IsInMaterialEffect>("IsInMaterialEffect")
        .Method<&M::ApplyUIMask>("ApplyUIMask")
        .Method<&M::ApplyXRayEffect>("ApplyXRayEffect")
        .Method<&M::RestoreXRayEffect>("RestoreXRayEffect")
        .Finish<kiln::ScriptComponent>();
}

// The parent named in Finish has no registration of its own, so nothing is inherited on the script
// side: a member that the scripts need has to be listed here, even one that both flashes share.
// Constructor::Default is requested for this plain effect object, unlike for the manager above,
// which is a component.
void Lua_hbr_R5BaTiEffect::reg(lua_State* L) {
    using E = R5BaTiEffect;
    Type<E>(L, "hbr.R5BaTiEffect")
        .Method<&E::Init>("Init")
        .Method<&E::SetColor>("SetColor")
        .Method<&E::ShowBaTi>("ShowBaTi")
        .Method<&E::Reset>("Reset")
        .Property<&E::key>("key")
        .Property<&E::targetValue>("targetValue")
        .Property<&E::needTime>("needTime")
        .Property<&E::recoverTime>("recoverTime")
        .Property<&E::changeColor>("changeColor")
        .Property<&E::colorKey>("colorKey")
        .Property<&E::targetColor>("targetColor")
        .Finish<R5MaterialEffect>(Constructor::Default);
}

// The list matches the other flash except for ShowHit in place of ShowBaTi and the additional
// lastTime. The two lists are separate, so a property added for both has to be added twice.
void Lua_hbr_R5HitEffect::reg(lua_State* L) {
    using E = R5HitEffect;
    Type<E>(L, "hbr.R5HitEffect")
        .Method<&E::Init>("Init")
        .Method<&E::SetColor>("SetColor")
        .Method<&E::ShowHit>("ShowHit")
        .Method<&E::Reset>("Reset")
        .Property<&E::key>("key")
        .Property<&E::targetValue>("targetValue")
        .Property<&E::needTime>("needTime")
        .Property<&E::recoverTime>("recoverTime")
        .Property<&E::lastTime>("lastTime")
        .Property<&E::changeColor>("changeColor")
        .Property<&E::colorKey>("colorKey")
        .Property<&E::targetColor>("targetColor")
        .Finish<R5MaterialEffect>(Constructor::Default);
}

// Both functions are static and Finish names neither a parent nor a constructor, so the type
// serves as a table of two functions. Begin and end are separate calls, and nothing in the binding
// pairs them for the script.
void Lua_hbr_KilnLib::reg(lua_State* L) {
    Type<KilnLib>(L, "hbr.KilnLib")
        .Static<&KilnLib::BeginImgEffect>("BeginImgEffect")
        .Static<&KilnLib::EndImgEffect>("EndImgEffect")
        .Finish();
}

}  // namespace hbr::bindings
