// The small camera components over real frames: the stage camera handed to the camera shake (its
// picture moves), the device tilt and its shake event, the plain follow camera, the block rectangle and
// the reduced-resolution blit, read back from a headless device.

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "addons/bokeh/bokeh_effect.h"
#include "addons/shake/camera_shake.h"
#include "allocation_counter.h"
#include "effects/effects_fixture.h"
#include "kiln/anim/animation.h"
#include "kiln/core/scene.h"
#include "kiln/input/input.h"
#include "kiln/physics/physics.h"
#include "kiln/ui/register_types.h"
#include "scene/anim/random_anim_clip.h"
#include "scene/camera/camera_accelerate.h"
#include "scene/camera/camera_shake_plugin.h"
#include "scene/camera/pve_camera_follow.h"
#include "scene/camera/scene_camera.h"
#include "ui/register_types.h"

namespace test {
namespace {

using hbr::CameraAccelerate;
using kiln::Vector3;

class CameraHelpersTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        kiln::RegisterAnimationTypes();
    }
    static void Tilt(Vector3 g) {
        kiln::Input::Apply({kiln::InputEvent::Kind::Acceleration, kiln::KeyCode::None, 0, {g, 0}});
    }
    /// The x of the left edge of the red in the middle row, or -1.
    static int RedEdge() {
        const kiln::Ref<kiln::Texture2D> frame = kiln::Graphics::ReadBack();
        for (int x = 0; x < width; ++x)
            if (frame->GetPixel(x, height / 2).r > 0.5f) return x;
        return -1;
    }
};

TEST_F(CameraHelpersTest, TheStageCameraShakesWhenTheScriptsShakeAndLetsGoWhenItsPluginGoes) {
    kiln::ui::RegisterUiTypes();
    hbr::RegisterUiTypes();
    hbr::addons::RegisterBokehTypes();
    hbr::addons::RegisterShakeTypes();
    kiln::DestroyImmediate(&camera->sceno());
    std::ifstream file(std::string(HBR_CONTENT_DIR) + "/start/scenes/StageMgr.scene");
    std::stringstream text;
    text << file.rdbuf();
    std::string cameraText;
    const nlohmann::json scene = nlohmann::json::parse(text.str());
    for (const auto& object : scene["objects"])
        if (object["name"] == "Main Camera") cameraText = object.dump();
    kiln::Sceno* stage = kiln::Scenes::InstantiateTemplate(cameraText, "StageMgr.scene");
    ASSERT_NE(stage, nullptr);
    auto* stageCamera = stage->GetComponent<kiln::Camera>();
    stage->transform().SetPositionAndRotation({0, 0, -5}, {1, 0, 0, 0});
    hbr::addons::CameraShake* package = hbr::addons::CameraShake::Instance();
    ASSERT_NE(package, nullptr);
    ASSERT_EQ(package->cameras.size(), 1u);
    EXPECT_EQ(package->cameras[0].Raw(), stageCamera);

    MakeCube({0, 0, 0}, {1, 0, 0, 1}, "Kiln/Unlit");
    Frames(2);
    const int rest = RedEdge();
    ASSERT_GT(rest, 0);
    // A sideways shake: some frame of it shows the cube away from where it stands.
    hbr::addons::CameraShake::Shake(4, {1, 0, 0}, {0, 0, 0}, 1, 2, 0.5f, 1, true);
    int moved = 0;
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        moved = std::max(moved, std::abs(RedEdge() - rest));
    }
    EXPECT_GE(moved, 3);
    EXPECT_EQ(stage->transform().position(), Vector3(0, 0, -5)) << "the offset is off again after drawing";

    kiln::DestroyImmediate(stage->GetComponent<hbr::CameraShakePlugin>());
    EXPECT_TRUE(package->cameras.empty());
}

TEST_F(CameraHelpersTest, TheTiltWaitsASecondThenTurnsTheCameraGraduallyByTheChange) {
    auto* tilt = camera->sceno().AddComponent<CameraAccelerate>();
    Tilt({0, 0, -1});
    // 1 s of frames of 1/16 s: the 17th frame passes the delay and takes the rest pose.
    Frames(16);
    EXPECT_EQ(camera->transform().rotation(), kiln::Quaternion(1, 0, 0, 0));
    Frames(1);
    ExpectNear(tilt->initAcceleration, {0, 0, -1});
    Tilt({0.2f, 0, -1});
    Frames(1);
    // Yaw target: minus 0.2 g times 5 degrees, eased by 5 x 1/16 of the way.
    EXPECT_NEAR(tilt->euler.y, -1, 1e-4f);
    const float firstStep = kiln::math::DeltaAngle(0, camera->transform().eulerAngles().y);
    EXPECT_NEAR(firstStep, -1 * 5 * frame, 1e-3f);
    Frames(60);
    EXPECT_NEAR(kiln::math::DeltaAngle(0, camera->transform().eulerAngles().y), -1, 1e-3f);
    EXPECT_EQ(tilt->lastShake, 0) << "nobody listens, so no shake is looked for";
}

TEST_F(CameraHelpersTest, AShakeOfTheDeviceIsAnnouncedOnceAndACalmFrameEndsTheRun) {
    auto* tilt = camera->sceno().AddComponent<CameraAccelerate>();
    int shakes = 0;
    tilt->shakeEvent.Subscribe(this, [&] { ++shakes; });
    Tilt({0, 0, -1});
    Frames(40);  // past the delay, and the clock past the 2 s interval
    Tilt({1, 0, -1});
    Frames(1);
    EXPECT_EQ(shakes, 1);
    EXPECT_GT(tilt->lastShake, 0);
    Frames(1);  // the reading holds still: calm
    EXPECT_EQ(shakes, 1);
    EXPECT_EQ(tilt->lastShake, 0);

    // A prop that names the tilt listens to it from waking to destruction.
    auto* prop = new kiln::Sceno("prop");
    prop->SetActive(false);
    prop->AddComponent<kiln::Animation>();
    prop->AddComponent<hbr::RandomAnimClip>()->accelerate = kiln::Ref<CameraAccelerate>(tilt);
    tilt->shakeEvent.Unsubscribe(this);
    EXPECT_FALSE(tilt->shakeEvent.HasHandlers());
    prop->SetActive(true);
    EXPECT_TRUE(tilt->shakeEvent.HasHandlers());
    kiln::DestroyImmediate(prop);
    EXPECT_FALSE(tilt->shakeEvent.HasHandlers());
}

TEST_F(CameraHelpersTest, ThePlainFollowCameraLooksDownOnThePlayerWithinItsFarPlaneLimits) {
    for (const auto& [asked, used] : {std::pair{300.0f, 200.0f}, {50.0f, 100.0f}, {110.0f, 110.0f}}) {
        auto* player = new kiln::Sceno("Player");
        player->transform().SetPosition({3, 0, 4});
        auto* eye = new kiln::Sceno("pve");
        auto* eyeCamera = eye->AddComponent<kiln::Camera>();
        auto* follow = eye->AddComponent<hbr::PVECameraFollow>();
        follow->DefaultFarClipPlane = asked;
        Frames(1);
        EXPECT_FLOAT_EQ(eyeCamera->farClipPlane, used);
        // Yaw 0, pitch 45: 20 units back and up, looking down at 45 degrees.
        const float leg = 20 / std::sqrt(2.0f);
        ExpectNear(follow->GetOffset(), {0, leg, -leg});
        player->transform().SetPosition({5, 0, 4});
        Frames(10);
        ExpectNear(eye->transform().position(), Vector3(5, leg, 4 - leg), 1e-2f);
        EXPECT_NEAR(eye->transform().eulerAngles().x, 45, 1e-3f);
        kiln::DestroyImmediate(player);
        kiln::DestroyImmediate(eye);
    }
    auto* alone = (new kiln::Sceno("pve"))->AddComponent<hbr::PVECameraFollow>();
    Frames(2);
    EXPECT_FALSE(alone->enabled()) << "no player: it stays off after one report";
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(CameraHelpersTest, TheBlockRectangleClampsIntoItsTurnedFrame) {
    auto* block = (new kiln::Sceno("block"))->AddComponent<hbr::SceneCameraBlockRect>();
    block->Size = {10, 4};
    block->Refresh();
    ExpectNear(block->Clamp({7, 3, -5}), {5, 3, -2});
    ExpectNear(block->Clamp({1, 8, 1}), {1, 8, 1});
    // Turned a quarter about the vertical at (10, 0, 0): the long side now runs along z.
    block->transform().SetPositionAndRotation({10, 0, 0}, kiln::math::Euler({0, 90, 0}));
    block->Refresh();
    ExpectNear(block->Clamp({20, 1, 20}), {12, 1, 5});
    ExpectNear(block->Clamp({10, 1, 0}), {10, 1, 0});
}

TEST_F(CameraHelpersTest, TheBlitPassesThePictureThroughUntilAScalerHoldsAReducedOne) {
    auto* blt = new kiln::Sceno("Blt Camera");
    auto* bltCamera = blt->AddComponent<kiln::Camera>();
    bltCamera->clearFlags = kiln::CameraClearFlags::SolidColor;
    bltCamera->backgroundColor = {0, 0, 1, 1};
    bltCamera->depth = 5;
    blt->transform().SetPosition({0, 0, -5});
    blt->AddComponent<hbr::SceneCameraBliter>();
    EXPECT_FALSE(blt->activeSelf()) << "it waits switched off";
    blt->SetActive(true);
    MakeCube({0, 0, 0}, {1, 0, 0, 1}, "Kiln/Unlit");
    Frames(1);
    ExpectColor(Centre(), {1, 0, 0, 1});  // passed through
    ExpectColor(Pixel(1, 1), {0, 0, 1, 1});

    // A reduced picture: 8 x 6, green, stretched over the screen.
    kiln::Ref<kiln::RenderTexture> reduced = kiln::New<kiln::RenderTexture>(8, 6, 0);
    kiln::Ref<kiln::Texture2D> green = kiln::New<kiln::Texture2D>(1, 1);
    green->SetPixel(0, 0, {0, 1, 0, 1});
    green->Apply();
    kiln::Graphics::Blit(green.Get(), reduced.Get());
    reduced->SetFilterMode(kiln::FilterMode::Point);
    auto* scaler = (new kiln::Sceno("scaler"))->AddComponent<hbr::SceneCamRenderScaler>();
    EXPECT_FALSE(scaler->enabled());
    scaler->sceneCameTarget = reduced;
    hbr::SceneCamRenderScaler::SetInstance(scaler);
    Frames(1);
    ExpectColor(Centre(), {0, 1, 0, 1});
    ExpectColor(Pixel(1, 1), {0, 1, 0, 1});
    EXPECT_EQ(reduced->filterMode(), kiln::FilterMode::Bilinear);
}

TEST_F(CameraHelpersTest, TiltingAndFollowingCamerasStepWithoutAllocating) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    auto* tilt = camera->sceno().AddComponent<CameraAccelerate>();
    int shakes = 0;
    tilt->shakeEvent.Subscribe(this, [&shakes] { ++shakes; });
    auto* player = new kiln::Sceno("Player");
    (new kiln::Sceno("pve"))->AddComponent<hbr::PVECameraFollow>();
    Frames(40);  // the clock past the interval between shakes
    hbr::test::AllocationCounter counter;
    for (int i = 0; i < 10; ++i) {
        Tilt({0.1f * static_cast<float>(i % 2) * 10, 0, -1});  // shaking every frame
        player->transform().SetPosition({static_cast<float>(i), 0, 0});
        Frames(1);
    }
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_GT(shakes, 0);
}

}  // namespace
}  // namespace test
