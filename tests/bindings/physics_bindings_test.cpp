// The scripts' ray casts, ground probes, hit handles, colliders and character moves against real
// colliders in a real physics world.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/physics/physics.h"
#include "vm_fixture.h"

namespace {

using kiln::Vector3;

/// Throws its character three units along x whenever the character bumps into something.
class Knockback : public kiln::ScriptComponent, public kiln::PhysicsEvents {
public:
    void OnControllerColliderHit(const kiln::ControllerColliderHit& hit) override {
        hit.controller->transform().SetPosition(hit.controller->transform().position() + Vector3(3, 0, 0));
    }
};

class PhysicsBindingsTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        kiln::RegisterPhysicsTypes();
        kiln::Types::Register<Knockback, kiln::ScriptComponent>();
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::BindKiln(L);
        // fmt(...): numbers to 3 places (no negative zero), the rest as text, space-separated.
        Run("function fmt(...) local t = {} for i = 1, select('#', ...) do local v = select(i, ...) "
            "t[i] = type(v) == 'number' and string.format('%.3f', v + 0.0):gsub('^%-(0%.0+)$', '%1') "
            "or tostring(v) end return table.concat(t, ' ') end");
    }

    /// A box collider on `layer`; the ground layer of the character move is 8.
    static kiln::BoxCollider* Box(const char* name, Vector3 position, Vector3 size, int layer = 8,
                                  Vector3 degrees = Vector3(0)) {
        auto* object = new kiln::Sceno(name);
        object->SetLayer(layer);
        object->transform().SetPosition(position);
        object->transform().SetEulerAngles(degrees);
        auto* box = object->AddComponent<kiln::BoxCollider>();
        box->SetSize(size);
        return box;
    }

    /// A character whose transform stands at its feet.
    kiln::CharacterController* Walker(Vector3 position) {
        auto* object = new kiln::Sceno("walker");
        object->transform().SetPosition(position);
        auto* controller = object->AddComponent<kiln::CharacterController>();
        controller->SetCenter({0, 1, 0});
        Global("walker", controller);
        return controller;
    }

    kiln::Sceno* Marker(const char* name) {
        auto* object = new kiln::Sceno(name);
        Global(name, object);
        return object;
    }

    static void ExpectDirection(Vector3 actual, Vector3 expected, const char* what) {
        expected = glm::normalize(expected);
        EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
    }
};

TEST_F(PhysicsBindingsTest, RayCastsAnswerAHitHandleOrNothing) {
    auto* ground = &Box("ground", {0, -0.5f, 0}, {10, 1, 10})->sceno();
    Global("ground", ground);
    Run("P = KilnEngine.Physics V = KilnEngine.Vector3");

    EXPECT_EQ(Run("local h = P.Raycast_pos(0, 5, 0, 0, -5, 0, 256) "
                  "local x, y, z = h:GetPosition() return h.sceno == ground, h.transform == ground, h.layer, "
                  "math.abs(y) < 1e-4, h.distance"),
              "true true 8 true 5.0");
    const struct {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"select('#', P.Raycast_pos(0, 5, 0, 0, -5, 0, 1))", "0"},      // not on the mask
        {"select('#', P.Raycast_pos(0, 5, 0, 0, 1, 0, 256))", "0"},     // stops short of the ground
        {"select('#', P.Raycast_pos(0/0, 5, 0, 0, -5, 0, 256))", "0"},  // not a number
        {"P.Raycast(KilnEngine.Ray(V(0, 5, 0), V(0, -1, 0)), 100, 256).distance", "5.0"},
        {"select('#', P.Raycast(KilnEngine.Ray(V(0, 5, 0), V(0, 1, 0)), 100, 256))", "0"},
        {"select('#', P.Raycast(KilnEngine.Ray(V(0, 5, 0), V(0, -1, 0)), 4, 256))", "0"},
        // Vector handles and vector values both serve as the origin and the direction.
        {"P.RaycastStartDir(V(0, 5, 0), V(0, -1, 0), 100, 256).normal.y", "1.0"},
        {"P.RaycastStartDir(V.up, V.down, 100, 256).distance", "1.0"},
        {"P.RaycastStartDir({x = 3, y = 2, z = 3}, V.down, 100, -1).distance", "2.0"},
        // Blocked: 1. Free, but ground under the start within the segment's length from 100 up: 1.
        {"P.Raycast_start_end(-20, 0.5, 0, 20, -0.5, 0, 256)", "1"},
        {"P.Raycast_start_end(0, 5, 0, 0, 5, 200, 256)", "1"},
        {"select('#', P.Raycast_start_end(0, 5, 0, 1, 5, 0, 256))", "0"},
        {"select('#', P.Raycast_start_end(50, 5, 0, 50, 5, 200, 256))", "0"},
        {"#P.RaycastAll(V(0, 5, 0), V.down)", "1"},
        {"#P.RaycastAll(V(0, 5, 0), V.down, 100, 1)", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(std::string("return ") + c.chunk), c.expected) << c.chunk;

    // A nil ray is the binding core's error, and no result.
    EXPECT_EQ(Run("return select('#', P.Raycast(nil, 100, 256))"), "0");
    EXPECT_EQ(Logged("the ray is none"), 1);
}

TEST_F(PhysicsBindingsTest, AHitHandleHoldsACopyThatItsSettersChange) {
    kiln::BoxCollider* ground = Box("ground", {0, -0.5f, 0}, {10, 1, 10});
    Run("h = KilnEngine.Physics.Raycast_pos(1, 5, 2, 1, -5, 2, 256)");
    EXPECT_EQ(Run("h.point = KilnEngine.Vector3(7, 8, 9) h.normal = KilnEngine.Vector3.right h.distance = 2 "
                  "return h:GetPosition()"),
              "7.0 8.0 9.0");
    EXPECT_EQ(Run("return h.normal.x, h.normal.y, h.distance"), "1.0 0.0 2.0");
    // Later changes of the scene leave the copy alone; its collider is gone with its object.
    ground->sceno().transform().SetPosition({0, -3, 0});
    kiln::Destroy(&ground->sceno());
    test::CoreTest::Frames(1);
    EXPECT_EQ(Run("return h.point.y, h.sceno, h.layer"), "8.0 nil 0");
    EXPECT_NE(Run("h.layer = 3").find("property layer is read only"), std::string::npos);
    EXPECT_EQ(Run("return select('#', h.GetPosition({}))"), "0") << "not a hit: reported, nothing returned";
}

TEST_F(PhysicsBindingsTest, TheGroundHeightProbeTiltsItsObjectsToTheRememberedNormal) {
    // A slope through the origin: its top face rises towards -x.
    kiln::BoxCollider* slope = Box("slope", {0, 0, 0}, {40, 1, 40}, 8, {0, 0, 30});
    const Vector3 normal = slope->transform().up();
    const Vector3 up(0, 1, 0);
    kiln::Sceno* shadow = Marker("shadow");
    kiln::Sceno* tilt = Marker("tilt");
    Run("P = KilnEngine.Physics");

    EXPECT_EQ(Run("local h, hit = P.GetLayerHeight(0, 2, 0, 256, shadow, tilt) "
                  "return string.format('%.4f', h), hit"),
              "0.5774 true")
        << "half the box's height over the cosine of its slope";
    Vector3 remembered = up + (normal - up) * 0.1f;
    ExpectDirection(tilt->transform().up(), remembered, "a tenth of the way to the slope");
    ExpectDirection(shadow->transform().up(), remembered, "the shadow tilts too");
    EXPECT_NEAR(shadow->transform().position().y, 0.5774f + 0.1f, 1e-3f);
    EXPECT_NEAR(shadow->transform().position().x, 0, 1e-6f);

    // Over empty space: the height asked about, no hit; the normal shrinks but keeps its direction.
    EXPECT_EQ(Run("return P.GetLayerHeight(100, 3, 0, 256, shadow, tilt)"), "3.0 false");
    remembered *= 0.9f;
    ExpectDirection(tilt->transform().up(), remembered, "the direction stays");
    EXPECT_NEAR(shadow->transform().position().y, 3.1f, 1e-5f);
    // The next hit pulls the shorter normal a tenth of the way: it turns further than the first did.
    Run("P.GetLayerHeight(0, 2, 0, 256, nil, tilt)");
    remembered += (normal - remembered) * 0.1f;
    ExpectDirection(tilt->transform().up(), remembered, "the shrunk normal is pulled further");
    EXPECT_NEAR(shadow->transform().position().y, 3.1f, 1e-5f) << "a nil shadow is not used";

    // Objects that are destroyed or of another kind are skipped; the height is still given.
    kiln::Destroy(tilt);
    EXPECT_EQ(Run("local h, hit = P.GetLayerHeight(0, 2, 0, 256, 12, tilt) return hit"), "true");
    EXPECT_EQ(Logged("arg 5 is not type of ScenoWrapper with type number"), 1);
}

TEST_F(PhysicsBindingsTest, ACharacterMoveEndsOnTheGroundOfLayer8) {
    Box("ground", {0, -0.5f, 0}, {40, 1, 40});
    kiln::Sceno* shadow = Marker("shadow");
    kiln::CharacterController* walker = Walker({0, 0.5f, 0});
    kiln::Transform& at = walker->transform();

    // Ground more than 0.01 below: the character ends on it, and the shadow lies on it, offset.
    EXPECT_EQ(Run("return fmt(walker:Move(0, 0, 0, true, shadow))"),
              "0.000 0.000 0.000 0.000 0.000 1.000 true");
    EXPECT_NEAR(at.position().y, 0, 1e-5f);
    EXPECT_NEAR(shadow->transform().position().y, 0.1f, 1e-6f);
    EXPECT_NEAR(shadow->transform().position().z, 0.1f, 1e-6f);

    // Ground within 0.01: the shadow stays where it was; the character stays above the ground.
    shadow->transform().SetPosition({5, 5, 5});
    at.SetPosition({0, 0.005f, 0});
    EXPECT_EQ(Run("local x, y = walker:Move(0, 0, 0, false, shadow) return fmt(y * 1000)"), "5.000");
    EXPECT_EQ(shadow->transform().position(), Vector3(5, 5, 5));
    // Asked to go down into the ground: it ends on the ground height.
    EXPECT_EQ(Run("local x, y = walker:Move(0, -0.5, 0, false) return fmt(y)"), "0.000");

    // Walking across: x and z as moved, on the ground; the forward direction of the transform.
    at.SetRotation(kiln::math::Euler({0, 90, 0}));
    EXPECT_EQ(Run("return fmt(walker:Move(1, 0, 0.5, true))"), "1.000 0.000 0.500 1.000 0.000 0.000 true");

    // Where no ground of layer 8 lies below, the move ends where the collision move took it.
    Box("other", {100, -0.5f, 0}, {10, 1, 10}, 0);
    at.SetPosition({100, 3, 0});
    EXPECT_EQ(Run("local x, y = walker:Move(0.5, -1, 0, true) return fmt(x, y)"), "100.500 2.000");
}

TEST_F(PhysicsBindingsTest, AMovePushedFarSidewaysIsUndoneAndStillSnapsToTheGround) {
    Box("ground", {0, -0.5f, 0}, {40, 1, 40});
    Box("post", {1.5f, 1, 0}, {1, 2, 1}, 0);  // its face at x = 1
    kiln::CharacterController* walker = Walker({0, 0.3f, 0});
    walker->sceno().AddComponent<Knockback>();

    // Bumping into the post throws the character three units: with follow, that is undone.
    EXPECT_EQ(
        Run("local x, y, z, fx, fy, fz, follow = walker:Move(0.6, 0, 0, true) return fmt(x, y, z, follow)"),
        "0.000 0.000 0.000 false");
    EXPECT_EQ(walker->transform().position().x, 0);
    // Without follow the throw stands.
    walker->transform().SetPosition({0, 0.3f, 0});
    EXPECT_EQ(
        Run("local x, y, z, fx, fy, fz, follow = walker:Move(0.6, 0, 0, false) return x > 3, fmt(y), follow"),
        "true 0.000 false");
}

TEST_F(PhysicsBindingsTest, ControllersAndCollidersShowTheirSettings) {
    kiln::BoxCollider* box = Box("crate", {0, 0, 0}, {2, 2, 2});
    box->sceno().SetTag("Respawn");
    Global("box", box);
    kiln::CharacterController* walker = Walker({0, 0, 10});

    EXPECT_EQ(Run("walker:SetRadius(0.75) walker:SetCenter(1, 2, 3) "
                  "return walker:GetRadius(), walker.radius, walker:GetCenter()"),
              "0.75 0.75 1.0 2.0 3.0");
    EXPECT_EQ(walker->center(), Vector3(1, 2, 3));
    EXPECT_EQ(Run("return select('#', walker:SetRadius(1)), walker.center.z"), "0 3.0");

    const struct {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"box.isTrigger", "false"},
        {"box.tag, box:CompareTag('Respawn'), box:CompareTag('Player')", "Respawn true false"},
        {"box.sceno == box.transform, box.sceno.name", "true crate"},
        {"box:GetComponent('BoxCollider') == box", "true"},
        {"box:GetComponent(KilnEngine.Collider) == box", "true"},
        {"box:GetComponent(KilnEngine.CharacterController)", "nil"},
        {"#box:GetComponents(KilnEngine.Collider)", "1"},
        {"local t = {1, 2, 3} local n = select('#', box:GetComponents('BoxCollider', t)) return n, #t, t[1] "
         "== box",
         "0 1 true"},
        {"box.bounds.size.y", "2.0"},
        {"select('#', box:GetComponent())", "0"},
        {"select('#', box:GetComponent('BoxCollider', 2))", "0"},
        {"select('#', box:GetComponent(7))", "0"},
        {"walker:GetComponentInParent('CharacterController') == walker", "true"},
    };
    for (const auto& c : cases) {
        const std::string chunk =
            std::string(c.chunk).starts_with("local") ? c.chunk : "return " + std::string(c.chunk);
        EXPECT_EQ(Run(chunk), c.expected) << c.chunk;
    }
    EXPECT_EQ(Run("box.isTrigger = true box.tag = 'Finish' box.enabled = false return box.enabled"), "false");
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(box->sceno().tag(), "Finish");
    EXPECT_FALSE(kiln::Physics::Raycast(Vector3(0, 5, 0), {0, -1, 0}, 10))
        << "a disabled collider is not hit";
    EXPECT_EQ(Logged("No matched override function to call"), 3);

    // A destroyed collider's handle calls nothing.
    kiln::Destroy(&box->sceno());
    test::CoreTest::Frames(1);
    EXPECT_EQ(Run("return select('#', box:CompareTag('Finish'))"), "0");
}

}  // namespace
