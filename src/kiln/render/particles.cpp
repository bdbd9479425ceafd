/*
 * Simulates particle systems on the CPU and turns their particles into billboard quads for
 * drawing. Play and Emit put a system on a shared list that the frame's animation step walks; Step
 * then ages, moves and emits particles, and takes the system off the list once it has stopped
 * emitting and is empty. The list holds raw pointers, so a system has to leave it before it dies.
 * The renderer reads the particles of the system on its own object and rebuilds the vertices for a
 * draw, using the same simulation space as the step to choose its matrix.
 */
#include "kiln/render/particles.h"

#include <algorithm>
#include <cmath>

#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/render/render_state.h"

namespace kiln {

namespace {

constexpr float gravity = 9.81f;

/// The systems that are playing or still have particles; only those are stepped.
class ParticleSystems {
public:
    ParticleSystems() {
        stepKey = Engine::AddStep(FrameStep::Animation, [this] { Step(Time::deltaTime()); });
    }
    // The registered step captures this, so it has to go before the object does.
    ~ParticleSystems() { Engine::RemoveStep(stepKey); }
    static ParticleSystems& Get() { return ProcessState<ParticleSystems>::Get(); }
    static ParticleSystems* Peek() { return ProcessState<ParticleSystems>::Peek(); }

    void Add(ParticleSystem& system) { systems.push_back(&system); }
    // Blanks the entry instead of erasing it, because a system can leave the list from inside its
    // own Step while the loop below is still indexing the vector.
    void Remove(ParticleSystem& system) {
        for (ParticleSystem*& entry : systems)
            if (entry == &system) entry = nullptr;
    }

private:
    // The count is taken up front, so a system added during the walk waits for the next frame.
    // Indexing, not iterators, keeps the walk valid if push_back reallocates. Blanked entries are
    // dropped only after the loop.
    void Step(float deltaTime) {
        for (std::size_t i = 0, count = systems.size(); i < count; ++i) {
            ParticleSystem* system = systems[i];
            if (system && system->sceno().activeInHierarchy())
                Lifecycle::Guarded(*system, "ParticleSystem", [&] { system->Step(deltaTime); });
        }
        std::erase_if(systems, [](ParticleSystem* system) { return !system; });
    }
    std::vector<ParticleSystem*> systems;
    int stepKey = 0;
};

}  // namespace

// ---- descriptions ----

void ParticleBurst::Describe(TypeBuilder<ParticleBurst>& type) {
    type.Field<&ParticleBurst::time>("time").Field<&ParticleBurst::count>("count");
}

void ParticleSystem::MainModule::Describe(TypeBuilder<MainModule>& type) {
    type.Field<&MainModule::duration>("duration")
        .Field<&MainModule::loop>("loop")
        .Field<&MainModule::startLifetime>("startLifetime")
        .Field<&MainModule::startSpeed>("startSpeed")
        .Field<&MainModule::startSize>("startSize")
        .Field<&MainModule::startColor>("startColor")
        .Field<&MainModule::gravityModifier>("gravityModifier")
        .Field<&MainModule::simulationSpace>("simulationSpace")
        .Field<&MainModule::simulationSpeed>("simulationSpeed")
        .Field<&MainModule::playOnAwake>("playOnAwake")
        .Field<&MainModule::maxParticles>("maxParticles");
}

void ParticleSystem::EmissionModule::Describe(TypeBuilder<EmissionModule>& type) {
    type.Field<&EmissionModule::enabled>("enabled")
        .Field<&EmissionModule::rateOverTime>("rateOverTime")
        .Field<&EmissionModule::bursts>("bursts");
}

void ParticleSystem::ColorOverLifetimeModule::Describe(TypeBuilder<ColorOverLifetimeModule>& type) {
    type.Field<&ColorOverLifetimeModule::enabled>("enabled")
        .Field<&ColorOverLifetimeModule::start>("start")
        .Field<&ColorOverLifetimeModule::end>("end");
}

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& type) {
    // The modules are registered under names that differ from their members' names, so renaming a
    // member leaves the described name alone.
    type.Field<&ParticleSystem::mainModule>("main")
        .Field<&ParticleSystem::emissionModule>("emission")
        .Field<&ParticleSystem::colorModule>("colorOverLifetime");
}

// ---- the simulation ----

ParticleSystem::~ParticleSystem() {
    // Covers a system destroyed while still listed; Peek is checked because the list itself may
    // not exist.
    if (inList)
        if (ParticleSystems* systems = ParticleSystems::Peek()) systems->Remove(*this);
}

void ParticleSystem::Awake() {
    // The multiplier is odd, so different instance ids give different seeds and systems scatter
    // differently.
    seed = static_cast<std::uint32_t>(GetInstanceID()) * 2654435761u + 1;
    // Plays this system alone, which leaves a child system's start to its own playOnAwake.
    if (mainModule.playOnAwake) Play(false);
}

void ParticleSystem::OnDestroy() {
    List(false);
}

// Does nothing when the state already matches, so repeated Play or Emit calls cannot enter a
// system twice and have it stepped twice a frame.
void ParticleSystem::List(bool listed) {
    if (listed == inList) return;
    if (listed)
        ParticleSystems::Get().Add(*this);
    else if (ParticleSystems* systems = ParticleSystems::Peek())
        systems->Remove(*this);
    inList = listed;
}

template <class Work>
void ForTree(ParticleSystem& system, bool withChildren, const Work& work) {
    if (!withChildren) {
        work(system);
        return;
    }
    // The system itself gets no separate call here, so this relies on the search including the
    // object it starts from.
    for (ParticleSystem* each : system.sceno().GetComponentsInChildren<ParticleSystem>(true)) work(*each);
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(*this, withChildren, [](ParticleSystem& s) {
        // Only a stopped system starts its cycle afresh. A paused one keeps cycleTime and emitDebt
        // and goes on where it was.
        if (s.state == State::Stopped) {
            s.cycleTime = 0;
            s.emitDebt = 0;
        }
        s.state = State::Playing;
        s.emitting = true;
        s.particles.reserve(static_cast<std::size_t>(std::max(s.mainModule.maxParticles, 0)));
        s.List(true);
    });
}

// The system stays listed, so remaining particles keep ageing and moving; Step unlists it when
// they are gone. Until then isStopped() is false, even though the state is already Stopped.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForTree(*this, withChildren, [behavior](ParticleSystem& s) {
        s.state = State::Stopped;
        s.emitting = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) s.particles.clear();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForTree(*this, withChildren, [](ParticleSystem& s) {
        // A stopped system whose particles are still in flight can be frozen too; one that is
        // stopped and empty is left alone.
        if (s.state == State::Playing || !s.particles.empty()) s.state = State::Paused;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(*this, withChildren, [](ParticleSystem& s) { s.particles.clear(); });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    const auto alive = [](const ParticleSystem& s) {
        return !s.particles.empty() || (s.state != State::Stopped && s.emitting);
    };
    if (!withChildren) return alive(*this);
    for (const ParticleSystem* each : sceno().GetComponentsInChildren<ParticleSystem>(true))
        if (alive(*each)) return true;
    return false;
}

float ParticleSystem::Random() {
    // xorshift32: enough for scattering particles, and the same run gives the same picture.
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    // Keeps the top 24 bits, which a float holds exactly, so the result lies in [0, 1): the
    // largest is 16777215 / 16777216.
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::EmitOne() {
    // At the limit the new particle is dropped and no older one makes room; a limit of zero or
    // less emits nothing.
    if (static_cast<int>(particles.size()) >= mainModule.maxParticles) return;
    // A direction evenly over the sphere.
    const float z = Random() * 2 - 1, angle = Random() * 6.2831853f, r = std::sqrt(std::max(0.0f, 1 - z * z));
    // A uniform z with a uniform angle covers the sphere evenly, and r makes the vector unit
    // length, so the speed is exactly startSpeed up to rounding. For example, z = 0.6 gives r =
    // 0.8.
    const Vector3 direction(r * std::cos(angle), r * std::sin(angle), z);
    const bool world = mainModule.simulationSpace == ParticleSystemSimulationSpace::World;
    Particle p;
    p.position = world ? transform().position() : Vector3(0);
    p.velocity = direction * mainModule.startSpeed;
    p.age = 0;
    // The floor keeps age / lifetime in DrawSubMesh from dividing by zero.
    p.lifetime = std::max(mainModule.startLifetime, 1e-4f);
    p.size = mainModule.startSize;
    p.color = mainModule.startColor;
    particles.push_back(p);
}

// Works in any state: listing the system lets a stopped one age these particles, while a paused
// one holds them still until it is resumed.
void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    particles.reserve(static_cast<std::size_t>(std::max(mainModule.maxParticles, 0)));
    for (int i = 0; i < count; ++i) EmitOne();
    List(true);
}

void ParticleSystem::Step(float deltaTime) {
    if (state == State::Paused) return;
    const float dt = deltaTime * mainModule.simulationSpeed;
    if (dt <= 0) return;
    // Age and move the particles; the dead ones leave in place of the last.
    const bool world = mainModule.simulationSpace == ParticleSystemSimulationSpace::World;
    Vector3 fall(0, -gravity * mainModule.gravityModifier, 0);
    // Local particles move in the object's axes, so gravity is converted to keep pointing down in
    // the world when the object is rotated.
    if (!world && mainModule.gravityModifier != 0) fall = transform().InverseTransformVector(fall);
    for (std::size_t i = 0; i < particles.size();) {
        Particle& p = particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The index stays put so that the particle moved into this slot is also stepped in
            // this pass. Particle order is therefore not kept.
            p = particles.back();
            particles.pop_back();
            continue;
        }
        p.velocity += fall * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    // Emit over the part of the cycle that passed; a looping system starts the next cycle.
    if (state == State::Playing && emitting) {
        // A minimum cycle length makes the loop below use up time on every full cycle, even with a
        // duration of zero.
        const float duration = std::max(mainModule.duration, 1e-3f);
        float from = cycleTime, left = dt;
        while (left > 0 && emitting) {
            // Splits the step at the end of the cycle. With duration 5, cycleTime 4.9 and dt 0.3,
            // a looping system covers 4.9 to 5, then 0 to 0.2, so a burst at time 0 fires in the
            // second part.
            const float span = std::min(left, duration - from);
            const float to = from + span;
            if (emissionModule.enabled) {
                // The interval includes its start but not its end, so a burst that falls on the
                // border between two steps fires once.
                for (const ParticleBurst& burst : emissionModule.bursts)
                    if (burst.time >= from && burst.time < to)
                        for (int i = 0; i < burst.count; ++i) EmitOne();
                // Carries the fraction of a particle between steps: at rate 10 and 1/60 s a step
                // adds about 0.167, giving one particle roughly every sixth step. Debt is paid
                // even when EmitOne drops the particle, so a full system builds up no backlog.
                emitDebt += emissionModule.rateOverTime * span;
                for (; emitDebt >= 1; emitDebt -= 1) EmitOne();
            }
            left -= span;
            from = to;
            if (from >= duration) {
                if (mainModule.loop)
                    from = 0;
                else
                    emitting = false;
            }
        }
        cycleTime = std::min(from, duration);
    }
    // A non-looping system stays Playing after its last cycle until its last particle dies; a
    // later Play then starts from time zero.
    if (!emitting && particles.empty()) {
        state = State::Stopped;
        List(false);
    }
}

// ---- the renderer ----

void ParticleSystemRenderer::Describe(TypeBuilder<ParticleSystemRenderer>&) {}

void ParticleSystemRenderer::Awake() {
    if (materials.empty())
        SetSharedMaterial(DefaultMaterial(RenderState::Get().particleMaterial, "Kiln/Particle"));
}

// Looks the system up on first use and keeps it; while none is found, later calls search again.
ParticleSystem* ParticleSystemRenderer::System() const {
    if (!system || system->Owner() != Owner())
        system = Owner() ? Owner()->GetComponent<ParticleSystem>() : nullptr;
    return system;
}

Matrix4x4 ParticleSystemRenderer::DrawMatrix() const {
    const ParticleSystem* s = System();
    // World-space positions need no further transform, so the object's matrix must not be applied
    // to them again.
    if (s && s->main().simulationSpace == ParticleSystemSimulationSpace::World) return Matrix4x4(1);
    return transform().localToWorldMatrix();
}

Bounds ParticleSystemRenderer::bounds() const {
    const ParticleSystem* s = System();
    if (!s || s->Particles().empty()) return Bounds{transform().position(), Vector3(0)};
    Vector3 low(s->Particles()[0].position), high(low);
    float size = 0;
    for (const ParticleSystem::Particle& p : s->Particles()) {
        low = glm::min(low, p.position);
        high = glm::max(high, p.position);
        size = std::max(size, p.size);
    }
    // Billboards turn with the camera: half a diagonal around each centre holds them.
    const Vector3 pad(size * 0.7072f);
    // With x from 0 to 4 and a largest size of 2, the centre is 2 and the extent 2 + 1.4144 =
    // 3.4144.
    const Bounds local{(low + high) * 0.5f, (high - low) * 0.5f + pad};
    return TransformBounds(local, DrawMatrix());
}

int ParticleSystemRenderer::DrawCount() const {
    const ParticleSystem* s = System();
    return s && !s->Particles().empty() ? 1 : 0;
}

void ParticleSystemRenderer::DrawSubMesh(int subMesh) {
    ParticleSystem* s = System();
    if (!s || subMesh != 0 || s->Particles().empty()) return;
    const std::vector<ParticleSystem::Particle>& list = s->Particles();
    // Lowering maxParticles leaves living particles in place, so the live count can exceed it and
    // has to be allowed for.
    const std::size_t capacity =
        std::max(list.size(), static_cast<std::size_t>(std::max(s->main().maxParticles, 0)));
    vertices.reserve(capacity * 4);
    const ParticleSystem::ColorOverLifetimeModule& fade = s->colorOverLifetime();
    vertices.clear();
    constexpr Vector2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    constexpr Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const ParticleSystem::Particle& p : list) {
        Color color = p.color;
        if (fade.enabled) {
            const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            const auto mix = [t](float a, float b) { return a + (b - a) * t; };
            color = Color{color.r * mix(fade.start.r, fade.end.r), color.g * mix(fade.start.g, fade.end.g),
                          color.b * mix(fade.start.b, fade.end.b), color.a * mix(fade.start.a, fade.end.a)};
        }
        // The four vertices share the particle's centre and carry their corner as a separate
        // offset: size 2 puts the corners at plus and minus 1.
        for (int c = 0; c < 4; ++c)
            vertices.push_back({p.position, Vector3(corners[c] * (p.size * 0.5f), 0), uvs[c], color});
    }
    // Two triangles a particle; the index list only grows.
    const std::size_t quads = indices.size() / 6;
    // The index pattern does not depend on the particles, so it is built for the whole capacity at
    // once and uploaded again only when outgrown. Quad 2 gets 8, 9, 10, 10, 11, 8.
    if (quads < list.size()) {
        indices.reserve(capacity * 6);
        for (auto q = static_cast<std::uint32_t>(quads); q < capacity; ++q) {
            const std::uint32_t b = q * 4;
            indices.insert(indices.end(), {b, b + 1, b + 2, b + 2, b + 3, b});
        }
        stream.SetIndices(indices);
    } else if (stream.Lost()) {
        // The indices have not changed here, but a lost stream needs them uploaded again.
        stream.SetIndices(indices);
    }
    if (!stream.SetVertices(vertices)) return;
    // Draws only the live quads, since the index list may cover many more.
    stream.Draw(0, static_cast<std::uint32_t>(list.size() * 6));
}

}  // namespace kiln
