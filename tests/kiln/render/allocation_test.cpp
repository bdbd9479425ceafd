// A frame of a scene where nothing moves allocates nothing.

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "kiln/render/particles.h"
#include "kiln/render/sprite.h"
#include "render_fixture.h"

namespace test {
namespace {

TEST_F(RenderTest, AStillSceneDrawsWithoutAllocating) {
#ifdef __SANITIZE_ADDRESS__
    // GTEST_SKIP returns from the test, so nothing below it runs in such a build.
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    kiln::Camera* camera = MakeCamera();
    MakeCube({0, 0, 0}, {0, 1, 0, 1}, "Kiln/Lit");
    MakeCube({1, 1, 2}, {1, 0, 0, 1});
    kiln::MeshRenderer* blocked = MakeCube({-1, 0, 1}, {1, 1, 0, 1});
    // Gives one cube its own colour on top of its material, so that drawing with overrides is
    // measured too.
    kiln::MaterialPropertyBlock block;
    block.SetColor("_Color", {0, 1, 1, 1});
    blocked->SetPropertyBlock(block);
    (new kiln::Sceno("Sun"))->AddComponent<kiln::Light>();
    camera->sceno().SetTag("MainCamera");
    kiln::Graphics::Install();
    // Whatever is set up on first use is allocated in these frames, before the counter exists.
    Frames(3);
    hbr::test::AllocationCounter counter;
    // Calls the drawing directly instead of running whole frames, so the count covers drawing
    // alone.
    for (int i = 0; i < 5; ++i) kiln::Graphics::DrawCameras();
    EXPECT_EQ(counter.Count(), 0);
}

TEST_F(RenderTest, StillSpritesAndWarmParticlesDrawWithoutAllocating) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    MakeCamera();
    kiln::Ref<kiln::Texture2D> texture = kiln::New<kiln::Texture2D>(4, 4);
    texture->Apply();
    kiln::Ref<kiln::Sprite> sprite = kiln::Sprite::Create(texture.Get(), {0, 0, 4, 4}, {0.5f, 0.5f}, 4);
    auto* spriteRenderer = (new kiln::Sceno("Sprite"))->AddComponent<kiln::SpriteRenderer>();
    spriteRenderer->SetSprite(sprite.Get());
    spriteRenderer->flipX = true;
    // A stopped system without particles, and one that emits and lets particles die every frame.
    auto* still = (new kiln::Sceno("Still"))->AddComponent<kiln::ParticleSystem>();
    still->sceno().AddComponent<kiln::ParticleSystemRenderer>();
    still->Stop(true, kiln::ParticleSystemStopBehavior::StopEmittingAndClear);
    auto* busy = (new kiln::Sceno("Busy"))->AddComponent<kiln::ParticleSystem>();
    busy->sceno().AddComponent<kiln::ParticleSystemRenderer>();
    busy->main().startLifetime = 0.2f;
    busy->main().maxParticles = 50;
    busy->emission().rateOverTime = 100;
    // Twenty steps of 0.02 s make 0.4 s, two lifetimes of 0.2 s. At 100 particles a second about
    // 20 are alive, below the limit of 50, so births and deaths balance before counting starts.
    for (int i = 0; i < 20; ++i) {
        busy->Step(0.02f);
        kiln::Graphics::DrawCameras();
    }
    // Without live particles the zero below would prove nothing.
    ASSERT_GT(busy->particleCount(), 0);
    hbr::test::AllocationCounter counter;
    for (int i = 0; i < 20; ++i) {
        // Another 0.4 s, long enough for the particles alive at the start to die and be replaced
        // while allocations are counted.
        busy->Step(0.02f);
        still->Step(0.02f);
        kiln::Graphics::DrawCameras();
    }
    EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
}  // namespace test
