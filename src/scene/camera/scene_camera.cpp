/*
 * Shows a reduced-resolution picture in place of a camera's own, and clamps positions into a
 * turned ground rectangle. The bliter looks up the registered scaler for each image and falls back
 * to its source when there is no scaler or no picture. The rectangle keeps its corners in a frame
 * turned by minus its yaw, so Clamp can compare plain x and z there and turn the result back.
 */
#include "scene/camera/scene_camera.h"

#include <algorithm>

#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/core/transform.h"
#include "kiln/render/graphics.h"

namespace hbr {

namespace {

struct ScalerSlot {
    kiln::Ref<SceneCamRenderScaler> instance;
};

}  // namespace

SceneCamRenderScaler* SceneCamRenderScaler::Instance() {
    const ScalerSlot* slot = kiln::ProcessState<ScalerSlot>::Peek();
    return slot ? slot->instance.Raw() : nullptr;
}

void SceneCamRenderScaler::SetInstance(SceneCamRenderScaler* scaler) {
    kiln::ProcessState<ScalerSlot>::Get().instance = kiln::Ref<SceneCamRenderScaler>(scaler);
}

void SceneCamRenderScaler::Describe(kiln::TypeBuilder<SceneCamRenderScaler>& type) {
    type.Field<&SceneCamRenderScaler::sceneCameTarget>("sceneCameTarget");
}

void SceneCamRenderScaler::Awake() {
    // A switched-off scaler can still serve, because the bliter checks the reference and the
    // picture, not whether the scaler is enabled.
    SetEnabled(false);
}

void SceneCameraBliter::Describe(kiln::TypeBuilder<SceneCameraBliter>&) {}

void SceneCameraBliter::Awake() {
    sceno().SetActive(false);
}

void SceneCameraBliter::OnRenderImage(kiln::RenderTexture& source, kiln::RenderTexture* destination) {
    SceneCamRenderScaler* scaler = SceneCamRenderScaler::Instance();
    kiln::RenderTexture* reduced = scaler ? scaler->sceneCameTarget.Raw() : nullptr;
    if (!reduced) {
        kiln::Graphics::Blit(&source, destination);
        return;
    }
    reduced->SetFilterMode(kiln::FilterMode::Bilinear);
    kiln::Graphics::Blit(reduced, destination);
}

void SceneCameraBlockRect::Describe(kiln::TypeBuilder<SceneCameraBlockRect>& type) {
    type.Field<&SceneCameraBlockRect::Size>("Size");
}

void SceneCameraBlockRect::Refresh() {
    const kiln::Transform& at = transform();
    const float yaw = at.eulerAngles().y;
    Rotation = kiln::math::AngleAxis(-yaw, {0, 1, 0});
    InvRotation = kiln::math::AngleAxis(yaw, {0, 1, 0});
    // For yaw 90, Size (10, 4) and a position of x 20, z 5, the turned centre is (-5, 20) and the
    // corners are (-10, 18) and (0, 22). They stay so until the next Refresh, even if the object
    // moves.
    const kiln::Vector3 p = Rotation * at.position();
    LeftBottom = {p.x - Size.x / 2, p.z - Size.y / 2};
    RightTop = {p.x + Size.x / 2, p.z + Size.y / 2};
}

kiln::Vector3 SceneCameraBlockRect::Clamp(kiln::Vector3 position) const {
    // With those corners, (30, 7, 5) turns to x -5, z 30; z is held to 22, and turning back gives
    // (22, 7, 5).
    kiln::Vector3 v = Rotation * kiln::Vector3(position.x, 0, position.z);
    // Written as max then min, so that a rectangle of negative size pins to one edge rather than failing.
    v.x = std::min(std::max(v.x, LeftBottom.x), RightTop.x);
    v.z = std::min(std::max(v.z, LeftBottom.y), RightTop.y);
    const kiln::Vector3 back = InvRotation * v;
    return {back.x, position.y, back.z};
}

}  // namespace hbr
