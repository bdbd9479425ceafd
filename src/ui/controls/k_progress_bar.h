#pragma once
// Progress bars and particle effects placed in the UI.

#include <memory>
#include <vector>

#include "kiln/core/component.h"
#include "kiln/core/routine.h"
#include "kiln/core/type.h"
#include "kiln/math/math.h"
#include "ui/widget/component_event.h"
#include "ui/widget/container.h"

namespace kiln {
class ParticleSystem;
}

namespace hbr::ui {

class StateImage;
class ParticleWrapper;

/// A value from 0 to 1 shown by the fill of the state image on the child "Image_bar" (one is added
/// there when it has none).
class KProgressBar : public KContainer {
public:
    static void Describe(kiln::TypeBuilder<KProgressBar>& type);

    float Value() const { return _value; }
    /// Clamped to 0..1; the bar fills to it.
    void SetValue(float v);
    /// The value in whole percent, halves to the even neighbour.
    std::int32_t Percent() const;
    void SetPercent(std::int32_t p) { SetValue(static_cast<float>(p) / 100); }
    bool SlicedFilled() const { return _slicedFilled; }
    void SetSlicedFilled(bool value);

protected:
    void Awake() override;

private:
    void Draw();

    kiln::Ref<StateImage> _bar;
    float _value = 1;
    bool _slicedFilled = true;
};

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
