#pragma once
// Light maps in map scenes: the blend between two light maps that the scenery's blend shader reads as
// global values, light map settings handed to a subtree, and the scene's default light map and path
// for the scripts.

#include <cstdint>
#include <string>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/render/texture.h"

namespace hbr {

/// Publishes two light maps and the blend between them as the global values "_LightMap0",
/// "_LightMap1" and "_LightBlend". It does nothing by itself: only its operations publish, and writing
/// its fields directly publishes nothing.
class BlendLightmap : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<BlendLightmap>& type);

    void SetLightmap0(std::string name, kiln::Texture* map);
    void SetLightmap1(std::string name, kiln::Texture* map);
    /// 0 shows the first light map, 1 the second.
    void SetLightmapBlend(float v);

    float blend = 0;
    std::string lightmap0Name;
    std::string lightmap1Name;
    kiln::Ref<kiln::Texture> lightmap0;
    kiln::Ref<kiln::Texture> lightmap1;
};

/// A light map path that the scripts read.
class DefaultLightmapPath : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<DefaultLightmapPath>& type);

    std::string DefaultPath;
};

class LightmapUtils {
public:
    /// The colour texture of the scene's first light map; null when the scene has none.
    static kiln::Texture2D* GetDefaultLightmap();
};

namespace Misc {

/// Gives the renderers of its subtree one light map and part of it when it starts, then removes
/// itself (the component; the object stays). Renderers on inactive objects keep theirs.
class LightMapInfo : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<LightMapInfo>& type);

    std::int32_t lightMapIndex = 0;
    kiln::Vector4 lightMapOffset{1, 1, 0, 0};  ///< Scale x, scale y, offset x, offset y.

private:
    void Start() override;
};

}  // namespace Misc
}  // namespace hbr
