/*
 * Publishes light map values to shaders and copies light map settings onto renderers. The
 * BlendLightmap setters store a value in the component, then publish it under a fixed global name,
 * so instances share these globals and the last call wins.
 */
#include "scene/misc/lightmap_ctrl.h"

#include "kiln/core/sceno.h"
#include "kiln/render/lightmap.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"

namespace hbr {

void BlendLightmap::Describe(kiln::TypeBuilder<BlendLightmap>& type) {
    type.Field<&BlendLightmap::blend>("blend")
        .Field<&BlendLightmap::lightmap0Name>("lightmap0Name")
        .Field<&BlendLightmap::lightmap1Name>("lightmap1Name")
        .Field<&BlendLightmap::lightmap0>("lightmap0")
        .Field<&BlendLightmap::lightmap1>("lightmap1");
}

// The name is only stored beside the texture; nothing is looked up by it here.
void BlendLightmap::SetLightmap0(std::string name, kiln::Texture* map) {
    lightmap0Name = std::move(name);
    lightmap0 = map;
    kiln::Shader::SetGlobalTexture("_LightMap0", map);
}

void BlendLightmap::SetLightmap1(std::string name, kiln::Texture* map) {
    lightmap1Name = std::move(name);
    lightmap1 = map;
    kiln::Shader::SetGlobalTexture("_LightMap1", map);
}

void BlendLightmap::SetLightmapBlend(float v) {
    blend = v;
    kiln::Shader::SetGlobalFloat("_LightBlend", v);
}

void DefaultLightmapPath::Describe(kiln::TypeBuilder<DefaultLightmapPath>& type) {
    type.Field<&DefaultLightmapPath::DefaultPath>("DefaultPath");
}

kiln::Texture2D* LightmapUtils::GetDefaultLightmap() {
    const auto& maps = kiln::LightmapSettings::lightmaps();
    // Calling front() on an empty list is undefined, so the test must come first.
    return maps.empty() ? nullptr : maps.front().lightmapColor.Raw();
}

namespace Misc {

void LightMapInfo::Describe(kiln::TypeBuilder<LightMapInfo>& type) {
    type.Field<&LightMapInfo::lightMapIndex>("lightMapIndex")
        .Field<&LightMapInfo::lightMapOffset>("lightMapOffset");
}

void LightMapInfo::Start() {
    for (kiln::Renderer* renderer : sceno().GetComponentsInChildren<kiln::Renderer>()) {
        renderer->lightmapIndex = lightMapIndex;
        // With (0.5, 0.5, 0.5, 0), for instance, the coordinate (1, 1) lands at (1, 0.5) in the
        // map.
        renderer->lightmapScaleOffset = lightMapOffset;
    }
    // The loop runs this once, so renderers added to the subtree later are not changed.
    kiln::Destroy(this, 0);
}

}  // namespace Misc
}  // namespace hbr
