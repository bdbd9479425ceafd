#pragma once
// The two flashes a character shows through its material effects: the hit flash (R5HitEffect), which
// ramps a shader float to a target, holds it and ramps back once, and the super-armour flash
// (R5BaTiEffect), which ramps there and back until it is reset. Both write property blocks only, and
// optionally a colour; the manager on the same object draws whichever effect is on top of its stack.

#include <string>
#include <string_view>

#include "kiln/core/type.h"
#include "kiln/math/color.h"
#include "scene/effects/material_effect_mgr.h"

namespace hbr {

/// What both flashes share: the float that flashes, its target, the ramp times and the colour.
class FlashEffect : public R5MaterialEffect {
public:
    static void Describe(kiln::TypeBuilder<FlashEffect>& type);

    /// Stores the flag, the colour's name and the colour from its components (0 to 1).
    void SetColor(bool changeColor, std::string_view colorKey, float r, float g, float b, float a);

    std::string key;  ///< The shader float that flashes.
    float targetValue = -2;
    float needTime = 0.1f;     ///< Seconds of the ramp towards the target.
    float recoverTime = 0.1f;  ///< Seconds of the ramp back.
    bool changeColor = false;  ///< Also write `targetColor` under `colorKey`.
    std::string colorKey;
    kiln::Color targetColor{0, 0, 0, 0};
    float curHitTime = 0;  ///< Seconds into the flash.

protected:
    explicit FlashEffect(std::string defaultKey) : key(std::move(defaultKey)) {}
    /// Takes the manager on this object and the values common to both Init operations.
    void Configure(std::string_view key, float targetValue, float needTime, float recoverTime);
};

/// The hit flash: towards the target over `needTime` (clamped to 0..1), the target itself for
/// `lastTime`, back over `recoverTime` (clamped); then it takes itself off the stack.
class R5HitEffect : public FlashEffect {
public:
    static void Describe(kiln::TypeBuilder<R5HitEffect>& type);
    R5HitEffect() : FlashEffect("_Falloff_range") {}

    void Init(std::string_view key, float targetValue, float needTime, float recoverTime, float lastTime);
    /// Starts the flash; a flash that has run for 80 % of its ramp starts over, an earlier one goes on.
    void ShowHit();
    /// Ends a shown flash.
    void Reset();
    void SetProperty(const kiln::MaterialPropertyBlock& start, kiln::MaterialPropertyBlock& block) override;

    float lastTime = 0.1f;  ///< Seconds held at the target between the ramps.
    bool showHit = false;   ///< The flash is on the stack.

private:
    void Update() override;
};

/// The super-armour flash: towards the target over `needTime` and back over `recoverTime`, unclamped,
/// round and round until Reset.
class R5BaTiEffect : public FlashEffect {
public:
    R5BaTiEffect() : FlashEffect("_Soft") {}

    void Init(std::string_view key, float targetValue, float needTime, float recoverTime);
    /// Shows the flash; once it has run for 80 % of its ramp it starts over from 0.
    void ShowBaTi();
    /// Ends a shown flash; shown again, it goes on from where it was unless that was past 80 % of the ramp.
    void Reset();
    void SetProperty(const kiln::MaterialPropertyBlock& start, kiln::MaterialPropertyBlock& block) override;

    bool show = false;  ///< The flash is on the stack.

private:
    void Update() override;
};

}  // namespace hbr
