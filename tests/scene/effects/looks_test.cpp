// The shader looks of the material effects, read back from the picture: the fade, the death look, the
// player's x-ray slot through a wall, the UI outline and the full-screen pass of the main camera.

#include <gtest/gtest.h>

#include "effects_fixture.h"
#include "kiln/core/object.h"
#include "scene/effects/img_effect.h"

namespace test {
namespace {

using hbr::R5MaterialEffectMgr;

// The camera's clear colour, so a pixel equal to it shows that nothing visible was drawn there.
constexpr kiln::Color background{0, 0, 1, 1};

// The shaders are preloaded before FadeOut because the effects switch to preloaded shaders only.
// The body has little blue and the background is pure blue, so rising blue at the centre measures
// how far the body has become see-through.
TEST_F(EffectsTest, AFadeLowersTheAlphaOverItsTimeAndResetEndsIt) {
    PreloadShaders();
    R5MaterialEffectMgr* manager = Character();
    kiln::MeshRenderer* body = Part(manager->sceno(), "Body", {Paint({1, 0.6f, 0.2f, 1})}, {}, {2, 2, 2});
    manager->BindRender();
    manager->Init(false, "", "");
    Frames(1);
    const kiln::Color whole = Centre();
    manager->FadeOut(1, "JW/Role/Role_FadeOut");
    EXPECT_EQ(body->sharedMaterial()->shader()->name(), "JW/Role/Role_FadeOut");
    // Frames of 1/16 s: a quarter, a half and three quarters of the way.
    float lastBlue = 0;
    // Each step is 4 frames, 0.25 s of the 1 s fade. Blue has to climb by more than 0.1 at every
    // step, which a fade that jumped straight to its end would fail at the second one.
    for (int step : {4, 4, 4}) {
        Frames(step);
        const kiln::Color now = Centre();
        EXPECT_GT(now.b, lastBlue + 0.1f);
        EXPECT_LT(now.r, whole.r);
        lastBlue = now.b;
    }
    // 12 frames of 0.0625 s make 0.75 s, so the alpha left in the block is 1 - 0.75 = 0.25.
    EXPECT_NEAR(body->PropertyBlock().GetFloat("_Alpha"), 0.25f, 1e-5);
    // The last 4 frames complete the second. The fade then clears its flag by itself, but the body
    // stays invisible until Reset gives back the original shader.
    Frames(4);
    ExpectColor(Centre(), background);
    EXPECT_FALSE(manager->in_fade_out);
    manager->Reset();
    Frames(1);
    ExpectColor(Centre(), whole);
    EXPECT_EQ(body->sharedMaterial()->shader()->name(), "JW/Role/Role");
}

// Both calls must leave the renderer as it was, since a half-applied look would have no shader to
// draw with. The counts can be exactly 1 because the fixture has already used up the run's first
// error, which is logged twice.
TEST_F(EffectsTest, AMissingShaderIsLoggedAndChangesNothing) {
    R5MaterialEffectMgr* manager = Character();
    kiln::MeshRenderer* body = Part(manager->sceno(), "Body", {Paint({1, 1, 1, 1})});
    manager->BindRender();
    manager->Init(false, "", "");
    manager->FadeOut(1, "JW/Role/NoFade");
    manager->Death("JW/Role/NoDeath");
    EXPECT_FALSE(manager->in_fade_out);
    EXPECT_EQ(body->sharedMaterial()->shader()->name(), "JW/Role/Role");
    EXPECT_EQ(log.Count("error fadeout shader path JW/Role/NoFade"), 1);
    EXPECT_EQ(log.Count("error death shader path JW/Role/NoDeath"), 1);
}

TEST_F(EffectsTest, DeathDissolvesTheBodyInGreyAndPutsOutItsLights) {
    PreloadShaders();
    R5MaterialEffectMgr* manager = Character();
    kiln::MeshRenderer* body = Part(manager->sceno(), "Body", {Paint({1, 0.5f, 0.1f, 1})}, {}, {3, 3, 1});
    // Three parts probe which renderers count as lights: "Quad glow" goes out, the one tagged
    // "Guang" goes out whatever its name, and a part named just "Quad" stays on and takes the
    // death shader like the body.
    kiln::MeshRenderer* glow = Part(manager->sceno(), "Quad glow", {Paint({1, 1, 1, 1})}, {3, 0, 0});
    kiln::MeshRenderer* tagged = Part(manager->sceno(), "Aura", {Paint({1, 1, 1, 1})}, {-3, 0, 0});
    tagged->sceno().SetTag("Guang");
    kiln::MeshRenderer* quad = Part(manager->sceno(), "Quad", {Paint({1, 1, 1, 1})}, {0, 3, 0});
    manager->BindRender();
    manager->Init(false, "", "");
    manager->Death("JW/Role/Role_Death");
    EXPECT_FALSE(glow->enabled());
    EXPECT_FALSE(tagged->enabled());
    EXPECT_TRUE(quad->enabled());
    EXPECT_EQ(quad->sharedMaterial()->shader()->name(), "JW/Role/Role_Death");
    // Death writes this value at once; no frame has run yet.
    EXPECT_EQ(body->PropertyBlock().GetFloat("_Alpha"), 0.5f);
    Frames(1);
    // Over the body's face, some of it is gone and what is left is grey.
    int gone = 0, grey = 0, samples = 0;
    // An 11 by 11 grid, every second pixel within 10 of the centre, gives 121 samples, all inside
    // the outline of the body's face.
    for (int y = height / 2 - 10; y <= height / 2 + 10; y += 2)
        for (int x = width / 2 - 10; x <= width / 2 + 10; x += 2, ++samples) {
            const kiln::Color c = Pixel(x, y);
            if (c.b > 0.9f && c.r < 0.1f)
                ++gone;
            else if (std::abs(c.r - c.b) < 0.03f || c.r > 0.6f)
                ++grey;  // grey, or the glowing rim
        }
    // 121 / 6 is 20 in whole numbers, so at least 21 samples must be dissolved and 21 left
    // standing. The sum then demands that no sample falls outside both classes.
    EXPECT_GT(gone, samples / 6);
    EXPECT_GT(grey, samples / 6);
    EXPECT_EQ(gone + grey, samples);
    // Reset takes effect without a frame: the lights are enabled again and the shader is back
    // immediately.
    manager->Reset();
    EXPECT_TRUE(glow->enabled());
    EXPECT_EQ(body->sharedMaterial()->shader()->name(), "JW/Role/Role");
}

/// The player's character behind a small wall: the wall hides the middle of the body.
class XRayTest : public EffectsTest {
protected:
    // Seen from z = -5, the wall's front face is 2.5 units away and reaches 0.5 / 2.5 = 0.2 to the
    // side, while the body's front face reaches 1.5 / 3.5, about 0.43. The centre is therefore
    // covered by the wall, with a ring of body visible around it. Init is left to each test, which
    // chooses the x-ray material.
    void SetUp() override {
        EffectsTest::SetUp();
        auto* wall = new kiln::Sceno("Wall");
        wall->transform().SetPosition({0, 0, -2});
        wall->AddComponent<kiln::MeshFilter>()->SetSharedMesh(
            &kiln::Mesh::Builtin(kiln::PrimitiveType::Cube));
        wall->AddComponent<kiln::MeshRenderer>()->SetSharedMaterial(
            Paint({0.5f, 0.5f, 0.5f, 1}, "Kiln/Unlit").Get());
        Preload({"materials/role_xray"});
        PreloadShaders();
        player = Character();
        body = Part(player->sceno(), "Body", {Paint({0.6f, 0.3f, 0.1f, 1})}, {}, {3, 3, 3});
        head = Part(player->sceno(), "Head", {Paint({0.6f, 0.3f, 0.1f, 1})}, {0, 3, 0});
        player->BindRender();
    }
    /// A point of the body beside the wall, and one behind it.
    static kiln::Color Beside() { return Pixel(width / 2 + 11, height / 2); }

    R5MaterialEffectMgr* player = nullptr;
    kiln::MeshRenderer* body = nullptr;
    kiln::MeshRenderer* head = nullptr;
};

// The slot is an extra material in first place; the part's own material moves to second place and
// wears the player shader. Taking the slot off must undo both, leaving one material with the
// original shader.
TEST_F(XRayTest, TheSlotShowsTheBodyThroughTheWallUntilTakenOff) {
    player->Init(true, "_Me", "materials/role_xray");
    ASSERT_EQ(body->sharedMaterials().size(), 2u);
    EXPECT_EQ(body->sharedMaterials()[0]->shader()->name(), "JW/Role/Role_XRay");
    EXPECT_EQ(body->sharedMaterials()[1]->shader()->name(), "JW/Role/Role_Me");
    EXPECT_EQ(head->sharedMaterials().size(), 2u);
    EXPECT_TRUE(player->canApplyXRayEffect);
    Frames(1);
    const kiln::Color through = Centre();
    const kiln::Color beside = Beside();
    // The wall alone has equal red and blue, so a lead of 0.2 can only come from the silhouette
    // drawn over it.
    EXPECT_GT(through.b, through.r + 0.2f);  // the wall's grey tinted with the silhouette's blue
    player->RestoreXRayEffect();
    EXPECT_EQ(body->sharedMaterials().size(), 1u);
    EXPECT_EQ(body->sharedMaterial()->shader()->name(), "JW/Role/Role");
    Frames(1);
    ExpectColor(Centre(), {0.5f, 0.5f, 0.5f});
    ExpectColor(Beside(), beside);  // the visible body looks the same either way
    // Reset while it is off keeps it off.
    player->Reset();
    EXPECT_EQ(body->sharedMaterials().size(), 1u);
    // On again, once however often it is asked for.
    player->ApplyXRayEffect();
    player->ApplyXRayEffect();
    EXPECT_EQ(body->sharedMaterials().size(), 2u);
    Frames(1);
    ExpectColor(Centre(), through);
}

// A second Init must not stack another slot on the first, nor mistake the old x-ray material for
// the body's own.
TEST_F(XRayTest, InitAgainWhileTheSlotIsOnGivesOneSlotAndDropsTheOldCopy) {
    player->Init(true, "_Me", "materials/role_xray");
    // Holding this reference does not keep the material alive: it tests false once the material is
    // destroyed, which is checked after a frame has passed.
    const kiln::Ref<kiln::Material> first = body->sharedMaterials()[0];
    player->Init(true, "_Me", "materials/role_xray");
    ASSERT_EQ(body->sharedMaterials().size(), 2u);
    EXPECT_EQ(body->sharedMaterials()[0]->shader()->name(), "JW/Role/Role_XRay");
    EXPECT_EQ(body->sharedMaterials()[1]->shader()->name(), "JW/Role/Role_Me");
    Frames(1);
    EXPECT_FALSE(first);
}

// Without the material the flag stays false, which turns the later ApplyXRayEffect into a call
// without effect. The centre then shows the plain wall, with the body hidden behind it.
TEST_F(XRayTest, AMissingXRayMaterialIsLoggedAndTheBodyIsDrawnWithoutTheSlot) {
    player->Init(true, "_Me", "materials/none");
    EXPECT_EQ(log.Count("error xray material path materials/none"), 1);
    EXPECT_EQ(body->sharedMaterials().size(), 1u);
    EXPECT_FALSE(player->canApplyXRayEffect);
    player->ApplyXRayEffect();
    player->Reset();
    Frames(1);
    EXPECT_EQ(body->sharedMaterials().size(), 1u);
    ExpectColor(Centre(), {0.5f, 0.5f, 0.5f});
}

TEST_F(XRayTest, SeveralMaterialsOnABodyPartMeanNoSlotAnywhere) {
    // Body gets its second material after SetUp has bound the renderers, so Init has to notice it.
    // One such part rules the slot out for the whole character, even for the head with its single
    // material.
    body->SetSharedMaterials({Paint({1, 0, 0, 1}), Paint({0, 1, 0, 1})});
    player->Init(true, "_Me", "materials/role_xray");
    EXPECT_TRUE(player->isMultMtl);
    EXPECT_EQ(head->sharedMaterials().size(), 1u);
    EXPECT_FALSE(player->canApplyXRayEffect);
    // And a manager of another character never takes a slot off.
    R5MaterialEffectMgr* other = Character({0, 10, 0});
    kiln::MeshRenderer* otherBody = Part(other->sceno(), "Body", {Paint({1, 1, 1, 1})});
    other->BindRender();
    other->Init(false, "", "");
    // No slot was ever put on here, so removing one blindly would take the body's only material.
    other->RestoreXRayEffect();
    EXPECT_EQ(otherBody->sharedMaterials().size(), 1u);
}

TEST_F(EffectsTest, TheUIMaskOutlinesTheCharacter) {
    R5MaterialEffectMgr* manager = Character();
    Part(manager->sceno(), "Body", {Paint({0.2f, 0.8f, 0.2f, 1})}, {}, {3, 3, 3},
         kiln::PrimitiveType::Sphere);
    manager->BindRender();
    manager->Init(false, "", "");
    manager->SetFloat("_OutlineWidth", 0.15f);  // object units: 0.45 of the world round the sphere
    const int outside = width / 2 + 15;         // the sphere's edge is 13 pixels out, the outline's 17
    Frames(1);
    // The width alone draws nothing. At 15 pixels the sample lies between the sphere's edge and
    // the outline's, so it changes from background to outline colour only through ApplyUIMask.
    ExpectColor(Pixel(outside, height / 2), background);
    manager->ApplyUIMask();
    Frames(1);
    ExpectColor(Pixel(outside, height / 2), {1, 0.85f, 0.3f});
    // The outline colour has more red than green and the body more green than red, so this fails
    // if the outline covers the body.
    EXPECT_GT(Centre().g, Centre().r);  // the body itself still shows
}

TEST_F(EffectsTest, TheMainCamerasPassRunsBetweenBeginAndEnd) {
    Put("shaders/Invert.shader", R"(shader "Test/Invert"
pass
cull off
ztest always
#pragma vertex
out vec2 uv;
void main() { uv = kiln_UV; gl_Position = vec4(kiln_Position.xy, 0.0, 1.0); }
#pragma fragment
uniform sampler2D _MainTex;
in vec2 uv;
out vec4 color;
void main() { color = vec4(1.0 - texture(_MainTex, uv).rgb, 1.0); }
)");
    Put("resources/materials/invert.mat", R"({ "shader": "Test/Invert" })");
    // The resources folder is read once, at the first load, so both files are written before this.
    Preload({"materials/invert"});
    // BeginImgEffect receives only a material path and has to find the pass itself, so the camera
    // gets its name before the calls.
    camera->sceno().SetName("Main Camera");
    auto* pass = camera->sceno().AddComponent<hbr::ImgEffect>();
    EXPECT_FALSE(pass->enabled());  // off from the start
    // A material that cannot be found must leave the pass off.
    hbr::KilnLib::BeginImgEffect("materials/none");
    EXPECT_FALSE(pass->enabled());
    hbr::KilnLib::BeginImgEffect("materials/invert");
    EXPECT_TRUE(pass->enabled());
    Frames(1);
    // The blue background inverted: 1 - (0, 0, 1) gives (1, 1, 0).
    ExpectColor(Centre(), {1, 1, 0});
    hbr::KilnLib::EndImgEffect();
    // Ending the pass also lets go of its material, and the next frame shows the picture
    // unchanged.
    EXPECT_FALSE(pass->mt);
    Frames(1);
    ExpectColor(Centre(), background);
}

}  // namespace
}  // namespace test
