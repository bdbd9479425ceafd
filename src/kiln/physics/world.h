#pragma once
// The physics world behind the components: Bullet's objects, the colliders that are in it and the
// trigger contacts of the last step. Private to the physics library.

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "kiln/physics/physics.h"

namespace kiln {

// Broadphase groups. Still colliders meet neither each other nor triggers, so ten thousand of them
// make no pairs among themselves; ray casts and sweeps filter by their own rules.
enum PhysicsGroup : int {
    StillGroup = 1,
    BodyGroup = 2,
    ControllerGroup = 4,
    TriggerGroup = 8,
};

/// What a Bullet object's user index says it belongs to.
enum class OwnerKind : int { Collider = 1, Rigidbody = 2 };

struct Collider::Body {
    std::unique_ptr<btCollisionShape> shape;
    /// For a mesh: the triangles the shape reads.
    std::vector<btVector3> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    /// The shape's place relative to the object (the scaled centre).
    btTransform offset = btTransform::getIdentity();
    /// Set while the collider is not part of a rigid body.
    std::unique_ptr<btCollisionObject> object;
    Rigidbody* rigid = nullptr;
    Vector3 scale{1};
    Matrix4x4 pose{0};
    std::size_t index = 0;  ///< Place in the world's list.
};

struct Rigidbody::Body {
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    btDefaultMotionState motion;
    std::unique_ptr<btRigidBody> rigid;
    std::vector<Collider*> colliders;  ///< In the compound's child order.
    Matrix4x4 pose{0};
    std::size_t index = 0;
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld& Get();
    static PhysicsWorld* Peek();

    void Add(Collider& collider);
    void Remove(Collider& collider);
    void AddBody(Rigidbody& rigidbody);
    void RemoveBody(Rigidbody& rigidbody);
    /// Makes the rigid body's Bullet body again from its settings and colliders.
    void RebuildBody(Rigidbody& rigidbody);

    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                 RaycastHit* hit, std::vector<RaycastHit>* all);
    CollisionFlags Move(CharacterController& controller, Vector3 motion);
    void Step(float seconds);

    Vector3 gravity{0, -9.81f, 0};

    btDiscreteDynamicsWorld& World() { return world; }
    /// The collider behind a Bullet object and, for a rigid body, a child index.
    /// Where a collider in the world is, its centre included.
    static btTransform PoseOf(const Collider& collider);
    static Collider* ColliderOf(const btCollisionObject* object, int child);

private:
    struct Pair {
        Collider* a;
        Collider* b;
        auto operator<=>(const Pair&) const = default;  // NOLINT(modernize-use-nullptr)
    };
    struct Event {
        Ref<Collider> receiver;
        Ref<Collider> other;
        bool enter;
    };
    struct Hit {
        Ref<Collider> collider;
        Vector3 point;
        Vector3 normal;
    };

    void MakeShape(Collider& collider);
    void AddStandalone(Collider& collider);
    void Sync();
    void CollectTriggers();
    void DeliverTriggers();

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    std::vector<Pair> touching;
    std::vector<Pair> previous;
    std::vector<Event> events;
    std::vector<Hit> hits;
    int stepKey = 0;
};

}  // namespace kiln
