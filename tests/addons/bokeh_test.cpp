// The bokeh effect drawn headless and read back: a far object blurred and the focal plane sharp, near blur,
// the bokeh sprites where compute shaders run and the disc blur where they do not.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "addons/bokeh/bokeh_effect.h"
#include "addons/register_types.h"
#include "render_fixture.h"

namespace {

using hbr::addons::BokehEffect;

constexpr int screenWidth = 160, screenHeight = 120;

class BokehTest : public test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        hbr::addons::RegisterTypes();
        kiln::Graphics::Open(kiln::DeviceMode::Headless, screenWidth, screenHeight);
        BuildScene();
    }

    void BuildScene() {
        auto* eye = new kiln::Sceno("Main Camera");
        camera = eye->AddComponent<kiln::Camera>();
        camera->clearFlags = kiln::CameraClearFlags::SolidColor;
        camera->backgroundColor = {0, 0, 0, 1};
        camera->nearClipPlane = 0.3f;
        camera->farClipPlane = 100;
        // A white cube 5 m ahead on the left, the subject, and a large one 40 m ahead on the right.
        near = MakeCube({-1.5f, 0, 5}, {1, 1, 1, 1});
        near->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
        far = MakeCube({12, 0, 40}, {1, 1, 1, 1});
        far->transform().SetLocalScale({10, 10, 10});
        bokeh = eye->AddComponent<BokehEffect>();
        bokeh->focalTransform = &near->transform();
        bokeh->fNumber = 0.1f;
        bokeh->maxBlurSize = 8;  // 9.6 pixels of the 120
    }

    /// Where a world point lands on the screen.
    kiln::Vector2 Screen(kiln::Vector3 at) const {
        const kiln::Vector3 p = camera->WorldToScreenPoint(at);
        return {p.x, p.y};
    }
    /// Pixels between dark and bright along the row through `centre`, over `span` pixels on each side:
    /// a sharp edge has one or two, a blurred one many.
    static int Soft(const kiln::Texture2D& picture, kiln::Vector2 centre, int span) {
        int soft = 0;
        const int y = static_cast<int>(centre.y);
        for (int x = static_cast<int>(centre.x) - span; x <= static_cast<int>(centre.x) + span; ++x) {
            const float v = picture.GetPixel(x, y).r;
            if (v > 0.1f && v < 0.9f) ++soft;
        }
        return soft;
    }
    kiln::Ref<kiln::Texture2D> Draw() {
        kiln::Graphics::DrawCameras();
        return kiln::Graphics::ReadBack();
    }

    kiln::Camera* camera = nullptr;
    kiln::MeshRenderer* near = nullptr;
    kiln::MeshRenderer* far = nullptr;
    BokehEffect* bokeh = nullptr;
};

TEST_F(BokehTest, AFarObjectIsBlurredWhileTheFocalPlaneStaysSharp) {
    EXPECT_NE(camera->depthTextureMode & kiln::DepthTextureMode::Depth, 0u);
    // Across the left edges: the near cube's at about 1 m left of its centre, the far one's 5 m.
    const kiln::Vector2 nearEdge = Screen({-2.25f, 0, 4.25f}), farEdge = Screen({7, 0, 35});
    kiln::Ref<kiln::Texture2D> picture = Draw();
    EXPECT_LE(Soft(*picture, nearEdge, 6), 2);
    EXPECT_GE(Soft(*picture, farEdge, 12), 6);
    test::ExpectColor(picture->GetPixel(static_cast<int>(Screen({12, 0, 35}).x), static_cast<int>(farEdge.y)),
                      {1, 1, 1});  // its middle stays white
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Without the effect both edges are sharp; focused on the far cube, it is the sharp one.
    bokeh->SetEnabled(false);
    EXPECT_EQ(camera->depthTextureMode & kiln::DepthTextureMode::Depth, 0u);
    picture = Draw();
    EXPECT_LE(Soft(*picture, farEdge, 12), 2);
    bokeh->SetEnabled(true);
    bokeh->focalTransform = &far->transform();
    picture = Draw();
    EXPECT_LE(Soft(*picture, farEdge, 12), 2);
    EXPECT_LE(Soft(*picture, nearEdge, 6), 2);  // in front of the focus: sharp without near blur
    bokeh->nearBlur = true;
    picture = Draw();
    EXPECT_GE(Soft(*picture, nearEdge, 12), 6);
    // A wider f-number blurs less.
    bokeh->nearBlur = false;
    bokeh->focalTransform = &near->transform();
    bokeh->fNumber = 8;
    picture = Draw();
    EXPECT_LE(Soft(*picture, farEdge, 12), 2);
}

TEST_F(BokehTest, SettingsThatAreNotNumbersOrAnEmptyFocusStillGiveAPicture) {
    const float nan = std::nanf("");
    bokeh->fNumber = nan;
    bokeh->maxBlurSize = nan;
    bokeh->focalDistance = nan;
    bokeh->focalTransform = nullptr;
    bokeh->focalLength = 0;
    bokeh->foregroundOverlap = nan;
    const hbr::addons::DepthOfFieldSettings settings = bokeh->SettingsFor(*camera);
    for (float value : {settings.focalDistance01, settings.aperture, settings.maxBlurSize})
        EXPECT_TRUE(std::isfinite(value)) << value;
    kiln::Ref<kiln::Texture2D> picture = Draw();
    const kiln::Vector2 middle = Screen({12, 0, 35});
    test::ExpectColor(picture->GetPixel(static_cast<int>(middle.x), static_cast<int>(middle.y)), {1, 1, 1});
    // A destroyed focal transform falls back on the focal distance.
    bokeh->fNumber = 0.1f;
    bokeh->focalLength = 50;
    bokeh->maxBlurSize = 8;
    bokeh->focalDistance = 5;
    kiln::Sceno* pivot = new kiln::Sceno("pivot");
    bokeh->focalTransform = &pivot->transform();
    kiln::DestroyImmediate(pivot);
    picture = Draw();
    EXPECT_GE(Soft(*picture, Screen({7, 0, 35}), 12), 6);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(BokehTest, BrightPointsFarOutOfFocusBecomeSpritesWhereComputeShadersRunAndTheDiscBlurElsewhere) {
    // One small bright point far behind the focus, on black.
    kiln::DestroyImmediate(&far->sceno());
    kiln::MeshRenderer* point = MakeCube({6, 0, 40}, {1, 1, 1, 1});
    point->transform().SetLocalScale({1.2f, 1.2f, 1.2f});
    const kiln::Vector2 at = Screen({6, 0, 40});
    // Probes around the point, half a largest blur away.
    const auto glow = [&](const kiln::Texture2D& picture) {
        float sum = 0;
        for (const kiln::Vector2 offset : {kiln::Vector2(5, 0), {-5, 0}, {0, 5}, {0, -5}})
            sum += picture.GetPixel(static_cast<int>(at.x + offset.x), static_cast<int>(at.y + offset.y)).r;
        return sum / 4;
    };
    bokeh->bokehThreshold = 0.3f;
    const float disc = glow(*Draw());
    EXPECT_FALSE(bokeh->spritesDrawn());
    bokeh->blurType = BokehEffect::BlurType::BokehSprites;
    ASSERT_TRUE(kiln::Graphics::SupportsComputeShaders()) << "the headless device is OpenGL ES 3.2";
    const float sprites = glow(*Draw());
    EXPECT_TRUE(bokeh->spritesDrawn());
    EXPECT_GT(sprites, disc + 0.1f) << "the sprite's disc shows around the point";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(BokehTest, WithoutComputeShadersTheDiscBlurStandsInForTheSprites) {
    // The driver learns its version limit once a process: the test runs again in a process whose
    // device is OpenGL ES 3.0.
    if (!std::getenv("HBR_BOKEH_CHILD")) {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string command =
            "HBR_BOKEH_CHILD=1 MESA_GLES_VERSION_OVERRIDE=3.0 '" + self +
            "' --gtest_filter=BokehTest.WithoutComputeShadersTheDiscBlurStandsInForTheSprites"
            " > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return;
    }
    ASSERT_FALSE(kiln::Graphics::SupportsComputeShaders());
    kiln::DestroyImmediate(&far->sceno());
    MakeCube({6, 0, 40}, {1, 1, 1, 1})->transform().SetLocalScale({1.2f, 1.2f, 1.2f});
    bokeh->bokehThreshold = 0.3f;
    kiln::Ref<kiln::Texture2D> disc = Draw();
    bokeh->blurType = BokehEffect::BlurType::BokehSprites;
    kiln::Ref<kiln::Texture2D> fallback = Draw();
    EXPECT_FALSE(bokeh->spritesDrawn());
    EXPECT_EQ(disc->GetPixels32(), fallback->GetPixels32());
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
