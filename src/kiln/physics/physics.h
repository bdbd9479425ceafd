#pragma once
// Physics: colliders, rigid bodies, a character controller, ray casts and trigger contacts.
//
// Colliders join the physics world while they are enabled on an active object and follow their
// transform, world scale included; a collider that does not move costs nothing to keep. The world is
// stepped once after each FixedUpdate pass; trigger enter and exit callbacks follow the step, in the
// same fixed step. Ray casts see the world as of the last step (and colliders enabled since).
//
// Components receive trigger contacts and controller hits by deriving from PhysicsEvents as well as
// from their component base; only components that do are looked at when an event is delivered.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/object.h"
#include "kiln/math/math.h"
#include "kiln/math/ray.h"

namespace kiln {

template <class T>
class TypeBuilder;
class Collider;
class CharacterController;
class Rigidbody;

/// Where a ray met a collider.
struct RaycastHit {
    Vector3 point{0};
    Vector3 normal{0};
    float distance = 0;
    Ref<Collider> collider;
    /// The hit collider's transform, or null.
    Transform* transform() const;
    /// The hit collider's rigid body, or null.
    Rigidbody* rigidbody() const;
};

/// What a character controller touched while it moved.
struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    Vector3 point{0};
    Vector3 normal{0};
    /// The direction and length of the move that touched it.
    Vector3 moveDirection{0};
    float moveLength = 0;
};

/// The sides on which a character controller was blocked during its last move.
enum CollisionFlags : std::int32_t { None = 0, Sides = 1, Above = 2, Below = 4 };

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// Trigger and controller callbacks; a component derives from this to receive them. They run in the
/// callback guard, on the main thread, right after the physics step.
class PhysicsEvents {
public:
    /// Another collider started touching a trigger: this object's, or a trigger on the other object.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    /// This object's character controller touched a collider during Move.
    virtual void OnControllerColliderHit(const ControllerColliderHit& /*hit*/) {}

protected:
    ~PhysicsEvents() = default;
};

class Physics {
public:
    /// Every layer but "Ignore Raycast" (layer 2).
    static constexpr int DefaultRaycastLayers = ~(1 << 2);
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    /// The nearest collider on the ray within `maxDistance` whose object's layer is in `layerMask`.
    /// A ray with a coordinate, direction or distance that is not a number hits nothing.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers);
    static bool Raycast(const Ray& ray, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers);
    /// Every collider on the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Infinity,
                                              int layerMask = DefaultRaycastLayers);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                              int layerMask = DefaultRaycastLayers);

    /// (0, -9.81, 0) until set.
    static Vector3 gravity();
    static void SetGravity(Vector3 value);
};

/// The base of every collider.
class Collider : public Behaviour {
public:
    static void Describe(TypeBuilder<Collider>& type);
    ~Collider() override;

    bool isTrigger() const { return trigger; }
    void SetIsTrigger(bool value);
    /// The world-space box around the collider; empty while it is not in the world.
    Bounds bounds() const;
    /// The rigid body that moves this collider, or null.
    Rigidbody* attachedRigidbody() const;

    /// The nearest point where the ray meets this collider alone.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    void OnEnable() override;
    void OnDisable() override;

    struct Body;  ///< The world's side of a collider.

protected:
    /// Called when a stored field changed: the world rebuilds the shape.
    void Changed();

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    bool trigger = false;
    std::unique_ptr<Body> body;
};

class BoxCollider : public Collider {
public:
    static void Describe(TypeBuilder<BoxCollider>& type);
    Vector3 center() const { return centerValue; }
    void SetCenter(Vector3 value);
    Vector3 size() const { return sizeValue; }
    void SetSize(Vector3 value);

private:
    friend class PhysicsWorld;
    Vector3 centerValue{0};
    Vector3 sizeValue{1};
};

class SphereCollider : public Collider {
public:
    static void Describe(TypeBuilder<SphereCollider>& type);
    Vector3 center() const { return centerValue; }
    float radius() const { return radiusValue; }
    void SetRadius(float value);

private:
    friend class PhysicsWorld;
    Vector3 centerValue{0};
    float radiusValue = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    static void Describe(TypeBuilder<CapsuleCollider>& type);
    Vector3 center() const { return centerValue; }
    float radius() const { return radiusValue; }
    /// End to end, caps included.
    float height() const { return heightValue; }
    /// The axis along the height: 0 x, 1 y, 2 z.
    int direction() const { return directionValue; }

private:
    friend class PhysicsWorld;
    Vector3 centerValue{0};
    float radiusValue = 0.5f;
    float heightValue = 2;
    std::int32_t directionValue = 1;
};

/// A triangle mesh, for still scenery (it never joins a rigid body's shape).
class MeshCollider : public Collider {
public:
    static void Describe(TypeBuilder<MeshCollider>& type);
    const std::vector<Vector3>& vertices() const { return vertexList; }
    /// Three vertex indices a triangle; triangles with an index out of range or a vertex that is not a
    /// number are left out.
    const std::vector<std::int32_t>& triangles() const { return triangleList; }
    void SetMesh(std::vector<Vector3> vertices, std::vector<std::int32_t> triangles);

private:
    friend class PhysicsWorld;
    std::vector<Vector3> vertexList;
    std::vector<std::int32_t> triangleList;
};

/// A capsule moved by Move: it slides along what it meets, climbs steps up to stepOffset and walks
/// slopes up to slopeLimit.
class CharacterController : public Collider {
public:
    static void Describe(TypeBuilder<CharacterController>& type);

    /// Moves by `motion`, stopped and deflected by colliders (not triggers); reports each collider
    /// touched to OnControllerColliderHit. A motion that is not a number moves nothing.
    CollisionFlags Move(Vector3 motion);
    /// Moves at `speed` (units a second) for this frame's time, under gravity; y of `speed` is ignored.
    /// Returns isGrounded.
    bool SimpleMove(Vector3 speed);

    bool isGrounded() const { return (flags & Below) != 0; }
    CollisionFlags collisionFlags() const { return flags; }
    /// The speed of the last move.
    Vector3 velocity() const { return lastVelocity; }

    Vector3 center() const { return centerValue; }
    void SetCenter(Vector3 value);
    float radius() const { return radiusValue; }
    void SetRadius(float value);
    float height() const { return heightValue; }
    void SetHeight(float value);
    /// Degrees.
    float slopeLimit() const { return slopeLimitValue; }
    void SetSlopeLimit(float value) { slopeLimitValue = value; }
    float stepOffset() const { return stepOffsetValue; }
    void SetStepOffset(float value) { stepOffsetValue = value; }
    float skinWidth() const { return skinWidthValue; }
    void SetSkinWidth(float value) { skinWidthValue = value; }

private:
    friend class PhysicsWorld;
    Vector3 centerValue{0};
    float radiusValue = 0.5f;
    float heightValue = 2;
    float slopeLimitValue = 45;
    float stepOffsetValue = 0.3f;
    float skinWidthValue = 0.08f;
    CollisionFlags flags = None;
    Vector3 lastVelocity{0};
    float fallSpeed = 0;  ///< SimpleMove's accumulated gravity.
};

/// Moves its object's colliders under forces and gravity; kinematic bodies follow their transform and
/// push dynamic ones.
class Rigidbody : public Component {
public:
    static void Describe(TypeBuilder<Rigidbody>& type);
    ~Rigidbody() override;

    float mass() const { return massValue; }
    bool useGravity() const { return gravityOn; }
    void SetUseGravity(bool value);
    bool isKinematic() const { return kinematic; }
    void SetIsKinematic(bool value);
    Vector3 velocity() const;

    /// A force (or impulse, or change of speed) through the centre of mass; not-a-number is ignored.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    /// A turning force about the centre of mass, in world axes; not-a-number is ignored.
    void AddTorque(Vector3 torque);
    /// A push away from `position`, falling off linearly to nothing at `radius` (no limit at 0); a body
    /// beyond the radius is not pushed. `upwardsModifier` moves the centre down, which lifts the push.
    void AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    void OnEnable() override;
    void OnDisable() override;

    struct Body;

private:
    friend class PhysicsWorld;
    friend class Collider;
    float massValue = 1;
    bool gravityOn = true;
    bool kinematic = false;
    std::unique_ptr<Body> body;
};

/// Registers the physics types.
void RegisterPhysicsTypes();

}  // namespace kiln
