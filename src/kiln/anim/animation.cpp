/*
 * Plays clips on scene objects. Once a frame the system steps the listed players; each moves its
 * enabled states forward in time, mixes their curves into channels, writes the channels to
 * transforms or float fields, and last sends the clip events that were passed. Enabling a state
 * binds its curves and puts its player on the list, which the player leaves after a step that
 * finds no state enabled. States hold a plain pointer back to their player, cleared when either
 * side lets go. Animators are stepped from the same place, after the players.
 */
#include "kiln/anim/animation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "kiln/anim/animator.h"
#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/core/type.h"

namespace kiln {

// ---- the frame's animation step ----

/// The Animations with an enabled state; only those are stepped, so a scene with nothing playing costs
/// a walk over an empty list.
class AnimationSystem {
public:
    AnimationSystem() {
        stepKey = Engine::AddStep(FrameStep::Animation, [this] { Step(Time::deltaTime()); });
    }
    ~AnimationSystem() { Engine::RemoveStep(stepKey); }

    static AnimationSystem& Get() { return ProcessState<AnimationSystem>::Get(); }
    static AnimationSystem* Peek() { return ProcessState<AnimationSystem>::Peek(); }

    void Add(Animation& animation) { playing.push_back(&animation); }
    // Blanks the entry instead of erasing it, because this can be called from an event while Step
    // walks the list by index; erasing would shift the entries behind it and one would miss its
    // step. Step clears out the blanks afterwards.
    void Remove(Animation& animation) {
        for (Animation*& entry : playing)
            if (entry == &animation) entry = nullptr;
    }
    void AddAnimator(Animator& animator) { animators.push_back(&animator); }
    void RemoveAnimator(Animator& animator) {
        for (Animator*& entry : animators)
            if (entry == &animator) entry = nullptr;
    }

private:
    void Step(float deltaTime) {
        // Events may start or stop other players: entries added meanwhile are stepped next frame.
        for (std::size_t i = 0, count = playing.size(); i < count; ++i) {
            // Read again by index on every pass: a player added by an event can make the vector
            // reallocate, which would break iterators and references.
            Animation* animation = playing[i];
            if (animation && animation->IsActiveAndEnabled())
                Lifecycle::Guarded(*animation, "Animation", [&] { animation->Step(deltaTime); });
        }
        // Resetting `active` together with the removal lets Activate list the player again later;
        // otherwise a stopped player would never be stepped again. A disabled player with enabled
        // states stays listed and goes on when it is enabled.
        std::erase_if(playing, [](Animation* animation) {
            if (!animation) return true;
            if (animation->isPlaying()) return false;
            animation->active = false;
            return true;
        });
        // Unlike Animations, Animators stay listed until RemoveAnimator blanks them, whether or
        // not they have anything to play.
        for (std::size_t i = 0, count = animators.size(); i < count; ++i) {
            Animator* animator = animators[i];
            if (animator && animator->IsActiveAndEnabled())
                Lifecycle::Guarded(*animator, "Animator", [&] { animator->Step(deltaTime); });
        }
        std::erase(animators, nullptr);
    }

    // Plain pointers that own nothing: a player has to be removed before it is deleted.
    std::vector<Animation*> playing;
    std::vector<Animator*> animators;
    int stepKey;
};

void AnimatorSteps::Add(Animator& animator) {
    AnimationSystem::Get().AddAnimator(animator);
}
void AnimatorSteps::Remove(Animator& animator) {
    // Peek instead of Get, since a missing system has no entry to remove.
    if (AnimationSystem* system = AnimationSystem::Peek()) system->RemoveAnimator(animator);
}

// ---- states ----

void AnimationState::SetEnabled(bool value) {
    // Enabling a running state changes nothing, so its time goes on and events at its starting
    // instant are not raised a second time.
    if (value == isEnabled) return;
    isEnabled = value;
    if (value && owner) {
        // Marks a new start, so that an event lying exactly at the starting time counts. Disabling
        // needs no call to the player, as the system drops it once no state is enabled.
        fresh = true;
        owner->Bind(*this);
        owner->Activate();
    }
}

void AnimationState::SetTime(float seconds) {
    // A time that is not finite becomes 0. The jump counts as a new start, so an event exactly at
    // the new time is raised by the next advance.
    timeValue = std::isfinite(seconds) ? seconds : 0;
    fresh = true;
}

float AnimationState::length() const {
    return clipRef ? clipRef->length() : 0;
}

float AnimationState::normalizedTime() const {
    const float span = length();
    return span > 0 ? timeValue / span : 0;
}

void AnimationState::SetNormalizedTime(float value) {
    SetTime(value * length());
}

// Clip lengths per second: speed 2 on a clip of length 4 gives 0.5. A clip without length gives 0,
// and setting the value on such a clip makes the speed 0.
float AnimationState::normalizedSpeed() const {
    const float span = length();
    return span > 0 ? speed / span : 0;
}

void AnimationState::SetNormalizedSpeed(float value) {
    speed = value * length();
}

// The first setting that is not Default wins, asked in the order state, player, clip; when all
// three are Default the clip plays once.
WrapMode AnimationState::EffectiveWrap() const {
    if (wrapMode != WrapMode::Default) return wrapMode;
    if (owner && owner->wrapMode != WrapMode::Default) return owner->wrapMode;
    if (clipRef && clipRef->wrapMode != WrapMode::Default) return clipRef->wrapMode;
    return WrapMode::Once;
}

void AnimationState::AddMixingTransform(Transform& mix, bool recursive) {
    for (Mixing& known : mixing)
        if (known.transform.Raw() == &mix) {
            known.recursive = recursive;
            // Makes the revision check in Bind fail, so the bindings are rebuilt for the changed
            // set of allowed transforms.
            boundRevision = ~0u;
            return;
        }
    mixing.push_back({Ref<Transform>(&mix), recursive});
    boundRevision = ~0u;
}

void AnimationState::RemoveMixingTransform(Transform& mix) {
    std::erase_if(mixing, [&](const Mixing& known) { return known.transform.Raw() == &mix; });
    boundRevision = ~0u;
}

bool AnimationState::Allows(const Transform& target) const {
    // No mixing transforms means no restriction, while a list whose entries have all become null
    // allows nothing.
    if (mixing.empty()) return true;
    for (const Mixing& known : mixing) {
        const Transform* mix = known.transform.Raw();
        if (!mix) continue;
        if (mix == &target || (known.recursive && target.IsChildOf(*mix))) return true;
    }
    return false;
}

// ---- the player ----

void Animation::Describe(TypeBuilder<Animation>& type) {
    // The states are not among the described fields; Awake builds them from `clip` and `clips`.
    type.Field<&Animation::clip>("clip")
        .Field<&Animation::clips>("clips")
        .Field<&Animation::playAutomatically>("playAutomatically")
        .Field<&Animation::wrapMode>("wrapMode")
        .Field<&Animation::cullingType>("cullingType");
}

Animation::~Animation() = default;

void Animation::Awake() {
    woke = true;
    // The default clip comes first and the loop skips names already taken, so a clip listed in
    // both places gets one state, and of several clips with the same name the first is kept.
    if (clip) AddClip(*clip, clip->Name());
    for (const Ref<AnimationClip>& each : clips)
        if (each && !State(each->Name())) AddClip(*each, each->Name());
}

void Animation::OnEnable() {
    // Only the first enabling plays the default clip: a player switched off and on keeps its states.
    if (!playAutomatically || autoPlayed) return;
    // Set even when there is no default clip, so one assigned later does not start by itself on
    // the next enabling. Play searches the states that Awake makes, so Awake must have run by now.
    autoPlayed = true;
    if (clip) Play(clip->Name());
}

void Animation::OnBeforeDelete() {
    // The system holds a plain pointer to this player, so it has to go from the list before the
    // object does.
    if (AnimationSystem* system = AnimationSystem::Peek()) system->Remove(*this);
    for (Ref<AnimationState>& state : states)
        if (state) {
            // Scripts may still hold the state; with a null owner, SetEnabled and EffectiveWrap no
            // longer reach for the deleted player.
            state->owner = nullptr;
            Destroy(state);
        }
    states.clear();
    Behaviour::OnBeforeDelete();
}

void Animation::Activate() {
    // `active` mirrors the presence on the system's list; a second entry would step the player
    // twice a frame.
    if (active) return;
    active = true;
    AnimationSystem::Get().Add(*this);
}

AnimationState& Animation::MakeState(AnimationClip& source, std::string_view name) {
    Ref<AnimationState> state = New<AnimationState>();
    state->SetName(std::string(name));
    state->clipRef = Ref<AnimationClip>(&source);
    state->owner = this;
    states.push_back(state);
    return *state;
}

AnimationState& Animation::AddClip(AnimationClip& source, std::string_view name) {
    if (AnimationState* known = State(name)) {
        // A known name keeps its state with time, weight and enabling, and only the clip is
        // exchanged. The reset revision makes the next Bind read the new clip's curves.
        known->clipRef = Ref<AnimationClip>(&source);
        known->boundRevision = ~0u;
        return *known;
    }
    return MakeState(source, name);
}

void Animation::RemoveClip(std::string_view name) {
    for (auto at = states.begin(); at != states.end(); ++at)
        if (*at && (*at)->Name() == name) {
            (*at)->owner = nullptr;
            Destroy(*at);
            states.erase(at);
            // Leaves at once, because erasing has invalidated the iterator.
            return;
        }
}

void Animation::RemoveClip(AnimationClip& source) {
    std::erase_if(states, [&](Ref<AnimationState>& state) {
        if (!state || state->clipRef.Raw() != &source) return false;
        state->owner = nullptr;
        Destroy(state);
        return true;
    });
}

AnimationClip* Animation::GetClip(std::string_view name) const {
    AnimationState* state = State(name);
    return state ? state->clip() : nullptr;
}

AnimationState* Animation::State(std::string_view name) const {
    for (const Ref<AnimationState>& state : states)
        if (state && state->Name() == name) return state.Raw();
    return nullptr;
}

// For callers that cannot go on without the state: CrossFade and Blend throw on an unknown name,
// while Play returns false.
AnimationState& Animation::Require(std::string_view name) const {
    AnimationState* state = State(name);
    if (!state) throw std::invalid_argument("the animation has no clip named \"" + std::string(name) + "\"");
    return *state;
}

void Animation::StopOthers(const AnimationState& kept, PlayMode mode, float fadeLength) {
    for (Ref<AnimationState>& state : states) {
        if (!state || state.Raw() == &kept || !state->isEnabled) continue;
        if (mode == PlayMode::StopSameLayer && state->layer != kept.layer) continue;
        if (fadeLength > 0) {
            state->fading = true;
            state->fadeTarget = 0;
            // The speed is that of a full fade from 1 to 0, so a lighter state is gone sooner:
            // with fadeLength 0.5 the speed is 2, and a weight of 0.5 reaches 0 after 0.25
            // seconds.
            state->fadeSpeed = 1 / fadeLength;
            state->stopWhenFaded = true;
        } else {
            state->isEnabled = false;
            // Written directly, without marking a new start, since SetEnabled does that when the
            // state is next enabled.
            state->timeValue = 0;
            state->fading = false;
        }
    }
}

bool Animation::Play(PlayMode mode) {
    return clip && Play(clip->Name(), mode);
}

bool Animation::Play(std::string_view name, PlayMode mode) {
    AnimationState* state = State(name);
    if (!state) return false;
    StopOthers(*state, mode, 0);
    state->weightValue = 1;
    state->fading = false;
    state->stopWhenFaded = false;
    // Does nothing for a state already enabled, so playing a running clip again does not rewind
    // it; that takes Rewind or Stop first.
    state->SetEnabled(true);
    return true;
}

void Animation::CrossFade(std::string_view name, float fadeLength, PlayMode mode) {
    AnimationState& state = Require(name);
    // A fade length that is not finite becomes 0, and zero or less switches at once, both here and
    // in StopOthers.
    const float fade = std::isfinite(fadeLength) ? fadeLength : 0;
    StopOthers(state, mode, fade);
    // A stopped state may still carry the weight of its last play, so it starts from 0; a running
    // one fades on from its present weight without a jump.
    if (!state.isEnabled) state.weightValue = 0;
    state.stopWhenFaded = false;
    if (fade > 0) {
        state.fading = true;
        state.fadeTarget = 1;
        state.fadeSpeed = 1 / fade;
    } else {
        state.fading = false;
        state.weightValue = 1;
    }
    state.SetEnabled(true);
}

void Animation::Blend(std::string_view name, float targetWeight, float fadeLength) {
    AnimationState& state = Require(name);
    if (!state.isEnabled) state.weightValue = 0;
    // Cancels a pending fade-out stop. A state blended to weight 0 therefore stays enabled and its
    // time runs on.
    state.stopWhenFaded = false;
    const float target = std::isfinite(targetWeight) ? targetWeight : 0;
    if (std::isfinite(fadeLength) && fadeLength > 0) {
        state.fading = true;
        state.fadeTarget = target;
        // The speed follows the distance, so the fade takes fadeLength from any weight: 0.2 to 0.8
        // in 0.3 seconds gives speed 2. Other states are left as they are.
        state.fadeSpeed = std::abs(target - state.weightValue) / fadeLength;
    } else {
        state.fading = false;
        state.weightValue = target;
    }
    state.SetEnabled(true);
}

void Animation::Stop() {
    for (Ref<AnimationState>& state : states)
        if (state) {
            // The object keeps its last pose, because Apply writes nothing for disabled states.
            state->isEnabled = false;
            state->fading = false;
            state->SetTime(0);
        }
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* state = State(name)) {
        state->isEnabled = false;
        state->fading = false;
        state->SetTime(0);
    }
}

void Animation::Rewind() {
    for (Ref<AnimationState>& state : states)
        if (state) state->SetTime(0);
}

void Animation::Rewind(std::string_view name) {
    if (AnimationState* state = State(name)) state->SetTime(0);
}

bool Animation::IsPlaying(std::string_view name) const {
    const AnimationState* state = State(name);
    return state && state->isEnabled;
}

bool Animation::isPlaying() const {
    for (const Ref<AnimationState>& state : states)
        if (state && state->isEnabled) return true;
    return false;
}

void Animation::Sample() {
    // Writes the pose at the states' present times, without moving time or raising events.
    Apply();
}

// ---- binding curves to what they drive ----

int Animation::ChannelFor(Transform& target, ChannelKind kind, Component* component, float* field) {
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const Channel& known = channels[i];
        // States that drive the same property share one channel, which is where their weights add
        // up. Bindings keep the index and not a pointer, since the vector may move when it grows.
        if (known.kind == kind && known.target.Raw() == &target && known.field == field)
            return static_cast<int>(i);
    }
    channels.push_back({Ref<Transform>(&target), kind, Ref<Component>(component), field});
    return static_cast<int>(channels.size() - 1);
}

namespace {

/// A float field of `component` by name, searched in its type and its bases; null when none.
float* FloatField(Component& component, std::string_view name) {
    // Starts at the most derived type, so a field there hides one of the same name in a base. Cast
    // gives the address of the part that declares the field, which FieldInfo::address expects.
    for (const TypeInfo* type = &component.Type(); type; type = type->Base())
        for (const FieldInfo& field : type->OwnFields())
            if (field.name == name && field.type->kind == FieldKind::Float)
                return static_cast<float*>(field.address(type->Cast(&component)));
    return nullptr;
}

}  // namespace

void Animation::Bind(AnimationState& state) {
    AnimationClip* source = state.clipRef.Raw();
    if (!source || !Owner()) return;
    // A state that bound nothing tries again on each call and so finds objects added later. Once
    // it has a binding, only a new clip revision or a reset boundRevision rebuilds it.
    if (state.boundRevision == source->Revision() && !state.bindings.empty()) return;
    state.bindings.clear();
    state.boundRevision = source->Revision();
    const std::vector<ClipCurve>& curves = source->curves();
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const ClipCurve& curve = curves[i];
        // Paths start at the player's own transform, and an empty path means that transform
        // itself. Curves without a target are skipped, not reported.
        Transform* target = curve.path.empty() ? &transform() : transform().Find(curve.path);
        if (!target || !state.Allows(*target)) continue;
        ChannelKind kind;
        int component = 0;
        Component* holder = nullptr;
        float* field = nullptr;
        // The comparisons below rely on the enum's order: position, scale, Euler angles, rotation,
        // each with consecutive components. ScaleY, for example, is past PositionZ but not past
        // ScaleZ, and gives kind Scale with component 1.
        const int property = static_cast<int>(curve.property);
        if (curve.property == CurveProperty::ComponentFloat) {
            holder = target->sceno().GetComponent(curve.componentType);
            field = holder ? FloatField(*holder, curve.field) : nullptr;
            if (!field) continue;
            kind = ChannelKind::Float;
        } else if (property <= static_cast<int>(CurveProperty::PositionZ)) {
            kind = ChannelKind::Position, component = property - static_cast<int>(CurveProperty::PositionX);
        } else if (property <= static_cast<int>(CurveProperty::ScaleZ)) {
            kind = ChannelKind::Scale, component = property - static_cast<int>(CurveProperty::ScaleX);
        } else if (property <= static_cast<int>(CurveProperty::EulerZ)) {
            kind = ChannelKind::Euler, component = property - static_cast<int>(CurveProperty::EulerX);
        } else {
            kind = ChannelKind::Rotation, component = property - static_cast<int>(CurveProperty::RotationX);
        }
        const int channel = ChannelFor(*target, kind, holder, field);
        auto binding = std::find_if(state.bindings.begin(), state.bindings.end(),
                                    [&](const AnimationState::Binding& b) { return b.channel == channel; });
        if (binding == state.bindings.end())
            binding = state.bindings.insert(state.bindings.end(), {channel, {-1, -1, -1, -1}});
        // Curves for x, y, z and w of one property meet in one binding, where -1 marks a component
        // without a curve. If two curves drive the same component, the later one wins.
        binding->curves[component] = static_cast<int>(i);
    }
}

// ---- a step ----

namespace {

// Same order as the rotation components in a binding, whereas the Quaternion constructor takes w
// first.
Vector4 FromQuaternion(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}

}  // namespace

void Animation::Step(float deltaTime) {
    for (Ref<AnimationState>& state : states)
        if (state && state->isEnabled) Advance(*state, deltaTime);
    // Must come before the finishing states are disabled: Apply skips disabled states, so a clip
    // played once would otherwise never show its end.
    Apply();
    for (Ref<AnimationState>& state : states)
        if (state && state->finishing) {
            state->finishing = false;
            state->isEnabled = false;
            state->SetTime(0);
        }
    // Messages last: a receiver may play, stop or destroy anything, this player included.
    for (std::size_t i = 0; i < pending.size() && Owner(); ++i) {
        // Owner() is asked again before each message, so sending ends once a receiver has taken
        // the player off its object.
        const AnimationEvent& event = pending[i].clip->events()[pending[i].event];
        sceno().SendMessage(event.functionName, event.parameter);
    }
    pending.clear();
}

void Animation::Advance(AnimationState& state, float deltaTime) {
    if (state.fading) {
        const float step = state.fadeSpeed * deltaTime;
        const float gap = state.fadeTarget - state.weightValue;
        // Snaps to the target when the step would reach or pass it: speed 2 over 0.1 seconds is a
        // step of 0.2, which covers a gap of 0.15. A speed that is not positive also jumps, so the
        // fade cannot hang.
        if (std::abs(gap) <= step || !(state.fadeSpeed > 0)) {
            state.weightValue = state.fadeTarget;
            state.fading = false;
            // Only a fade-out begun by StopOthers ends the state here, and it returns before time
            // moves, so no event is raised for this frame.
            if (state.stopWhenFaded && state.fadeTarget <= 0) {
                state.isEnabled = false;
                state.stopWhenFaded = false;
                state.SetTime(0);
                return;
            }
        } else {
            state.weightValue += gap > 0 ? step : -step;
        }
    }
    const float from = state.timeValue;
    const float to = from + deltaTime * state.speed;
    state.timeValue = std::isfinite(to) ? to : from;
    // Has to run before `fresh` is cleared, because the flag decides whether an event at `from`
    // counts.
    CollectEvents(state, from, state.timeValue);
    state.fresh = false;
    // A backward play of a Once clip needs its time set to the end first: starting at 0 with speed
    // -1, the time is below 0 after one step and the state finishes at once. With speed 0 it never
    // finishes.
    const float span = state.length();
    if (state.EffectiveWrap() == WrapMode::Once &&
        ((state.speed > 0 && state.timeValue >= span) || (state.speed < 0 && state.timeValue <= 0)))
        state.finishing = true;  // The last pose is shown; the state stops after this frame's pose.
}

void Animation::CollectEvents(AnimationState& state, float from, float to) {
    AnimationClip* source = state.clipRef.Raw();
    if (!source || source->events().empty() || from == to) return;
    const auto& events = source->events();
    const float span = source->length();
    const bool forward = to > from;
    const float low = forward ? from : to, high = forward ? to : from;
    const bool fresh = state.fresh;
    // Whether playback from `from` to `to` passes the instant `at` (an event at the start of a fresh play
    // counts).
    auto crosses = [&](float at) {
        // The window leaves out its start and includes its end, so an event on a frame border is
        // raised once: at 0.2 it belongs to the step from 0.1 to 0.2, not to the one from 0.2 to
        // 0.3.
        if (forward) return (at > low || (fresh && at == low)) && at <= high;
        return at >= low && (at < high || (fresh && at == high));
    };
    auto raise = [&](std::size_t index) {
        // Compares the clip and not the state, so two states playing the same clip raise the event
        // once between them.
        for (const Pending& known : pending)
            if (known.clip.Raw() == source && known.event == index) return;  // Once a frame.
        pending.push_back({state.clipRef, index});
    };
    const WrapMode wrap = state.EffectiveWrap();
    const bool cyclic = span > 0 && (wrap == WrapMode::Loop || wrap == WrapMode::PingPong);
    // A ping-pong cycle runs there and back, hence twice the length.
    const float period = wrap == WrapMode::PingPong ? 2 * span : span;
    // A window of at least one whole cycle passes every event, so the search through the cycles is
    // not needed.
    if (cyclic && high - low >= period) {
        for (std::size_t i = 0; i < events.size(); ++i) raise(i);
        return;
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        const float at = events[i].time;
        if (!cyclic) {
            // An event outside the clip is pulled to its nearer end: at 2.5 in a clip of length 2
            // it is raised at 2. The inner max keeps the upper bound from falling below the lower,
            // which std::clamp does not permit.
            if (crosses(std::clamp(at, 0.0f, std::max(span, 0.0f)))) raise(i);
            continue;
        }
        // The event's instants in the cycles that the window touches.
        const float first = std::floor(low / period), last = std::floor(high / period);
        // With length 2 in Loop, a step from 1.9 to 2.1 touches cycles 0 and 1; an event at 0.05
        // is missed at 0.05 and met at 2.05. Rounding down also gives the right cycle for negative
        // times.
        for (float cycle = first; cycle <= last; ++cycle) {
            const float base = cycle * period;
            // Ping-pong passes each event a second time on the way back: with length 2 the period
            // is 4, and an event at 0.5 comes again at 3.5.
            if (crosses(base + at) || (wrap == WrapMode::PingPong && crosses(base + period - at))) {
                raise(i);
                break;
            }
        }
    }
}

void Animation::Apply() {
    for (Channel& channel : channels) {
        channel.sum = Vector4(0);
        channel.weight = 0;
    }
    bool any = false;
    for (Ref<AnimationState>& state : states)
        if (state && state->isEnabled) {
            // Picks up clip and mixing changes since the last pose. It can add channels, so it is
            // done for all states before the mixing below takes references into the vector.
            Bind(*state);
            any = true;
        }
    if (!any) return;

    // The target's value as it stands now, which fills in components without a curve and the part
    // of the weight that no state claims.
    auto current = [](const Channel& channel) -> Vector4 {
        const Transform& target = *channel.target.Raw();
        switch (channel.kind) {
            case ChannelKind::Position: return Vector4(target.localPosition(), 0);
            case ChannelKind::Scale: return Vector4(target.localScale(), 0);
            case ChannelKind::Euler: return Vector4(target.localEulerAngles(), 0);
            case ChannelKind::Rotation: return FromQuaternion(target.localRotation());
            case ChannelKind::Float: return Vector4(*channel.field, 0, 0, 0);
        }
        return Vector4(0);
    };

    // Layers from the top down; each takes its share of what the layers above left.
    float remaining = 1;
    int layer = std::numeric_limits<int>::max();
    // Lets the first search accept a state on the highest possible int layer, which the strict
    // comparison with `layer` would shut out.
    bool first = true;
    while (remaining > 0) {
        int top = std::numeric_limits<int>::min();
        bool found = false;
        for (const Ref<AnimationState>& state : states)
            if (state && state->isEnabled && (first || state->layer < layer) && state->layer >= top)
                top = state->layer, found = true;
        if (!found) break;
        first = false;
        layer = top;
        float total = 0;
        for (const Ref<AnimationState>& state : states)
            if (state && state->isEnabled && state->layer == layer)
                total += std::max(state->weightValue, 0.0f);
        // A layer whose weights are all zero takes no share and leaves everything to the layers
        // below.
        if (!(total > 0)) continue;
        // Weights are scaled down only when they exceed 1 in total: 1 and 1 become 0.5 each, while
        // 0.3 and 0.2 stay and leave 0.5 for lower layers.
        const float share = remaining * (total > 1 ? 1 / total : 1);
        for (const Ref<AnimationState>& state : states) {
            if (!state || !state->isEnabled || state->layer != layer || !(state->weightValue > 0)) continue;
            const float weight = state->weightValue * share;
            const AnimationClip& source = *state->clipRef;
            // The state's time runs on without bound, so it is mapped into the clip only here.
            const float at = WrapTime(state->timeValue, source.length(), state->EffectiveWrap());
            for (const AnimationState::Binding& binding : state->bindings) {
                Channel& channel = channels[static_cast<std::size_t>(binding.channel)];
                // `field` points into the component, so it must not be touched once the component
                // is gone.
                if (!channel.target || (channel.kind == ChannelKind::Float && !channel.component)) continue;
                Vector4 value = current(channel);
                for (int c = 0; c < 4; ++c)
                    if (binding.curves[c] >= 0)
                        value[c] =
                            source.curves()[static_cast<std::size_t>(binding.curves[c])].curve.Evaluate(at);
                if (channel.kind == ChannelKind::Rotation) {
                    // The four components are evaluated separately and need not form a unit
                    // quaternion; a zero one becomes the identity. The sign flip after it matters
                    // because q and -q are the same rotation but would cancel out in the sum.
                    const float length = glm::length(value);
                    value = length > 0 ? value / length : Vector4(0, 0, 0, 1);
                    if (glm::dot(value, channel.sum) < 0) value = -value;  // The short way round.
                }
                channel.sum += value * weight;
                channel.weight += weight;
            }
        }
        remaining -= remaining * std::min(total, 1.0f);
    }

    for (Channel& channel : channels) {
        if (!(channel.weight > 0) || !channel.target) continue;
        if (channel.kind == ChannelKind::Float && !channel.component) continue;
        Vector4 value = channel.sum;
        // Weight that no state claimed goes to the present value: a curve value of 10 at weight
        // 0.25 over a present 2 gives 2.5 + 1.5 = 4.
        if (channel.weight < 0.9999f) {
            Vector4 rest = current(channel);
            if (channel.kind == ChannelKind::Rotation && glm::dot(rest, value) < 0) rest = -rest;
            value += rest * (1 - channel.weight);
        } else {
            value /= channel.weight;
        }
        Transform& target = *channel.target.Raw();
        switch (channel.kind) {
            case ChannelKind::Position: target.SetLocalPosition(Vector3(value)); break;
            case ChannelKind::Scale: target.SetLocalScale(Vector3(value)); break;
            case ChannelKind::Euler: target.SetLocalEulerAngles(Vector3(value)); break;
            case ChannelKind::Rotation: {
                // A weighted sum of unit quaternions is shorter than one, so it is scaled back; if
                // it cancelled out to zero, the target keeps its rotation.
                const float length = glm::length(value);
                if (length > 0)
                    target.SetLocalRotation(Quaternion(value.w, value.x, value.y, value.z) / length);
                break;
            }
            // Writes straight into the component's memory, so no setter runs.
            case ChannelKind::Float: *channel.field = value.x; break;
        }
    }
}

// ---- registration ----

void RegisterAnimationTypes() {
    Types::Register<AnimationClip, Object>();
    Types::Register<AnimationState, Object>();
    Types::Register<Animation, Behaviour>();
    Types::Register<Animator, Behaviour>();
}

}  // namespace kiln
