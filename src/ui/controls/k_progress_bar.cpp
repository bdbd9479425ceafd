#include "ui/controls/k_progress_bar.h"

#include <algorithm>
#include <cmath>

#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/core/transform.h"
#include "kiln/render/mesh.h"
#include "kiln/render/particles.h"
#include "ui/state/state_changeable.h"
#include "ui/wrappers/template_parts.h"

namespace hbr::ui {

// ---- progress bars ----

void KProgressBar::Describe(kiln::TypeBuilder<KProgressBar>& type) {
    type.Field<&KProgressBar::_value>("_value").Field<&KProgressBar::_slicedFilled>("_slicedFilled");
}

void KProgressBar::Awake() {
    KContainer::Awake();
    _bar = GetChildComponent<StateImage>("Image_bar");
    if (!_bar) _bar = AddChildComponent<StateImage>("Image_bar");
    if (StateImage* bar = _bar.Raw()) bar->SetSlicedFilled(_slicedFilled);
    Draw();
}

void KProgressBar::Draw() {
    StateImage* bar = _bar.Raw();
    if (!bar) return;
    bar->SetScale({_value, 1, 1});
    bar->Align();
}

void KProgressBar::SetValue(float v) {
    // Not a number has no place on the bar, nor a percent to read back.
    if (v == _value || std::isnan(v)) return;
    _value = std::clamp(v, 0.0f, 1.0f);
    Draw();
}

std::int32_t KProgressBar::Percent() const {
    // The default rounding mode sends halves to the even neighbour.
    return static_cast<std::int32_t>(std::nearbyint(_value * 100));
}

void KProgressBar::SetSlicedFilled(bool value) {
    if (value == _slicedFilled) return;
    _slicedFilled = value;
    if (StateImage* bar = _bar.Raw()) bar->SetSlicedFilled(value);
}

// ---- particle effects ----

void KParticle::Describe(kiln::TypeBuilder<KParticle>&) {}

void KParticle::Awake() {
    _particleWrapper = GetComponent<ParticleWrapper>();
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
        const float lifetime = particle->_particleWrapper ? particle->_particleWrapper->lifetime : 0;
        if (particle->_playTime >= lifetime) break;
        particle->_playTime += kiln::Time::deltaTime();
        co_yield nullptr;
    }
    if (!particle) co_return;
    CompleteEvent::InvokeEvent(particle->_onComplete, *particle);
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
