// Components told around a camera's drawing: before it draws an object (only when it will: the renderer
// on, in the culling mask and in view), early enough to move the object; and after the camera and its
// image effects have drawn.

#include <vector>

#include <gtest/gtest.h>

#include "render_fixture.h"

namespace test {
namespace {

class Mover : public kiln::RenderObjectListener {
public:
    static void Describe(kiln::TypeBuilder<Mover>&) {}
    std::vector<kiln::Camera*> told;
    kiln::Vector3 to{0};
    void OnWillRenderObject(kiln::Camera& camera) override {
        told.push_back(&camera);
        transform().SetPosition(to);
    }
};

class Overdraw : public kiln::CameraPostRender {
public:
    static void Describe(kiln::TypeBuilder<Overdraw>&) {}
    kiln::Ref<kiln::Texture> picture;
    int calls = 0;
    void OnPostRender() override {
        ++calls;
        kiln::Graphics::Blit(picture.Raw(), GetComponent<kiln::Camera>()->targetTexture.Raw());
    }
};

/// Passes the picture on unchanged.
class PassOn : public kiln::ImageEffect {
public:
    static void Describe(kiln::TypeBuilder<PassOn>&) {}
    void OnRenderImage(kiln::RenderTexture& source, kiln::RenderTexture* destination) override {
        kiln::Graphics::Blit(&source, destination);
    }
};

class CameraListenersTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        kiln::Types::Register<Mover, kiln::RenderObjectListener>();
        kiln::Types::Register<Overdraw, kiln::CameraPostRender>();
        kiln::Types::Register<PassOn, kiln::ImageEffect>();
    }
};

TEST_F(CameraListenersTest, AnObjectIsToldBeforeACameraDrawsItAndMayStillMove) {
    kiln::Camera* camera = MakeCamera();
    kiln::MeshRenderer* cube = MakeCube({0, 0, 0}, {1, 0, 0, 1});
    auto* mover = cube->sceno().AddComponent<Mover>();
    mover->to = {1.5f, 0, 0};
    kiln::Graphics::DrawCameras();
    ASSERT_EQ(mover->told.size(), 1u);
    EXPECT_EQ(mover->told[0], camera);
    ExpectColor(Pixel(width / 2, height / 2), {0, 0, 1, 1});  // moved off the centre before drawing
    EXPECT_GT(Pixel(width * 3 / 4, height / 2).r, 0.5f);

    // Not drawn, not told: out of the mask, out of view, or with the renderer off.
    mover->told.clear();
    mover->to = {0, 0, -50};  // behind the camera from the next call on
    kiln::Graphics::DrawCameras();
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(mover->told.size(), 1u);
    mover->to = {0, 0, 0};
    cube->transform().SetPosition({0, 0, 0});
    camera->cullingMask = 0;
    kiln::Graphics::DrawCameras();
    camera->cullingMask = ~0u;
    cube->SetEnabled(false);
    kiln::Graphics::DrawCameras();
    mover->SetEnabled(false);
    cube->SetEnabled(true);
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(mover->told.size(), 1u);
}

TEST_F(CameraListenersTest, AfterTheCameraAndItsEffectsHaveDrawnTheCameraIsTold) {
    kiln::Camera* camera = MakeCamera();
    MakeCube({0, 0, 0}, {1, 0, 0, 1});
    kiln::Ref<kiln::RenderTexture> target = kiln::New<kiln::RenderTexture>(width, height, 24);
    camera->targetTexture = target;
    auto* over = camera->sceno().AddComponent<Overdraw>();
    over->picture = kiln::Ref<kiln::Texture>(&kiln::Texture2D::White());
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(over->calls, 1);
    ExpectColor(Pixel(width / 2, height / 2, target.Get()), {1, 1, 1, 1});
    camera->sceno().AddComponent<PassOn>();
    over->picture = kiln::Ref<kiln::Texture>(&kiln::Texture2D::Black());
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(over->calls, 2);
    ExpectColor(Pixel(1, 1, target.Get()), {0, 0, 0, 1});  // drawn after the effects, over their picture
    over->SetEnabled(false);
    kiln::Graphics::DrawCameras();
    EXPECT_EQ(over->calls, 2);
    ExpectColor(Pixel(width / 2, height / 2, target.Get()), {1, 0, 0, 1});
}

}  // namespace
}  // namespace test
