#include <gtest/gtest.h>

#include "bindings/engine/registrations.h"
#include "kiln/core/sceno.h"
#include "kiln/physics/physics.h"
#include "vm_fixture.h"

namespace {

class PhysicsBindingsTest : public test::VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        kiln::RegisterPhysicsTypes();
        hbr::bindings::BindEngineObjects(L);
        hbr::bindings::BindPhysics(L);
    }
};

TEST_F(PhysicsBindingsTest, RayCastsAnswerAHitHandleOrNothing) {
    auto* ground = new kiln::Sceno("ground");
    ground->SetLayer(8);
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<kiln::BoxCollider>()->SetSize({10, 1, 10});
    Global("ground", ground);

    EXPECT_EQ(Run("local h = KilnEngine.Physics.Raycast_pos(0, 5, 0, 0, -5, 0, 256) "
                  "local x, y, z = h:GetPosition() return h.sceno == ground, h.layer, math.abs(y) < 1e-4"),
              "true 8 true");
    EXPECT_EQ(Run("return KilnEngine.Physics.Raycast_pos(0, 5, 0, 0, -5, 0, 1)"), "nil");
    EXPECT_EQ(Run("return KilnEngine.Physics.Raycast_pos(0/0, 5, 0, 0, -5, 0, 256)"), "nil");
    EXPECT_EQ(Run("local h = KilnEngine.Physics.RaycastStartDir(KilnEngine.Vector3(0, 5, 0), "
                  "KilnEngine.Vector3(0, -1, 0), 100, 256) return h.distance, h.normal:Unpack()"),
              "5.0 0.0 1.0 0.0");
    // Blocked nowhere, but ground lies under the start within the segment's length from 100 up.
    EXPECT_EQ(Run("return KilnEngine.Physics.Raycast_start_end(0, 5, 0, 1, 5, 0, 256)"), "nil");
    EXPECT_EQ(Run("return KilnEngine.Physics.Raycast_start_end(0, 5, 0, 0, 5, 200, 256)"), "1");
}

}  // namespace
