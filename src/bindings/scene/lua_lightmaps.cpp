// Light maps for the scripts: the blend between two light maps (BlendLightmap), the scene's first
// light map (hbr.LightmapUtils.GetDefaultLightmap) and the default light map path (DefaultLightmapPath).

#include "bindings/core/type.h"
#include "bindings/scene/registrations.h"
#include "scene/misc/lightmap_ctrl.h"

namespace hbr::bindings {

void Lua_BlendLightmap::reg(lua_State* L) {
    Type<BlendLightmap>(L, "BlendLightmap")
        .Method<&BlendLightmap::SetLightmap0>("SetLightmap0")
        .Method<&BlendLightmap::SetLightmap1>("SetLightmap1")
        .Method<&BlendLightmap::SetLightmapBlend>("SetLightmapBlend")
        .Property<&BlendLightmap::blend>("blend")
        .Property<&BlendLightmap::lightmap0Name>("lightmap0Name")
        .Property<&BlendLightmap::lightmap1Name>("lightmap1Name")
        .Property<&BlendLightmap::lightmap0>("lightmap0")
        .Property<&BlendLightmap::lightmap1>("lightmap1")
        .Finish<kiln::ScriptComponent>();
}

void Lua_hbr_LightmapUtils::reg(lua_State* L) {
    Type<LightmapUtils>(L, "hbr.LightmapUtils")
        .Static<&LightmapUtils::GetDefaultLightmap>("GetDefaultLightmap")
        .Finish(Constructor::Default);
}

void Lua_DefaultLightmapPath::reg(lua_State* L) {
    Type<DefaultLightmapPath>(L, "DefaultLightmapPath")
        .Property<&DefaultLightmapPath::DefaultPath>("DefaultPath")
        .Finish<kiln::ScriptComponent>();
}

}  // namespace hbr::bindings
