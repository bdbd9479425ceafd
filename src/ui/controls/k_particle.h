#pragma once
// A particle effect placed in the UI.

#include <memory>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/routine.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "ui/widget/component_event.h"

namespace kiln {
class ParticleSystem;
}

namespace hbr::ui {

class ParticleWrapper;

/// Plays the particle effect of its object, scales its particles, and reports when a play that does
/// not loop has run for the effect's lifetime (ParticleWrapper).
class KParticle : public kiln::ScriptComponent {
public:
    using CompleteEvent = KComponentEvent<KParticle&>;

    static void Describe(kiln::TypeBuilder<KParticle>& type);

    /// Nothing while playing unless `reset`; otherwise plays from the start. A play that does not loop
    /// and whose lifetime is 0 or less completes at once.
    void Play(bool isLoop, bool reset);
    /// Stops, and deactivates the object.
    void Stop();
    float Scale() const { return _scale; }
    /// Every particle system's start size is scaled by the value over the last.
    void SetScale(float v);
    kiln::Vector3 Position() const;
    void SetPosition(kiln::Vector3 value);
    CompleteEvent& onComplete() { return CompleteEvent::GetEvent(_onComplete); }
    const std::shared_ptr<CompleteEvent>& onCompleteHandle();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static kiln::Routine Completion(kiln::Ref<KParticle> particle);

    float _scale = 1;
    bool _isPlaying = false;
    float _playTime = 0;
    kiln::Ref<ParticleWrapper> _particleWrapper;
    std::vector<kiln::Ref<kiln::ParticleSystem>> _particles;
    std::vector<float> unscaled;  ///< Each system's start size at a scale of 1.
    std::shared_ptr<CompleteEvent> _onComplete;
};

}  // namespace hbr::ui
