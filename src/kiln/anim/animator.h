#pragma once
// A small state machine over the clip player: parameters (float, int, bool, trigger), states that play
// a clip, and transitions taken when all their conditions hold. The Animator plays its states through
// the Animation component of its object (made when missing), cross-fading over a transition's duration.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/anim/clip.h"
#include "kiln/core/component.h"

namespace kiln {

template <class T>
class TypeBuilder;
class Animation;

enum class AnimatorParameterType : int { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorParameter {
    static void Describe(TypeBuilder<AnimatorParameter>& type);
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float floatValue = 0;
    std::int32_t intValue = 0;
    bool boolValue = false;  ///< Also a trigger's: set until a transition consumes it.
};

enum class AnimatorConditionMode : int { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

struct AnimatorCondition {
    static void Describe(TypeBuilder<AnimatorCondition>& type);
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0;
};

struct AnimatorTransition {
    static void Describe(TypeBuilder<AnimatorTransition>& type);
    std::string from;  ///< A state's name; empty: from any state.
    std::string to;
    float duration = 0.25f;  ///< Seconds of cross-fade.
    /// When above 0: taken only once the current state has run this far (normalised time).
    float exitTime = 0;
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorStateInfo {
    static void Describe(TypeBuilder<AnimatorStateInfo>& type);
    std::string name;
    Ref<AnimationClip> clip;
    float speed = 1;
};

class Animator : public Behaviour {
public:
    static void Describe(TypeBuilder<Animator>& type);

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorStateInfo> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  ///< Played when the component wakes; the first state when empty.
    float speed = 1;           ///< Multiplies every state's speed.

    bool HasParam(std::string_view name) const { return Find(name) != nullptr; }
    /// Whether a state plays a clip of that name.
    bool HasAnim(std::string_view name) const;

    /// Unknown names and parameters of another type are ignored, as the scripts expect.
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, std::int32_t value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    std::int32_t GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const;

    /// Plays a state at once from `normalizedTime`; false when there is no such state.
    bool Play(std::string_view stateName, float normalizedTime = 0);
    /// Cross-fades to a state over `duration` seconds; false when there is no such state.
    bool CrossFade(std::string_view stateName, float duration);
    /// The state playing, empty before any.
    const std::string& CurrentState() const { return current; }

    /// Takes the first transition whose conditions hold (the animation step calls this).
    void Step(float deltaTime);

private:
    void Awake() override;
    void OnBeforeDelete() override;
    const AnimatorParameter* Find(std::string_view name) const;
    AnimatorParameter* Find(std::string_view name, AnimatorParameterType type);
    bool Holds(const AnimatorTransition& transition) const;
    bool Enter(std::string_view stateName, float fade, float normalizedTime);

    Animation* player = nullptr;
    std::string current;
    bool listed = false;
};

/// The animation step's list of animators.
class AnimatorSteps {
public:
    static void Add(Animator& animator);
    static void Remove(Animator& animator);
};

}  // namespace kiln
