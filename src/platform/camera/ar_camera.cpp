#include "platform/camera/ar_camera.h"

#include <cmath>
#include <string>

#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/input/input.h"
#include "kiln/math/math.h"
#include "kiln/render/camera.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"

namespace hbr {

void ARCameraSetting::Describe(kiln::TypeBuilder<ARCameraSetting>& type) {
    type.Field<&ARCameraSetting::Camertype>("Camertype")
        .Field<&ARCameraSetting::CamerFPS>("CamerFPS")
        .Field<&ARCameraSetting::CamerWidth>("CamerWidth")
        .Field<&ARCameraSetting::CamerHeight>("CamerHeight");
}

void ARCameraSetting::Start() {
    mWebCamDevices = kiln::WebCamTexture::devices();
    if (mWebCamDevices.empty()) return;
    if (Camertype < 0 || static_cast<std::size_t>(Camertype) >= mWebCamDevices.size()) {
        kiln::debug::Warning("ARCameraSetting: no camera " + std::to_string(Camertype) + " among the " +
                                 std::to_string(mWebCamDevices.size()) + "; the view stays idle",
                             this);
        return;
    }
    t = kiln::New<kiln::WebCamTexture>(mWebCamDevices[static_cast<std::size_t>(Camertype)].name);
    t->SetRequestedFPS(static_cast<float>(CamerFPS));
    t->SetRequestedHeight(CamerHeight);
    t->SetRequestedWidth(CamerWidth);
    kiln::Renderer* renderer = GetComponent<kiln::Renderer>();
    kiln::Material* material = renderer ? renderer->material() : nullptr;
    if (!material)
        throw kiln::NullReference("ARCameraSetting: no renderer with a material on " + sceno().Name());
    material->SetMainTexture(t.Raw());
    t->Play();
}

void ARCameraSetting::Update() {
    if (!t) return;
    if (isNeedSetCamera && t->width() > 200 && t->height() > 200) Fit();
    transform().SetLocalRotation(
        kiln::math::AngleAxis(static_cast<float>(t->videoRotationAngle()), {0, 0, 1}));
}

void ARCameraSetting::Fit() {
    const auto width = static_cast<float>(t->width());
    const auto height = static_cast<float>(t->height());
    transform().SetLocalScale({width, t->videoVerticallyMirrored() ? -height : height, 1});
    // The picture stands at local z in front of the camera: this angle makes its height fill the view.
    if (kiln::Camera* camera = sceno().GetComponentInParent<kiln::Camera>()) {
        const float z = transform().localPosition().z;
        camera->fieldOfView = 2 * std::atan((height * 0.5f) / z) * 57.29578f - 1;
    } else {
        kiln::debug::Warning("ARCameraSetting: no camera above " + sceno().Name() + " to fit", this);
    }
    isNeedSetCamera = false;
}

void ARCameraSetting::StartWebCamera() {
    if (!t) return;
    t->Play();
    isNeedSetCamera = true;
}

void ARCameraSetting::PauseWebCamera() {
    if (t && t->isPlaying()) t->Pause();
}

void ARCameraSetting::StopWebCamera() {
    if (t) t->Stop();
}

void ARCameraGyro::Start() {
    gyinfo = kiln::Input::supportsGyroscope();
    go = &kiln::Input::gyro();
    go->enabled = true;
}

void ARCameraGyro::Update() {
    if (!gyinfo) return;
    const kiln::Vector3 angles = kiln::math::EulerAngles(go->attitude);
    transform().SetEulerAngles({-angles.x, -angles.y, angles.z});
    transform().Rotate({90, 0, 0}, kiln::Transform::Space::World);
}

}  // namespace hbr
