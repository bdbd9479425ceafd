#pragma once
// Light maps: pictures of the light baked into still scenery. A renderer with a light map index draws
// with that light map, read at its second texture coordinates under its light map scale and offset
// (xy scale, zw offset); shaders that declare the keyword LIGHTMAP_ON get it defined for such draws
// and read the map as kiln_Lightmap, the scale and offset as kiln_LightmapST. A light map's colour
// multiplies the surface colour: white is full light, black none.
//
// A scene file carries its light maps among its settings:
//   "settings": [ { "type": "Lightmaps", "lightmaps": [ { "asset": "maps/ground.png" }, ... ] } ]
// Loading the scene appends its light maps to the settings, and the renderers of that scene have their
// indices moved on past the light maps already there; when a single load takes the scene away, every
// light map goes with it.

#include <cstdint>
#include <vector>

#include "kiln/core/object.h"
#include "kiln/core/scene.h"
#include "kiln/core/type.h"

namespace kiln {

class Texture2D;

/// One light map.
struct LightmapData {
    Ref<Texture2D> lightmapColor;
};

class LightmapSettings {
public:
    static const std::vector<LightmapData>& lightmaps();
    static void SetLightmaps(std::vector<LightmapData> value);
    /// The colour texture of light map `index`; null for an index out of range or a map without one.
    static Texture2D* Color(std::int32_t index);
};

/// The light maps a scene file carries (see above).
class SceneLightmaps : public SceneSettings {
public:
    static void Describe(TypeBuilder<SceneLightmaps>& type);
    void Apply(const Scene& scene, LoadSceneMode mode) override;
    void Remove() override;

    std::vector<Ref<Texture2D>> lightmaps;
};

}  // namespace kiln
