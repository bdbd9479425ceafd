#pragma once
// A blob shadow that stays on the ground under its host. It follows after the frame's moves, and only
// looks for the ground again once the host has moved more than 0.2 units since it last did, so a host
// standing still costs no ray casts.

#include <cstdint>

#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "kiln/core/transform.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"

namespace hbr {

class ShadowCtrl : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<ShadowCtrl>& type);

    /// Where the ray toward the ground starts, above the host.
    static constexpr kiln::Vector3 RayCastDist{0, 100, 0};

    kiln::Ref<kiln::Transform> host;  ///< Followed; set in the scene.
    kiln::Ref<kiln::Transform> self;  ///< Own placement, taken when it starts.
    float yOffset = 0.1f;             ///< World units above the ground; avoids z-fighting.
    std::int32_t landLayer = 256;     ///< Layer mask of the ground: layer 8 alone.
    float posY = 0;                   ///< The last ground height.
    kiln::Vector3 curPos{0};          ///< Where the host stood at the last follow.

private:
    void Start() override;
    void LateUpdate() override;
};

}  // namespace hbr
