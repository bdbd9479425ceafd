// The screen adaptors against several screens and the adaption settings, the clip mask clipping real
// pixels, and resampling a texture.

#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "kiln/core/application.h"
#include "kiln/core/scene.h"
#include "kiln/render/graphics.h"
#include "kiln/ui/canvas.h"
#include "services/global/hbr_global.h"
#include "ui/register_types.h"
#include "ui/screen/clip_mask.h"
#include "ui/screen/screen_adaptors.h"
#include "ui/screen/texture_resize.h"
#include "ui_fixture.h"

namespace test {
namespace {

using kiln::Vector2;
using kiln::Vector3;
using kiln::Vector4;

class ScreenTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        hbr::RegisterUiTypes();
    }
};

TEST_F(ScreenTest, AlignToScreenScalesOnceFromTheDesignScreenToTheDevicesAndSwitchesOff) {
    const struct {
        int width, height;
        Vector3 scale;
    } cases[] = {{1920, 1080, {2, 1.6875f, 1}}, {960, 640, {1, 1, 1}}, {480, 1280, {0.5f, 2, 1}}};
    for (const auto& c : cases) {
        kiln::Screen::SetSize(c.width, c.height);
        auto* object = new kiln::Sceno("Panel");
        object->transform().SetLocalScale({1, 1, 1});
        auto* align = object->AddComponent<hbr::AlignToScreen>();
        Frames(1);
        EXPECT_EQ(object->transform().localScale(), c.scale) << c.width;
        EXPECT_FALSE(align->enabled());
        Frames(1);
        EXPECT_EQ(object->transform().localScale(), c.scale) << c.width;
    }
    // The object's own scale is kept in the product, and z is left alone.
    kiln::Screen::SetSize(1920, 1280);
    auto* object = new kiln::Sceno("Panel");
    object->transform().SetLocalScale({0.5f, 3, 7});
    object->AddComponent<hbr::AlignToScreen>();
    Frames(1);
    EXPECT_EQ(object->transform().localScale(), Vector3(1, 6, 7));
}

TEST_F(ScreenTest, AspectAdjusterMatchesTheWidthOnScreensNarrowerThanTheReferenceAndElseTheHeight) {
    const struct {
        int width, height;
        float match;
    } cases[] = {{2340, 1080, 1}, {1024, 768, 0}, {1920, 1080, 1}, {1080, 1920, 0}};
    for (const auto& c : cases) {
        kiln::Screen::SetSize(c.width, c.height);
        auto* object = new kiln::Sceno("Canvas", true);
        auto* scaler = object->AddComponent<kiln::ui::CanvasScaler>();
        scaler->referenceResolution = {1920, 1080};
        scaler->matchWidthOrHeight = 0.5f;
        object->AddComponent<hbr::AspectAdjuster>();
        EXPECT_EQ(scaler->matchWidthOrHeight, c.match) << c.width << " x " << c.height;
    }
    // Decided again each time it is switched on.
    auto* object = new kiln::Sceno("Canvas", true);
    auto* scaler = object->AddComponent<kiln::ui::CanvasScaler>();
    scaler->referenceResolution = {1920, 1080};
    auto* adjuster = object->AddComponent<hbr::AspectAdjuster>();
    adjuster->SetEnabled(false);
    kiln::Screen::SetSize(2340, 1080);
    adjuster->SetEnabled(true);
    EXPECT_EQ(scaler->matchWidthOrHeight, 1);
    // Without a scaler, or with a screen of no size, nothing breaks.
    (new kiln::Sceno("Plain", true))->AddComponent<hbr::AspectAdjuster>();
    kiln::Screen::SetSize(0, 0);
    adjuster->SetEnabled(false);
    adjuster->SetEnabled(true);
    EXPECT_EQ(scaler->matchWidthOrHeight, 1);
}

TEST_F(ScreenTest, ADeviceThatNeedsAdaptionInsetsItsPanelsByTheAdaptionOffsets) {
    hbr::HbrGlobal::SetUiAdaptionInfo({kiln::SystemInfo::deviceModel()}, {}, {});
    hbr::HbrGlobal::State().AdaptOffsetMin = {88, 10};
    hbr::HbrGlobal::State().AdaptOffsetMax = {-88, -5};
    kiln::Sceno* panel = MakeRect(MakeCanvas()->sceno(), {0, 0}, {0, 0}, "Panel");
    panel->rectTransform()->SetAnchorMin({0, 0});
    panel->rectTransform()->SetAnchorMax({1, 1});
    panel->AddComponent<hbr::UiAbnormalScreenAdaption>();
    Frames(1);
    EXPECT_EQ(panel->rectTransform()->offsetMin(), Vector2(88, 10));
    EXPECT_EQ(panel->rectTransform()->offsetMax(), Vector2(-88, -5));
    // An object without a rectangle has nothing to inset.
    (new kiln::Sceno("Plain"))->AddComponent<hbr::UiAbnormalScreenAdaption>();
    Frames(1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScreenTest, OtherDevicesLeaveTheirPanelsAsTheyAre) {
    hbr::HbrGlobal::SetUiAdaptionInfo({"no-such-device-" + kiln::SystemInfo::deviceModel() + "-x"}, {}, {});
    kiln::Sceno* panel = MakeRect(MakeCanvas()->sceno(), {0, 0}, {10, 10}, "Panel");
    panel->AddComponent<hbr::UiAbnormalScreenAdaption>();
    Frames(1);
    EXPECT_EQ(panel->rectTransform()->offsetMin(), Vector2(-5, -5));
    EXPECT_EQ(panel->rectTransform()->offsetMax(), Vector2(5, 5));
}

TEST_F(ScreenTest, TheChatButtonsPositionsAreKeptAndCopiedWithTheirObject) {
    auto* holder = (new kiln::Sceno("Chat"))->AddComponent<hbr::ChatBtnPos>();
    EXPECT_EQ(holder->CityPos, Vector3(0));
    EXPECT_EQ(holder->BattlePos, Vector3(0));
    holder->obj = kiln::Ref<kiln::Sceno>(&holder->sceno());
    holder->CityPos = {1, 2, 3};
    holder->BattlePos = {4, 5, 6};
    kiln::Sceno* copy = kiln::Instantiate(holder->sceno());
    auto* copied = copy->GetComponent<hbr::ChatBtnPos>();
    EXPECT_EQ(copied->CityPos, Vector3(1, 2, 3));
    EXPECT_EQ(copied->BattlePos, Vector3(4, 5, 6));
    // A reference into the copied tree points into the copy.
    EXPECT_EQ(copied->obj.Raw(), copy);
}

// ---- the clip mask ----

/// A material's clip rectangle.
Vector4 Clip(const kiln::Material& material) {
    return material.GetVector("_Clip");
}

class ClipMaskTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // What the game's clipping shaders do: drop what lies outside the rectangle in world x and y.
        Put("shaders/Clipped.shader", R"(shader "Test/Clipped"
queue Geometry
property _Color color 1 1 1 1
property _Clip vector -10 -10 10 10
pass
cull off
zwrite on
ztest lequal
#pragma vertex
out vec2 world;
void main() {
    vec4 at = kiln_ObjectToWorld * vec4(kiln_Position, 1.0);
    world = at.xy;
    gl_Position = kiln_MatrixVP * at;
}
#pragma fragment
uniform vec4 _Color;
uniform vec4 _Clip;
in vec2 world;
out vec4 fragColor;
void main() {
    if (world.x < _Clip.x || world.y < _Clip.y || world.x > _Clip.z || world.y > _Clip.w) discard;
    fragColor = _Color;
}
)");
        // Holder and mask: a 4 x 6 rectangle centred at (-2, 0) in the world.
        holder = new kiln::Sceno("Holder", true);
        auto* object = new kiln::Sceno("Mask", true);
        object->transform().SetParent(&holder->transform(), false);
        object->rectTransform()->SetSizeDelta({4, 6});
        object->rectTransform()->SetAnchoredPosition({-2, 0});
        mask = object->AddComponent<hbr::ClipMask>();
    }
    kiln::Sceno* holder = nullptr;
    hbr::ClipMask* mask = nullptr;
};

TEST_F(ClipMaskTest, ThePixelsOfAClippedMaterialShowOnlyInsideTheMaskAndFollowItWhenItsParentMoves) {
    // An orthographic camera over a red square of 8 units; the screen's 48 pixels show 10 units.
    kiln::Camera* camera = MakeCamera({0, 0, 1, 1});
    camera->orthographic = true;
    camera->orthographicSize = 5;
    kiln::MeshRenderer* square = MakeCube({0, 0, 0}, {1, 0, 0, 1}, "Test/Clipped");
    square->transform().SetLocalScale({8, 8, 1});
    mask->AddMaterial(square->sharedMaterial());
    EXPECT_EQ(Clip(*square->sharedMaterial()), Vector4(-4, -3, 0, 3));

    // World (x, y) is seen at pixel (32 + 4.8 x, 24 + 4.8 y).
    const auto pixelAt = [&](float x, float y) {
        return Pixel(static_cast<int>(32 + 4.8f * x), static_cast<int>(24 + 4.8f * y));
    };
    Frames(1);
    kiln::Graphics::DrawCameras();
    ExpectColor(pixelAt(-2, 0), {1, 0, 0, 1});
    ExpectColor(pixelAt(2, 0), {0, 0, 1, 1});
    ExpectColor(pixelAt(-2, 3.5f), {0, 0, 1, 1});

    // Moved by its parent: the next late update hands the new rectangle on.
    holder->transform().SetPosition({4, 1, 0});
    Frames(1);
    EXPECT_EQ(Clip(*square->sharedMaterial()), Vector4(0, -2, 4, 4));
    kiln::Graphics::DrawCameras();
    ExpectColor(pixelAt(-2, 0), {0, 0, 1, 1});
    ExpectColor(pixelAt(2, 0), {1, 0, 0, 1});

    // Taken off the mask, the material shows everywhere its rectangle reaches.
    mask->RemoveMaterial(square->sharedMaterial());
    kiln::Graphics::DrawCameras();
    ExpectColor(pixelAt(-2, 0), {1, 0, 0, 1});
    ExpectColor(pixelAt(2, 0), {1, 0, 0, 1});
}

TEST_F(ClipMaskTest, MaterialsAreListedOnceGetTheRectangleAtOnceAndAreReleasedWhenTheyLeave) {
    EXPECT_TRUE(mask->inited());
    EXPECT_EQ(mask->clipRange(), Vector4(-4, -3, 0, 3));
    kiln::Shader* shader = kiln::Shader::Find("Kiln/Unlit");
    kiln::Ref<kiln::Material> first = kiln::New<kiln::Material>(shader);
    kiln::Ref<kiln::Material> second = kiln::New<kiln::Material>(shader);
    kiln::Ref<kiln::Material> stranger = kiln::New<kiln::Material>(shader);
    mask->AddMaterial(first.Get());
    mask->AddMaterial(first.Get());
    mask->AddMaterial(second.Get());
    mask->AddMaterial(nullptr);
    EXPECT_EQ(mask->ClipMaterials().size(), 2u);
    EXPECT_EQ(Clip(*second), Vector4(-4, -3, 0, 3));

    mask->RemoveMaterial(stranger.Get());
    EXPECT_EQ(Clip(*stranger), hbr::ClipMask::Released);
    mask->RemoveMaterial(nullptr);
    mask->Clear();
    EXPECT_TRUE(mask->ClipMaterials().empty());
    EXPECT_EQ(Clip(*first), hbr::ClipMask::Released);
    EXPECT_EQ(Clip(*second), hbr::ClipMask::Released);
}

TEST_F(ClipMaskTest, ASwitchedOffMaskLeavesItsMaterialsAndSwitchingItOnHandsTheRectangleOnAgain) {
    kiln::Ref<kiln::Material> material = kiln::New<kiln::Material>(kiln::Shader::Find("Kiln/Unlit"));
    mask->AddMaterial(material.Get());
    mask->SetEnabled(false);
    mask->sceno().rectTransform()->SetSizeDelta({8, 2});
    Frames(1);
    EXPECT_EQ(Clip(*material), Vector4(-4, -3, 0, 3));
    mask->SetEnabled(true);
    EXPECT_EQ(Clip(*material), Vector4(-6, -1, 2, 1));
    // A size change is handed on by the next late update.
    mask->sceno().rectTransform()->SetSizeDelta({2, 2});
    Frames(1);
    EXPECT_EQ(Clip(*material), Vector4(-3, -1, -1, 1));
    // A material destroyed while listed is passed over.
    kiln::DestroyImmediate(material);
    mask->sceno().rectTransform()->SetSizeDelta({4, 4});
    Frames(1);
    EXPECT_EQ(mask->clipRange(), Vector4(-4, -2, 0, 2));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ClipMaskTest, ADestroyedMaskLeavesItsMaterialsWithTheirLastRectangle) {
    kiln::Ref<kiln::Material> material = kiln::New<kiln::Material>(kiln::Shader::Find("Kiln/Unlit"));
    mask->AddMaterial(material.Get());
    kiln::Destroy(&mask->sceno());
    Frames(1);
    EXPECT_EQ(Clip(*material), Vector4(-4, -3, 0, 3));
}

// ---- resampling ----

/// A 2 x 2 texture: red and green below, blue and white above.
kiln::Ref<kiln::Texture2D> Corners(kiln::TextureWrapMode wrap) {
    kiln::Ref<kiln::Texture2D> texture = kiln::New<kiln::Texture2D>(2, 2);
    texture->SetPixel(0, 0, {1, 0, 0, 1});
    texture->SetPixel(1, 0, {0, 1, 0, 1});
    texture->SetPixel(0, 1, {0, 0, 1, 1});
    texture->SetPixel(1, 1, {1, 1, 1, 1});
    texture->SetWrapMode(wrap);
    return texture;
}

void ExpectColor32(kiln::Color32 actual, kiln::Color expected, const std::string& where) {
    const kiln::Color32 wanted = kiln::ToColor32(expected);
    EXPECT_LE(std::abs(actual.r - wanted.r), 1) << where;
    EXPECT_LE(std::abs(actual.g - wanted.g), 1) << where;
    EXPECT_LE(std::abs(actual.b - wanted.b), 1) << where;
    EXPECT_LE(std::abs(actual.a - wanted.a), 1) << where;
}

TEST_F(ScreenTest, ResizingSamplesTheSourceBilinearlyAtTheLeftAndBottomEdgeOfEachPixelBottomRowFirst) {
    const std::vector<kiln::Color32> pixels =
        hbr::Utils::ResizeTexture(*Corners(kiln::TextureWrapMode::Clamp), 4, 2);
    ASSERT_EQ(pixels.size(), 8u);
    // Row 0 samples v = 0, which lies on the bottom row's centre line's far side: the bottom row alone.
    // Row 1 samples v = 0.5, halfway between the rows. Column j samples u = j / 4.
    const kiln::Color expected[] = {{1, 0, 0, 1},          {1, 0, 0, 1},       {0.5f, 0.5f, 0, 1},
                                    {0, 1, 0, 1},          {0.5f, 0, 0.5f, 1}, {0.5f, 0, 0.5f, 1},
                                    {0.5f, 0.5f, 0.5f, 1}, {0.5f, 1, 0.5f, 1}};
    for (std::size_t i = 0; i < pixels.size(); ++i) ExpectColor32(pixels[i], expected[i], std::to_string(i));

    // One pixel is the sample at (0, 0), which follows the source's wrap mode.
    ExpectColor32(hbr::Utils::ResizeTexture(*Corners(kiln::TextureWrapMode::Clamp), 1, 1).at(0), {1, 0, 0, 1},
                  "clamped");
    ExpectColor32(hbr::Utils::ResizeTexture(*Corners(kiln::TextureWrapMode::Repeat), 1, 1).at(0),
                  {0.5f, 0.5f, 0.5f, 1}, "repeated");
    // No size is no pixels.
    EXPECT_TRUE(hbr::Utils::ResizeTexture(*Corners(kiln::TextureWrapMode::Clamp), 0, 5).empty());
    EXPECT_TRUE(hbr::Utils::ResizeTexture(*Corners(kiln::TextureWrapMode::Clamp), 3, -1).empty());
}

}  // namespace
}  // namespace test
