// Particle systems: emission, lifetime, motion and the play states, and particles read back as pixels.

#include <gtest/gtest.h>

#include "kiln/render/particles.h"
#include "render_fixture.h"

namespace test {
namespace {

using kiln::ParticleSystem;

/// A system on a new object that does not play by itself and emits nothing unless told.
ParticleSystem* MakeSystem(kiln::Vector3 position = {0, 0, 0}) {
    auto* object = new kiln::Sceno("Particles");
    object->transform().SetPosition(position);
    auto* system = object->AddComponent<ParticleSystem>();
    system->Stop(false, kiln::ParticleSystemStopBehavior::StopEmittingAndClear);
    system->main().startSpeed = 0;
    system->emission().rateOverTime = 0;
    return system;
}

TEST_F(RenderTest, ParticlesAreDrawnAroundTheirEmitterInTheirColour) {
    kiln::Camera* camera = MakeCamera({0, 0, 0, 1});
    ParticleSystem* system = MakeSystem({1, 0.5f, 0});
    system->sceno().AddComponent<kiln::ParticleSystemRenderer>();
    system->main().startColor = {1, 1, 0, 1};
    system->main().startSize = 0.5f;
    system->main().startSpeed = 0.1f;
    system->emission().bursts = {{0, 20}};
    system->Play();
    kiln::Graphics::Install();
    Frames(3);
    ASSERT_EQ(system->particleCount(), 20);
    kiln::Graphics::DrawCameras();
    const kiln::Vector3 centre = camera->WorldToScreenPoint({1, 0.5f, 0});
    const auto x = static_cast<int>(centre.x), y = static_cast<int>(centre.y);
    ExpectColor(Pixel(x, y), {1, 1, 0});
    ExpectColor(Pixel(x - 12, y), {0, 0, 0});
    ExpectColor(Pixel(2, 2), {0, 0, 0});
    // Cleared, the emitter shows nothing.
    system->Clear();
    kiln::Graphics::DrawCameras();
    ExpectColor(Pixel(x, y), {0, 0, 0});
    EXPECT_TRUE(errors.empty());
}

TEST_F(RenderTest, EmissionFollowsRateBurstsDurationAndLooping) {
    ParticleSystem* system = MakeSystem();
    system->main().duration = 1;
    system->main().loop = false;
    system->main().startLifetime = 10;
    system->emission().rateOverTime = 10;
    system->emission().bursts = {{0, 5}, {0.5f, 3}};
    system->Play();
    EXPECT_TRUE(system->isPlaying());
    system->Step(0.25f);  // burst at 0, 2.5 from the rate
    EXPECT_EQ(system->particleCount(), 7);
    system->Step(0.5f);  // burst at 0.5, 5 more
    EXPECT_EQ(system->particleCount(), 15);
    system->Step(1);  // the cycle's last 0.25 s; then it stops emitting
    EXPECT_EQ(system->particleCount(), 18);
    EXPECT_FALSE(system->isEmitting());
    EXPECT_TRUE(system->isPlaying());
    EXPECT_TRUE(system->IsAlive());
    system->Step(10);  // every particle dies
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_FALSE(system->isPlaying());
    EXPECT_FALSE(system->IsAlive());

    // Looping, the bursts come again each cycle; simulation speed scales time; maxParticles caps.
    system->main().loop = true;
    system->emission().rateOverTime = 0;
    system->main().simulationSpeed = 2;
    system->Play();
    system->Step(1.1f);  // 2.2 s: cycles 0, 1 and the start of 2
    EXPECT_EQ(system->particleCount(), 3 * 5 + 2 * 3);
    system->main().maxParticles = 25;
    system->Step(1);
    EXPECT_EQ(system->particleCount(), 25);
}

TEST_F(RenderTest, PauseStopAndClearKeepOrDropTheParticles) {
    ParticleSystem* system = MakeSystem();
    system->main().startLifetime = 1;
    system->main().startSpeed = 2;
    system->emission().rateOverTime = 100;
    system->Play();
    system->Step(0.1f);
    const int count = system->particleCount();
    ASSERT_EQ(count, 10);
    const kiln::Vector3 where = system->Particles()[0].position;
    system->Pause();
    EXPECT_TRUE(system->isPaused());
    system->Step(0.5f);
    EXPECT_EQ(system->particleCount(), count);
    EXPECT_EQ(system->Particles()[0].position, where);
    system->Play();
    system->Stop();  // emitting stops, the particles live out their lifetime
    EXPECT_FALSE(system->isPlaying());
    system->Step(0.5f);
    EXPECT_EQ(system->particleCount(), count);
    EXPECT_TRUE(system->IsAlive());
    system->Step(0.5f);
    EXPECT_TRUE(system->isStopped());
    system->Play();
    system->Step(0.1f);
    system->Stop(true, kiln::ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(system->particleCount(), 0);

    // A child system follows its parent's Play and Stop, and keeps it alive.
    ParticleSystem* child = MakeSystem();
    child->sceno().transform().SetParent(&system->sceno().transform());
    child->main().startLifetime = 5;
    system->Play();
    EXPECT_TRUE(child->isPlaying());
    child->Emit(1);
    system->Stop();
    system->Clear(false);
    EXPECT_FALSE(system->IsAlive(false));
    EXPECT_TRUE(system->IsAlive(true));
}

TEST_F(RenderTest, ParticlesMoveInTheirSimulationSpaceUnderGravity) {
    for (const auto space :
         {kiln::ParticleSystemSimulationSpace::Local, kiln::ParticleSystemSimulationSpace::World}) {
        ParticleSystem* system = MakeSystem({5, 0, 0});
        system->main().simulationSpace = space;
        system->main().gravityModifier = 1;
        system->main().startLifetime = 10;
        system->Emit(1);
        system->Step(1);
        const ParticleSystem::Particle& p = system->Particles()[0];
        EXPECT_NEAR(p.velocity.y, -9.81f, 1e-3f);
        EXPECT_NEAR(p.position.y, -9.81f, 1e-3f);
        // Moving the emitter moves local particles with it and leaves world ones where they are.
        system->transform().SetPosition({0, 0, 0});
        const kiln::Vector3 drawn = kiln::math::MultiplyPoint(
            system->sceno().AddComponent<kiln::ParticleSystemRenderer>()->DrawMatrix(), p.position);
        EXPECT_NEAR(drawn.x, space == kiln::ParticleSystemSimulationSpace::World ? 5 : 0, 1e-4f);
    }
}

}  // namespace
}  // namespace test
