// The physics world through the components: ray casts, triggers, the character controller and rigid
// bodies, run by real frames.

#include "kiln/physics/physics.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/core/type.h"

namespace {

using kiln::Vector3;

/// Records what it receives, by the other object's name.
class Recorder : public kiln::ScriptComponent, public kiln::PhysicsEvents {
public:
    void OnTriggerEnter(kiln::Collider& other) override { log.push_back("enter " + other.Name()); }
    void OnTriggerExit(kiln::Collider& other) override { log.push_back("exit " + other.Name()); }
    void OnControllerColliderHit(const kiln::ControllerColliderHit& hit) override {
        log.push_back("hit " + hit.collider->Name());
        normals.push_back(hit.normal);
    }
    std::vector<std::string> log;
    std::vector<Vector3> normals;
};

class PhysicsTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiln::RegisterPhysicsTypes();
        kiln::Types::Register<Recorder, kiln::ScriptComponent>();
        kiln::Time::SetFixedFrameTime(kiln::Time::fixedDeltaTime());
    }

    static kiln::BoxCollider* Box(const char* name, Vector3 position, Vector3 size, int layer = 0) {
        auto* object = new kiln::Sceno(name);
        object->SetLayer(layer);
        object->transform().SetPosition(position);
        auto* box = object->AddComponent<kiln::BoxCollider>();
        box->SetSize(size);
        return box;
    }
};

TEST_F(PhysicsTest, RayHitsTheNearestColliderOnItsLayers) {
    Box("near", {0, 0, 5}, {2, 2, 2}, 1);
    Box("far", {0, 0, 10}, {2, 2, 2}, 0);
    auto* sphere = new kiln::Sceno("ball");
    sphere->transform().SetPosition({0, 0, 20});
    sphere->AddComponent<kiln::SphereCollider>()->SetRadius(1);

    kiln::RaycastHit hit;
    ASSERT_TRUE(kiln::Physics::Raycast(Vector3(0), {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->Name(), "near");
    EXPECT_NEAR(hit.distance, 4, 1e-3);
    EXPECT_NEAR(hit.point.z, 4, 1e-3);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3);
    EXPECT_EQ(hit.transform()->Owner()->Name(), "near");

    // Layer 1 masked out: the box on layer 0 behind it.
    ASSERT_TRUE(kiln::Physics::Raycast(Vector3(0), {0, 0, 1}, hit, kiln::Physics::Infinity, ~(1 << 1)));
    EXPECT_EQ(hit.collider->Name(), "far");
    EXPECT_NEAR(hit.distance, 9, 1e-3);
    // Only layer 1 and too short to reach it; an unlimited ray from far away keeps its precision.
    EXPECT_FALSE(kiln::Physics::Raycast(Vector3(0), {0, 0, 1}, 3.9f, 1 << 1));
    ASSERT_TRUE(kiln::Physics::Raycast(Vector3(0, 0, -1e6f), {0, 0, 1}, hit,
                                       std::numeric_limits<float>::max(), 1 << 1));
    EXPECT_NEAR(hit.point.z, 4, 0.1);

    const auto all = kiln::Physics::RaycastAll(kiln::Ray(Vector3(0), {0, 0, 2}));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->Name(), "near");
    EXPECT_EQ(all[1].collider->Name(), "far");
    EXPECT_EQ(all[2].collider->Name(), "ball");
    EXPECT_NEAR(all[2].distance, 19, 1e-3);

    // A disabled collider and a deactivated object are out of the world.
    all[0].collider->SetEnabled(false);
    all[1].collider->sceno().SetActive(false);
    ASSERT_TRUE(kiln::Physics::Raycast(Vector3(0), {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->Name(), "ball");
}

TEST_F(PhysicsTest, CollidersFollowTheirTransformAndScale) {
    kiln::BoxCollider* box = Box("box", {0, 0, 5}, {1, 1, 1});
    box->SetCenter({0, 1, 0});
    EXPECT_FALSE(kiln::Physics::Raycast(Vector3(0), {0, 0, 1}));
    kiln::RaycastHit hit;
    ASSERT_TRUE(kiln::Physics::Raycast(Vector3(0, 1, 0), {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);

    box->transform().SetLocalScale({1, 1, 4});  // centre scales with the object
    box->transform().SetPosition({0, 0, 10});
    Frames(1);
    ASSERT_TRUE(kiln::Physics::Raycast(Vector3(0, 1, 0), {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 8, 1e-3);
    const kiln::Bounds bounds = box->bounds();
    EXPECT_NEAR(bounds.center.z, 10, 1e-3);
    EXPECT_NEAR(bounds.extents.z, 2, 0.05);

    // A mesh: one upright quad across the ray, and a triangle with an index out of range left out.
    auto* wall = new kiln::Sceno("wall");
    wall->transform().SetPosition({0, 0, 3});
    wall->AddComponent<kiln::MeshCollider>()->SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 3, 0}, {-1, 3, 0}},
                                                      {0, 1, 2, 0, 2, 3, 0, 2, 9});
    ASSERT_TRUE(kiln::Physics::Raycast(Vector3(0, 1, 0), {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->Name(), "wall");
    EXPECT_NEAR(hit.distance, 3, 1e-3);
}

TEST_F(PhysicsTest, CoordinatesThatAreNotNumbersHitNothing) {
    Box("box", {0, 0, 5}, {2, 2, 2});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Vector3 origin, direction;
        float distance;
    };
    for (const Case& c : {Case{{nan, 0, 0}, {0, 0, 1}, 100}, Case{{0, 0, 0}, {0, nan, 1}, 100},
                          Case{{0, 0, 0}, {0, 0, 1}, nan}, Case{{0, 0, -inf}, {0, 0, 1}, 100},
                          Case{{0, 0, 0}, {0, 0, inf}, 100}, Case{{0, 0, 0}, {0, 0, 0}, 100}}) {
        kiln::RaycastHit hit;
        EXPECT_FALSE(kiln::Physics::Raycast(c.origin, c.direction, hit, c.distance));
        EXPECT_TRUE(kiln::Physics::RaycastAll(c.origin, c.direction, c.distance).empty());
    }
    // A controller asked to move by not-a-number stays; a body pushed by it does not fly off.
    auto* walker = new kiln::Sceno("walker");
    auto* controller = walker->AddComponent<kiln::CharacterController>();
    EXPECT_EQ(controller->Move({nan, 0, 1}), kiln::None);
    EXPECT_EQ(walker->transform().position(), Vector3(0));
    auto* rock = new kiln::Sceno("rock");
    rock->transform().SetPosition({0, 0, 10});
    rock->AddComponent<kiln::SphereCollider>();
    auto* body = rock->AddComponent<kiln::Rigidbody>();
    body->SetUseGravity(false);
    body->AddForce({nan, 1, 0}, kiln::ForceMode::Impulse);
    body->AddExplosionForce(nan, Vector3(0, 0, 10), 5);
    Frames(3);
    EXPECT_EQ(rock->transform().position(), Vector3(0, 0, 10));
    // A moved object whose position is not a number stays where the world had it.
    rock->transform().SetPosition({nan, 0, 0});
    Frames(1);
    EXPECT_TRUE(kiln::Physics::Raycast(Vector3(0, 0, -5), {0, 0, 1}, 20));
}

TEST_F(PhysicsTest, TriggerEnterAndExitOnceEach) {
    kiln::BoxCollider* zone = Box("zone", {0, 0, 0}, {4, 4, 4});
    zone->SetIsTrigger(true);
    auto* zoneLog = zone->sceno().AddComponent<Recorder>();

    auto* walker = new kiln::Sceno("walker");
    walker->transform().SetPosition({-10, 0, 0});
    auto* controller = walker->AddComponent<kiln::CharacterController>();
    auto* walkerLog = walker->AddComponent<Recorder>();

    // A ray cast sees the trigger.
    EXPECT_TRUE(kiln::Physics::Raycast(Vector3(-5, 0, 0), {1, 0, 0}));
    for (int i = 0; i < 40; ++i) {  // straight through, half a unit a step
        controller->Move({0.5f, 0, 0});
        Frames(1);
        if (i == 20) {
            EXPECT_EQ(zoneLog->log, std::vector<std::string>{"enter walker"});
            EXPECT_EQ(walkerLog->log, std::vector<std::string>{"enter zone"});
        }
    }
    EXPECT_GT(walker->transform().position().x, 5);  // a trigger does not stop it
    EXPECT_EQ(zoneLog->log, (std::vector<std::string>{"enter walker", "exit walker"}));
    EXPECT_EQ(walkerLog->log, (std::vector<std::string>{"enter zone", "exit zone"}));

    // A falling body enters too; a still collider inside the zone never does.
    Box("still", {1, 0, 0}, {0.5f, 0.5f, 0.5f});
    auto* rock = new kiln::Sceno("rock");
    rock->transform().SetPosition({0, 5, 0});
    rock->AddComponent<kiln::SphereCollider>()->SetRadius(0.5f);
    rock->AddComponent<kiln::Rigidbody>();
    Frames(80);
    ASSERT_EQ(zoneLog->log.size(), 4u);
    EXPECT_EQ(zoneLog->log[2], "enter rock");
    EXPECT_EQ(zoneLog->log[3], "exit rock");
}

TEST_F(PhysicsTest, CharacterSlidesAlongAWallAndReportsTheHit) {
    Box("floor", {0, -0.5f, 0}, {100, 1, 100});
    Box("wall", {0, 2, 5}, {100, 4, 1});  // its face at z = 4.5
    auto* walker = new kiln::Sceno("walker");
    walker->transform().SetPosition({0, 1.01f, 0});
    auto* controller = walker->AddComponent<kiln::CharacterController>();
    auto* log = walker->AddComponent<Recorder>();

    // Diagonally into the wall: z stops short of it, x goes on.
    for (int i = 0; i < 20; ++i) controller->Move({0.5f, -0.05f, 0.5f});
    const Vector3 at = walker->transform().position();
    EXPECT_NEAR(at.z, 4.5f - 0.5f, 0.1f);
    EXPECT_GT(at.x, 9);
    EXPECT_NEAR(at.y, 1, 0.1f);
    EXPECT_TRUE(controller->isGrounded());
    EXPECT_TRUE(std::find(log->log.begin(), log->log.end(), "hit wall") != log->log.end());
    EXPECT_TRUE(std::find(log->log.begin(), log->log.end(), "hit floor") != log->log.end());
    const auto wallHit = std::find(log->log.begin(), log->log.end(), "hit wall") - log->log.begin();
    EXPECT_NEAR(log->normals[static_cast<std::size_t>(wallHit)].z, -1, 0.05f);
    EXPECT_TRUE(controller->Move({0, 0, 0.5f}) & kiln::Sides);

    // A step lower than stepOffset is climbed; a taller one is a wall.
    Box("step", {20, 0.1f, 0}, {2, 0.2f, 4});
    Box("block", {20, 1, -3}, {2, 2, 2});
    walker->transform().SetPosition({17, 1.01f, 0});
    for (int i = 0; i < 10; ++i) controller->Move({0.3f, -0.05f, 0});
    EXPECT_GT(walker->transform().position().x, 19);
    EXPECT_NEAR(walker->transform().position().y, 1.2f, 0.1f);
    walker->transform().SetPosition({20, 1.21f, 0});
    for (int i = 0; i < 10; ++i) controller->Move({0, -0.05f, -0.3f});
    EXPECT_GT(walker->transform().position().z, -2 + 0.5f - 0.1f);
}

TEST_F(PhysicsTest, ABodyFallsOntoTheFloorAndAnExplosionPushesItAway) {
    Box("floor", {0, -0.5f, 0}, {100, 1, 100});
    auto* rock = new kiln::Sceno("rock");
    rock->transform().SetPosition({0, 5, 0});
    rock->AddComponent<kiln::BoxCollider>();
    auto* body = rock->AddComponent<kiln::Rigidbody>();
    EXPECT_EQ(rock->GetComponent<kiln::BoxCollider>()->attachedRigidbody(), body);

    Frames(10);  // 0.2 s: about 0.2 units
    EXPECT_NEAR(rock->transform().position().y, 5 - 0.5f * 9.81f * 0.2f * 0.2f, 0.05f);
    EXPECT_LT(body->velocity().y, -1.5f);
    Frames(150);
    EXPECT_NEAR(rock->transform().position().y, 0.5f, 0.05f);

    // From the left and below: pushed right and up; a body out of reach is not pushed.
    auto* far = new kiln::Sceno("far");
    far->transform().SetPosition({30, 0.5f, 0});
    far->AddComponent<kiln::BoxCollider>();
    auto* farBody = far->AddComponent<kiln::Rigidbody>();
    Frames(5);
    body->AddExplosionForce(10, {-1, 0.5f, 0}, 3, 0.5f, kiln::ForceMode::Impulse);
    farBody->AddExplosionForce(10, {-1, 0.5f, 0}, 3, 0.5f, kiln::ForceMode::Impulse);
    EXPECT_GT(body->velocity().x, 1);
    EXPECT_GT(body->velocity().y, 0.5f);
    EXPECT_LT(glm::length(farBody->velocity()), 0.01f);
    Frames(5);
    EXPECT_GT(rock->transform().position().x, 0.2f);

    // Kinematic bodies stay where their transform puts them; without gravity nothing falls.
    body->SetIsKinematic(true);
    rock->transform().SetPosition({0, 3, 0});
    Frames(5);
    EXPECT_EQ(rock->transform().position(), Vector3(0, 3, 0));
    body->SetUseGravity(false);
    body->SetIsKinematic(false);
    Frames(5);
    EXPECT_NEAR(rock->transform().position().y, 3, 1e-3);
}

}  // namespace
