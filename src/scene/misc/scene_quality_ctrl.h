#pragma once
// Scene objects that only show at a good enough picture quality, and the global values that make the
// map's grass wave.

#include <cstdint>

#include "kiln/core/component.h"
#include "kiln/core/transform.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"

namespace hbr {

/// Removes its object, once, as it wakes, when the picture quality is below `hideQualityLevel`; later
/// changes of the quality do not reach it.
class SceneQualityCtrl : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<SceneQualityCtrl>& type);

    void OnQualityChange();

    std::int32_t hideQualityLevel = 2;
    std::int32_t curQualityLevel = -1;  ///< The quality last seen; -1 before waking.

private:
    void Awake() override;
};

namespace Misc {

/// With grass on, publishes every frame the follow camera's axes ("_P9CamRight", "_P9CamUp",
/// "_P9CamForward", w = 0) and the wave phases "_WaveAndDistance" for the grass shader. The phases x
/// and y grow with play time without wrapping.
class MeshTerrainCtrl : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<MeshTerrainCtrl>& type);

    bool HasGrass = false;
    float WavingSpeed = 5;
    float WavingSize = 10;
    float WavingMount = 1;
    kiln::Vector4 P9WavingParams{12, 3.6f, 1, 1};
    kiln::Ref<kiln::Transform> cam;  ///< The follow camera's placement, taken as the component starts.

private:
    void Start() override;
    void Update() override;
};

}  // namespace Misc
}  // namespace hbr
