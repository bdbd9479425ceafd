// KilnEngine.Physics, KilnEngine.RaycastHit, KilnEngine.Collider and KilnEngine.CharacterController:
// ray casts for the scripts, the game's ground probes, hits as value handles that hold a copy, and the
// colliders' settings.
//
// The ground probes cast straight down from a point lifted above the one asked about, and remember the
// ground's normal from call to call, blended a tenth of the way towards each new one, so that a shadow
// or a tilted object turns smoothly over uneven ground. The remembered normals are shared by every
// caller in the process: one character's tilt carries into the next call for any other.

#include <cfloat>
#include <cmath>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "bindings/core/type.h"
#include "bindings/engine/components.h"
#include "bindings/engine/registrations.h"
#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/math/ray.h"
#include "kiln/physics/physics.h"

namespace hbr::bindings {
namespace {

using kiln::CharacterController;
using kiln::Collider;
using kiln::Physics;
using kiln::RaycastHit;
using kiln::Transform;
using kiln::Vector3;
/// A hit handle, or no result at all.
using Hit = Maybe<std::shared_ptr<RaycastHit>>;

constexpr Vector3 down{0, -1, 0};
/// How far a ground probe reaches down from its lifted origin.
constexpr float probeLength = 1000;
/// How far each probe pulls the remembered normal towards the ground's.
constexpr float normalBlend = 0.1f;

/// What the ground probes remember, one copy each for the height probe and the character move.
struct GroundProbes {
    /// GetLayerHeight's remembered normal and the lift of its probe's origin.
    struct {
        Vector3 lastNormal{0, 1, 0};
        Vector3 RayCastDist{0, 500, 0};
    } height;
    /// The character move's remembered normal, the lift of its probe, the shadow's offset from the
    /// ground point, and the layer mask of the ground (layer 8 alone).
    struct {
        Vector3 lastNormal{0, 1, 0};
        Vector3 RayCastDist{0, 100, 0};
        Vector3 ShadowOffset{0, 0.1f, 0.1f};
        int layer = 256;
    } move;
};

GroundProbes& Probes() {
    return kiln::ProcessState<GroundProbes>::Get();
}

Hit Cast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
    auto hit = std::make_shared<RaycastHit>();
    if (!Physics::Raycast(origin, direction, *hit, maxDistance, layerMask)) return std::nullopt;
    return hit;
}

Hit Raycast(std::shared_ptr<kiln::Ray> ray, float maxDistance, int layerMask) {
    if (!ray) throw kiln::NullReference("the ray is none");
    return Cast(ray->origin, ray->direction, maxDistance, layerMask);
}

Hit RaycastStartDir(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
    return Cast(origin, direction, maxDistance, layerMask);
}

/// From the first point towards the second, as far as the second.
Hit RaycastPos(float x1, float y1, float z1, float x2, float y2, float z2, int layerMask) {
    const Vector3 from(x1, y1, z1), along = Vector3(x2, y2, z2) - from;
    return Cast(from, along, glm::length(along), layerMask);
}

/// 1 when the segment is blocked, or when ground lies under its start within its length (from 100 up).
Maybe<int> RaycastStartEnd(float x1, float y1, float z1, float x2, float y2, float z2, int layerMask) {
    const Vector3 from(x1, y1, z1), along = Vector3(x2, y2, z2) - from;
    const float length = glm::length(along);
    if (Physics::Raycast(from, along, length, layerMask)) return 1;
    if (Physics::Raycast(from + Vector3(0, 100, 0), down, length, layerMask)) return 1;
    return std::nullopt;
}

/// The transform of the scene object given at `index`, when one is given there and it is live.
Transform* LiveTransformAt(const Varargs& rest, int i) {
    if (rest.Count() <= i) return nullptr;
    Transform* transform = Value<Transform*>::Read(rest.State(), rest.At(i));
    return transform && !transform->sceno().IsDestroying() ? transform : nullptr;
}

void TurnUpTo(Transform& transform, Vector3 up) {
    transform.SetRotation(kiln::math::FromToRotation({0, 1, 0}, up));
}

/// The ground height under (x, y, z) and whether there is ground; moves the optional shadow onto it and
/// tilts the shadow and the optional tilt object to the remembered normal.
std::tuple<float, bool> GetLayerHeight(float x, float y, float z, int layerMask, Varargs rest) {
    GroundProbes& probes = Probes();
    RaycastHit hit;
    const bool found =
        Physics::Raycast(Vector3(x, y, z) + probes.height.RayCastDist, down, hit, probeLength, layerMask);
    const float height = found ? hit.point.y : y;
    // A miss blends towards the zero vector: the normal keeps its direction and shrinks.
    const Vector3 ground = found ? hit.normal : Vector3(0);
    probes.height.lastNormal += (ground - probes.height.lastNormal) * normalBlend;
    if (Transform* shadow = LiveTransformAt(rest, 0)) {
        shadow->SetPosition({x, height + 0.1f, z});
        TurnUpTo(*shadow, probes.height.lastNormal);
    }
    if (Transform* tilt = LiveTransformAt(rest, 1)) TurnUpTo(*tilt, probes.height.lastNormal);
    return {height, found};
}

std::vector<std::shared_ptr<RaycastHit>> Boxed(std::vector<RaycastHit> hits) {
    std::vector<std::shared_ptr<RaycastHit>> boxed;
    boxed.reserve(hits.size());
    for (RaycastHit& hit : hits) boxed.push_back(std::make_shared<RaycastHit>(std::move(hit)));
    return boxed;
}
std::vector<std::shared_ptr<RaycastHit>> RaycastAll(Vector3 origin, Vector3 direction,
                                                    std::optional<float> maxDistance,
                                                    std::optional<int> layerMask) {
    return Boxed(Physics::RaycastAll(origin, direction, maxDistance.value_or(Physics::Infinity),
                                     layerMask.value_or(Physics::DefaultRaycastLayers)));
}
std::vector<std::shared_ptr<RaycastHit>> RaycastAllRay(std::shared_ptr<kiln::Ray> ray,
                                                       std::optional<float> maxDistance,
                                                       std::optional<int> layerMask) {
    if (!ray) throw kiln::NullReference("the ray is none");
    return RaycastAll(ray->origin, ray->direction, maxDistance, layerMask);
}

// ---- hits: setters change the handle's copy ----

Vector3 Point(RaycastHit& hit) {
    return hit.point;
}
void SetPoint(RaycastHit& hit, Vector3 value) {
    hit.point = value;
}
Vector3 Normal(RaycastHit& hit) {
    return hit.normal;
}
void SetNormal(RaycastHit& hit, Vector3 value) {
    hit.normal = value;
}
float Distance(RaycastHit& hit) {
    return hit.distance;
}
void SetDistance(RaycastHit& hit, float value) {
    hit.distance = value;
}
kiln::Sceno* HitSceno(RaycastHit& hit) {
    Collider* collider = hit.collider.Raw();
    return collider ? collider->Owner() : nullptr;
}
Collider* HitCollider(RaycastHit& hit) {
    return hit.collider.Raw();
}
kiln::Rigidbody* HitRigidbody(RaycastHit& hit) {
    return hit.collider ? hit.rigidbody() : nullptr;
}
int HitLayer(RaycastHit& hit) {
    const kiln::Sceno* object = HitSceno(hit);
    return object ? object->layer() : 0;
}
std::tuple<float, float, float> GetPosition(RaycastHit& hit) {
    return {hit.point.x, hit.point.y, hit.point.z};
}

// ---- colliders ----

/// The collider's members all take exactly their own arguments.
void NoMore(const Varargs& rest) {
    if (rest.Count() != 0) throw NoMatchedOverride();
}
kiln::Component* GetComponent(Collider& self, TypeArg type, Varargs rest) {
    NoMore(rest);
    return component::GetComponent(self, std::move(type));
}
kiln::Component* GetComponentInChildren(Collider& self, TypeArg type, Varargs rest) {
    NoMore(rest);
    return component::GetComponentInChildren(self, std::move(type));
}
kiln::Component* GetComponentInParent(Collider& self, TypeArg type, Varargs rest) {
    NoMore(rest);
    return component::GetComponentInParent(self, std::move(type));
}
std::vector<kiln::Component*> GetComponentsInChildren(Collider& self, TypeArg type,
                                                      std::optional<bool> includeInactive) {
    return component::GetComponentsInChildren(self, std::move(type), includeInactive);
}
std::vector<kiln::Component*> GetComponentsInParent(Collider& self, TypeArg type,
                                                    std::optional<bool> includeInactive) {
    return component::GetComponentsInParent(self, std::move(type), includeInactive);
}
bool CompareTag(Collider& self, std::string_view tag, Varargs rest) {
    NoMore(rest);
    return self.CompareTag(tag);
}
std::shared_ptr<kiln::Bounds> ColliderBounds(Collider& self) {
    return std::make_shared<kiln::Bounds>(self.bounds());
}
kiln::Rigidbody* AttachedRigidbody(Collider& self) {
    return self.attachedRigidbody();
}
/// The engine's form with its out-parameter: whether the ray meets this collider, and the hit.
std::tuple<bool, std::optional<std::shared_ptr<RaycastHit>>> ColliderRaycast(Collider& self,
                                                                             std::shared_ptr<kiln::Ray> ray,
                                                                             float maxDistance) {
    if (!ray) throw kiln::NullReference("the ray is none");
    auto hit = std::make_shared<RaycastHit>();
    if (!self.Raycast(*ray, *hit, maxDistance)) return {false, std::nullopt};
    return {true, hit};
}

// ---- character controllers ----

/// Moves by (dx, dy, dz) and keeps the controller on the ground of the probe's layer (see the file's
/// comment); with `follow`, a move that pushed the controller sideways more than a unit beyond the
/// step is undone and `follow` turns false. Answers the final place, the forward direction and follow.
std::tuple<float, float, float, float, float, float, bool> Move(CharacterController& self, float dx, float dy,
                                                                float dz, bool follow, Varargs rest) {
    GroundProbes& probes = Probes();
    Transform& transform = self.transform();
    const Vector3 start = transform.position();
    const Vector3 step(dx, dy, dz);
    if (glm::dot(step, step) > FLT_MIN) self.Move(step);
    Vector3 at = transform.position();
    float ground = at.y;
    if (follow &&
        (std::abs(at.x - start.x) - std::abs(dx) > 1 || std::abs(at.z - start.z) - std::abs(dz) > 1)) {
        transform.SetPosition(start);
        follow = false;
        at = transform.position();
    }
    float height = at.y;
    RaycastHit hit;
    if (Physics::Raycast(at + probes.move.RayCastDist, down, hit, probeLength, probes.move.layer)) {
        ground = hit.point.y;
        if (std::abs(ground - at.y) > 0.01f) {
            transform.SetPosition({at.x, ground, at.z});
            height = ground;
            Transform* shadow = LiveTransformAt(rest, 0);
            Transform* tilt = LiveTransformAt(rest, 1);
            probes.move.lastNormal += (hit.normal - probes.move.lastNormal) * normalBlend;
            if (shadow) {
                shadow->SetPosition(Vector3(at.x, ground, at.z) + probes.move.ShadowOffset);
                TurnUpTo(*shadow, probes.move.lastNormal);
            }
            if (tilt) TurnUpTo(*tilt, probes.move.lastNormal);
        }
    }
    // Never lower than the step asked for, unless the ground says so.
    const double floor = static_cast<double>(start.y) + static_cast<double>(dy);
    if (floor + 0.01 < static_cast<double>(height)) {
        transform.SetPosition({at.x, static_cast<float>(floor), at.z});
        height = static_cast<float>(floor);
    }
    const float final = std::max(height, ground);
    transform.SetPosition({at.x, final, at.z});
    const Vector3 forward = transform.forward();
    return {at.x, final, at.z, forward.x, forward.y, forward.z, follow};
}

float GetRadius(CharacterController& self) {
    return self.radius();
}
void SetRadius(CharacterController& self, float radius) {
    self.SetRadius(radius);
}
std::tuple<float, float, float> GetCenter(CharacterController& self) {
    const Vector3 center = self.center();
    return {center.x, center.y, center.z};
}
void SetCenter(CharacterController& self, float x, float y, float z) {
    self.SetCenter({x, y, z});
}

Vector3 Velocity(CharacterController& controller) {
    return controller.velocity();
}
int Flags(CharacterController& controller) {
    return controller.collisionFlags();
}
bool SimpleMove(CharacterController& controller, Vector3 speed) {
    return controller.SimpleMove(speed);
}
Vector3 Center(CharacterController& controller) {
    return controller.center();
}
void SetCenterValue(CharacterController& controller, Vector3 value) {
    controller.SetCenter(value);
}

Vector3 Gravity() {
    return Physics::gravity();
}
void SetGravity(Vector3 value) {
    Physics::SetGravity(value);
}

}  // namespace

void BindPhysics(lua_State* L) {
    Type<Physics>(L, "KilnEngine.Physics")
        .Static<&RaycastAll, &RaycastAllRay>("RaycastAll")
        .Static<&Raycast>("Raycast")
        .Static<&RaycastStartDir>("RaycastStartDir")
        .Static<&RaycastPos>("Raycast_pos")
        .Static<&RaycastStartEnd>("Raycast_start_end")
        .Static<&GetLayerHeight>("GetLayerHeight")
        .StaticProperty<&Gravity, &SetGravity>("gravity")
        .Finish();
    Type<RaycastHit>(L, "KilnEngine.RaycastHit")
        .Method<&GetPosition>("GetPosition")
        .Property<&Point, &SetPoint>("point")
        .Property<&Normal, &SetNormal>("normal")
        .ReadOnly<&HitSceno>("transform")
        .ReadOnly<&HitSceno>("sceno")
        .ReadOnly<&HitLayer>("layer")
        .Property<&Distance, &SetDistance>("distance")
        .ReadOnly<&HitCollider>("collider")
        .ReadOnly<&HitRigidbody>("rigidbody")
        .Finish(Constructor::Default);
    Type<Collider>(L, "KilnEngine.Collider")
        .Method<&ColliderRaycast>("Raycast")
        .Method<&CompareTag>("CompareTag")
        .Method<&GetComponent>("GetComponent")
        .Method<&GetComponentInChildren>("GetComponentInChildren")
        .Method<&GetComponentInParent>("GetComponentInParent")
        .Method<&GetComponentsInChildren>("GetComponentsInChildren")
        .Method<&GetComponentsInParent>("GetComponentsInParent")
        .Method<&component::GetComponents, &component::GetComponentsInto>("GetComponents")
        .Property<&kiln::Behaviour::enabled, &kiln::Behaviour::SetEnabled>("enabled")
        .ReadOnly<&component::ScenoOf>("transform")
        .ReadOnly<&component::ScenoOf>("sceno")
        .Property<&component::Tag, &component::SetTag>("tag")
        .ReadOnly<&ColliderBounds>("bounds")
        .Property<&Collider::isTrigger, &Collider::SetIsTrigger>("isTrigger")
        .ReadOnly<&AttachedRigidbody>("attachedRigidbody")
        .Finish<kiln::Component>();
    Type<CharacterController>(L, "KilnEngine.CharacterController")
        .Method<&SimpleMove>("SimpleMove")
        .Method<&Move>("Move")
        .Method<&GetRadius>("GetRadius")
        .Method<&SetRadius>("SetRadius")
        .Method<&GetCenter>("GetCenter")
        .Method<&SetCenter>("SetCenter")
        .ReadOnly<&CharacterController::isGrounded>("isGrounded")
        .ReadOnly<&Velocity>("velocity")
        .ReadOnly<&Flags>("collisionFlags")
        .Property<&Center, &SetCenterValue>("center")
        .Property<&CharacterController::radius, &CharacterController::SetRadius>("radius")
        .Property<&CharacterController::height, &CharacterController::SetHeight>("height")
        .Property<&CharacterController::slopeLimit, &CharacterController::SetSlopeLimit>("slopeLimit")
        .Property<&CharacterController::stepOffset, &CharacterController::SetStepOffset>("stepOffset")
        .Property<&CharacterController::skinWidth, &CharacterController::SetSkinWidth>("skinWidth")
        .Finish<Collider>();
}

}  // namespace hbr::bindings
