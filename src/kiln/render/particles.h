#pragma once
// A simple particle system: particles emitted from the object's position in random directions at a rate
// and in bursts, moving with their start speed and gravity, coloured over their lifetime; stepped in the
// frame's animation step; and the renderer that draws them as billboards facing the camera.
//
// The particles live in a buffer sized to maxParticles when the system first plays; stepping and
// drawing then allocate nothing.

#include <cstdint>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "kiln/render/renderer.h"
#include "kiln/render/stream_mesh.h"

namespace kiln {

enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };
enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

struct ParticleBurst {
    static void Describe(TypeBuilder<ParticleBurst>& type);
    float time = 0;          ///< Seconds into each cycle.
    std::int32_t count = 0;  ///< Particles emitted at once.
};

class ParticleSystem : public Component {
public:
    /// The settings of the whole system.
    struct MainModule {
        static void Describe(TypeBuilder<MainModule>& type);
        float duration = 5;  ///< Seconds of one cycle of emission.
        bool loop = true;
        float startLifetime = 5;
        float startSpeed = 5;
        float startSize = 1;
        Color startColor = Color::White();
        /// Times the world's gravity, 9.81 units a second squared downwards.
        float gravityModifier = 0;
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        float simulationSpeed = 1;
        bool playOnAwake = true;
        std::int32_t maxParticles = 1000;
    };
    struct EmissionModule {
        static void Describe(TypeBuilder<EmissionModule>& type);
        bool enabled = true;
        float rateOverTime = 10;  ///< Particles a second.
        std::vector<ParticleBurst> bursts;
    };
    /// Multiplies the start colour from `start` at birth to `end` at death.
    struct ColorOverLifetimeModule {
        static void Describe(TypeBuilder<ColorOverLifetimeModule>& type);
        bool enabled = false;
        Color start = Color::White();
        Color end{1, 1, 1, 0};
    };

    struct Particle {
        Vector3 position;  ///< In the object's space or the world's, by the simulation space.
        Vector3 velocity;
        float age;
        float lifetime;
        float size;
        Color color;
    };

    static void Describe(TypeBuilder<ParticleSystem>& type);
    ~ParticleSystem() override;
    void Awake() override;
    void OnDestroy() override;

    MainModule& main() { return mainModule; }
    const MainModule& main() const { return mainModule; }
    EmissionModule& emission() { return emissionModule; }
    ColorOverLifetimeModule& colorOverLifetime() { return colorModule; }

    /// Starts (or resumes) the system and, with `withChildren`, every system below it.
    void Play(bool withChildren = true);
    /// Stops emitting; the particles live on unless told to clear.
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    /// Freezes the particles where they are; Play resumes.
    void Pause(bool withChildren = true);
    /// Removes every particle.
    void Clear(bool withChildren = true);
    /// Emits `count` particles now.
    void Emit(int count);
    /// Whether it has live particles or is still emitting (with `withChildren`, or any system below it).
    bool IsAlive(bool withChildren = true) const;

    /// Playing: emitting, or not looping and waiting for its last particles.
    bool isPlaying() const { return state == State::Playing; }
    bool isPaused() const { return state == State::Paused; }
    bool isStopped() const { return state == State::Stopped && particles.empty(); }
    bool isEmitting() const { return state == State::Playing && emitting; }
    int particleCount() const { return static_cast<int>(particles.size()); }
    /// Seconds into the current cycle.
    float time() const { return cycleTime; }
    const std::vector<Particle>& Particles() const { return particles; }

    /// Moves the simulation on by `deltaTime` seconds of game time (the frame's animation step does
    /// this, times the simulation speed).
    void Step(float deltaTime);

private:
    enum class State { Stopped, Playing, Paused };
    void List(bool listed);
    void EmitOne();
    float Random();
    MainModule mainModule;
    EmissionModule emissionModule;
    ColorOverLifetimeModule colorModule;
    std::vector<Particle> particles;
    State state = State::Stopped;
    bool emitting = false;
    bool inList = false;
    float cycleTime = 0;
    float emitDebt = 0;
    std::uint32_t seed = 0;
};

/// Draws the particle system on its object: each particle a square of its size facing the camera, in
/// the particle's colour, through the renderer's material ("Kiln/Particle" unless another is given).
class ParticleSystemRenderer : public Renderer {
public:
    static void Describe(TypeBuilder<ParticleSystemRenderer>& type);
    void Awake() override;

    Bounds bounds() const override;
    int DrawCount() const override;
    void DrawSubMesh(int subMesh) override;
    Matrix4x4 DrawMatrix() const override;

private:
    ParticleSystem* System() const;
    mutable ParticleSystem* system = nullptr;
    std::vector<StreamVertex> vertices;
    std::vector<std::uint32_t> indices;
    StreamMesh stream;
};

}  // namespace kiln
