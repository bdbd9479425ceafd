#pragma once
// Small components used inside effect templates: self-destruction when a particle system dies, a delayed
// appearance, a delayed destruction, and the particle scale helpers.

#include "kiln/core/component.h"
#include "kiln/core/transform.h"
#include "kiln/core/type.h"

namespace hbr {

/// Destroys its object once the particle system on it is no longer alive.
class AutoDestructParticleSystem : public kiln::ScriptComponent {
private:
    void LateUpdate() override;
};

namespace ArtEffect {

/// Hides its object when it starts and shows it again `delayTime` seconds of game time later, once.
class Delay : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<Delay>& type);
    float delayTime = 1;  ///< Seconds.

private:
    void Start() override;
};

/// Destroys its object `destroyDelay` seconds of game time after it starts.
class DelayedDestroyController : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<DelayedDestroyController>& type);
    float destroyDelay = 2.5f;  ///< Seconds.

private:
    void Start() override;
};

}  // namespace ArtEffect

/// The scale the particles of an effect are meant to have; kept by ParticleScalerAjust.
class ParticleScaler : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<ParticleScaler>& type);
    float particleScale = 1;
};

/// Sets the ParticleScaler on its object to its parent's local x scale, when enabled and in the frame
/// after.
class ParticleScalerAjust : public kiln::ScriptComponent {
public:
    bool is_dirty = false;  ///< The frame after enabling is still to be handled.

    void OnEnable() override;

private:
    void Update() override;
    void Apply();
};

/// Keeps its own scale at the square root of its parent's world x scale, every frame after the updates.
class ParticleScalingBug : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<ParticleScalingBug>& type);
    kiln::Ref<kiln::Transform> fuJiObj;  ///< The parent, taken when it starts.
    kiln::Ref<kiln::Transform> thisObj;  ///< Its own transform.
    float biThisObjScale = 1;

private:
    void Start() override;
    void LateUpdate() override;
};

}  // namespace hbr
