/*
 * Turns parameters, conditions and named states into calls on the Animation player of the same
 * object. Awake fills the player with the states' clips and starts the first state; after that
 * Step, Play and CrossFade all go through Enter, the one place that changes which state is
 * current. The player knows its states by the same names, so the name joins the two sides, and
 * progress is read back from the player for exit times. Setters only write parameters: playback
 * reacts at the next Step.
 */
#include "kiln/anim/animator.h"

#include <cmath>

#include "kiln/anim/animation.h"
#include "kiln/core/sceno.h"
#include "kiln/core/type.h"

namespace kiln {

// Stored defaults and live values share the same fields: a parameter starts at its default, and
// the first setter call overwrites it.
void AnimatorParameter::Describe(TypeBuilder<AnimatorParameter>& type) {
    type.Field<&AnimatorParameter::name>("name")
        .Field<&AnimatorParameter::type>("type")
        .Field<&AnimatorParameter::floatValue>("defaultFloat")
        .Field<&AnimatorParameter::intValue>("defaultInt")
        .Field<&AnimatorParameter::boolValue>("defaultBool");
}

void AnimatorCondition::Describe(TypeBuilder<AnimatorCondition>& type) {
    type.Field<&AnimatorCondition::mode>("mode")
        .Field<&AnimatorCondition::parameter>("parameter")
        .Field<&AnimatorCondition::threshold>("threshold");
}

void AnimatorTransition::Describe(TypeBuilder<AnimatorTransition>& type) {
    type.Field<&AnimatorTransition::from>("from")
        .Field<&AnimatorTransition::to>("to")
        .Field<&AnimatorTransition::duration>("duration")
        .Field<&AnimatorTransition::exitTime>("exitTime")
        .Field<&AnimatorTransition::conditions>("conditions");
}

void AnimatorStateInfo::Describe(TypeBuilder<AnimatorStateInfo>& type) {
    type.Field<&AnimatorStateInfo::name>("name")
        .Field<&AnimatorStateInfo::clip>("clip")
        .Field<&AnimatorStateInfo::speed>("speed");
}

void Animator::Describe(TypeBuilder<Animator>& type) {
    type.Field<&Animator::parameters>("parameters")
        .Field<&Animator::states>("states")
        .Field<&Animator::transitions>("transitions")
        .Field<&Animator::defaultState>("defaultState")
        .Field<&Animator::speed>("speed");
}

void Animator::Awake() {
    player = sceno().GetComponent<Animation>();
    if (!player) {
        player = sceno().AddComponent<Animation>();
        // A player made here must not start a clip by itself, since Enter below picks what plays.
        // One found on the object keeps its own setting.
        player->playAutomatically = false;
    }
    // Clips go in under the state's name, not their own, so two states can share a clip and still
    // have separate time and speed. This comes before Enter, which looks the state up in the
    // player.
    for (const AnimatorStateInfo& state : states)
        if (state.clip) player->AddClip(*state.clip, state.name);
    if (!states.empty())
        Enter(defaultState.empty() ? std::string_view(states.front().name) : defaultState, 0, 0);
    AnimatorSteps::Add(*this);
    listed = true;
}

void Animator::OnBeforeDelete() {
    // `listed` stays false until Awake has run, so an Animator deleted before that is not taken
    // off a list it never joined.
    if (listed) AnimatorSteps::Remove(*this);
    listed = false;
    Behaviour::OnBeforeDelete();
}

bool Animator::HasAnim(std::string_view name) const {
    // Compares the clip's own name: a state "Move" that plays the clip "run" answers to "run", not
    // to "Move".
    for (const AnimatorStateInfo& state : states)
        if (state.clip && state.clip->Name() == name) return true;
    return false;
}

// Matches a parameter of whatever type, so callers check `type` before they trust a value field.
const AnimatorParameter* Animator::Find(std::string_view name) const {
    for (const AnimatorParameter& parameter : parameters)
        if (parameter.name == name) return &parameter;
    return nullptr;
}

AnimatorParameter* Animator::Find(std::string_view name, AnimatorParameterType type) {
    for (AnimatorParameter& parameter : parameters)
        if (parameter.name == name && parameter.type == type) return &parameter;
    return nullptr;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (AnimatorParameter* parameter = Find(name, AnimatorParameterType::Float))
        parameter->floatValue = value;
}
void Animator::SetInteger(std::string_view name, std::int32_t value) {
    if (AnimatorParameter* parameter = Find(name, AnimatorParameterType::Int)) parameter->intValue = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (AnimatorParameter* parameter = Find(name, AnimatorParameterType::Bool)) parameter->boolValue = value;
}
void Animator::SetTrigger(std::string_view name) {
    if (AnimatorParameter* parameter = Find(name, AnimatorParameterType::Trigger))
        parameter->boolValue = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (AnimatorParameter* parameter = Find(name, AnimatorParameterType::Trigger))
        parameter->boolValue = false;
}
float Animator::GetFloat(std::string_view name) const {
    const AnimatorParameter* parameter = Find(name);
    return parameter && parameter->type == AnimatorParameterType::Float ? parameter->floatValue : 0;
}
std::int32_t Animator::GetInteger(std::string_view name) const {
    const AnimatorParameter* parameter = Find(name);
    return parameter && parameter->type == AnimatorParameterType::Int ? parameter->intValue : 0;
}
bool Animator::GetBool(std::string_view name) const {
    const AnimatorParameter* parameter = Find(name);
    // A trigger reads as a bool here, which shows whether it is still waiting to be consumed;
    // SetBool does not reach it.
    return parameter &&
           (parameter->type == AnimatorParameterType::Bool ||
            parameter->type == AnimatorParameterType::Trigger) &&
           parameter->boolValue;
}

bool Animator::Enter(std::string_view stateName, float fade, float normalizedTime) {
    const AnimatorStateInfo* target = nullptr;
    for (const AnimatorStateInfo& state : states)
        if (state.name == stateName) target = &state;
    if (!target || !player) return false;
    AnimationState* state = player->State(stateName);
    // The player can lack the state when it was added to `states` after Awake; its clip is then
    // added now.
    if (!state) {
        if (!target->clip) return false;
        state = &player->AddClip(*target->clip, stateName);
    }
    state->speed = target->speed * speed;
    if (fade > 0) {
        // A state that is still enabled, perhaps fading out, keeps its time so that the pose does
        // not jump; only a state at rest is moved to the start time.
        if (!state->enabled()) state->SetNormalizedTime(normalizedTime);
        player->CrossFade(stateName, fade);
    } else {
        state->SetNormalizedTime(normalizedTime);
        player->Play(stateName);
    }
    // The copy is made before the assignment, so `stateName` may be a view of `current` itself.
    current = std::string(stateName);
    return true;
}

bool Animator::Play(std::string_view stateName, float normalizedTime) {
    return Enter(stateName, 0, std::isfinite(normalizedTime) ? normalizedTime : 0);
}

bool Animator::CrossFade(std::string_view stateName, float duration) {
    // A duration of 0, below 0 or not finite fails the `fade > 0` test in Enter, so the state
    // plays at once.
    return Enter(stateName, std::isfinite(duration) ? duration : 0, 0);
}

bool Animator::Holds(const AnimatorTransition& transition) const {
    if (!transition.from.empty() && transition.from != current) return false;
    // Without this an any-state transition would enter its own target again on each Step while its
    // conditions stay true.
    if (transition.to == current && transition.from.empty()) return false;
    if (transition.exitTime > 0) {
        // Normalised time counts on past the end: an exit time of 1.5 on a 2 second clip is
        // reached at 3 seconds, in the second pass of a loop.
        const AnimationState* state = player ? player->State(current) : nullptr;
        if (!state || state->normalizedTime() < transition.exitTime) return false;
    }
    for (const AnimatorCondition& condition : transition.conditions) {
        const AnimatorParameter* parameter = Find(condition.parameter);
        if (!parameter) return false;
        // Numeric modes compare as float whatever the type; bools and triggers count as 1 or 0, so
        // Greater with threshold 0.5 holds for a set bool.
        const float value = parameter->type == AnimatorParameterType::Float ? parameter->floatValue
                            : parameter->type == AnimatorParameterType::Int
                                ? static_cast<float>(parameter->intValue)
                                : (parameter->boolValue ? 1.0f : 0.0f);
        bool holds = false;
        switch (condition.mode) {
            case AnimatorConditionMode::If: holds = parameter->boolValue; break;
            case AnimatorConditionMode::IfNot: holds = !parameter->boolValue; break;
            case AnimatorConditionMode::Greater: holds = value > condition.threshold; break;
            case AnimatorConditionMode::Less: holds = value < condition.threshold; break;
            case AnimatorConditionMode::Equals: holds = value == condition.threshold; break;
            case AnimatorConditionMode::NotEqual: holds = value != condition.threshold; break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::Step(float) {
    if (AnimationState* state = player ? player->State(current) : nullptr) {
        // Speeds are written again each step so that changes to the Animator's or the state's
        // speed reach a clip already playing: 2 and 0.5 give 1.
        for (const AnimatorStateInfo& info : states)
            if (info.name == current) state->speed = info.speed * speed;
    }
    // List order is priority: the first transition that holds is taken and the rest wait for the
    // next Step, so one call makes at most one move.
    for (const AnimatorTransition& transition : transitions) {
        if (!Holds(transition)) continue;
        // A transition consumes the triggers it tested.
        for (const AnimatorCondition& condition : transition.conditions)
            if (AnimatorParameter* trigger = Find(condition.parameter, AnimatorParameterType::Trigger))
                trigger->boolValue = false;
        Enter(transition.to, transition.duration, 0);
        return;
    }
}

}  // namespace kiln
