/*
 * Mirrors the engine's colliders and rigid bodies into a Bullet world, steps it, and answers rays
 * and character moves. A collider enters Bullet either as a collision object of its own or as a
 * child of the compound shape of its object's Rigidbody; Add, AddBody, Remove and RemoveBody move
 * it between these forms. Step copies changed transforms in, simulates, copies moving bodies out,
 * then compares the trigger contacts with those of the step before to send enter and exit events.
 * Bullet holds raw pointers to shapes and objects owned here, so anything is taken out of the
 * world before it is freed.
 */
#include "kiln/physics/world.h"

#include <algorithm>
#include <cmath>

#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"

namespace kiln {
namespace {

btVector3 ToBullet(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// Bullet takes the scalar part last and the engine's quaternion takes it first, so both
// conversions reorder the components.
btQuaternion ToBullet(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
Quaternion FromBullet(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
/// A size that builds a sound shape: not-a-number and negative become 0.
float Size(float value) {
    return std::isfinite(value) ? std::abs(value) : 0.0f;
}
Vector3 Size(Vector3 v) {
    return {Size(v.x), Size(v.y), Size(v.z)};
}

/// The object's pose without scale, or nothing when its transform holds a coordinate that is not a number.
bool Pose(const Transform& transform, btTransform& pose) {
    const Vector3 position = transform.position();
    const Quaternion rotation = transform.rotation();
    if (!Finite(position) || !std::isfinite(rotation.w) || !std::isfinite(rotation.x) ||
        !std::isfinite(rotation.y) || !std::isfinite(rotation.z))
        return false;
    // The output is written only once the check has passed. AddStandalone and RebuildBody rely on
    // this: they preset the identity and keep it when the transform is broken.
    pose = btTransform(ToBullet(rotation), ToBullet(position));
    return true;
}

// The shift binds tighter than the mask. With layerMask 5 (binary 101), layer 2 gives 5 >> 2 = 1
// and passes, while layer 1 gives 2, whose lowest bit is 0, and fails. A collider without an owner
// is on no layer.
bool OnLayer(const Collider& collider, int layerMask) {
    const Sceno* owner = collider.Owner();
    return owner && (static_cast<std::uint32_t>(layerMask) >> owner->layer() & 1u) != 0;
}

/// Calls `call` on every enabled component of `object` that takes physics events.
template <class Call>
void Notify(Sceno& object, const char* callback, Call&& call) {
    // Callbacks may add or remove components: walk by index and re-read the list.
    for (std::size_t i = 0; i < object.Components().size(); ++i) {
        Component* component = object.Components()[i];
        auto* receiver = dynamic_cast<PhysicsEvents*>(component);
        if (!receiver || !component->IsActiveAndEnabled()) continue;
        Ref<Component> held(component);
        Lifecycle::Guarded(*component, callback, [&] { call(*receiver); });
        // The callback may have destroyed the component, and its object with it. `held` is tested
        // first so that `object` is not read again in that case.
        if (!held || !object.Components().size()) break;
    }
}

/// The nearest hit of a ray on the allowed layers.
struct NearestRay : btCollisionWorld::ClosestRayResultCallback {
    NearestRay(const btVector3& from, const btVector3& to, int layerMask)
        : ClosestRayResultCallback(from, to), layerMask(layerMask) {}
    // Replaces Bullet's own test of collision groups, so the layer mask alone decides and rays
    // meet triggers and character controllers too.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return Allowed(object);
    }
    // The user index tells which type the user pointer has, so it must be read before the cast.
    // Colliders joined to a body come from the body's own object, so one layer answers for the
    // whole compound.
    bool Allowed(const btCollisionObject* object) const {
        if (object->getUserIndex() == static_cast<int>(OwnerKind::Collider))
            return OnLayer(*static_cast<const Collider*>(object->getUserPointer()), layerMask);
        const auto* rigidbody = static_cast<const Rigidbody*>(object->getUserPointer());
        const Sceno* owner = rigidbody->Owner();
        return owner && (static_cast<std::uint32_t>(layerMask) >> owner->layer() & 1u) != 0;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // For a compound shape Bullet reports the child's position in this field, which ColliderOf
        // turns back into a collider. For a mesh it is a triangle number, which ColliderOf
        // ignores.
        child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : 0;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    int layerMask;
    int child = 0;
};

// Collects all hits along a ray instead of the nearest, appending to a list owned by the caller.
// `start` is how far along the caller's ray the clipped ray begins, and `length` is the length of
// the clipped part.
struct EveryRay : btCollisionWorld::RayResultCallback {
    EveryRay(const btVector3& from, const btVector3& to, int layerMask, float start, float length,
             std::vector<RaycastHit>& hits)
        : from(from), to(to), filter(from, to, layerMask), start(start), length(length), hits(hits) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.needsCollision(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const btCollisionObject* object = result.m_collisionObject;
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : 0;
        RaycastHit hit;
        hit.collider = Ref<Collider>(PhysicsWorld::ColliderOf(object, child));
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        hit.normal = FromBullet(normal.normalized());
        hit.point = FromBullet(from.lerp(to, result.m_hitFraction));
        // Measured from the caller's origin, not from the clipped start: with start 3, length 10
        // and a hit fraction of 0.5 the distance is 8.
        hit.distance = start + result.m_hitFraction * length;
        hits.push_back(std::move(hit));
        m_closestHitFraction = 1;  // keep collecting
        return 1;
    }
    btVector3 from, to;
    NearestRay filter;
    float start, length;
    std::vector<RaycastHit>& hits;
};

/// The nearest thing a character sweep meets: no triggers, not itself, and nothing it moves away from.
struct SweepResult : btCollisionWorld::ClosestConvexResultCallback {
    SweepResult(const btVector3& from, const btVector3& to, const btCollisionObject* self,
                btVector3 direction)
        : ClosestConvexResultCallback(from, to), self(self), direction(direction) {}
    // No layer mask applies here: a character is stopped by anything solid.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != self && object->hasContactResponse();
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btVector3 normal =
            normalInWorldSpace
                ? result.m_hitNormalLocal
                : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // Returning the unchanged fraction ignores the hit. A capsule moving along (1, 0, 0) over
        // a floor with normal (0, 1, 0) gets a dot product of 0 and glides on, while a wall with
        // normal (-1, 0, 0) gives -1 and counts. Without this test, resting on the ground would
        // block walking.
        if (normal.dot(direction) >= -1e-4f) return m_closestHitFraction;
        child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : 0;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }
    const btCollisionObject* self;
    btVector3 direction;
    int child = 0;
};

}  // namespace

// ---- the world ----

PhysicsWorld::PhysicsWorld() {
    world.setGravity(ToBullet(gravity));
    // Still colliders keep their boxes until they move; the step looks only at moving things.
    world.setForceUpdateAllAabbs(false);
    // The step captures `this`, so the destructor needs the key to take it out again.
    stepKey = Engine::AddStep(FrameStep::Physics, [this] { Step(Time::fixedDeltaTime()); });
}

PhysicsWorld::~PhysicsWorld() {
    // The step goes first so that it cannot run on a half-dismantled world. Bodies go before
    // colliders because their compounds point at shapes the colliders own. Clearing each `body`
    // also turns a later Remove or RemoveBody for that component into a no-op.
    Engine::RemoveStep(stepKey);
    for (Rigidbody* rigidbody : bodies) {
        world.removeRigidBody(rigidbody->body->rigid.get());
        rigidbody->body.reset();
    }
    for (Collider* collider : colliders) {
        if (collider->body->object) world.removeCollisionObject(collider->body->object.get());
        collider->body.reset();
    }
}

PhysicsWorld& PhysicsWorld::Get() {
    return ProcessState<PhysicsWorld>::Get();
}
PhysicsWorld* PhysicsWorld::Peek() {
    return ProcessState<PhysicsWorld>::Peek();
}

// Finds the collider behind a Bullet object. `child` matters only for a rigid body, where it
// indexes the body's collider list; the result is null when that body has no colliders.
Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int child) {
    if (object->getUserIndex() == static_cast<int>(OwnerKind::Collider))
        return static_cast<Collider*>(object->getUserPointer());
    const auto* rigidbody = static_cast<const Rigidbody*>(object->getUserPointer());
    const auto& list = rigidbody->body->colliders;
    if (list.empty()) return nullptr;
    // RebuildBody adds the children in list order, so the two indices agree. An index out of
    // range, such as -1, falls back to the first collider.
    return list[child >= 0 && static_cast<std::size_t>(child) < list.size() ? child : 0];
}

// A standalone object's transform already contains the centre offset, while a joined collider must
// add its own to the body's pose. The collider needs one of the two forms; one with an empty mesh
// has neither.
btTransform PhysicsWorld::PoseOf(const Collider& collider) {
    const Collider::Body& body = *collider.body;
    if (body.object) return body.object->getWorldTransform();
    return body.rigid->body->rigid->getWorldTransform() * body.offset;
}

void PhysicsWorld::MakeShape(Collider& collider) {
    Collider::Body& body = *collider.body;
    const Vector3 scale = Size(collider.transform().lossyScale());
    // The signed scale is kept as read, because Sync compares it with the transform to notice a
    // change of size.
    body.scale = collider.transform().lossyScale();
    // The shape goes before the mesh array because a triangle mesh shape refers to that array.
    body.shape.reset();
    body.meshArray.reset();
    Vector3 center{0};
    if (auto* box = dynamic_cast<BoxCollider*>(&collider)) {
        center = box->centerValue;
        // Bullet takes half extents: a size of (2, 4, 6) at scale 1 becomes (1, 2, 3).
        body.shape = std::make_unique<btBoxShape>(ToBullet(Size(box->sizeValue) * scale * 0.5f));
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&collider)) {
        center = sphere->centerValue;
        const float largest = std::max({scale.x, scale.y, scale.z});
        body.shape = std::make_unique<btSphereShape>(Size(sphere->radiusValue) * largest);
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&collider)) {
        center = capsule->centerValue;
        const int axis = std::clamp(capsule->directionValue, 0, 2);
        // The radius follows the larger scale of the two axes across the capsule; for axis 1 these
        // are axes 2 and 0.
        const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        const float radius = Size(capsule->radiusValue) * across;
        // Bullet's capsule height leaves out the round caps. Height 2 and radius 0.5 leave a
        // cylinder of 1; a height below the diameter is clamped to 0, which makes a sphere.
        const float cylinder = std::max(0.0f, Size(capsule->heightValue) * scale[axis] - 2 * radius);
        if (axis == 0)
            body.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
        else if (axis == 1)
            body.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
        else
            body.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    } else if (auto* controller = dynamic_cast<CharacterController*>(&collider)) {
        center = controller->centerValue;
        const float radius = Size(controller->radiusValue) * std::max(scale.x, scale.z);
        const float cylinder = std::max(0.0f, Size(controller->heightValue) * scale.y - 2 * radius);
        body.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(&collider)) {
        body.meshVertices.clear();
        body.meshIndices.clear();
        // Vertices that are not finite are copied as well, so that the triangle indices still
        // match. The loop below drops the triangles that use them.
        for (const Vector3& vertex : mesh->vertexList) body.meshVertices.push_back(ToBullet(vertex * scale));
        const auto& list = mesh->triangleList;
        const auto count = static_cast<std::int64_t>(mesh->vertexList.size());
        // Indices left over after the last full triple are ignored: 7 indices give 2 triangles. A
        // triangle with an index out of range is skipped whole.
        for (std::size_t i = 0; i + 2 < list.size(); i += 3) {
            bool sound = true;
            for (std::size_t k = 0; k < 3; ++k)
                sound = sound && list[i + k] >= 0 && list[i + k] < count &&
                        Finite(mesh->vertexList[static_cast<std::size_t>(list[i + k])]);
            if (sound) body.meshIndices.insert(body.meshIndices.end(), &list[i], &list[i] + 3);
        }
        if (!body.meshIndices.empty()) {
            // Bullet keeps pointers into both vectors instead of copying them, so they must not
            // change or go away while the shape lives. The stride is that of btVector3, which is
            // wider than three floats.
            body.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(body.meshIndices.size() / 3), body.meshIndices.data(), 3 * sizeof(int),
                static_cast<int>(body.meshVertices.size()), &body.meshVertices[0][0], sizeof(btVector3));
            body.shape = std::make_unique<btBvhTriangleMeshShape>(body.meshArray.get(), true);
        }
    }
    if (!Finite(center)) center = Vector3(0);
    // The centre uses the signed scale, so it moves to the other side of a mirrored object: centre
    // 1 at scale -2 gives -2. The size above uses the absolute scale.
    body.offset =
        btTransform(btQuaternion::getIdentity(), ToBullet(center * collider.transform().lossyScale()));
}

// Brings a collider into the world; a second call does nothing. The collider and the Rigidbody may
// arrive in either order: if the body is not in the world yet, the collider stands alone until
// AddBody takes it over.
void PhysicsWorld::Add(Collider& collider) {
    if (collider.body) return;
    collider.body = std::make_unique<Collider::Body>();
    collider.body->index = colliders.size();
    colliders.push_back(&collider);
    MakeShape(collider);
    // Triggers, meshes and character controllers stay on their own even on an object with a
    // Rigidbody. AddBody applies the same rule, and the two must agree.
    const bool joins = !collider.trigger && !dynamic_cast<MeshCollider*>(&collider) &&
                       !dynamic_cast<CharacterController*>(&collider);
    Rigidbody* rigidbody = joins ? collider.sceno().GetComponent<Rigidbody>() : nullptr;
    if (rigidbody && rigidbody->body && collider.body->shape) {
        collider.body->rigid = rigidbody;
        rigidbody->body->colliders.push_back(&collider);
        RebuildBody(*rigidbody);
    } else {
        AddStandalone(collider);
    }
}

void PhysicsWorld::AddStandalone(Collider& collider) {
    Collider::Body& body = *collider.body;
    // Clears the link to a body that RemoveBody has just destroyed.
    body.rigid = nullptr;
    if (!body.shape || !collider.Owner()) return;  // an empty mesh: nothing to meet
    body.object = std::make_unique<btCollisionObject>();
    btCollisionObject& object = *body.object;
    object.setCollisionShape(body.shape.get());
    object.setUserPointer(&collider);
    object.setUserIndex(static_cast<int>(OwnerKind::Collider));
    // Stays the identity if the transform is not finite, so the object is then placed at the
    // origin.
    btTransform pose = btTransform::getIdentity();
    Pose(collider.transform(), pose);
    object.setWorldTransform(pose * body.offset);
    // The full matrix is remembered so that Sync can skip the collider until its transform
    // changes.
    body.pose = collider.transform().localToWorldMatrix();
    int group = StillGroup;
    // Bullet forms a pair only if each side's mask accepts the other's group. Controllers leave
    // StillGroup out, so they make no pair with still colliders; Move meets those by sweeping.
    // Triggers pair with bodies and controllers, not with each other or with still colliders.
    int mask = BodyGroup | ControllerGroup;
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (dynamic_cast<CharacterController*>(&collider)) {
        group = ControllerGroup;
        mask = BodyGroup | TriggerGroup;
        flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        // Bullet skips a pair in which both sides sleep. Triggers sleep, so a controller standing
        // still inside one must stay awake to keep the contact checked.
        object.setActivationState(DISABLE_DEACTIVATION);
    } else {
        object.setActivationState(ISLAND_SLEEPING);
    }
    if (collider.trigger) {
        group = TriggerGroup;
        mask = BodyGroup | ControllerGroup;
        // The flag is added to the static or kinematic one. Its lack of contact response is what
        // CollectTriggers uses to pick out triggers and SweepResult uses to pass through them.
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    object.setCollisionFlags(flags);
    world.addCollisionObject(&object, group, mask);
}

void PhysicsWorld::Remove(Collider& collider) {
    if (!collider.body) return;
    Collider::Body& body = *collider.body;
    if (body.object) world.removeCollisionObject(body.object.get());
    if (Rigidbody* rigidbody = body.rigid) {
        // The body is rebuilt without this collider first, because its compound points at the
        // shape that is freed at the end.
        std::erase(rigidbody->body->colliders, &collider);
        RebuildBody(*rigidbody);
    }
    // The last collider fills the gap and takes over its index, so removal needs no search. This
    // also holds when the removed collider is itself the last.
    colliders[body.index] = colliders.back();
    colliders[body.index]->body->index = body.index;
    colliders.pop_back();
    // The pairs hold raw pointers, so both lists must forget the collider. As a result its removal
    // sends no exit event.
    std::erase_if(previous, [&](const Pair& pair) { return pair.a == &collider || pair.b == &collider; });
    std::erase_if(touching, [&](const Pair& pair) { return pair.a == &collider || pair.b == &collider; });
    collider.body.reset();
}

// Brings a Rigidbody into the world; a second call does nothing.
void PhysicsWorld::AddBody(Rigidbody& rigidbody) {
    if (rigidbody.body) return;
    rigidbody.body = std::make_unique<Rigidbody::Body>();
    rigidbody.body->index = bodies.size();
    bodies.push_back(&rigidbody);
    // Take over the colliders of the object that are already in the world on their own.
    for (Collider* collider : rigidbody.sceno().GetComponents<Collider>()) {
        Collider::Body* body = collider->body.get();
        if (!body || !body->object || collider->trigger || !body->shape ||
            dynamic_cast<MeshCollider*>(collider) || dynamic_cast<CharacterController*>(collider))
            continue;
        // The world must let go of the object before it is freed. The shape stays and becomes a
        // child of the body's compound.
        world.removeCollisionObject(body->object.get());
        body->object.reset();
        body->rigid = &rigidbody;
        rigidbody.body->colliders.push_back(collider);
    }
    RebuildBody(rigidbody);
}

void PhysicsWorld::RemoveBody(Rigidbody& rigidbody) {
    if (!rigidbody.body) return;
    Rigidbody::Body& body = *rigidbody.body;
    if (body.rigid) world.removeRigidBody(body.rigid.get());
    // The list is moved out because resetting the body would destroy it, and the freed colliders
    // still have to go back into the world on their own.
    const std::vector<Collider*> freed = std::move(body.colliders);
    bodies[body.index] = bodies.back();
    bodies[body.index]->body->index = body.index;
    bodies.pop_back();
    rigidbody.body.reset();
    for (Collider* collider : freed) AddStandalone(*collider);
}

// Makes the Bullet body anew from the current colliders and settings. Call it whenever the
// collider list changes: it refreshes the compound, the mass and the inertia together and carries
// the velocities over, except for a kinematic body.
void PhysicsWorld::RebuildBody(Rigidbody& rigidbody) {
    Rigidbody::Body& body = *rigidbody.body;
    btVector3 linear(0, 0, 0), angular(0, 0, 0);
    if (body.rigid) {
        linear = body.rigid->getLinearVelocity();
        angular = body.rigid->getAngularVelocity();
        world.removeRigidBody(body.rigid.get());
        body.rigid.reset();
    }
    body.compound.reset();
    btCollisionShape* shape = &body.empty;
    if (!body.colliders.empty()) {
        body.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(body.colliders.size()));
        // The order here sets the child indices that ColliderOf later looks up.
        for (Collider* collider : body.colliders)
            body.compound->addChildShape(collider->body->offset, collider->body->shape.get());
        shape = body.compound.get();
    }
    btTransform pose = btTransform::getIdentity();
    Pose(rigidbody.transform(), pose);
    // The Bullet body reads its starting pose from the motion state on construction, so this must
    // come first.
    body.motion.setWorldTransform(pose);
    body.pose = rigidbody.transform().localToWorldMatrix();
    // Bullet treats mass 0 as immovable. That suits a kinematic body; any other gets at least
    // 0.0001 so that it can still move.
    const float mass = rigidbody.kinematic ? 0.0f : std::max(Size(rigidbody.massValue), 1e-4f);
    btVector3 inertia(mass, mass, mass);
    // A body without colliders has no form to derive inertia from and keeps its mass as the value
    // on each axis.
    if (mass > 0 && body.compound) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, &body.motion, shape, inertia);
    body.rigid = std::make_unique<btRigidBody>(info);
    btRigidBody& rigid = *body.rigid;
    rigid.setUserPointer(&rigidbody);
    rigid.setUserIndex(static_cast<int>(OwnerKind::Rigidbody));
    if (rigidbody.kinematic) {
        rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rigid.setActivationState(DISABLE_DEACTIVATION);
    } else {
        rigid.setLinearVelocity(linear);
        rigid.setAngularVelocity(angular);
    }
    // The flag must be set before the body is added, because adding a body gives it the world's
    // gravity unless this flag is present.
    if (!rigidbody.gravityOn) rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world.addRigidBody(&rigid, BodyGroup, StillGroup | BodyGroup | ControllerGroup | TriggerGroup);
    if (!rigidbody.gravityOn) rigid.setGravity(btVector3(0, 0, 0));
}

// ---- the step ----

void PhysicsWorld::Sync() {
    // Colliders on their own: move the Bullet object after its transform, only when that moved.
    for (Collider* collider : colliders) {
        Collider::Body& body = *collider->body;
        if (!body.object) continue;
        const Transform& transform = collider->transform();
        const Matrix4x4& matrix = transform.localToWorldMatrix();
        if (matrix == body.pose) continue;
        body.pose = matrix;
        btTransform pose;
        // A transform that is not finite leaves the object at its last good place.
        if (!Pose(transform, pose)) continue;
        if (transform.lossyScale() != body.scale) {
            // A new size: the shape is made again.
            world.removeCollisionObject(body.object.get());
            // The object points at the old shape, so it is removed and freed before MakeShape
            // replaces that shape. The collider list does not change, so the loop may go on.
            body.object.reset();
            MakeShape(*collider);
            AddStandalone(*collider);
            continue;
        }
        body.object->setWorldTransform(pose * body.offset);
        world.updateSingleAabb(body.object.get());
    }
    // Rigid bodies whose transform was set from outside (kinematic ones always are).
    for (Rigidbody* rigidbody : bodies) {
        Rigidbody::Body& body = *rigidbody->body;
        const Matrix4x4& matrix = rigidbody->transform().localToWorldMatrix();
        // Step stores the matrix after moving a body, so a difference here means something else
        // moved the transform.
        if (matrix == body.pose) continue;
        body.pose = matrix;
        btTransform pose;
        if (!Pose(rigidbody->transform(), pose)) continue;
        // Bullet reads a kinematic body's pose from its motion state during the step and derives
        // its velocity from the change.
        body.motion.setWorldTransform(pose);
        if (!rigidbody->kinematic) {
            // A body that is not kinematic is moved at once and keeps its velocity. The
            // interpolation pose is set too, so that Bullet does not blend from the old place.
            // Waking it matters because a sleeping body would stay where it was put, even in
            // mid-air.
            body.rigid->setWorldTransform(pose);
            body.rigid->setInterpolationWorldTransform(pose);
            body.rigid->activate();
        }
        world.updateSingleAabb(body.rigid.get());
    }
}

void PhysicsWorld::Step(float seconds) {
    // Written as a negated comparison so that a value that is not a number is refused along with
    // zero and negative ones.
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    Sync();
    // With 0 substeps Bullet takes a single step of exactly `seconds` and does not split or save
    // up time itself.
    world.stepSimulation(seconds, 0, seconds);
    // Moving bodies carry their objects.
    for (Rigidbody* rigidbody : bodies) {
        Rigidbody::Body& body = *rigidbody->body;
        // A sleeping body has not moved, and a kinematic one follows its transform, not the other
        // way round.
        if (rigidbody->kinematic || !body.rigid->isActive()) continue;
        const btTransform& pose = body.rigid->getWorldTransform();
        rigidbody->transform().SetPositionAndRotation(FromBullet(pose.getOrigin()),
                                                      FromBullet(pose.getRotation()));
        // Without this, the next Sync would take the simulation's own move for one from outside
        // and wake the body again, so it could not fall asleep.
        body.pose = rigidbody->transform().localToWorldMatrix();
    }
    CollectTriggers();
    // Delivery comes last because callbacks may add or remove bodies and colliders, which would
    // upset the loops above.
    DeliverTriggers();
}

void PhysicsWorld::CollectTriggers() {
    touching.clear();
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* first = manifold->getBody0();
        const btCollisionObject* second = manifold->getBody1();
        // Two solid objects make an ordinary collision; only a pair with a trigger in it goes on.
        if (first->hasContactResponse() && second->hasContactResponse()) continue;
        for (int k = 0; k < manifold->getNumContacts(); ++k) {
            const btManifoldPoint& point = manifold->getContactPoint(k);
            // Bullet also keeps points that are close but still apart, with a positive distance.
            // One point at 0 or below is enough to count as touching.
            if (point.getDistance() > 0) continue;
            Collider* a = ColliderOf(first, point.m_index0);
            Collider* b = ColliderOf(second, point.m_index1);
            // Ordering the pair by address gives one contact the same form whichever side Bullet
            // lists first, so duplicates can be removed and steps compared.
            if (a && b && a != b) touching.push_back(a < b ? Pair{a, b} : Pair{b, a});
            break;
        }
    }
    std::sort(touching.begin(), touching.end());
    touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
}

void PhysicsWorld::DeliverTriggers() {
    events.clear();
    // Both sides are told, each once as receiver and once as the other.
    auto entered = [&](const Pair& pair) {
        events.push_back({Ref<Collider>(pair.a), Ref<Collider>(pair.b), true});
        events.push_back({Ref<Collider>(pair.b), Ref<Collider>(pair.a), true});
    };
    auto left = [&](const Pair& pair) {
        events.push_back({Ref<Collider>(pair.a), Ref<Collider>(pair.b), false});
        events.push_back({Ref<Collider>(pair.b), Ref<Collider>(pair.a), false});
    };
    // Both lists are sorted: one walk finds the new and the ended contacts.
    auto now = touching.begin();
    auto before = previous.begin();
    // Say the last step had AB and BC and this one has BC and CD. AB is smallest and found only in
    // `previous`, so it ended; BC is in both and stays silent; CD is left over and is new.
    while (now != touching.end() || before != previous.end()) {
        if (before == previous.end() || (now != touching.end() && *now < *before)) {
            entered(*now++);
        } else if (now == touching.end() || *before < *now) {
            left(*before++);
        } else {
            ++now;
            ++before;
        }
    }
    // Done before any callback, so that a Remove made inside one also cleans the list the next
    // step compares with. It also happens when there is nothing to deliver.
    previous.swap(touching);
    if (events.empty()) return;
    // Callbacks may change the world; they see the contacts of this step as settled.
    std::vector<Event> delivering;
    // The events move to a local list so that a callback that runs this method again cannot change
    // the list being walked.
    delivering.swap(events);
    for (const Event& event : delivering) {
        Collider* receiver = event.receiver.Raw();
        Collider* other = event.other.Raw();
        // An earlier callback in this loop may have destroyed either collider, so both are checked
        // again for each event.
        if (!receiver || !other || !receiver->Owner() || !other->Owner()) continue;
        if (event.enter)
            Notify(*receiver->Owner(), "OnTriggerEnter",
                   [&](PhysicsEvents& to) { to.OnTriggerEnter(*other); });
        else
            Notify(*receiver->Owner(), "OnTriggerExit", [&](PhysicsEvents& to) { to.OnTriggerExit(*other); });
    }
    delivering.clear();
    // Hands the emptied buffer back so that its memory serves the next step.
    if (events.empty()) events.swap(delivering);
}

// ---- queries ----

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                           RaycastHit* hit, std::vector<RaycastHit>* all) {
    // An infinite maxDistance is allowed, because the clipping below bounds the ray. With `all`
    // given, the hits go there and `hit` is left untouched. Sync is not called, so objects are met
    // at the poses Bullet holds.
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance) || maxDistance < 0) return false;
    const float length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (!(length > 0) || !std::isfinite(length)) return false;
    const Vector3 unit = direction / length;
    // Clip the ray to the box around everything in the world: a ray of unlimited length keeps its
    // precision, and a ray outside the world is done at once.
    btVector3 low, high;
    broadphase.getBroadphaseAabb(low, high);
    if (world.getNumCollisionObjects() == 0) return false;
    float enter = 0, leave = maxDistance;
    for (int axis = 0; axis < 3; ++axis) {
        // The margin of 1 gives the box thickness even when everything lies in one plane.
        const float lo = low[axis] - 1, hi = high[axis] + 1;
        // A ray parallel to this pair of faces would divide by zero; it misses unless its origin
        // lies between them.
        if (unit[axis] == 0) {
            if (origin[axis] < lo || origin[axis] > hi) return false;
            continue;
        }
        // Distances at which the ray crosses the two faces. For a box from -2 to 2, an origin at
        // -10 and a unit of 1, near is 8 and far is 12; with a maxDistance of 5, enter 8 exceeds
        // leave 5 and the ray misses.
        float near = (lo - origin[axis]) / unit[axis], far = (hi - origin[axis]) / unit[axis];
        if (near > far) std::swap(near, far);
        enter = std::max(enter, near);
        leave = std::min(leave, far);
        if (enter > leave) return false;
    }
    const btVector3 from = ToBullet(origin + unit * enter);
    const btVector3 to = ToBullet(origin + unit * leave);
    const float span = leave - enter;
    if (all) {
        // Entries already in the caller's list keep their place; only the new hits are sorted and
        // decide the result.
        const std::size_t first = all->size();
        EveryRay every(from, to, layerMask, enter, span, *all);
        world.rayTest(from, to, every);
        std::sort(all->begin() + static_cast<std::ptrdiff_t>(first), all->end(),
                  [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
        return all->size() > first;
    }
    NearestRay nearest(from, to, layerMask);
    world.rayTest(from, to, nearest);
    if (!nearest.hasHit()) return false;
    if (hit) {
        hit->collider = Ref<Collider>(ColliderOf(nearest.m_collisionObject, nearest.child));
        hit->point = FromBullet(nearest.m_hitPointWorld);
        hit->normal = FromBullet(nearest.m_hitNormalWorld.normalized());
        // The fraction covers the clipped part only: enter 8, span 4 and a fraction of 0.25 give
        // 9.
        hit->distance = enter + nearest.m_closestHitFraction * span;
    }
    return true;
}

// Moves the capsule in three sweeps, up, across and down, so that it climbs low steps, then writes
// the result to the transform and reports what it touched. A controller outside the world, or a
// motion that is not finite, changes nothing and returns None.
CollisionFlags PhysicsWorld::Move(CharacterController& controller, Vector3 motion) {
    if (!controller.body || !controller.body->object || !Finite(motion)) return None;
    Collider::Body& body = *controller.body;
    // MakeShape gives a controller a capsule, which is convex, so the cast holds.
    auto* shape = static_cast<btConvexShape*>(body.shape.get());
    Transform& transform = controller.transform();
    const Vector3 start = transform.position();
    if (!Finite(start)) return None;
    const btQuaternion upright = btQuaternion::getIdentity();
    const Vector3 offset = FromBullet(body.offset.getOrigin());
    Vector3 at = start + offset;
    const float skin = Size(controller.skinWidthValue);
    // A surface is walkable when its upward normal component reaches this cosine: a limit of 45
    // degrees gives about 0.707. At 90 degrees it is about 0, and the extra test for a positive
    // component keeps an upright wall from counting as ground.
    const float ground = std::cos(std::clamp(controller.slopeLimitValue, 0.0f, 90.0f) * math::Deg2Rad);
    int flags = None;
    hits.clear();

    // Sweeps the capsule along `move`, sliding along what it meets up to `bounces` times.
    auto slide = [&](Vector3 move, int bounces, bool walking) {
        for (int bounce = 0; bounce < bounces; ++bounce) {
            const float distance = glm::length(move);
            if (!(distance > 1e-6f)) return;
            const Vector3 unit = move / distance;
            // The sweep reaches a skin further than the move: what lies within the skin is touched,
            // and the capsule stops a skin short of it.
            const btVector3 from = ToBullet(at), to = ToBullet(at + unit * (distance + skin));
            SweepResult result(from, to, body.object.get(), ToBullet(unit));
            world.convexSweepTest(shape, btTransform(upright, from), btTransform(upright, to), result);
            if (!result.hasHit()) {
                at += move;
                return;
            }
            // With distance 1, skin 0.1 and a fraction of 0.5, the hit lies at 0.55 and the
            // capsule travels 0.45. A hit already inside the skin would give a negative travel and
            // is clamped to 0.
            const float travel =
                std::clamp(result.m_closestHitFraction * (distance + skin) - skin, 0.0f, distance);
            at += unit * travel;
            Vector3 normal = glm::normalize(FromBullet(result.m_hitNormalWorld));
            if (!Finite(normal)) return;
            if (normal.y >= ground && normal.y > 0)
                flags |= Below;
            else if (normal.y < -0.1f)
                flags |= Above;
            else
                flags |= Sides;
            Collider* touched = ColliderOf(result.m_hitCollisionObject, result.child);
            // A collider is reported once per Move, with its first contact, even if several sweeps
            // or bounces meet it.
            const bool known = std::any_of(hits.begin(), hits.end(),
                                           [&](const Hit& hit) { return hit.collider.Raw() == touched; });
            if (touched && !known)
                hits.push_back({Ref<Collider>(touched), FromBullet(result.m_hitPointWorld), normal});
            // A slope too steep to walk is a wall: the move slides along it without climbing.
            if (walking && normal.y < ground && normal.y > 0)
                normal = glm::normalize(Vector3(normal.x, 0, normal.z));
            move -= unit * travel;
            // Takes away the part of the remaining move that points into the surface. A rest of
            // (1, 0, 0) against the normal (-0.707, 0, 0.707) becomes (0.5, 0, 0.5).
            move -= normal * glm::dot(move, normal);
        }
    };

    const Vector3 across(motion.x, 0, motion.z);
    const bool walking = glm::dot(across, across) > 1e-12f;
    // Without sideways motion there is no step to climb, so the capsule is not lifted.
    const float step = walking ? Size(controller.stepOffsetValue) : 0.0f;
    const float rise = std::max(motion.y, 0.0f);
    // Up by the step height (and any upward motion), across, then down again to the ground.
    const float before = at.y;
    slide({0, step + rise, 0}, 1, false);
    // The part of the step height really gained, which a low ceiling can cut short. With a step of
    // 0.3 stopped at 0.2 and a motion.y of -0.1, the last sweep goes down 0.3. A negative value
    // means even the upward motion was blocked, and nothing is taken back.
    const float climbed = at.y - before - rise;
    slide(across, 4, true);
    slide({0, std::min(motion.y, 0.0f) - std::max(climbed, 0.0f), 0}, 1, false);

    const Vector3 end = at - offset;
    transform.SetPosition(end);
    // Bullet's object and the remembered matrix are updated along with the transform, so later
    // queries see the new place and Sync finds nothing to do.
    body.object->setWorldTransform(btTransform(ToBullet(transform.rotation()), ToBullet(at)));
    body.pose = transform.localToWorldMatrix();
    world.updateSingleAabb(body.object.get());
    controller.flags = static_cast<CollisionFlags>(flags);
    const float seconds = Time::deltaTime();
    // Taken from the distance really covered, not the one asked for; a frame of zero length gives
    // 0 instead of a division by zero.
    controller.lastVelocity = seconds > 0 ? (end - start) / seconds : Vector3(0);

    if (!hits.empty()) {
        std::vector<Hit> delivering;
        // A callback may call Move again, which clears and refills `hits`, so delivery walks a
        // list of its own.
        delivering.swap(hits);
        Ref<Collider> self(&controller);
        const float length = glm::length(motion);
        for (const Hit& touched : delivering) {
            // `self` is tested before the controller is used, since a callback may have destroyed
            // it.
            if (!self || !touched.collider || !controller.Owner()) break;
            ControllerColliderHit hit{&controller,
                                      touched.collider.Raw(),
                                      touched.point,
                                      touched.normal,
                                      length > 0 ? motion / length : Vector3(0),
                                      length};
            Notify(*controller.Owner(), "OnControllerColliderHit",
                   [&](PhysicsEvents& to) { to.OnControllerColliderHit(hit); });
        }
        delivering.clear();
        if (hits.empty()) hits.swap(delivering);
    }
    // Returns the local value, because the controller may be gone after the callbacks.
    return static_cast<CollisionFlags>(flags);
}

}  // namespace kiln
