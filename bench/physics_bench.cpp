// A ray cast among 10,000 still box colliders against the same cast made directly on a Bullet world
// holding the same boxes.

#include <memory>
#include <stdexcept>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "harness.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/register_types.h"
#include "kiln/core/sceno.h"
#include "kiln/physics/physics.h"

namespace hbr::bench {
namespace {

constexpr int boxCount = 10'000;
constexpr int casts = 20'000;

/// Box i of a 100 x 100 grid on the ground, 3 units apart, each 1 high.
kiln::Vector3 BoxPlace(int i) {
    // Box 205 is in column 5 of row 2, so its centre is at (15, 0.5, 6).
    return {static_cast<float>(i % 100) * 3.0f, 0.5f, static_cast<float>(i / 100) * 3.0f};
}
/// Cast i: straight down onto the grid, a hit or a miss by turns.
kiln::Vector3 CastOrigin(int i) {
    // 7919 shares no factor with 10,000, so the first 10,000 casts visit every cell once, in
    // scattered order, and the next 10,000 do so again. The largest product, 19,999 * 7919, is
    // about 158 million and fits an int.
    const int cell = (i * 7919) % boxCount;
    const kiln::Vector3 place = BoxPlace(cell);
    // Odd casts shift by 1.5, halfway between two centres 3 apart, and pass 1 unit clear of the
    // boxes' sides; even casts go down through a centre.
    return {place.x + static_cast<float>(i % 2) * 1.5f, 50, place.z};
}

void BulletCasts(Stopwatch& watch) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    // Bullet takes half extents, so this is a cube of side 1, shared by all the objects.
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (int i = 0; i < boxCount; ++i) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(&shape);
        const kiln::Vector3 at = BoxPlace(i);
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
        world.addCollisionObject(object.get());
        objects.push_back(std::move(object));
    }
    int hits = 0;
    watch.Start();
    for (int i = 0; i < casts; ++i) {
        const kiln::Vector3 origin = CastOrigin(i);
        // The ray runs from y = 50 to y = -50, the same 100 units the engine's cast is given as
        // its length.
        const btVector3 from(origin.x, origin.y, origin.z), to(origin.x, origin.y - 100, origin.z);
        btCollisionWorld::ClosestRayResultCallback result(from, to);
        world.rayTest(from, to, result);
        hits += result.hasHit();
    }
    watch.Stop();
    // The world holds bare pointers and is destroyed after the vector that owns the objects, so
    // they must leave it first.
    for (auto& object : objects) world.removeCollisionObject(object.get());
    if (hits != casts / 2) throw std::runtime_error("the Bullet casts hit the wrong boxes");
}

// Places its boxes and rays with the same two functions as the Bullet side, so both must count the
// same hits. Making the objects is not timed.
void EngineCasts(Stopwatch& watch) {
    kiln::RegisterCoreTypes();
    kiln::RegisterPhysicsTypes();
    for (int i = 0; i < boxCount; ++i) {
        auto* object = new kiln::Sceno("box");
        object->transform().SetPosition(BoxPlace(i));
        object->AddComponent<kiln::BoxCollider>();
    }
    int hits = 0;
    kiln::RaycastHit hit;
    watch.Start();
    for (int i = 0; i < casts; ++i)
        hits +=
            kiln::Physics::Raycast(CastOrigin(i), {0, -1, 0}, hit, 100, kiln::Physics::DefaultRaycastLayers);
    watch.Stop();
    // The engine is torn down before the check, so a failed run leaves no boxes behind when it
    // throws.
    kiln::Engine::Shutdown();
    kiln::ProcessStates::DropAll();
    if (hits != casts / 2) throw std::runtime_error("the engine's casts hit the wrong boxes");
}

}  // namespace

void AddPhysicsBenchmarks(Harness& harness) {
    harness.Add({.name = "ray cast among 10,000 still boxes against the same cast on a bare Bullet world",
                 .limit = 2,
                 .reference = BulletCasts,
                 .subject = EngineCasts,
                 .operations = casts,
                 .operation = "a cast"});
}

}  // namespace hbr::bench
