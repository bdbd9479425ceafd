// The light map tables over a real VM: a script blends two light maps, reads the scene's first light
// map and the default path.

#include <gtest/gtest.h>

#include "bindings/scene/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/render/assets.h"
#include "kiln/render/lightmap.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"
#include "scene/misc/lightmap_ctrl.h"
#include "scene/register_types.h"
#include "script_fixture.h"

namespace hbr::test {
namespace {

// Adds the render and scene types and the light map tables to the fixture's VM, so a chunk can
// work on components created in C++.
class LightmapBindings : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        kiln::RegisterRenderTypes();
        RegisterSceneTypes();
        bindings::BindKiln(L);
        // The three reg functions share one signature, so their pointers can be listed and called
        // in turn on the same VM.
        for (auto reg : {&bindings::Lua_BlendLightmap::reg, &bindings::Lua_hbr_LightmapUtils::reg,
                         &bindings::Lua_DefaultLightmapPath::reg})
            reg(L);
    }
};

TEST_F(LightmapBindings, AScriptBlendsLightMapsAndReadsTheDefaults) {
    auto* map = new kiln::Sceno("Map");
    auto* blend = map->AddComponent<BlendLightmap>();
    map->AddComponent<DefaultLightmapPath>()->DefaultPath = "lightmaps/day";
    // This reference keeps the texture alive while the checks compare raw pointers.
    kiln::Ref<kiln::Texture2D> day = kiln::New<kiln::Texture2D>(1, 1);
    Global("blend", blend);
    Global("paths", map->GetComponent<DefaultLightmapPath>());
    // This has to run before SetLightmaps, as it checks the answer for a scene without light maps.
    EXPECT_EQ(Run("return hbr.LightmapUtils.GetDefaultLightmap()"), "nil");
    kiln::LightmapSettings::SetLightmaps({{day}});
    // The texture goes into both slots, so only the names tell them apart. day stays a script
    // global for the next chunk to compare with.
    Run("day = hbr.LightmapUtils.GetDefaultLightmap() blend:SetLightmap0('day', day) "
        "blend:SetLightmap1('night', day) blend:SetLightmapBlend(0.25)");
    EXPECT_EQ(blend->lightmap0.Raw(), day.Raw());
    // The blend reaches shaders as a global value, not through a material. 0.25 is exact in
    // binary, so equality holds.
    EXPECT_EQ(kiln::Shader::GetGlobalFloat("_LightBlend"), 0.25f);
    EXPECT_EQ(Run("return blend.lightmap0Name, blend.lightmap1Name, blend.blend, blend.lightmap1 == day, "
                  "paths.DefaultPath"),
              "day night 0.25 true lightmaps/day");
    EXPECT_NE(Run("return hbr.LightmapUtils()"), "nil") << "the utilities have a constructor";
}

}  // namespace
}  // namespace hbr::test
