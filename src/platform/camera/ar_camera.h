#pragma once
// The augmented-reality view: a device camera's live picture on an object in front of a scene camera
// (ARCameraSetting), and an object that turns with the device (ARCameraGyro). Main thread only.

#include <cstdint>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "kiln/core/type.h"
#include "kiln/render/webcam_texture.h"

namespace kiln {
struct Gyroscope;
}

namespace hbr {

/// Shows one device camera's live picture on its object's renderer and, once the picture has a real
/// size, scales the object and sets the field of view of the camera above it so that the picture fills
/// the view. Without that camera (none on the device, or an index beyond the list) it stays idle.
class ARCameraSetting final : public kiln::ScriptComponent {
public:
    void StartWebCamera();
    void PauseWebCamera();
    void StopWebCamera();

    std::int32_t Camertype = 0;  ///< Index of the device camera in the system's list.
    std::int32_t CamerFPS = 30;
    std::int32_t CamerWidth = 1280;
    std::int32_t CamerHeight = 720;
    kiln::Ref<kiln::WebCamTexture> t;
    std::vector<kiln::WebCamDevice> mWebCamDevices;
    bool isNeedSetCamera = true;  ///< The fit of scale and field of view is still to be done.

    static void Describe(kiln::TypeBuilder<ARCameraSetting>& type);

private:
    void Start() override;
    void Update() override;
    void OnDisable() override { StopWebCamera(); }
    void Fit();
};

/// Turns its object with the device's gyroscope attitude.
class ARCameraGyro final : public kiln::ScriptComponent {
public:
    bool gyinfo = false;  ///< The device has a gyroscope.
    kiln::Gyroscope* go = nullptr;

private:
    void Start() override;
    void Update() override;
};

}  // namespace hbr
