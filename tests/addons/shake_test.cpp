#include "addons/shake/camera_shake.h"
#include "addons_fixture.h"
#include "kiln/core/engine.h"
#include "kiln/core/sceno.h"

namespace {

using hbr::addons::CameraShake;

class ShakeTest : public test::AddonsTest {
protected:
    void SetUp() override {
        AddonsTest::SetUp();
        auto* package = new kiln::Sceno("shake");
        shake = package->AddComponent<CameraShake>();
        auto* eye = new kiln::Sceno("eye");
        eye->transform().SetPosition(rest);
        camera = eye->AddComponent<kiln::Camera>();
        shake->cameras.push_back(camera);
        // What the cameras see: the transform while they draw.
        kiln::Engine::AddStep(kiln::FrameStep::Render,
                              [this] { seen.push_back(camera->transform().position()); });
    }
    kiln::Vector3 rest{1, 2, 3};
    CameraShake* shake = nullptr;
    kiln::Camera* camera = nullptr;
    std::vector<kiln::Vector3> seen;
};

TEST_F(ShakeTest, CamerasShakeWhileDrawingAndComeBackToRest) {
    ASSERT_EQ(CameraShake::Instance(), shake);
    // Two swings a second for 2 s, half as strong each swing.
    CameraShake::Shake(4, {1, 0, 0}, {0, 0, 5}, 2, 2, 0.5f, 1, true);
    Frames(22);
    float largest = 0, late = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const float off = std::abs(seen[i].x - rest.x);
        largest = std::max(largest, off);
        if (i >= 15) late = std::max(late, off);
        EXPECT_EQ(seen[i].y, rest.y);
    }
    EXPECT_GT(largest, 0.9f);      // the first swing moves by about distance times amount
    EXPECT_LT(late, largest / 3);  // the last swings have decayed
    EXPECT_EQ(seen.back(), rest);  // over after 2 s
    EXPECT_EQ(camera->transform().position(), rest);
    EXPECT_EQ(camera->transform().rotation(), kiln::Quaternion(1, 0, 0, 0));
    EXPECT_FALSE(shake->IsShaking());
}

TEST_F(ShakeTest, CancelOrNoSpeedLeavesTheCameraStill) {
    CameraShake::Shake(10, {1, 1, 1}, {}, 1, 2, 0, 1, false);
    Frames(3);
    CameraShake::CancelShake();
    seen.clear();
    Frames(3);
    for (const kiln::Vector3& at : seen) EXPECT_EQ(at, rest);
    CameraShake::Shake(10, {1, 1, 1}, {}, 1, 0, 0, 1, false);  // never advancing: refused
    EXPECT_FALSE(shake->IsShaking());
    kiln::DestroyImmediate(shake->Owner());
    EXPECT_EQ(CameraShake::Instance(), nullptr);
    CameraShake::Shake(10, {1, 1, 1}, {}, 1, 2, 0, 1, false);  // no instance: nothing
}

}  // namespace
