/*
 * Enters the effect components in kiln's type registry, each paired with its base class. Bases
 * that are themselves in the list come before the types built on them, and QuinodeTA adds its
 * image effects last through its own function.
 */
#include "scene/effects/register_effect_types.h"

#include "kiln/core/type.h"
#include "scene/effects/art_effects.h"
#include "scene/effects/depth_of_field.h"
#include "scene/effects/effect_proxy.h"
#include "scene/effects/flash_effects.h"
#include "scene/effects/img_effect.h"
#include "scene/effects/material_effect_mgr.h"

namespace hbr {

void RegisterEffectTypes() {
    using kiln::ScriptComponent;
    using kiln::Types;
    Types::Register<R5MaterialEffectMgr, ScriptComponent>();
    Types::Register<R5MaterialEffect, ScriptComponent>();
    Types::Register<FlashEffect, R5MaterialEffect>();
    Types::Register<R5HitEffect, FlashEffect>();
    Types::Register<R5BaTiEffect, FlashEffect>();
    Types::Register<ImgEffect, kiln::ImageEffect>();
    Types::Register<EffectProxy, kiln::Behaviour>();
    Types::Register<NoPSEffectControl, ScriptComponent>();
    Types::Register<R5EffectControl, ScriptComponent>();
    Types::Register<AutoDestructParticleSystem, ScriptComponent>();
    // The two ArtEffect types pass their registered name explicitly, with a dot where C++ writes a
    // scope; changing the string changes the name they are registered under.
    Types::Register<ArtEffect::Delay, ScriptComponent>("ArtEffect.Delay");
    Types::Register<ArtEffect::DelayedDestroyController, ScriptComponent>(
        "ArtEffect.DelayedDestroyController");
    Types::Register<ParticleScaler, ScriptComponent>();
    Types::Register<ParticleScalerAjust, ScriptComponent>();
    Types::Register<ParticleScalingBug, ScriptComponent>();
    QuinodeTA::RegisterImageEffectTypes();
}

}  // namespace hbr
