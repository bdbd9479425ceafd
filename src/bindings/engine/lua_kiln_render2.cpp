// KilnEngine.ParticleSystem and KilnEngine.ParticleSystemRenderer: the effects' play control and state.

#include <optional>

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/render/mesh.h"
#include "kiln/render/particles.h"

namespace hbr::bindings {
namespace {

using kiln::ParticleSystem;
using kiln::ParticleSystemRenderer;

void Play(ParticleSystem& system, std::optional<bool> withChildren) {
    // Leaving the flag out means true, so a bare call covers the child systems too. The same
    // default holds for Stop, Pause, Clear and IsAlive; a script must pass false to address this
    // system alone.
    system.Play(withChildren.value_or(true));
}
void Stop(ParticleSystem& system, std::optional<bool> withChildren) {
    system.Stop(withChildren.value_or(true));
}
void Pause(ParticleSystem& system, std::optional<bool> withChildren) {
    system.Pause(withChildren.value_or(true));
}
void Clear(ParticleSystem& system, std::optional<bool> withChildren) {
    system.Clear(withChildren.value_or(true));
}
bool IsAlive(ParticleSystem& system, std::optional<bool> withChildren) {
    // With the flag left out the children are asked as well, so a script waiting for an effect to
    // end also waits for its children.
    return system.IsAlive(withChildren.value_or(true));
}
void Emit(ParticleSystem& system, int count) {
    // The count has no default and is not checked here.
    system.Emit(count);
}
bool IsPlaying(ParticleSystem& system) {
    return system.isPlaying();
}
bool IsPaused(ParticleSystem& system) {
    return system.isPaused();
}
bool IsStopped(ParticleSystem& system) {
    return system.isStopped();
}
bool IsEmitting(ParticleSystem& system) {
    return system.isEmitting();
}
int ParticleCount(ParticleSystem& system) {
    return system.particleCount();
}
float Time(ParticleSystem& system) {
    return system.time();
}
float Duration(ParticleSystem& system) {
    // Duration, loop, start size, lifetime and speed are read through main(), while the state
    // queries above ask the system directly.
    return system.main().duration;
}
bool Loop(ParticleSystem& system) {
    return system.main().loop;
}
void SetLoop(ParticleSystem& system, bool value) {
    // The assignment goes through what main() returns, so that must refer to the system's own
    // settings. If main() gave back a plain copy, the new value would be lost. SetStartSize and
    // SetSimulationSpeed rely on the same thing.
    system.main().loop = value;
}
float StartSize(ParticleSystem& system) {
    return system.main().startSize;
}
void SetStartSize(ParticleSystem& system, float value) {
    system.main().startSize = value;
}
float StartLifetime(ParticleSystem& system) {
    return system.main().startLifetime;
}
float SimulationSpeed(ParticleSystem& system) {
    return system.main().simulationSpeed;
}
void SetSimulationSpeed(ParticleSystem& system, float value) {
    system.main().simulationSpeed = value;
}
int SortingOrder(ParticleSystemRenderer& renderer) {
    return renderer.sortingOrder();
}
void SetSortingOrder(ParticleSystemRenderer& renderer, int value) {
    renderer.SetSortingOrder(value);
}
int SortingLayerID(ParticleSystemRenderer& renderer) {
    return renderer.sortingLayerID();
}
void SetSortingLayerID(ParticleSystemRenderer& renderer, int value) {
    renderer.SetSortingLayerID(value);
}

}  // namespace

void BindParticles(lua_State* L) {
    // A Property given one function has a getter and no setter, so isPlaying, duration and
    // startLifetime are for reading. Loop, startSize and simulationSpeed carry a setter too.
    Type<ParticleSystem>(L, "KilnEngine.ParticleSystem")
        .Method<&Play>("Play")
        .Method<&Stop>("Stop")
        .Method<&Pause>("Pause")
        .Method<&Clear>("Clear")
        .Method<&IsAlive>("IsAlive")
        .Method<&Emit>("Emit")
        .Property<&IsPlaying>("isPlaying")
        .Property<&IsPaused>("isPaused")
        .Property<&IsStopped>("isStopped")
        .Property<&IsEmitting>("isEmitting")
        .Property<&ParticleCount>("particleCount")
        .Property<&Time>("time")
        .Property<&Duration>("duration")
        .Property<&Loop, &SetLoop>("loop")
        .Property<&StartSize, &SetStartSize>("startSize")
        .Property<&StartLifetime>("startLifetime")
        .Property<&SimulationSpeed, &SetSimulationSpeed>("simulationSpeed")
        .Finish<kiln::Component>();
    // The parent is Behaviour, not Renderer, so the two sorting members are listed here rather
    // than inherited.
    Type<ParticleSystemRenderer>(L, "KilnEngine.ParticleSystemRenderer")
        .Property<&SortingOrder, &SetSortingOrder>("sortingOrder")
        .Property<&SortingLayerID, &SetSortingLayerID>("sortingLayerID")
        .Finish<kiln::Behaviour>(Constructor::Default);
}

}  // namespace hbr::bindings
