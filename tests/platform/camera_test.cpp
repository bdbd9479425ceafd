#include "kiln/render/camera.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "kiln/input/input.h"
#include "kiln/render/assets.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"
#include "kiln/render/webcam_texture.h"
#include "platform/android_classes.h"
#include "platform/camera/ar_camera.h"
#include "platform/camera/camera_plugin.h"
#include "platform_fixture.h"

namespace hbr::test {
namespace {

using Permission = CameraPlugin::PermissionState;

class CameraTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        kiln::RegisterRenderTypes();
    }
    static std::size_t Changes() { return EventCenter::State().camPermissionChangeEventList.size(); }
    const std::string key = Android::PermissionKey("android.permission.CAMERA");
};

TEST_F(CameraTest, ThePermissionFollowsGrantAndEveryAnswerOrChangeIsQueuedOnce) {
    WakeGrant();
    const struct {
        int kept;
        Permission seen;
    } cases[] = {{0, Permission::ALLOW}, {-1, Permission::NOT_CONFIRM}, {-2, Permission::DENY}};
    for (const auto& c : cases) {
        kiln::PlayerPrefs::SetInt(key, c.kept);
        auto* plugin = (new kiln::Sceno("Camera"))->AddComponent<CameraPlugin>();
        Frames();  // Its start callback reads the permission.
        EXPECT_EQ(plugin->_permission, c.seen) << c.kept;
        kiln::Destroy(&plugin->sceno());
    }
    EXPECT_EQ(Logged("Camera: Initialized"), 3);
    EXPECT_EQ(Changes(), 0u) << "reading the permission queues nothing";

    // The desktop answers a refusal kept for good without asking.
    auto* plugin = (new kiln::Sceno("Camera"))->AddComponent<CameraPlugin>();
    Frames();
    plugin->applyPermission();
    Frames();
    EXPECT_EQ(plugin->_permission, Permission::DENY);
    EXPECT_EQ(Changes(), 1u);

    plugin->onPermissionChange("0");
    EXPECT_EQ(plugin->_permission, Permission::ALLOW);
    plugin->onPermissionChange("maybe");
    EXPECT_EQ(plugin->_permission, Permission::DENY);
    EXPECT_EQ(Changes(), 3u);

    // Back from the background an allowed camera reads nothing; another reads Grant again, quietly.
    plugin->onPermissionChange("0");
    const int reads = Logged("GetPermissionStateAndroid:camera");
    kiln::Engine::SetPaused(false);
    Frames();
    EXPECT_EQ(Logged("GetPermissionStateAndroid:camera"), reads);
    kiln::PlayerPrefs::SetInt(key, 0);
    plugin->onPermissionChange("1");
    kiln::Engine::SetPaused(false);
    Frames();
    EXPECT_EQ(Logged("GetPermissionStateAndroid:camera"), reads + 1);
    EXPECT_EQ(plugin->_permission, Permission::ALLOW);
    EXPECT_EQ(Changes(), 5u);
}

/// A camera whose pictures the test sizes; every read gives a picture.
class SizedCamera : public kiln::CameraFeed {
public:
    bool Start(int, int, int) override { return running = true; }
    void Stop() override { running = false; }
    bool Read(kiln::CameraFrame& frame) override {
        frame.width = width;
        frame.height = height;
        frame.pixels.assign(static_cast<std::size_t>(width) * height, kiln::Color32{9, 9, 9, 255});
        return true;
    }
    bool VerticallyMirrored() const override { return mirrored; }
    int RotationAngle() const override { return rotation; }
    int width = 16, height = 16, rotation = 0;
    bool mirrored = false, running = false;
};

/// A scene camera with the picture 360 units in front of it.
ARCameraSetting* MakeView(int camertype = 0) {
    auto* eye = new kiln::Sceno("ARCamera");
    eye->AddComponent<kiln::Camera>();
    auto* picture = new kiln::Sceno("Picture");
    picture->transform().SetParent(&eye->transform(), false);
    picture->transform().SetLocalPosition({0, 0, 360});
    picture->AddComponent<kiln::MeshRenderer>()->SetSharedMaterial(kiln::New<kiln::Material>().Get());
    auto* view = picture->AddComponent<ARCameraSetting>();
    view->Camertype = camertype;
    return view;
}

float FieldOfView(const ARCameraSetting& view) {
    return view.sceno().GetComponentInParent<kiln::Camera>()->fieldOfView;
}

TEST_F(CameraTest, TheLivePictureIsFittedOnceItHasItsRealSizeAndOnceAgainAfterEachStart) {
    auto feed = std::make_shared<SizedCamera>();
    kiln::WebCamTexture::AddDevice({"back"}, feed);
    ARCameraSetting* view = MakeView();
    Frames(3);
    ASSERT_TRUE(view->t);
    EXPECT_TRUE(feed->running);
    EXPECT_EQ(view->GetComponent<kiln::Renderer>()->material()->mainTexture(), view->t.Raw());
    EXPECT_EQ(view->t->requestedWidth(), 1280);
    EXPECT_TRUE(view->isNeedSetCamera) << "16 by 16 is no real size";
    EXPECT_EQ(view->transform().localScale(), kiln::Vector3(1, 1, 1));

    feed->width = 1280;
    feed->height = 720;
    feed->rotation = 90;
    Frames(2);
    EXPECT_FALSE(view->isNeedSetCamera);
    EXPECT_EQ(view->transform().localScale(), kiln::Vector3(1280, 720, 1));
    EXPECT_NEAR(FieldOfView(*view), 89.0f, 1e-3f) << "2 x atan(360 / 360) - 1";
    const kiln::Quaternion turned = kiln::math::AngleAxis(90, {0, 0, 1});
    EXPECT_NEAR(std::abs(glm::dot(view->transform().localRotation(), turned)), 1.0f, 1e-5f);

    // Fitted once: later pictures leave the scale alone, until the camera starts again.
    view->transform().SetLocalScale({2, 2, 2});
    feed->mirrored = true;
    Frames();
    EXPECT_EQ(view->transform().localScale(), kiln::Vector3(2, 2, 2));
    view->PauseWebCamera();
    EXPECT_FALSE(view->t->isPlaying());
    view->StartWebCamera();
    Frames();
    EXPECT_EQ(view->transform().localScale(), kiln::Vector3(1280, -720, 1)) << "mirrored upside down";

    view->SetEnabled(false);
    EXPECT_FALSE(feed->running) << "disabling stops the camera";
    EXPECT_TRUE(errors.empty());
}

TEST_F(CameraTest, WithoutTheCameraAskedForTheViewStaysIdle) {
    ARCameraSetting* none = MakeView();
    Frames();  // Started while the device has no camera.
    kiln::WebCamTexture::AddDevice({"back"}, std::make_shared<SizedCamera>());
    ARCameraSetting* beyond = MakeView(1);
    ARCameraSetting* negative = MakeView(-1);
    Frames(2);
    for (ARCameraSetting* view : {none, beyond, negative}) {
        EXPECT_FALSE(view->t);
        view->StartWebCamera();
        view->PauseWebCamera();
        view->StopWebCamera();
        EXPECT_EQ(view->transform().localScale(), kiln::Vector3(1, 1, 1));
    }
    EXPECT_TRUE(none->mWebCamDevices.empty());
    EXPECT_EQ(beyond->mWebCamDevices.size(), 1u);
    EXPECT_EQ(Logged("no camera 1 among the 1"), 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(CameraTest, TheGyroViewTurnsWithTheDeviceOnlyWhenItHasAGyroscope) {
    auto* still = (new kiln::Sceno("Still"))->AddComponent<ARCameraGyro>();
    Frames();
    EXPECT_FALSE(still->gyinfo);
    EXPECT_TRUE(kiln::Input::gyro().enabled);
    EXPECT_EQ(still->transform().rotation(), kiln::Quaternion(1, 0, 0, 0));

    const kiln::Quaternion attitude = kiln::math::Euler({10, 20, 30});
    kiln::Input::Apply({kiln::InputEvent::Kind::GyroAttitude, kiln::KeyCode::None, 0,
                        kiln::Vector4(attitude.x, attitude.y, attitude.z, attitude.w)});
    auto* turning = (new kiln::Sceno("Turning"))->AddComponent<ARCameraGyro>();
    Frames();
    ASSERT_TRUE(turning->gyinfo);
    const kiln::Vector3 angles = kiln::math::EulerAngles(attitude);
    const kiln::Quaternion expected =
        kiln::math::AngleAxis(90, {1, 0, 0}) * kiln::math::Euler({-angles.x, -angles.y, angles.z});
    EXPECT_NEAR(std::abs(glm::dot(turning->transform().rotation(), expected)), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace hbr::test
