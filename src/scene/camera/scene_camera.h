#pragma once
// Helpers for the scene camera.
//
// SceneCamRenderScaler and SceneCameraBliter are a pair for drawing the scene at a reduced resolution:
// the scaler holds the reduced picture, and the bliter, on the main camera's child "Blt Camera", copies it
// to the screen in place of what its own camera drew. Until a scaler serves with a picture, the bliter
// passes its camera's picture through unchanged.
//
// SceneCameraBlockRect is a rectangle on the ground, turned with its object's yaw, that can clamp a
// position into itself.

#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/render/camera.h"
#include "kiln/render/texture.h"

namespace hbr {

class SceneCamRenderScaler : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<SceneCamRenderScaler>& type);

    /// The scaler that serves; none until one is set.
    static SceneCamRenderScaler* Instance();
    static void SetInstance(SceneCamRenderScaler* scaler);
    /// The scene at the reduced resolution.
    kiln::Ref<kiln::RenderTexture> sceneCameTarget;

private:
    /// Switches itself off: it only holds the picture.
    void Awake() override;
};

class SceneCameraBliter : public kiln::ImageEffect {
public:
    static void Describe(kiln::TypeBuilder<SceneCameraBliter>& type);

    void OnRenderImage(kiln::RenderTexture& source, kiln::RenderTexture* destination) override;

private:
    /// Deactivates its own object: the bliter's camera waits until it is switched on.
    void Awake() override;
};

class SceneCameraBlockRect : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<SceneCameraBlockRect>& type);

    kiln::Vector2 Size{0};                     ///< Extent along the object's own x and z.
    kiln::Quaternion Rotation{1, 0, 0, 0};     ///< Turns by minus the object's yaw.
    kiln::Quaternion InvRotation{1, 0, 0, 0};  ///< Turns by plus the object's yaw.
    kiln::Vector2 LeftBottom{0};               ///< Corners in the turned frame: x and z.
    kiln::Vector2 RightTop{0};

    /// The rectangle from the object's placement now.
    void Refresh();
    /// `position` with its x and z clamped into the rectangle; y is kept.
    kiln::Vector3 Clamp(kiln::Vector3 position) const;

private:
    void Awake() override { Refresh(); }
};

}  // namespace hbr
