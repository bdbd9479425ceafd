/*
 * Runs the move and scale tweens. The static starters check their arguments and go through Begin,
 * which retires a running tween of the same kind before it adds a new component. From then on
 * Update does the work: it counts time, reads the start value once the delay has passed, turns the
 * elapsed time into a fraction and writes the eased value through Apply. The finished flag ties
 * these paths together, since Update, Stop and Begin pass over a tween that has it set. A tween
 * without a loop closes itself through End, the one path that calls onComplete.
 */
#include "addons/tween/tween.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"

namespace hbr::addons {

// The names below must stay in lower case, because they are compared with a lowered copy:
// "PingPong" becomes "pingpong" and matches.
std::optional<LoopType> LoopTypeFromName(std::string_view name) {
    std::string lower(name);
    // The lambda takes an unsigned char because std::tolower is undefined for a negative char,
    // which a byte above 127 can be.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "none") return LoopType::none;
    if (lower == "loop") return LoopType::loop;
    if (lower == "pingpong") return LoopType::pingPong;
    return std::nullopt;
}

void Tween::Describe(kiln::TypeBuilder<Tween>& type) {
    type.Field<&Tween::kind>("kind")
        .Field<&Tween::from>("from")
        .Field<&Tween::to>("to")
        .Field<&Tween::time>("time")
        .Field<&Tween::delay>("delay")
        .Field<&Tween::elapsed>("elapsed")
        .Field<&Tween::isLocal>("isLocal")
        .Field<&Tween::easeType>("easeType")
        .Field<&Tween::loopType>("loopType")
        .Field<&Tween::tweenName>("tweenName");
}

Tween* Tween::MoveTo(kiln::Sceno& object, TweenArgs args) {
    if (!args.position && !args.target) throw std::invalid_argument("a move tween needs a position");
    return Begin(object, TweenKind::Move, args);
}

// Begin dereferences args.scale without looking, so this check has to come first.
Tween* Tween::ScaleTo(kiln::Sceno& object, TweenArgs args) {
    if (!args.scale) throw std::invalid_argument("a scale tween needs a scale");
    return Begin(object, TweenKind::Scale, args);
}

int Tween::Stop(kiln::Sceno& object, std::string_view name) {
    int stopped = 0;
    for (Tween* tween : object.GetComponents<Tween>()) {
        // An empty name matches every tween. One that is already finished is skipped, so it is not
        // counted again.
        if (tween->finished || (!name.empty() && tween->tweenName != name)) continue;
        tween->finished = true;
        // A stopped tween never reports completion; only one that runs to its end does.
        tween->onComplete = nullptr;
        kiln::Destroy(tween, 0);
        ++stopped;
    }
    return stopped;
}

Tween* Tween::Begin(kiln::Sceno& object, TweenKind kind, TweenArgs& args) {
    for (Tween* running : object.GetComponents<Tween>())
        if (running->kind == kind && !running->finished) {
            // Marked before the new component is added, so the old tween can no longer write to
            // the transform the new one animates.
            running->finished = true;
            running->onComplete = nullptr;
            kiln::Destroy(running, 0);
        }
    auto* tween = object.AddComponent<Tween>();
    tween->kind = kind;
    // With only a target given this is a zero placeholder, which Update overwrites when the move
    // begins.
    tween->to = kind == TweenKind::Scale ? *args.scale : args.position.value_or(kiln::Vector3{});
    // A position wins over a target when both are given.
    tween->heading = kind == TweenKind::Move && !args.position ? args.target : kiln::Ref<kiln::Transform>();
    tween->time = args.time;
    tween->delay = std::max(0.0f, args.delay);
    tween->speed = args.speed;
    tween->isLocal = args.isLocal;
    tween->easeType = args.easeType;
    tween->loopType = args.loopType;
    tween->tweenName = std::move(args.name);
    tween->onComplete = std::move(args.onComplete);
    return tween;
}

// Reads the same property that Apply writes, chosen by kind and isLocal; a change to one needs the
// same change in the other, or the start value would be in another space than the result.
kiln::Vector3 Tween::Current() const {
    const kiln::Transform& at = transform();
    if (kind == TweenKind::Scale) return at.localScale();
    return isLocal ? at.localPosition() : at.position();
}

void Tween::Apply(kiln::Vector3 value) {
    kiln::Transform& at = transform();
    if (kind == TweenKind::Scale)
        at.SetLocalScale(value);
    else if (isLocal)
        at.SetLocalPosition(value);
    else
        at.SetPosition(value);
}

void Tween::Update() {
    if (finished) return;
    elapsed += kiln::Time::deltaTime();
    if (elapsed < delay) return;
    if (!begun) {
        begun = true;
        from = Current();
        // Has to precede the speed line, which measures the distance to this target.
        if (heading) to = isLocal ? heading->localPosition() : heading->position();
        // A positive speed replaces the given time: 10 units at speed 5 take 2 seconds.
        if (speed > 0) time = glm::length(to - from) / speed;
    }
    // A tween of no length lands at once.
    const float t = time > 0 ? (elapsed - delay) / time : 1;
    float along = t;
    switch (loopType) {
        case LoopType::none:
            // Writes the target itself, not the curve's value, so a long last frame cannot
            // overshoot.
            if (t >= 1) {
                Apply(to);
                End();
                return;
            }
            break;
        // Keeps the fraction: t = 2.25 is a quarter of the way through the third run.
        case LoopType::loop: along = t - std::floor(t); break;
        case LoopType::pingPong: {
            // One cycle is there and back, 2 units of t: t = 1.25 gives 0.75 on the way back, and
            // t = 2.5 gives 0.5 on the way out again.
            const float cycle = std::fmod(t, 2.0f);
            along = cycle <= 1 ? cycle : 2 - cycle;
            break;
        }
    }
    const EasingFunction curve = GetEasingFunction(static_cast<int>(easeType));
    // A type without a curve in the table, such as punch, moves linearly.
    const EasingFunction use = curve ? curve : &easing::linear;
    Apply({use(from.x, to.x, along), use(from.y, to.y, along), use(from.z, to.z, along)});
}

void Tween::End() {
    finished = true;
    // Taken out first: the callback may start the next tween on this object.
    std::function<void()> done = std::move(onComplete);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    onComplete = nullptr;
    kiln::Destroy(this, 0);
    if (done) done();
}

void RegisterTweenTypes() {
    kiln::Types::Register<Tween, kiln::Behaviour>("Tween");
}

}  // namespace hbr::addons
