#pragma once
// Move and scale tweens on scene objects. A tween is a component on the object it animates: it advances
// every Update by the scaled frame time, waits out its delay, then eases each axis from where the object
// stood when the tween began to the target. A second tween of the same kind on an object replaces the
// first; a tween ends with its object.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "addons/tween/easing.h"
#include "kiln/core/component.h"
#include "kiln/core/transform.h"
#include "kiln/core/type.h"

namespace hbr::addons {

enum class LoopType {
    none,      ///< Runs once, then calls onComplete and goes.
    loop,      ///< Starts over from the start value each time it ends.
    pingPong,  ///< Runs back and forth.
};

/// A loop type by its name ("none", "loop", "pingPong", case-insensitive), or none.
std::optional<LoopType> LoopTypeFromName(std::string_view name);

enum class TweenKind { Move, Scale };

/// The named arguments of a tween.
struct TweenArgs {
    std::optional<kiln::Vector3> position;  ///< Move target (world, or local with `isLocal`).
    kiln::Ref<kiln::Transform> target;      ///< Move target: heads for this transform's position.
    std::optional<kiln::Vector3> scale;     ///< Scale target (local scale).
    float time = 1;                         ///< Seconds; when `speed` > 0 the distance over speed.
    float delay = 0;                        ///< Seconds before it begins.
    float speed = 0;                        ///< World units a second; 0 to use `time`.
    bool isLocal = false;                   ///< Move in the parent's space ("space" = "self"/"local").
    EaseType easeType = EaseType::linear;
    LoopType loopType = LoopType::none;
    std::string name;                  ///< For Stop by name.
    std::function<void()> onComplete;  ///< Called once when a tween without loop ends.
};

class Tween : public kiln::Behaviour {
public:
    static void Describe(kiln::TypeBuilder<Tween>& type);

    /// Starts a move tween on `object` (needs `position` or `target`); replaces a running move tween.
    static Tween* MoveTo(kiln::Sceno& object, TweenArgs args);
    /// Starts a scale tween on `object` (needs `scale`); replaces a running scale tween.
    static Tween* ScaleTo(kiln::Sceno& object, TweenArgs args);
    /// Stops every tween on `object`, or those of that name; returns how many.
    static int Stop(kiln::Sceno& object, std::string_view name = {});

    TweenKind kind = TweenKind::Move;
    kiln::Vector3 from{};  ///< Taken when the delay has passed.
    kiln::Vector3 to{};
    float time = 1;
    float delay = 0;
    float elapsed = 0;  ///< Seconds since the tween was made, delay included.
    bool isLocal = false;
    EaseType easeType = EaseType::linear;
    LoopType loopType = LoopType::none;
    std::string tweenName;
    std::function<void()> onComplete;

    bool Finished() const { return finished; }

private:
    static Tween* Begin(kiln::Sceno& object, TweenKind kind, TweenArgs& args);
    void Update() override;
    kiln::Vector3 Current() const;
    void Apply(kiln::Vector3 value);
    void End();

    kiln::Ref<kiln::Transform> heading;  ///< A moving target, read when the move begins.
    float speed = 0;
    bool begun = false;
    bool finished = false;
};

/// Registers the tween package's types.
void RegisterTweenTypes();

}  // namespace hbr::addons
