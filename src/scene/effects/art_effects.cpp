/*
 * Runs the timed and scale-following helpers of effect templates. The delayed appearance and the
 * delayed destruction wait in different ways: a hidden object cannot wait for itself, so Delay
 * hands it to the process-wide PendingShows list, while DelayedDestroyController stays active and
 * uses a routine. The scale helpers copy a value down from the parent transform and do nothing
 * when there is no parent.
 */
#include "scene/effects/art_effects.h"

#include <cmath>
#include <functional>
#include <vector>

#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/routine.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/render/mesh.h"
#include "kiln/render/particles.h"

namespace hbr {
namespace {

/// Objects hidden by a Delay, shown again when their time comes. The object is inactive meanwhile, so
/// its own components cannot wait for it: one step of the frame does, after the updates.
struct PendingShows {
    PendingShows() {
        kiln::Engine::AddStep(kiln::FrameStep::Animation, [] {
            // The step captures nothing and looks the list up again on each run, so it holds no
            // pointer to a state that may be gone.
            if (PendingShows* pending = kiln::ProcessState<PendingShows>::Peek()) pending->Due();
        });
    }
    void Due() {
        const float now = kiln::Time::time();
        std::erase_if(entries, [now](const Entry& entry) {
            // The object was destroyed while hidden; its entry is dropped.
            if (!entry.object) return true;
            // With a delay of 1 begun at time 10 the entry is due at 11 and stays until the clock
            // reads 11 or more. A delay of 0 is due at once, at the next run of the step.
            if (entry.due > now) return false;
            entry.object->SetActive(true);
            return true;
        });
    }
    struct Entry {
        kiln::Ref<kiln::Sceno> object;
        float due;  ///< Game time.
    };
    std::vector<Entry> entries;
};

// Both parameters are taken by value, so the coroutine keeps its own copies across the wait. The
// reference is tested afterwards because the object may have been destroyed by then.
kiln::Routine DestroyAfter(float seconds, kiln::Ref<kiln::Sceno> object) {
    kiln::WaitForSeconds wait{seconds};
    co_yield wait;
    if (object) kiln::Destroy(object.Raw());
}

}  // namespace

void AutoDestructParticleSystem::LateUpdate() {
    const auto* system = GetComponent<kiln::ParticleSystem>();
    if (system && !system->IsAlive(true)) kiln::Destroy(&sceno());
}

namespace ArtEffect {

void Delay::Describe(kiln::TypeBuilder<Delay>& type) {
    type.Field<&Delay::delayTime>("delayTime");
}

void Delay::Start() {
    kiln::ProcessState<PendingShows>::Get().entries.push_back({&sceno(), kiln::Time::time() + delayTime});
    sceno().SetActive(false);
}

void DelayedDestroyController::Describe(kiln::TypeBuilder<DelayedDestroyController>& type) {
    type.Field<&DelayedDestroyController::destroyDelay>("destroyDelay");
}

void DelayedDestroyController::Start() {
    StartRoutine(DestroyAfter(destroyDelay, &sceno()));
}

}  // namespace ArtEffect

void ParticleScaler::Describe(kiln::TypeBuilder<ParticleScaler>& type) {
    type.Field<&ParticleScaler::particleScale>("particleScale");
}

void ParticleScalerAjust::OnEnable() {
    Apply();
    // Makes the next Update apply once more, which picks up a parent or a scale that was set after
    // enabling.
    is_dirty = true;
}

void ParticleScalerAjust::Update() {
    if (!is_dirty) return;
    is_dirty = false;
    Apply();
}

void ParticleScalerAjust::Apply() {
    const kiln::Transform* parent = transform().parent();
    auto* scaler = GetComponent<ParticleScaler>();
    if (parent && scaler) scaler->particleScale = parent->localScale().x;
}

void ParticleScalingBug::Describe(kiln::TypeBuilder<ParticleScalingBug>& type) {
    type.Field<&ParticleScalingBug::fuJiObj>("fuJiObj")
        .Field<&ParticleScalingBug::thisObj>("thisObj")
        .Field<&ParticleScalingBug::biThisObjScale>("biThisObjScale");
}

void ParticleScalingBug::Start() {
    // Taken once; a later change of parent is not followed.
    fuJiObj = transform().parent();
    thisObj = &transform();
}

void ParticleScalingBug::LateUpdate() {
    kiln::Transform* parent = fuJiObj.Raw();
    kiln::Transform* self = thisObj.Raw();
    if (!parent || !self) return;
    // A parent scale of 4 gives 2. The absolute value lets a mirrored parent of -4 give 2 as well,
    // where the root of a negative number would be NaN.
    const float s = std::sqrt(std::abs(parent->lossyScale().x));
    self->SetLocalScale({s, s, s});
}

}  // namespace hbr
