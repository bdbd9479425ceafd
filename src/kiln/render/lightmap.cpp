/*
 * Keeps one list of light maps in the render state: loading a scene appends that scene's maps and
 * shifts its renderers' indices to match, and Color turns an index back into a texture. Color and
 * Remove only peek at the state, so without one they return null or do nothing.
 */
#include "kiln/render/lightmap.h"

#include "kiln/core/sceno.h"
#include "kiln/render/render_state.h"
#include "kiln/render/renderer.h"
#include "kiln/render/texture.h"

namespace kiln {

const std::vector<LightmapData>& LightmapSettings::lightmaps() {
    return RenderState::Get().lightmaps;
}

void LightmapSettings::SetLightmaps(std::vector<LightmapData> value) {
    RenderState::Get().lightmaps = std::move(value);
}

Texture2D* LightmapSettings::Color(std::int32_t index) {
    const RenderState* state = RenderState::Peek();
    if (!state || index < 0 || static_cast<std::size_t>(index) >= state->lightmaps.size()) return nullptr;
    return state->lightmaps[static_cast<std::size_t>(index)].lightmapColor.Raw();
}

void SceneLightmaps::Describe(TypeBuilder<SceneLightmaps>& type) {
    type.Field<&SceneLightmaps::lightmaps>("lightmaps");
}

void SceneLightmaps::Apply(const Scene& scene, LoadSceneMode) {
    std::vector<LightmapData>& all = RenderState::Get().lightmaps;
    // Taken before the append below. With 3 maps already present, a renderer's index 1 becomes 4,
    // while a negative index, which selects no map, stays as it is.
    const auto offset = static_cast<std::int32_t>(all.size());
    for (const Ref<Texture2D>& map : lightmaps) all.push_back({map});
    // The scene's indices count from its own first map.
    if (offset > 0)
        for (Sceno* root : scene.roots)
            for (Renderer* renderer : root->GetComponentsInChildren<Renderer>(true))
                if (renderer->lightmapIndex >= 0) renderer->lightmapIndex += offset;
}

void SceneLightmaps::Remove() {
    if (RenderState* state = RenderState::Peek()) state->lightmaps.clear();
}

}  // namespace kiln
