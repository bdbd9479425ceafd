/*
 * Each late update compares the host's position with the one last followed and, past the
 * threshold, casts a ray down to place the shadow.
 */
#include "scene/behaviours/shadow_ctrl.h"

#include <glm/gtx/norm.hpp>

#include "kiln/physics/physics.h"

namespace hbr {

namespace {

constexpr float followDistanceSquared = 0.04f;  ///< 0.2 units.
constexpr float rayLength = 150;

}  // namespace

void ShadowCtrl::Describe(kiln::TypeBuilder<ShadowCtrl>& type) {
    type.Field<&ShadowCtrl::host>("host")
        .Field<&ShadowCtrl::yOffset>("yOffset")
        .Field<&ShadowCtrl::landLayer>("landLayer");
}

void ShadowCtrl::Start() {
    self = kiln::Ref<kiln::Transform>(&transform());
}

void ShadowCtrl::LateUpdate() {
    const kiln::Transform* followed = host.Raw();
    if (!followed) return;
    const kiln::Vector3 p = followed->position();
    posY = p.y;
    if (!(glm::distance2(p, curPos) > followDistanceSquared)) return;
    kiln::RaycastHit hit;
    // A host at y = 10 is probed from 110 down to -40; on a miss posY keeps the host's own height
    // set above.
    if (kiln::Physics::Raycast(p + RayCastDist, {0, -1, 0}, hit, rayLength, landLayer)) posY = hit.point.y;
    transform().SetPosition({p.x, posY + yOffset, p.z});
    curPos = p;
}

}  // namespace hbr
