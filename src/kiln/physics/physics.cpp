/*
 * Connects the physics components to the one PhysicsWorld and to Bullet. Colliders and rigid
 * bodies enter the world in OnEnable and leave it in OnDisable or on destruction; in between,
 * their body pointer is the link to the world's side, and a null body means not in the world.
 * Setters store a value and then have the shape or body rebuilt if there is one. Queries and
 * character moves are passed on to the world, while forces act directly on the Bullet body. Paths
 * that can do without a world use Peek and test for null.
 */
#include "kiln/physics/physics.h"

#include <cmath>

#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/core/type.h"
#include "kiln/physics/world.h"

namespace kiln {
namespace {

// Rejects infinity as well as NaN in each coordinate.
bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// ---- rays and queries ----

Transform* RaycastHit::transform() const {
    Collider* hit = collider.Raw();
    return hit && hit->Owner() ? &hit->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    Collider* hit = collider.Raw();
    return hit ? hit->attachedRigidbody() : nullptr;
}

// The last two arguments choose the result: a hit pointer for the nearest collider, a list for
// RaycastAll, or neither when a yes or no is enough.
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, &hit, nullptr);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, nullptr, nullptr);
}
bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask);
}
bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask) {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask);
}
std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                            int layerMask) {
    std::vector<RaycastHit> hits;
    PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, nullptr, &hits);
    return hits;
}
std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask);
}

Vector3 Physics::gravity() {
    const PhysicsWorld* world = PhysicsWorld::Peek();
    return world ? world->gravity : Vector3(0, -9.81f, 0);
}

// A value that is not finite leaves the old gravity in place. The vector is stored for gravity()
// to read back and also handed to Bullet, so both must be set together.
void Physics::SetGravity(Vector3 value) {
    if (!Finite(value)) return;
    PhysicsWorld& world = PhysicsWorld::Get();
    world.gravity = value;
    world.World().setGravity({value.x, value.y, value.z});
}

// ---- colliders ----

void Collider::Describe(TypeBuilder<Collider>& type) {
    type.Field<&Collider::trigger>("isTrigger");
}

// The derived part is already gone here, so Remove may rely on nothing but Collider's own members.
// OnDisable may have run before, so Remove also gets colliders that have already left.
Collider::~Collider() {
    if (PhysicsWorld* world = PhysicsWorld::Peek()) world->Remove(*this);
}

void Collider::OnEnable() {
    PhysicsWorld::Get().Add(*this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Peek()) world->Remove(*this);
}

// Leaving and joining again makes the world read the fields anew. Without a body there is nothing
// to rebuild, and the stored values are used when OnEnable adds the collider.
void Collider::Changed() {
    if (!body) return;
    PhysicsWorld& world = PhysicsWorld::Get();
    world.Remove(*this);
    world.Add(*this);
}

void Collider::SetIsTrigger(bool value) {
    if (trigger == value) return;
    trigger = value;
    Changed();
}

// Turns Bullet's corner pair into a centre and half the span: corners (1, 0, 0) and (3, 2, 4) give
// (2, 1, 2) and (1, 1, 2).
Bounds Collider::bounds() const {
    if (!body || !body->shape) return {};
    btVector3 low, high;
    body->shape->getAabb(PhysicsWorld::PoseOf(*this), low, high);
    const Vector3 min(low.x(), low.y(), low.z()), max(high.x(), high.y(), high.z());
    return {(min + max) * 0.5f, (max - min) * 0.5f};
}

Rigidbody* Collider::attachedRigidbody() const {
    return body ? body->rigid : nullptr;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    if (!body || !body->shape || !Finite(ray.origin) || !Finite(ray.direction) || std::isnan(maxDistance))
        return false;
    const float length = glm::length(ray.direction);
    // Written as a negation so that a NaN length is refused along with zero.
    if (!(length > 0)) return false;
    // Far enough to cross the collider, never so far that the hit loses its precision.
    const Bounds box = bounds();
    // Distance to the box's centre, plus its half diagonal, plus a margin of 1. From the origin to
    // a box centred at (0, 0, 10) with extents of 1 this is about 12.73, which replaces an
    // infinite maxDistance. A hit at z = 9 then has a fraction of about 0.707, and multiplying by
    // 12.73 gives back 9.
    const float reach = glm::length(box.center - ray.origin) + glm::length(box.extents) + 1;
    const float distance = std::min(maxDistance, reach);
    const Vector3 unit = ray.direction / length;
    const Vector3 end = ray.origin + unit * distance;
    const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z), to(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    // A temporary object that borrows the collider's shape, so the test meets this collider alone
    // and the world is not involved. A miss leaves hit untouched.
    btCollisionObject probe;
    probe.setCollisionShape(body->shape.get());
    const btTransform pose = PhysicsWorld::PoseOf(*this);
    probe.setWorldTransform(pose);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), &probe, body->shape.get(),
                                    pose, result);
    if (!result.hasHit()) return false;
    hit.collider = Ref<Collider>(const_cast<Collider*>(this));
    hit.point = {result.m_hitPointWorld.x(), result.m_hitPointWorld.y(), result.m_hitPointWorld.z()};
    const btVector3 normal = result.m_hitNormalWorld.normalized();
    hit.normal = {normal.x(), normal.y(), normal.z()};
    hit.distance = result.m_closestHitFraction * distance;
    return true;
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& type) {
    type.Field<&BoxCollider::centerValue>("center").Field<&BoxCollider::sizeValue>("size");
}
void BoxCollider::SetCenter(Vector3 value) {
    centerValue = value;
    Changed();
}
void BoxCollider::SetSize(Vector3 value) {
    sizeValue = value;
    Changed();
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& type) {
    type.Field<&SphereCollider::centerValue>("center").Field<&SphereCollider::radiusValue>("radius");
}
void SphereCollider::SetRadius(float value) {
    radiusValue = value;
    Changed();
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& type) {
    type.Field<&CapsuleCollider::centerValue>("center")
        .Field<&CapsuleCollider::radiusValue>("radius")
        .Field<&CapsuleCollider::heightValue>("height")
        .Field<&CapsuleCollider::directionValue>("direction");
}

void MeshCollider::Describe(TypeBuilder<MeshCollider>& type) {
    type.Field<&MeshCollider::vertexList>("vertices").Field<&MeshCollider::triangleList>("triangles");
}
// Both lists are replaced before Changed, so the rebuild does not pair new vertices with old
// indices.
void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<std::int32_t> triangles) {
    vertexList = std::move(vertices);
    triangleList = std::move(triangles);
    Changed();
}

// ---- the character controller ----

void CharacterController::Describe(TypeBuilder<CharacterController>& type) {
    type.Field<&CharacterController::centerValue>("center")
        .Field<&CharacterController::radiusValue>("radius")
        .Field<&CharacterController::heightValue>("height")
        .Field<&CharacterController::slopeLimitValue>("slopeLimit")
        .Field<&CharacterController::stepOffsetValue>("stepOffset")
        .Field<&CharacterController::skinWidthValue>("skinWidth");
}

CollisionFlags CharacterController::Move(Vector3 motion) {
    PhysicsWorld* world = PhysicsWorld::Peek();
    if (!world) return None;
    return world->Move(*this, motion);
}

// Falling speed builds up over calls made in the air and restarts at 0 when the last move ended on
// the ground. With gravity at -9.81 and frames of 0.02 s, it goes from 0 to about -0.196, then
// -0.392. Only the y part of gravity is used. The returned value reflects the move just made,
// whereas the test above it sees the previous one.
bool CharacterController::SimpleMove(Vector3 speed) {
    if (!Finite(speed)) return isGrounded();
    const float seconds = Time::deltaTime();
    fallSpeed = isGrounded() ? 0.0f : fallSpeed + Physics::gravity().y * seconds;
    Move(Vector3(speed.x, fallSpeed, speed.z) * seconds);
    return isGrounded();
}

// Centre, radius and height shape the capsule, so their setters rebuild it; the slope, step and
// skin setters just store their value.
void CharacterController::SetCenter(Vector3 value) {
    centerValue = value;
    Changed();
}
void CharacterController::SetRadius(float value) {
    radiusValue = value;
    Changed();
}
void CharacterController::SetHeight(float value) {
    heightValue = value;
    Changed();
}

// ---- rigid bodies ----

void Rigidbody::Describe(TypeBuilder<Rigidbody>& type) {
    type.Field<&Rigidbody::massValue>("mass")
        .Field<&Rigidbody::gravityOn>("useGravity")
        .Field<&Rigidbody::kinematic>("isKinematic");
}

Rigidbody::~Rigidbody() {
    if (PhysicsWorld* world = PhysicsWorld::Peek()) world->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Get().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Peek()) world->RemoveBody(*this);
}

// Without a body the flag is just stored, to be read when OnEnable adds one.
void Rigidbody::SetUseGravity(bool value) {
    gravityOn = value;
    if (body) PhysicsWorld::Get().RebuildBody(*this);
}
void Rigidbody::SetIsKinematic(bool value) {
    if (kinematic == value) return;
    kinematic = value;
    if (body) PhysicsWorld::Get().RebuildBody(*this);
}

// Zero while the body is not in the world.
Vector3 Rigidbody::velocity() const {
    if (!body) return Vector3(0);
    const btVector3& v = body->rigid->getLinearVelocity();
    return {v.x(), v.y(), v.z()};
}

// Force and Acceleration act over the next step; Impulse and VelocityChange alter the velocity at
// once. Acceleration divides by the inverse mass to cancel the mass: at mass 2 the inverse is 0.5,
// so 10 becomes a force of 20 and the body still gains 10 per second. Kinematic bodies are left
// out, as they follow their transform.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (!body || kinematic || !Finite(force)) return;
    btRigidBody& rigid = *body->rigid;
    const btVector3 f(force.x, force.y, force.z);
    switch (mode) {
        case ForceMode::Force: rigid.applyCentralForce(f); break;
        case ForceMode::Acceleration: rigid.applyCentralForce(f / rigid.getInvMass()); break;
        case ForceMode::Impulse: rigid.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: rigid.setLinearVelocity(rigid.getLinearVelocity() + f); break;
    }
    // Bullet lets resting bodies sleep and skips them in the step, so the body is woken for the
    // push to show.
    rigid.activate();
}

void Rigidbody::AddTorque(Vector3 torque) {
    if (!body || kinematic || !Finite(torque)) return;
    body->rigid->applyTorque(btVector3(torque.x, torque.y, torque.z));
    body->rigid->activate();
}

void Rigidbody::AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!body || kinematic || !std::isfinite(force) || !Finite(position) || !std::isfinite(radius) ||
        !std::isfinite(upwardsModifier))
        return;
    const btVector3& origin = body->rigid->getWorldTransform().getOrigin();
    const Vector3 at(origin.x(), origin.y(), origin.z());
    const float distance = glm::length(at - position);
    if (radius > 0 && distance > radius) return;
    // Fades by the distance to the real centre, not the lowered one: force 100 at distance 3 with
    // radius 10 gives 70. A radius of 0 or less means full strength at any distance.
    const float strength = radius > 0 ? force * (1 - distance / radius) : force;
    // The push comes from below the centre by the upwards modifier, which tilts it upwards.
    Vector3 away = at - (position - Vector3(0, upwardsModifier, 0));
    // With the blast at the origin, a body at (3, 0, 0) and a modifier of 4, away is (3, 4, 0) and
    // becomes (0.6, 0.8, 0). If the two points coincide there is no direction to normalise, and
    // the push goes straight up.
    const float length = glm::length(away);
    away = length > 0 ? away / length : Vector3(0, 1, 0);
    AddForce(away * strength, mode);
}

// The second type is the base and has to match the class declaration: Rigidbody derives from
// Component, not Behaviour. Collider is registered before the types built on it.
void RegisterPhysicsTypes() {
    Types::Register<Collider, Behaviour>();
    Types::Register<BoxCollider, Collider>();
    Types::Register<SphereCollider, Collider>();
    Types::Register<CapsuleCollider, Collider>();
    Types::Register<MeshCollider, Collider>();
    Types::Register<CharacterController, Collider>();
    Types::Register<Rigidbody, Component>();
}

}  // namespace kiln
