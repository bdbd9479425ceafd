// Post effects of the image-effect base over a real headless device: depth of field read back from the
// picture, the support checks and preferences that switch an effect off, the enable tags, and the
// border drawn into a target.

#include <gtest/gtest.h>

#include "effects_fixture.h"
#include "kiln/core/application.h"
#include "scene/effects/depth_of_field.h"
#include "scene/effects/image_effect_base.h"

namespace test {
namespace {

using hbr::QuinodeTA::DepthOfField;
using hbr::QuinodeTA::ImageEffectBase;

/// An effect that only needs the checks of the base, and a depth texture.
class DepthHungryEffect : public ImageEffectBase {
public:
    bool CheckResources() override { return CheckSupport(true, false); }
    void OnRenderImage(kiln::RenderTexture& source, kiln::RenderTexture* destination) override {
        ++renders;
        kiln::Graphics::Blit(&source, destination);
    }
    int renders = 0;
};

/// The camera over a blue background, far plane at 100: a white block at 5 units on the lower left and
/// one at 45 units on the upper right, each with a vertical edge in the middle of the view.
class ImageEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        kiln::Application::SetPersistentDataPath(data.Path().string());
        kiln::Types::Register<DepthHungryEffect, ImageEffectBase>();
        camera->farClipPlane = 100;
        kiln::MeshRenderer* near = MakeCube({-2, -1.5f, 0}, {1, 1, 1, 1});
        near->transform().SetLocalScale({4, 3, 1});
        kiln::MeshRenderer* far = MakeCube({18, 16, 40}, {1, 1, 1, 1});
        far->transform().SetLocalScale({36, 32, 1});
    }

    DepthOfField* Focused() {
        auto* effect = camera->sceno().AddComponent<DepthOfField>();
        effect->dofHdrShader = kiln::Ref<kiln::Shader>(kiln::Shader::Find("Hidden/DepthOfField"));
        effect->focalLength = 5;
        effect->maxBlurSize = 10;
        return effect;
    }

    static constexpr int nearRow = height / 4;
    static constexpr int farRow = height * 3 / 4;
    hbr::test::TempFolder data;
};

TEST_F(ImageEffectTest, DepthOfFieldBlursWhatLiesBehindTheFocusAndKeepsTheFocusSharp) {
    Frames(1);
    const kiln::Ref<kiln::Texture2D> sharp = kiln::Graphics::ReadBack();
    ASSERT_LE(EdgeWidth(*sharp, farRow), 1);
    ASSERT_LE(EdgeWidth(*sharp, nearRow), 1);

    DepthOfField* effect = Focused();
    EXPECT_NE(camera->depthTextureMode & kiln::DepthTextureMode::Depth, 0u);
    for (const auto type : {DepthOfField::BlurType::DiscBlur, DepthOfField::BlurType::DX11}) {
        effect->blurType = type;
        Frames(1);
        const kiln::Ref<kiln::Texture2D> picture = kiln::Graphics::ReadBack();
        // Sprites brighten the blurred part, so fewer of its pixels are between the two colours.
        EXPECT_GE(EdgeWidth(*picture, farRow), type == DepthOfField::BlurType::DX11 ? 3 : 6);
        EXPECT_LE(EdgeWidth(*picture, nearRow), 2);
        ExpectColor(picture->GetPixel(4, nearRow), {1, 1, 1});
        EXPECT_TRUE(effect->enabled());
        // Sprites where compute shaders run; the disc blur alone elsewhere.
        EXPECT_EQ(effect->spritesDrawn(),
                  type == DepthOfField::BlurType::DX11 && kiln::Graphics::SupportsComputeShaders());
    }

    // The focus shown: sharp parts grey, what lies behind red.
    effect->visualizeFocus = true;
    Frames(1);
    const kiln::Color farPart = Pixel(width - 4, farRow);
    EXPECT_GT(farPart.r, 0.8f);
    EXPECT_LT(farPart.g, 0.2f);
    const kiln::Color inFocus = Pixel(4, nearRow);
    EXPECT_NEAR(inFocus.r, inFocus.g, 0.02f);

    // Focused on the far block instead, through a focal object: the near edge blurs, the far one not.
    effect->visualizeFocus = false;
    effect->nearBlur = true;
    auto* focus = new kiln::Sceno("Focus");
    focus->transform().SetPosition({0, 0, 40});
    effect->focalTransform = kiln::Ref<kiln::Transform>(&focus->transform());
    Frames(1);
    const kiln::Ref<kiln::Texture2D> refocused = kiln::Graphics::ReadBack();
    EXPECT_GE(EdgeWidth(*refocused, nearRow), 3);
    ExpectColor(refocused->GetPixel(width - 4, farRow), {1, 1, 1});

    // Switched off, the depth texture goes with it.
    effect->SetEnabled(false);
    EXPECT_EQ(camera->depthTextureMode & kiln::DepthTextureMode::Depth, 0u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ImageEffectTest, AFailedCheckSwitchesTheEffectOffAndCopiesThePicture) {
    Put("shaders/Broken.shader", R"(shader "Test/Broken"
pass
#pragma vertex
void main() { gl_Position = vec4(kiln_Position, 1.0); }
#pragma fragment
out vec4 color;
void main() { color = nothing_here; }
)");
    Frames(1);
    const kiln::Ref<kiln::Texture2D> sharp = kiln::Graphics::ReadBack();
    const struct {
        const char* shader;
        const char* preference;
        const char* logged;
    } cases[] = {
        {nullptr, nullptr, "Missing shader in Camera"},
        {"Test/Broken", nullptr,
         "The shader Test/Broken on effect Camera is not supported on this platform!"},
        {"Hidden/DepthOfField", "QuinodeTA.AllowImageEffect", nullptr},
        {"Hidden/DepthOfField", "QuinodeTA.AllowDepth", nullptr},
    };
    for (const auto& c : cases) {
        kiln::PlayerPrefs::DeleteAll();
        if (c.preference) kiln::PlayerPrefs::SetInt(c.preference, 0);
        auto* effect = camera->sceno().AddComponent<DepthOfField>();
        if (c.shader) effect->dofHdrShader = kiln::Ref<kiln::Shader>(kiln::Shader::Find(c.shader));
        effect->focalLength = 5;
        effect->maxBlurSize = 10;
        Frames(1);
        EXPECT_FALSE(effect->enabled()) << c.logged;
        EXPECT_FALSE(effect->isSupported && c.preference) << c.preference;
        const kiln::Ref<kiln::Texture2D> picture = kiln::Graphics::ReadBack();
        EXPECT_EQ(picture->GetPixels32(), sharp->GetPixels32())
            << "the first frame passes the picture through";
        kiln::DestroyImmediate(effect);
    }
    errors.clear();  // the broken shader's compile error
    EXPECT_EQ(log.Count("Missing shader in Camera"), 1);
    EXPECT_EQ(log.Count("The shader Test/Broken on effect Camera is not supported on this platform!"), 1);
}

TEST_F(ImageEffectTest, TagsSwitchTheEffectFromTheNextFrameAndPreferencesComeBeforeTheDepth) {
    auto* effect = camera->sceno().AddComponent<DepthHungryEffect>();
    Frames(1);
    EXPECT_TRUE(effect->enabled());
    EXPECT_EQ(effect->renders, 1);
    EXPECT_NE(camera->depthTextureMode & kiln::DepthTextureMode::Depth, 0u) << "the check asked for depth";

    effect->SetImageEffectEnabled(false, "dialog");
    EXPECT_TRUE(effect->enabled());
    Frames(1);
    EXPECT_FALSE(effect->enabled());
    effect->SetImageEffectEnabled(false, "cut-scene");
    effect->SetImageEffectEnabled(true, "dialog");
    Frames(1);
    EXPECT_FALSE(effect->enabled()) << "another tag still holds false";
    effect->SetImageEffectEnabled(true, "cut-scene");
    Frames(1);
    EXPECT_TRUE(effect->enabled());
    EXPECT_TRUE(effect->Dx11Support() == kiln::Graphics::SupportsComputeShaders());

    // With image effects switched off the check fails before it touches the camera's depth.
    kiln::PlayerPrefs::SetInt("QuinodeTA.AllowImageEffect", 0);
    auto* second = new kiln::Sceno("Second");
    auto* other = second->AddComponent<kiln::Camera>();
    auto* refused = second->AddComponent<DepthHungryEffect>();
    EXPECT_FALSE(refused->CheckResources());
    EXPECT_FALSE(refused->isSupported);
    EXPECT_FALSE(refused->enabled());
    EXPECT_EQ(other->depthTextureMode, kiln::DepthTextureMode::None);
}

TEST_F(ImageEffectTest, TheBorderIsAOnePixelFrameAlongTheEdges) {
    kiln::RenderTexture* target = kiln::RenderTexture::GetTemporary(16, 12);
    kiln::Graphics::Blit(&kiln::Texture2D::Black(), target);
    ImageEffectBase::DrawBorder(target, *Paint({1, 1, 1, 1}, "Kiln/Unlit"));
    const kiln::Ref<kiln::Texture2D> picture = kiln::Graphics::ReadBack(target);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool edge = x == 0 || y == 0 || x == 15 || y == 11;
            EXPECT_NEAR(picture->GetPixel(x, y).r, edge ? 1.0f : 0.0f, 0.02f) << x << ", " << y;
        }
    kiln::RenderTexture::ReleaseTemporary(target);
}

}  // namespace
}  // namespace test
