/*
 * Plays an effect by activating its object, and ends it by deactivating the object again. A play
 * that does not loop also starts a routine that adds up game time until the wrapper's lifetime is
 * reached, raises the completion event and then stops. Starting always goes through Stop, so at
 * most one such routine runs and the time counts from 0.
 */
#include "ui/controls/k_particle.h"

#include <cmath>

#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/core/transform.h"
#include "kiln/render/particles.h"
#include "ui/wrappers/template_parts.h"

namespace hbr::ui {

void KParticle::Describe(kiln::TypeBuilder<KParticle>&) {}

void KParticle::Awake() {
    _particleWrapper = GetComponent<ParticleWrapper>();
    // Both vectors grow together: an index names the same system in each.
    for (kiln::ParticleSystem* system : sceno().GetComponentsInChildren<kiln::ParticleSystem>()) {
        _particles.emplace_back(system);
        unscaled.push_back(system->main().startSize);
    }
    SetScale(1);
}

void KParticle::OnDestroy() {
    Stop();
}

void KParticle::Play(bool isLoop, bool reset) {
    if (!reset && _isPlaying) return;
    Stop();
    sceno().SetActive(true);
    _isPlaying = true;
    if (!isLoop) StartRoutine(Completion(this));
}

kiln::Routine KParticle::Completion(kiln::Ref<KParticle> particle) {
    while (particle) {
        // With no wrapper the lifetime is 0, so the first test ends the loop.
        const float lifetime = particle->_particleWrapper ? particle->_particleWrapper->lifetime : 0;
        if (particle->_playTime >= lifetime) break;
        particle->_playTime += kiln::Time::deltaTime();
        co_yield nullptr;
    }
    if (!particle) co_return;
    // _isPlaying is still true here, so a listener that calls Play without reset changes nothing.
    CompleteEvent::InvokeEvent(particle->_onComplete, *particle);
    // A listener may have destroyed the particle.
    if (particle) particle->Stop();
}

void KParticle::Stop() {
    StopAllRoutines();
    if (Owner() && !sceno().IsDestroying()) sceno().SetActive(false);
    _playTime = 0;
    _isPlaying = false;
}

void KParticle::SetScale(float v) {
    // Not a number would be multiplied into every size for good.
    if (std::isnan(v)) return;
    if (v != _scale)
        for (std::size_t i = 0; i < _particles.size(); ++i) {
            kiln::ParticleSystem* system = _particles[i].Raw();
            if (!system) continue;
            // A scale of 0 keeps the sizes it cannot be divided out of, so that a later scale restores
            // them rather than making them not-a-number.
            if (_scale != 0) unscaled[i] = system->main().startSize / _scale;
            // Going from scale 2 to 3, a start size of 10 gives 5 unscaled and then 15.
            system->main().startSize = unscaled[i] * v;
        }
    _scale = v;
}

kiln::Vector3 KParticle::Position() const {
    return transform().localPosition();
}

void KParticle::SetPosition(kiln::Vector3 value) {
    transform().SetLocalPosition(value);
}

const std::shared_ptr<KParticle::CompleteEvent>& KParticle::onCompleteHandle() {
    onComplete();
    return _onComplete;
}

}  // namespace hbr::ui
