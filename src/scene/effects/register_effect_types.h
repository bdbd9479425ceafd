#pragma once

namespace hbr {

/// The material effects, the effect lifetimes and the small components of effect templates.
void RegisterEffectTypes();

}  // namespace hbr
