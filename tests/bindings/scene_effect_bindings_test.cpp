/*
 * Runs scripts against the effect tables and checks both what the scripts see and what changes in
 * the C++ objects. One test follows a placeholder from creation through release to reuse; the
 * other builds a character with one renderer and drives its material manager and a hit flash.
 * Script variables are globals, so a later Run works on the objects an earlier one made, and the
 * order of the calls matters.
 */
#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "bindings/scene/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/render/assets.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "scene/effects/effect_proxy.h"
#include "scene/effects/flash_effects.h"
#include "scene/register_types.h"
#include "vm_fixture.h"

namespace {

class SceneEffectBindingsTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        kiln::RegisterRenderTypes();
        hbr::RegisterSceneTypes();
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::Lua_KilnEngine_ScriptComponent::reg(L);
        hbr::bindings::Lua_hbr_EffectProxy::reg(L);
        hbr::bindings::Lua_hbr_R5MaterialEffectMgr::reg(L);
        hbr::bindings::Lua_hbr_R5BaTiEffect::reg(L);
        hbr::bindings::Lua_hbr_R5HitEffect::reg(L);
        hbr::bindings::Lua_hbr_KilnLib::reg(L);
    }
};

TEST_F(SceneEffectBindingsTest, ScriptsTakeAndGiveBackPlaceholders) {
    // Uids count upwards from one placeholder to the next, here 2 and then 3.
    EXPECT_EQ(Run("p = hbr.EffectProxy.Create(false, -1) c = p:GetComponent('EffectProxy') "
                  "return c:GetUId(), c:IsActive(), hbr.EffectProxy.Create(true, "
                  "2):GetComponent('EffectProxy'):GetUId()"),
              "2 true 3");
    // Freeing turns the placeholder inactive and resets its uid to -1, but the script's handle c
    // can still be used.
    EXPECT_EQ(Run("c:SetFXObj(KilnEngine.Sceno.Create('fx')) c:Free() return c:IsActive(), c:GetUId()"),
              "false -1");
    // The freed placeholder is handed out again, so the new one is the same object as p and not a
    // fresh one.
    EXPECT_EQ(Run("return hbr.EffectProxy.Create(false, 1) == p"), "true");
    EXPECT_EQ(Run("c:SetFXObj(nil) return 1"), "1");  // reported, not raised
    EXPECT_EQ(Run("hbr.EffectProxy.Clear() return 1"), "1");
}

TEST_F(SceneEffectBindingsTest, ScriptsDriveACharactersLook) {
    auto* role = new kiln::Sceno("Role");
    auto* body = new kiln::Sceno("Body");
    body->transform().SetParent(&role->transform());
    // The body gets a mesh and a material of its own, so that BindRender has a complete renderer
    // to find beneath the role.
    body->AddComponent<kiln::MeshFilter>()->SetSharedMesh(&kiln::Mesh::Builtin(kiln::PrimitiveType::Cube));
    auto* renderer = body->AddComponent<kiln::MeshRenderer>();
    renderer->SetSharedMaterial(kiln::New<kiln::Material>().Get());
    Global("role", role);
    // BindRender and Init come before the flash is set up, and ShowHit then enters the flash in
    // the manager's list, which is why the list holds one effect below.
    EXPECT_EQ(Run("m = role:GetOrAddComponent('R5MaterialEffectMgr') m:BindRender() m:Init(false, '', '') "
                  "hit = role:GetOrAddComponent('R5HitEffect') hit:Init('_Falloff_range', -2, 1, 1, 1) "
                  "hit:SetColor(true, '_RimColor', 1, 0, 0, 1) hit:ShowHit() "
                  "return m:IsReady(), hit.key, hit.lastTime, hit.colorKey, hit.targetColor.r"),
              "true _Falloff_range 1.0 _RimColor 1.0");
    auto* hit = role->GetComponent<hbr::R5HitEffect>();
    auto* manager = role->GetComponent<hbr::R5MaterialEffectMgr>();
    EXPECT_EQ(manager->effects.size(), 1u);
    // StopEffect takes the flash out of the list again, so the manager reports no running effect.
    // The write to needTime goes straight to the C++ field.
    EXPECT_EQ(Run("hit.needTime = 0.5 m:StopEffect(hit) m:SetColor('_Tint', 0xff0000ff) return "
                  "m:IsInMaterialEffect()"),
              "false");
    EXPECT_EQ(hit->needTime, 0.5f);
    EXPECT_TRUE(manager->effects.empty());
    // The colour lands in the renderer's property block: the red byte ff becomes 1.
    EXPECT_NEAR(renderer->PropertyBlock().GetColor("_Tint").r, 1, 1e-6);
    // Material paths come as a string table; a missing one is warned of by name.
    EXPECT_EQ(Run("m:SetMatEffectWithSlot('k', 'Body', {'materials/none'}) m:OnDestroy() return 1"), "1");
    EXPECT_EQ(Logged("Error materialPath -----------------materials/none"), 1);
    // The flashes' declared parent has no registration: their handles reach only their own members.
    EXPECT_EQ(Run("return m.StopAllRoutines ~= nil, hit.Reset ~= nil, "
                  "(pcall(function() return hit.StopAllRoutines end))"),
              "true true false");
    // A material path that leads nowhere raises no error, and ending the effect afterwards is
    // harmless too.
    EXPECT_EQ(Run("hbr.KilnLib.BeginImgEffect('materials/none') hbr.KilnLib.EndImgEffect() return 1"), "1");
}

}  // namespace
