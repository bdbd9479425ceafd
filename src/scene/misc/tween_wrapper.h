#pragma once
// The scripts' way to start move and scale tweens on scene objects through the tween package, with one
// switch that turns the move tweens off (scale tweens run either way).

#include <string_view>

#include "addons/tween/tween.h"
#include "kiln/core/sceno.h"

namespace hbr::Misc {

class TweenWrapper {
public:
    /// True at start.
    static bool TweenEnabled();
    static void Enable(bool val);

    /// A move tween with the named arguments as the caller gave them; nothing while switched off.
    static void MoveTo(kiln::Sceno& obj, addons::TweenArgs args);
    /// A move tween towards `target`'s position; `space`, `easeType` and `loopType` are the tween
    /// package's names ("world" or "self"; "easeOutQuad"; "none", "loop" or "pingPong"). Nothing while
    /// switched off. Throws std::invalid_argument for a name the package does not know.
    static void MoveTo(kiln::Sceno& obj, kiln::Transform& target, float time, float delay, float speed,
                       std::string_view space, std::string_view easeType, std::string_view loopType);
    /// A scale tween to (x, y, z), also while the move tweens are switched off.
    static void ScaleTo(kiln::Sceno& obj, float x, float y, float z, float time, std::string_view easeType);

    /// The package's curve of that name; throws std::invalid_argument for an unknown one.
    static addons::EaseType EaseTypeNamed(std::string_view name);
    static addons::LoopType LoopTypeNamed(std::string_view name);
    /// Whether a space name moves in the parent's space ("self" or "local") rather than the world's.
    static bool IsLocalSpace(std::string_view space);
};

}  // namespace hbr::Misc
