// KilnEngine.Physics, KilnEngine.RaycastHit, KilnEngine.Collider and KilnEngine.CharacterController:
// ray casts for the scripts, hits as value handles that hold a copy, and the colliders' settings.

#include <cmath>
#include <memory>
#include <optional>
#include <tuple>

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/physics/physics.h"

namespace hbr::bindings {
namespace {

using kiln::Physics;
using kiln::RaycastHit;
using kiln::Vector3;
using Hit = std::optional<std::shared_ptr<RaycastHit>>;

Vector3 Read(const std::shared_ptr<Vector3>& vector) {
    return vector ? *vector : Vector3(0);
}

Hit Cast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
    auto hit = std::make_shared<RaycastHit>();
    if (!Physics::Raycast(origin, direction, *hit, maxDistance, layerMask)) return std::nullopt;
    return hit;
}

Hit RaycastStartDir(std::shared_ptr<Vector3> origin, std::shared_ptr<Vector3> direction, float maxDistance,
                    int layerMask) {
    return Cast(Read(origin), Read(direction), maxDistance, layerMask);
}

/// From the first point towards the second, as far as the second.
Hit RaycastPos(float x1, float y1, float z1, float x2, float y2, float z2, int layerMask) {
    const Vector3 from(x1, y1, z1), along = Vector3(x2, y2, z2) - from;
    return Cast(from, along, std::sqrt(along.x * along.x + along.y * along.y + along.z * along.z), layerMask);
}

/// 1 when the segment is blocked, or when ground lies under its start within its length (from 100 up).
std::optional<int> RaycastStartEnd(float x1, float y1, float z1, float x2, float y2, float z2,
                                   int layerMask) {
    const Vector3 from(x1, y1, z1), along = Vector3(x2, y2, z2) - from;
    const float length = std::sqrt(along.x * along.x + along.y * along.y + along.z * along.z);
    if (Physics::Raycast(from, along, length, layerMask)) return 1;
    if (Physics::Raycast(from + Vector3(0, 100, 0), {0, -1, 0}, length, layerMask)) return 1;
    return std::nullopt;
}

std::shared_ptr<Vector3> Gravity() {
    return std::make_shared<Vector3>(Physics::gravity());
}
void SetGravity(std::shared_ptr<Vector3> value) {
    Physics::SetGravity(Read(value));
}

std::shared_ptr<Vector3> Point(RaycastHit& hit) {
    return std::make_shared<Vector3>(hit.point);
}
void SetPoint(RaycastHit& hit, std::shared_ptr<Vector3> value) {
    hit.point = Read(value);
}
std::shared_ptr<Vector3> Normal(RaycastHit& hit) {
    return std::make_shared<Vector3>(hit.normal);
}
void SetNormal(RaycastHit& hit, std::shared_ptr<Vector3> value) {
    hit.normal = Read(value);
}
float Distance(RaycastHit& hit) {
    return hit.distance;
}
kiln::Sceno* HitSceno(RaycastHit& hit) {
    kiln::Collider* collider = hit.collider.Raw();
    return collider ? collider->Owner() : nullptr;
}
kiln::Collider* HitCollider(RaycastHit& hit) {
    return hit.collider.Raw();
}
int HitLayer(RaycastHit& hit) {
    const kiln::Sceno* object = HitSceno(hit);
    return object ? object->layer() : 0;
}
std::tuple<float, float, float> GetPosition(RaycastHit& hit) {
    return {hit.point.x, hit.point.y, hit.point.z};
}

std::shared_ptr<Vector3> Velocity(kiln::CharacterController& controller) {
    return std::make_shared<Vector3>(controller.velocity());
}
int Flags(kiln::CharacterController& controller) {
    return controller.collisionFlags();
}
bool SimpleMove(kiln::CharacterController& controller, std::shared_ptr<Vector3> speed) {
    return controller.SimpleMove(Read(speed));
}

}  // namespace

void BindPhysics(lua_State* L) {
    Type<Physics>(L, "KilnEngine.Physics")
        .Static<&RaycastStartDir>("RaycastStartDir")
        .Static<&RaycastPos>("Raycast_pos")
        .Static<&RaycastStartEnd>("Raycast_start_end")
        .StaticProperty<&Gravity, &SetGravity>("gravity")
        .Finish();
    Type<RaycastHit>(L, "KilnEngine.RaycastHit")
        .Property<&Point, &SetPoint>("point")
        .Property<&Normal, &SetNormal>("normal")
        .ReadOnly<&Distance>("distance")
        .ReadOnly<&HitSceno>("transform")
        .ReadOnly<&HitSceno>("sceno")
        .ReadOnly<&HitCollider>("collider")
        .ReadOnly<&HitLayer>("layer")
        .Method<&GetPosition>("GetPosition")
        .Finish();
    Type<kiln::Collider>(L, "KilnEngine.Collider")
        .Property<&kiln::Collider::isTrigger, &kiln::Collider::SetIsTrigger>("isTrigger")
        .Finish<kiln::Behaviour>();
    Type<kiln::CharacterController>(L, "KilnEngine.CharacterController")
        .ReadOnly<&kiln::CharacterController::isGrounded>("isGrounded")
        .ReadOnly<&Velocity>("velocity")
        .ReadOnly<&Flags>("collisionFlags")
        .Property<&kiln::CharacterController::radius, &kiln::CharacterController::SetRadius>("radius")
        .Property<&kiln::CharacterController::height, &kiln::CharacterController::SetHeight>("height")
        .Property<&kiln::CharacterController::slopeLimit, &kiln::CharacterController::SetSlopeLimit>(
            "slopeLimit")
        .Property<&kiln::CharacterController::stepOffset, &kiln::CharacterController::SetStepOffset>(
            "stepOffset")
        .Property<&kiln::CharacterController::skinWidth, &kiln::CharacterController::SetSkinWidth>(
            "skinWidth")
        .Method<&SimpleMove>("SimpleMove")
        .Finish<kiln::Collider>();
}

}  // namespace hbr::bindings
