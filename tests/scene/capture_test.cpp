// Frame capture over a real headless device: the blurred capture of the main view read back from its
// target, and the follow camera's scene and UI captures, saved and shared as JPEG files that libjpeg
// decodes.

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "effects/effects_fixture.h"
#include "kiln/core/application.h"
#include "kiln/io/file_writer.h"
#include "kiln/ui/image.h"
#include "kiln/ui/register_types.h"
#include "scene/camera/camera_capture_ctrl.h"
#include "scene/camera/camera_follow.h"
#include "services/events/event_center.h"
#include "services/global/hbr_global.h"

namespace test {
namespace {

using hbr::CameraCaptureCtrl;
using hbr::CameraFollow;

/// A picture as libjpeg decodes it: RGB, top row first.
struct Jpeg {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    /// The pixel at (x, y) from the bottom-left corner, as the engine counts.
    kiln::Color At(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(height - 1 - y) * width + x) * 3;
        return {rgb[at] / 255.0f, rgb[at + 1] / 255.0f, rgb[at + 2] / 255.0f, 1};
    }
};

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

/// False for a file that is not a JPEG libjpeg can read.
bool DecodeInto(const std::string& bytes, Jpeg& out) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &OnJpegError;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    out.rgb.assign(static_cast<std::size_t>(out.width) * out.height * 3, 0);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rgb.data() + static_cast<std::size_t>(info.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

Jpeg ReadJpeg(const std::string& path) {
    Jpeg picture;
    EXPECT_TRUE(DecodeInto(kiln::io::ReadFile(path), picture)) << path;
    return picture;
}

/// The main camera over a blue background, a white block on the left half of the view.
class CaptureTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        kiln::ui::RegisterUiTypes();
        hbr::HbrGlobal::State().Vendor = "inhouse";
        camera->sceno().SetName("Main Camera");
        block = MakeCube({-2.5f, 0, 0}, {1, 1, 1, 1});
        block->transform().SetLocalScale({5, 10, 1});
        kiln::Application::SetPersistentDataPath(data.Path().string());
        hbr::EventCenter::Clear();
    }

    static const std::vector<std::string>& CameraEvents() { return hbr::EventCenter::State().cameraEvents; }

    kiln::MeshRenderer* block = nullptr;
    hbr::test::TempFolder data;
};

TEST_F(CaptureTest, ABlurredCaptureSoftensTheMainViewIntoAHalfSizeTargetAndPutsItselfAway) {
    Preload({"materials/imgeffectblur"});
    CameraCaptureCtrl* blur = CameraCaptureCtrl::Create();
    EXPECT_EQ(CameraCaptureCtrl::Instance, blur);
    EXPECT_FALSE(blur->sceno().activeSelf());  // put away from the start
    Frames(1);
    const int sharp = EdgeWidth(*kiln::Graphics::ReadBack(), height / 2);
    EXPECT_LE(sharp, 1);

    for (const float spread : {1.5f, 4.0f}) {
        hbr::EventCenter::Clear();
        blur->BlurSpreadSize = spread;
        blur->BlurIterations = spread > 2 ? 2 : 1;
        ASSERT_TRUE(blur->DoCaptureAndBlur());
        EXPECT_TRUE(blur->sceno().activeSelf());
        Frames(1);
        ASSERT_TRUE(blur->captureTarget);
        EXPECT_EQ(blur->captureTarget->width(), width / 2);
        EXPECT_EQ(blur->captureTarget->height(), height / 2);
        const kiln::Ref<kiln::Texture2D> picture = kiln::Graphics::ReadBack(blur->captureTarget.Raw());
        // The view is in the capture: white on the left, blue on the right ...
        ExpectColor(picture->GetPixel(1, height / 4), {1, 1, 1}, 0.05f);
        ExpectColor(picture->GetPixel(width / 2 - 2, height / 4), {0, 0, 1}, 0.05f);
        // ... with the edge between them spread over several pixels, the more the wider the spread.
        const int soft = EdgeWidth(*picture, height / 4);
        EXPECT_GE(soft, spread > 2 ? 6 : 2) << spread;
        EXPECT_EQ(CameraEvents(), std::vector<std::string>{"CaptureBlurDone"});
        EXPECT_EQ(blur->doBlur, 1);
        EXPECT_FALSE(blur->sceno().activeSelf());
        EXPECT_FALSE(blur->GetComponent<kiln::Camera>()->targetTexture);
        // The screen itself stays sharp.
        EXPECT_LE(EdgeWidth(*kiln::Graphics::ReadBack(), height / 2), sharp);
    }
    EXPECT_EQ(log.Count("-------------<<<< CaptureBlurDone"), 2);
    EXPECT_TRUE(errors.empty());
}

TEST_F(CaptureTest, DownSamplingSetsTheSpreadBeforeEachRoundOfTheBlur) {
    const struct {
        int downSample, iterations;
        float lastSpread;
    } cases[] = {{1, 0, 0.75f}, {2, 0, 0.375f}, {2, 2, 1.375f}, {1, 1, 0.75f}};
    Preload({"materials/imgeffectblur"});
    CameraCaptureCtrl* blur = CameraCaptureCtrl::Create();
    for (const auto& c : cases) {
        blur->DownSampleNum = c.downSample;
        blur->BlurIterations = c.iterations;
        ASSERT_TRUE(blur->DoCaptureAndBlur());
        Frames(1);
        kiln::Material* material = hbr::res::ResMgr::GetMaterial("Materials/ImgEffectBlur").Raw();
        ASSERT_TRUE(material);
        EXPECT_FLOAT_EQ(material->GetFloat("_DownSampleValue"), c.lastSpread) << c.downSample << c.iterations;
        // Whatever the working size, the result fills the half-size target.
        const kiln::Ref<kiln::Texture2D> picture = kiln::Graphics::ReadBack(blur->captureTarget.Raw());
        EXPECT_GT(picture->GetPixel(1, 1).r, 0.9f);
        EXPECT_GT(picture->GetPixel(width / 2 - 1, height / 2 - 1).b, 0.9f);
    }
}

TEST_F(CaptureTest, AWarmUpRendersOnceIntoAOnePixelTargetThatStaysUntilReleased) {
    Preload({"materials/imgeffectblur"});
    CameraCaptureCtrl* blur = CameraCaptureCtrl::Create();
    auto* shown = (new kiln::Sceno("Shown", true))->AddComponent<kiln::ui::RawImage>();
    blur->ApplyCaptureTex(shown);
    EXPECT_EQ(log.Count("<color=red>CameraCaptureCtrl.ApplyCaptureTex: capture texture is null</color>"), 1);
    EXPECT_FALSE(shown->texture());

    ASSERT_TRUE(blur->TriggerLoadMtl());
    ASSERT_TRUE(blur->captureTarget);
    EXPECT_EQ(blur->captureTarget->width(), 1);
    EXPECT_EQ(blur->captureTarget->format(), kiln::RenderTextureFormat::RGB565);
    Frames(1);
    EXPECT_EQ(CameraEvents(), std::vector<std::string>{"CaptureBlurDone"});
    EXPECT_FALSE(blur->sceno().activeSelf());
    blur->ApplyCaptureTex(shown);
    EXPECT_EQ(shown->texture(), blur->captureTarget.Raw());
    // The warm-up target stays the capture target: a blur then fills that one pixel.
    ASSERT_TRUE(blur->DoCaptureAndBlur());
    Frames(1);
    EXPECT_EQ(blur->captureTarget->width(), 1);
    // Begun on the put-away object, a capture keeps its target: the routine that clears it runs only
    // while the object is active.
    kiln::Camera* other = MakeCamera();
    kiln::Ref<kiln::RenderTexture> own = kiln::New<kiln::RenderTexture>(8, 8, 0);
    blur->BeginCapture(own.Raw(), other);
    EXPECT_EQ(other->targetTexture.Raw(), own.Raw());
    Frames(1);
    EXPECT_EQ(other->targetTexture.Raw(), own.Raw());
    EXPECT_FALSE(blur->sceno().activeSelf());
    other->SetEnabled(false);
    blur->ReleaseCapturedTex();
    EXPECT_FALSE(blur->captureTarget);
    ASSERT_TRUE(blur->DoCaptureAndBlur());
    Frames(1);
    EXPECT_EQ(blur->captureTarget->width(), width / 2);
}

TEST_F(CaptureTest, WithoutTheBlurMaterialEveryCallFailsAndTriesAgain) {
    std::filesystem::remove(folder.Path() / "assets/resources/materials/imgeffectblur.mat");
    CameraCaptureCtrl* blur = CameraCaptureCtrl::Create();
    EXPECT_FALSE(blur->TriggerLoadMtl());
    EXPECT_FALSE(blur->DoCaptureAndBlur());
    EXPECT_EQ(log.Count("------->>> can not find material:"), 2);
    EXPECT_FALSE(blur->blurNotSupport);
    EXPECT_FALSE(blur->sceno().activeSelf());
    Frames(1);
    EXPECT_TRUE(CameraEvents().empty());
}

TEST_F(CaptureTest, WhereTheBlurShaderCannotRunACapturePassesThePictureThrough) {
    Put("shaders/BrokenBlur.shader", R"(shader "Test/BrokenBlur"
pass
#pragma vertex
void main() { gl_Position = vec4(kiln_Position, 1.0); }
#pragma fragment
out vec4 color;
void main() { color = no_such_value; }
)");
    kiln::io::WriteFileAtomically(folder.Path() / "assets/resources/materials/imgeffectblur.mat",
                                  R"({ "shader": "Test/BrokenBlur" })");
    Preload({"materials/imgeffectblur"});
    CameraCaptureCtrl* blur = CameraCaptureCtrl::Create();
    EXPECT_FALSE(blur->TriggerLoadMtl());
    EXPECT_TRUE(blur->blurNotSupport);
    EXPECT_EQ(log.Count("<<<<<<<<<<<<<<<<<----- blur shader not support"), 1);
    errors.clear();  // the shader's own compile error
    // The material stays loaded: the call goes on, and its render copies the picture and says so.
    ASSERT_TRUE(blur->DoCaptureAndBlur());
    Frames(1);
    EXPECT_EQ(CameraEvents(), std::vector<std::string>{"CaptureDone"});
    EXPECT_FALSE(blur->sceno().activeSelf());
    EXPECT_FALSE(blur->enabled());
    EXPECT_EQ(log.Count("<<<<<<<<<<<<<<<<<----- blur shader not support"), 1);
}

/// The follow camera on the main camera, and a UI camera that sees only a red block at the top left of
/// its view over green.
class FollowCaptureTest : public CaptureTest {
protected:
    static constexpr int uiLayer = 5;

    void SetUp() override {
        CaptureTest::SetUp();
        camera->cullingMask = ~(1u << uiLayer);
        follow = camera->sceno().AddComponent<CameraFollow>();
        auto* ui = new kiln::Sceno("UICamera");
        ui->transform().SetPosition({0, 0, -5});
        uiCamera = ui->AddComponent<kiln::Camera>();
        uiCamera->clearFlags = kiln::CameraClearFlags::SolidColor;
        uiCamera->backgroundColor = {0, 1, 0, 1};
        uiCamera->cullingMask = 1u << uiLayer;
        uiCamera->depth = 10;
        kiln::MeshRenderer* mark = MakeCube({-3, 2.5f, 0}, {1, 0, 0, 1});
        mark->transform().SetLocalScale({6, 5, 1});
        mark->sceno().SetLayer(uiLayer);
        hbr::res::ResMgr::Get().UICam = kiln::Ref<kiln::Camera>(uiCamera);
        Frames(1);
    }

    std::vector<std::filesystem::path> Written() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data.Path()))
            if (entry.is_regular_file() && entry.path().filename() != "prefs.json")
                files.push_back(entry.path());
        return files;
    }

    CameraFollow* follow = nullptr;
    kiln::Camera* uiCamera = nullptr;
};

TEST_F(FollowCaptureTest, SavedAndSharedPicturesAreJpegFilesOfTheUiCapture) {
    // Nothing captured yet, though a scene capture exists.
    follow->CaptureFrameMain();
    EXPECT_FALSE(follow->SaveCapturedFrame("shot.jpg"));
    EXPECT_EQ(follow->ShareCapturedFrame("share.jpg", "", 1, 0, 0, 0, 0), "");
    EXPECT_FALSE(follow->ApplyCapturedFrameUIToUi(new kiln::Sceno("Photo", true)));
    EXPECT_TRUE(Written().empty());

    follow->CaptureFrameUI();
    ASSERT_TRUE(follow->uiRt);
    EXPECT_EQ(follow->uiRt->width(), width);
    EXPECT_FALSE(uiCamera->targetTexture);
    ASSERT_TRUE(follow->SaveCapturedFrame("shot.jpg"));
    const Jpeg shot = ReadJpeg(CameraFollow::GetPath("shot.jpg"));
    ASSERT_EQ(shot.width, width);
    ASSERT_EQ(shot.height, height);
    ExpectColor(shot.At(4, height - 4), {1, 0, 0}, 0.1f);  // the red block, top left
    ExpectColor(shot.At(width - 4, 4), {0, 1, 0}, 0.1f);

    // All of it when the size is 0, the path alone without a thumbnail.
    EXPECT_EQ(follow->ShareCapturedFrame("whole.jpg", "", 0.5f, 7, 7, 0, 10),
              CameraFollow::GetPath("whole.jpg"));
    EXPECT_EQ(ReadJpeg(CameraFollow::GetPath("whole.jpg")).width, width);

    // A rectangle from the bottom-left corner, and its thumbnail.
    const std::string result = follow->ShareCapturedFrame("part.jpg", "part_s.jpg", 0.25f, 0, 24, 32, 24);
    EXPECT_EQ(result, CameraFollow::GetPath("part.jpg") + ";" + CameraFollow::GetPath("part_s.jpg"));
    const Jpeg part = ReadJpeg(CameraFollow::GetPath("part.jpg"));
    ASSERT_EQ(part.width, 32);
    ASSERT_EQ(part.height, 24);
    ExpectColor(part.At(16, 12), {1, 0, 0}, 0.1f);
    const Jpeg small = ReadJpeg(CameraFollow::GetPath("part_s.jpg"));
    EXPECT_EQ(small.width, 8);
    EXPECT_EQ(small.height, 6);
    ExpectColor(small.At(4, 3), {1, 0, 0}, 0.15f);

    // Thumbnail sides round halves to even: 2.5 and 1.5 both give 2.
    follow->ShareCapturedFrame("tiny.jpg", "tiny_s.jpg", 0.25f, 40, 4, 10, 6);
    const Jpeg tiny = ReadJpeg(CameraFollow::GetPath("tiny_s.jpg"));
    EXPECT_EQ(tiny.width, 2);
    EXPECT_EQ(tiny.height, 2);
    ExpectColor(ReadJpeg(CameraFollow::GetPath("tiny.jpg")).At(5, 3), {0, 1, 0}, 0.1f);
}

TEST_F(FollowCaptureTest, ARectangleOutsideTheCaptureOrAThumbnailOfNoSizeWritesNothing) {
    follow->CaptureFrameUI();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float x, y;
        int w, h;
        float thumbScale;
    } cases[] = {{-1, 0, 10, 10, 1}, {0, -0.5f, 10, 10, 1}, {60, 0, 10, 10, 1},    {0, 40, 10, 10, 1},
                 {0, 0, -5, 10, 1},  {0, 0, 10, -5, 1},     {0, 0, 10, 10, 0.04f}, {0, 0, 10, 10, 0},
                 {0, 0, 10, 10, -1}, {0, 0, 10, 10, nan},   {0, 0, 0, 0, 0.001f}};
    for (const auto& c : cases)
        EXPECT_THROW(follow->ShareCapturedFrame("bad.jpg", "bad_s.jpg", c.thumbScale, c.x, c.y, c.w, c.h),
                     std::invalid_argument)
            << c.x << " " << c.y << " " << c.w << " " << c.h << " " << c.thumbScale;
    EXPECT_TRUE(Written().empty());
    // The rectangle's edges may touch the capture's.
    EXPECT_NO_THROW(follow->ShareCapturedFrame("edge.jpg", "", 0, 54, 38, 10, 10));
    // A folder that does not exist fails the call; the scripts make their folders.
    EXPECT_ANY_THROW(follow->SaveCapturedFrame("no/such/folder.jpg"));
}

TEST_F(FollowCaptureTest, SceneCapturesShowOnRenderersAndUiElements) {
    kiln::MeshRenderer* screen = MakeCube({0, 0, 20}, {1, 1, 1, 1});
    EXPECT_FALSE(follow->ApplyCapturedFrameToUi(new kiln::Sceno("Photo", true)));

    hbr::HbrGlobal::State().Platform = "android";
    follow->CaptureFrame();
    ASSERT_TRUE(follow->capRt);
    EXPECT_EQ(follow->capRt->format(), kiln::RenderTextureFormat::RGB565);
    EXPECT_EQ(follow->capRt->depth(), 24);
    ASSERT_TRUE(follow->captureCam);
    EXPECT_EQ(follow->captureCam->Name(), "capture_cam");
    EXPECT_FALSE(follow->captureCam->activeSelf());
    EXPECT_EQ(CameraEvents(), std::vector<std::string>{"CaptureDone"});
    // Seen from the follow camera: the block on the left, the background on the right.
    const kiln::Ref<kiln::Texture2D> seen = kiln::Graphics::ReadBack(follow->capRt.Raw());
    ExpectColor(seen->GetPixel(4, height / 2), {1, 1, 1});
    ExpectColor(seen->GetPixel(width - 4, height / 2), {0, 0, 1});

    follow->ApplyCapturedFrame(&screen->sceno());
    EXPECT_EQ(screen->sharedMaterial()->GetTexture("_CamCapture"), follow->capRt.Raw());

    auto* raw = (new kiln::Sceno("Raw", true))->AddComponent<kiln::ui::RawImage>();
    EXPECT_TRUE(follow->ApplyCapturedFrameToUi(&raw->sceno()));
    EXPECT_EQ(raw->texture(), follow->capRt.Raw());
    auto* image = (new kiln::Sceno("Image", true))->AddComponent<kiln::ui::Image>();
    image->SetMaterial(Paint({1, 1, 1, 1}, "UI/Default").Get());
    EXPECT_TRUE(follow->ApplyCapturedFrameToUi(&image->sceno()));
    EXPECT_FALSE(image->sprite());
    EXPECT_EQ(image->material()->GetTexture("_MainTex"), follow->capRt.Raw());

    // The main camera's own render keeps its target; the texture is made once.
    kiln::RenderTexture* made = follow->capRt.Raw();
    follow->CaptureFrameMain();
    EXPECT_EQ(follow->capRt.Raw(), made);
    EXPECT_FALSE(camera->targetTexture);
}

TEST_F(FollowCaptureTest, OnPcTheSceneCaptureKeepsFullColourAndALaterFollowCameraKeepsTheCameras) {
    hbr::HbrGlobal::State().Platform = "pc";
    follow->CaptureFrameMain();
    EXPECT_EQ(follow->capRt->format(), kiln::RenderTextureFormat::ARGB32);
    // The follow camera made the blur camera when it started, and only one.
    ASSERT_TRUE(CameraCaptureCtrl::Instance);
    EXPECT_EQ(follow->blurCam.Raw(), &CameraCaptureCtrl::Instance->sceno());
    EXPECT_EQ(follow->blurCam->Name(), "blur_cam");

    // The follow camera of a later scene takes over both held objects rather than making more.
    follow->CaptureFrame();
    const kiln::Ref<kiln::Sceno> captureCam = follow->captureCam;
    const kiln::Ref<kiln::Sceno> blurCam = follow->blurCam;
    kiln::DestroyImmediate(follow);
    auto* next = camera->sceno().AddComponent<CameraFollow>();
    Frames(1);
    next->CaptureFrame();
    EXPECT_EQ(next->captureCam.Raw(), captureCam.Raw());
    EXPECT_EQ(next->blurCam.Raw(), blurCam.Raw());
}

}  // namespace
}  // namespace test
