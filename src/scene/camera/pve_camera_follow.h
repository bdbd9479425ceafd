#pragma once
// A plain follow camera for the object named "Player": it looks down on the player at a fixed slant from
// a fixed distance, keeps its own yaw, and glides after the player with a critically damped spring.
// Positions are local to the two objects' parents, which are expected to be the same.

#include <cstdint>

#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "kiln/core/transform.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"

namespace hbr {

class PVECameraFollow : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<PVECameraFollow>& type);

    std::int32_t DefaultSlantAngle = 45;  ///< Degrees of pitch.
    float DefaultDistance = 20;
    kiln::Vector3 DefaultVOPOffset{0};  ///< Added to the look-at point, turned with the camera's yaw.
    float DefaultFarClipPlane = 110;    ///< Held to 100 to 200 when it starts.
    kiln::Vector3 initOffset{-19.8f, 27, 18.7f};
    float cameraPreview = 0;         ///< Look-ahead along the player's forward direction.
    float cameraSmoothTime = 0.01f;  ///< Seconds.
    kiln::Vector3 cameraTargetPos{0};
    kiln::Ref<kiln::Transform> playerTransform;
    kiln::Ref<kiln::Transform> mainCameraTransform;
    kiln::Vector3 velocity{0};

    /// The orbit offset from the player: (0, 0, DefaultDistance) turned by pitch -DefaultSlantAngle and
    /// yaw (own local yaw - 180).
    kiln::Vector3 GetOffset() const;

private:
    void Start() override;
    void Update() override;
    /// Pitch DefaultSlantAngle, the current local yaw, no roll.
    void Level();
};

}  // namespace hbr
