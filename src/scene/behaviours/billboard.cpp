/*
 * Points the object against a camera's view direction, from Update for the set camera and from
 * OnWillRenderObject for the one about to draw, both through Face.
 */
#include "scene/behaviours/billboard.h"

#include <glm/gtx/norm.hpp>

#include "kiln/core/transform.h"

namespace hbr {

void Billboard::Describe(kiln::TypeBuilder<Billboard>& type) {
    type.Field<&Billboard::axis>("axis").Field<&Billboard::cam>("cam");
}

kiln::Vector3 Billboard::GetAxis(Axis refAxis, const kiln::Camera& camera) {
    kiln::Vector3 f = camera.transform().forward();
    if (refAxis == Axis::up) f.y = 0;
    // Flattening shortens the vector, so it is normalised again: forward (0, -0.6, 0.8) becomes
    // (0, 0, 0.8) and gives (0, 0, -1).
    const float length = glm::length(f);
    return length > 1e-6f ? -f / length : kiln::Vector3(0);
}

void Billboard::Face(const kiln::Camera& camera) {
    const kiln::Vector3 facing = GetAxis(axis, camera);
    if (glm::length2(facing) == 0) return;
    transform().SetForward(facing);
}

void Billboard::Update() {
    if (const kiln::Camera* camera = cam.Raw()) Face(*camera);
}

void Billboard::OnWillRenderObject(kiln::Camera& camera) {
    Face(camera);
}

}  // namespace hbr
