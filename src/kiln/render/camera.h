#pragma once
// Cameras: what is drawn, from where, into which part of which target.
//
// Screen points are in pixels of the camera's target from its bottom-left corner, with z the distance in
// world units in front of the camera; viewport points are the same from 0 to 1 across the camera's rect.

#include <cstdint>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/math/ray.h"

namespace kiln {

class Camera;
class RenderTexture;
class Renderer;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

/// What a camera draws besides the picture, as flags.
struct DepthTextureMode {
    static constexpr std::uint32_t None = 0;
    /// The scene's depth, for the camera's image effects: while they run, the global texture
    /// "_CameraDepthTexture" holds it (0 near to 1 far) and "_CameraDepthParams" is (near, far,
    /// 1 for an orthographic camera else 0, 0).
    static constexpr std::uint32_t Depth = 1;
};

/// A component on a camera's object that processes the drawn picture: it gets what the camera drew
/// and writes its result to `destination` (the next effect's source, the camera's target, or the screen
/// when null), usually by Graphics::Blit. Effects run in the order of the object's components. An effect
/// may run routines, to wait for the end of the frame after drawing or to check its switches each frame.
class ImageEffect : public ScriptComponent {
public:
    virtual void OnRenderImage(RenderTexture& source, RenderTexture* destination) = 0;
};

/// A component on a camera's object that is told once the camera has drawn and its image effects have
/// run, with the camera's target bound (the screen for a camera without one).
class CameraPostRender : public ScriptComponent {
public:
    virtual void OnPostRender() = 0;
};

/// A component on a renderer's object that is told when a camera is about to draw that object: the
/// renderer is enabled, its layer is in the camera's culling mask and its bounds are in view. The call
/// comes before the camera gathers what it draws, so the object may still turn or move. A derived type
/// that overrides OnEnable or OnDisable calls these.
class RenderObjectListener : public ScriptComponent {
public:
    ~RenderObjectListener() override;
    void OnEnable() override;
    void OnDisable() override;
    virtual void OnWillRenderObject(Camera& camera) = 0;

private:
    bool listed = false;
};

class Camera : public Behaviour {
public:
    static void Describe(TypeBuilder<Camera>& type);
    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;

    /// The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    /// The enabled cameras on active objects, in drawing order.
    static const std::vector<Camera*>& allCameras();
    static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

    float depth = 0;  ///< Cameras draw from low depth to high.
    /// Skybox is drawn as a solid colour: there is no sky.
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 0};
    std::uint32_t cullingMask = 0xffffffffu;
    /// Part of the target drawn into, from 0 to 1.
    Rect rect{0, 0, 1, 1};
    bool orthographic = false;
    float orthographicSize = 5;  ///< Half the view's height in world units.
    float fieldOfView = 60;      ///< Vertical, in degrees.
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Ref<RenderTexture> targetTexture;
    std::uint32_t depthTextureMode = DepthTextureMode::None;

    /// The camera's part of its target in pixels.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

    Vector3 WorldToScreenPoint(Vector3 position) const;
    Vector3 WorldToViewportPoint(Vector3 position) const;
    Vector3 ScreenToWorldPoint(Vector3 position) const;
    Vector3 ViewportToWorldPoint(Vector3 position) const;
    Vector3 ScreenToViewportPoint(Vector3 position) const;
    Vector3 ViewportToScreenPoint(Vector3 position) const;
    /// From the near plane through the point.
    Ray ScreenPointToRay(Vector3 position) const;
    Ray ViewportPointToRay(Vector3 position) const;

    /// Draws what this camera sees into its target now.
    void Render();
    /// Takes every setting of `other` (the fields above, the target included); not its pose.
    void CopyFrom(const Camera& other);

private:
    friend class Graphics;
    /// Size of the target in pixels.
    Vector2 TargetSize() const;
    void DrawScene(RenderTexture* target);
    /// Draws into a temporary and passes the picture through the image effects into `target`.
    void DrawThroughEffects(RenderTexture* target);
    bool listed = false;
};

}  // namespace kiln
