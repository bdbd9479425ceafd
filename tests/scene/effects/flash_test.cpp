// The stacked flashes of the material effects: what they write into the blocks frame by frame, what the
// picture shows, and the order of a stack.

#include <cmath>

#include <gtest/gtest.h>

#include "effects_fixture.h"
#include "scene/effects/flash_effects.h"

namespace test {
namespace {

using hbr::R5BaTiEffect;
using hbr::R5HitEffect;
using hbr::R5MaterialEffectMgr;

class FlashTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        PreloadShaders();
        manager = Character();
        body = Part(manager->sceno(), "Body", {Paint({0.4f, 0.4f, 0.4f, 1})}, {0, 0, 0}, {2, 2, 2});
        manager->BindRender();
        manager->Init(false, "", "");
    }
    float Value(const char* key) const { return body->PropertyBlock().GetFloat(key); }

    R5MaterialEffectMgr* manager = nullptr;
    kiln::MeshRenderer* body = nullptr;
};

TEST_F(FlashTest, TheHitFlashRampsClampedHoldsTheTargetAndRampsBack) {
    manager->SetFloat("_Falloff_range", 0.5f);
    auto* hit = manager->sceno().AddComponent<R5HitEffect>();
    hit->Init("_Falloff_range", 2, 0.25f, 0.25f, 0.25f);
    hit->ShowHit();
    // Frames of 1/16 s: the ramp to 0.25 s, the hold to 0.5 s, the way back to 0.75 s, then the start
    // value again.
    const struct {
        int frame;
        float value;
    } curve[] = {{1, 0.875f}, {2, 1}, {4, 2}, {8, 2}, {9, 1}, {11, 0.875f}, {12, 0.5f}};
    int at = 0;
    for (const auto& point : curve) {
        Frames(point.frame - at);
        at = point.frame;
        EXPECT_NEAR(Value("_Falloff_range"), point.value, 1e-5) << "frame " << point.frame;
    }
    EXPECT_FALSE(hit->showHit);
    EXPECT_TRUE(manager->effects.empty());
}

TEST_F(FlashTest, AHitBrightensTheCharacterAndItsEndRestoresIt) {
    auto* hit = manager->sceno().AddComponent<R5HitEffect>();
    hit->Init("_Falloff_range", -2, 0.1f, 0.1f, 0.1f);
    Frames(1);
    const kiln::Color before = Centre();
    hit->ShowHit();
    Frames(3);  // 0.15 s: held at the target, the whole body lit.
    const kiln::Color flashed = Centre();
    EXPECT_GT(flashed.r, before.r + 0.3f);
    EXPECT_GT(flashed.g, before.g + 0.3f);
    Frames(4);
    ExpectColor(Centre(), before);
    // The colour goes with it when asked for.
    hit->SetColor(true, "_RimColor", 1, 0, 0, 1);
    hit->ShowHit();
    Frames(3);
    const kiln::Color red = Centre();
    EXPECT_GT(red.r, before.r + 0.3f);
    EXPECT_NEAR(red.g, before.g, 0.02f);
}

TEST_F(FlashTest, ARepeatedHitRestartsOnlyAfterEightyPerCentOfTheRamp) {
    auto* hit = manager->sceno().AddComponent<R5HitEffect>();
    hit->Init("_Falloff_range", -2, 0.5f, 0.1f, 0.1f);
    hit->ShowHit();
    Frames(2);
    hit->ShowHit();  // 0.125 s of a 0.5 s ramp: ignored.
    EXPECT_EQ(hit->curHitTime, 0.125f);
    Frames(5);
    hit->ShowHit();  // 0.4375 s: the curve starts over, on the stack once.
    EXPECT_EQ(hit->curHitTime, 0);
    EXPECT_EQ(manager->effects.size(), 1u);
}

TEST_F(FlashTest, TimesOfZeroGiveNumbers) {
    auto* hit = manager->sceno().AddComponent<R5HitEffect>();
    auto* armour = manager->sceno().AddComponent<R5BaTiEffect>();
    hit->Init("_Falloff_range", -2, 0, 0, 0);
    armour->Init("_Soft", -2, 0, 0);
    kiln::MaterialPropertyBlock start, block;
    for (float t : {0.0f, 0.0625f, 1.0f}) {
        hit->curHitTime = armour->curHitTime = t;
        hit->SetProperty(start, block);
        armour->SetProperty(start, block);
        EXPECT_TRUE(std::isfinite(block.GetFloat("_Falloff_range"))) << t;
        EXPECT_TRUE(std::isfinite(block.GetFloat("_Soft"))) << t;
    }
    armour->ShowBaTi();
    Frames(3);
    EXPECT_TRUE(std::isfinite(Value("_Soft")));
    // A fade of no length is over in its first frame.
    manager->FadeOut(0, "JW/Role/Role_FadeOut");
    Frames(1);
    EXPECT_EQ(Value("_Alpha"), 0);
    EXPECT_FALSE(manager->in_fade_out);
}

TEST_F(FlashTest, OnlyTheTopOfTheStackIsDrawn) {
    auto* armour = manager->sceno().AddComponent<R5BaTiEffect>();
    auto* hit = manager->sceno().AddComponent<R5HitEffect>();
    armour->Init("_Soft", -2, 0.2f, 0.2f);
    hit->Init("_Falloff_range", -2, 1, 1, 1);
    armour->ShowBaTi();
    Frames(2);
    EXPECT_TRUE(body->PropertyBlock().Sheet().Has(kiln::ShaderProperty::ToID("_Soft")));
    hit->ShowHit();
    Frames(2);
    // The armour runs on below, unseen: none of its values stay behind in the block.
    EXPECT_FALSE(body->PropertyBlock().Sheet().Has(kiln::ShaderProperty::ToID("_Soft")));
    EXPECT_LT(Value("_Falloff_range"), 1);
    const float hitValue = Value("_Falloff_range");
    // Stopping the lower one changes nothing on screen...
    armour->Reset();
    EXPECT_EQ(manager->effects.size(), 1u);
    EXPECT_EQ(Value("_Falloff_range"), hitValue);
    // ...stopping the top one resets, and the next one down is drawn from the next frame.
    armour->ShowBaTi();
    hit->Reset();
    EXPECT_FALSE(body->PropertyBlock().Sheet().Has(kiln::ShaderProperty::ToID("_Falloff_range")));
    Frames(1);
    EXPECT_TRUE(body->PropertyBlock().Sheet().Has(kiln::ShaderProperty::ToID("_Soft")));
}

TEST_F(FlashTest, TheArmourFlashLoopsUnclampedUntilReset) {
    auto* armour = manager->sceno().AddComponent<R5BaTiEffect>();
    armour->Init("_Soft", -2, 0.25f, 0.25f);
    armour->ShowBaTi();
    Frames(4);  // 0.25 s: at the target, unclamped.
    EXPECT_EQ(Value("_Soft"), -2);
    Frames(4);  // 0.5 s: round again from 0.
    EXPECT_EQ(armour->curHitTime, 0);
    Frames(1);
    EXPECT_EQ(Value("_Soft"), -0.5f);
    armour->Reset();
    EXPECT_TRUE(manager->effects.empty());
    // Shown again before 80 % of its ramp, it goes on from where it stopped.
    armour->ShowBaTi();
    EXPECT_EQ(armour->curHitTime, 0.0625f);
}

}  // namespace
}  // namespace test
