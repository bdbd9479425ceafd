// KilnEngine.Animation and its states, clips and curves, KilnEngine.Animator, and the enumerations
// that cross as numbers (wrap mode, culling type, play mode).

#include <optional>
#include <string_view>

#include "bindings/core/type.h"
#include "bindings/engine/registrations.h"
#include "kiln/anim/animation.h"
#include "kiln/anim/animator.h"

namespace hbr::bindings {
namespace {

using kiln::Animation;
using kiln::AnimationClip;
using kiln::AnimationCurve;
using kiln::AnimationState;
using kiln::Animator;
using kiln::PlayMode;

bool PlayDefault(Animation& animation) {
    return animation.Play();
}
// An omitted mode becomes 0, which BindAnimation registers as StopSameLayer.
bool PlayNamed(Animation& animation, std::string_view name, std::optional<int> mode) {
    return animation.Play(name, static_cast<PlayMode>(mode.value_or(0)));
}
// The name alone is enough: CrossFade("run") runs with a fade of 0.3 and mode 0.
void CrossFade(Animation& animation, std::string_view name, std::optional<float> fade,
               std::optional<int> mode) {
    animation.CrossFade(name, fade.value_or(0.3f), static_cast<PlayMode>(mode.value_or(0)));
}
// The weight comes before the fade, so Blend("run", 0.5) sets the weight to 0.5 and keeps the fade
// at 0.3.
void Blend(Animation& animation, std::string_view name, std::optional<float> weight,
           std::optional<float> fade) {
    animation.Blend(name, weight.value_or(1), fade.value_or(0.3f));
}
void StopAll(Animation& animation) {
    animation.Stop();
}
// Together with StopAll this makes up the two script forms of Stop, told apart by whether a name
// is given; Rewind is split the same way.
void StopNamed(Animation& animation, std::string_view name) {
    animation.Stop(name);
}
void RewindAll(Animation& animation) {
    animation.Rewind();
}
void RewindNamed(Animation& animation, std::string_view name) {
    animation.Rewind(name);
}
// The engine returns the state by reference and its address is passed on, so the result is never
// null.
AnimationState* AddClip(Animation& animation, AnimationClip& clip, std::string_view name) {
    return &animation.AddClip(clip, name);
}
void RemoveClip(Animation& animation, std::string_view name) {
    animation.RemoveClip(name);
}
AnimationState* GetState(Animation& animation, std::string_view name) {
    return animation.State(name);
}
// Backs the lower-case isPlaying property, which takes no clip name; the IsPlaying method is bound
// straight to the engine's member.
bool IsPlaying(Animation& animation) {
    return animation.isPlaying();
}
// The field holds a wrapper around the pointer, and Raw takes the plain pointer out for the
// binding.
AnimationClip* DefaultClip(Animation& animation) {
    return animation.clip.Raw();
}
void SetDefaultClip(Animation& animation, AnimationClip* clip) {
    animation.clip = clip;
}
// Wrap mode, culling type and play mode cross as plain ints. The casts are the only conversion, so
// each number registered in BindAnimation has to equal the engine's enumerator.
int WrapModeOf(Animation& animation) {
    return static_cast<int>(animation.wrapMode);
}
void SetWrapMode(Animation& animation, int mode) {
    animation.wrapMode = static_cast<kiln::WrapMode>(mode);
}
int CullingOf(Animation& animation) {
    return static_cast<int>(animation.cullingType);
}
void SetCulling(Animation& animation, int type) {
    animation.cullingType = static_cast<kiln::AnimationCullingType>(type);
}

int StateWrap(AnimationState& state) {
    return static_cast<int>(state.wrapMode);
}
void SetStateWrap(AnimationState& state, int mode) {
    state.wrapMode = static_cast<kiln::WrapMode>(mode);
}
// An omitted flag means recursive; a script has to pass false to turn that off.
void AddMixing(AnimationState& state, kiln::Transform& mix, std::optional<bool> recursive) {
    state.AddMixingTransform(mix, recursive.value_or(true));
}

float ClipLength(AnimationClip& clip) {
    return clip.length();
}
// Clips get this getter but no setter: wrapMode can be written on a state or on the Animation, not
// on a clip.
int ClipWrap(AnimationClip& clip) {
    return static_cast<int>(clip.wrapMode);
}

int AddKey(AnimationCurve& curve, float time, float value) {
    return curve.AddKey(time, value);
}
int KeyCount(AnimationCurve& curve) {
    return curve.length();
}

/// True when the animator has the parameter or the clip; no result at all otherwise.
Maybe<bool> HasParam(Animator& animator, std::string_view name) {
    // Both branches need one type, hence the spelled-out Maybe<bool>. In a condition the missing
    // result reads as nil and so as false, but tostring(animator:HasParam("x")) fails for want of
    // an argument.
    return animator.HasParam(name) ? Maybe<bool>(true) : std::nullopt;
}
// False is never returned, so a script must test the result for truth; comparing it with false
// does not match when the clip is absent.
Maybe<bool> HasAnim(Animator& animator, std::string_view name) {
    return animator.HasAnim(name) ? Maybe<bool>(true) : std::nullopt;
}

}  // namespace

// Registers the enumerations first, then the types. Clips and states finish with kiln::Object as
// their base, Animation and Animator with kiln::Behaviour, and the curve with none.
void BindAnimation(lua_State* L) {
    // Once and Clamp share the value 1, so a script that reads back 1 cannot tell which name was
    // set. The values are not consecutive either: after Loop at 2 come 4 and 8.
    Enum(L, "KilnEngine.WrapMode")
        .Value("Default", 0)
        .Value("Once", 1)
        .Value("Clamp", 1)
        .Value("Loop", 2)
        .Value("PingPong", 4)
        .Value("ClampForever", 8);
    Enum(L, "KilnEngine.AnimationCullingType")
        .Value("AlwaysAnimate", 0)
        .Value("BasedOnRenderers", 1)
        .Value("BasedOnClipBounds", 2)
        .Value("BasedOnUserBounds", 3);
    // StopAll is 4, not 1: a script that passes it as the mode of Play reaches PlayNamed with 4.
    Enum(L, "KilnEngine.PlayMode").Value("StopSameLayer", 0).Value("StopAll", 4);

    // Constructor::Default lets a script make a curve of its own and then fill it with AddKey.
    Type<AnimationCurve>(L, "KilnEngine.AnimationCurve")
        .Method<&AnimationCurve::Evaluate>("Evaluate")
        .Method<&AddKey>("AddKey")
        .ReadOnly<&KeyCount>("length")
        .Finish(Constructor::Default);
    Type<AnimationClip>(L, "KilnEngine.AnimationClip")
        .ReadOnly<&ClipLength>("length")
        .Property<&AnimationClip::frameRate>("frameRate")
        .ReadOnly<&ClipWrap>("wrapMode")
        .Finish<kiln::Object>();
    // Time, weight and the other pairs write through a setter, so engine code runs on each change;
    // speed and layer name a single member for both directions.
    Type<AnimationState>(L, "KilnEngine.AnimationState")
        .Property<&AnimationState::enabled, &AnimationState::SetEnabled>("enabled")
        .Property<&AnimationState::time, &AnimationState::SetTime>("time")
        .Property<&AnimationState::normalizedTime, &AnimationState::SetNormalizedTime>("normalizedTime")
        .Property<&AnimationState::speed>("speed")
        .Property<&AnimationState::normalizedSpeed, &AnimationState::SetNormalizedSpeed>("normalizedSpeed")
        .Property<&AnimationState::weight, &AnimationState::SetWeight>("weight")
        .Property<&AnimationState::layer>("layer")
        .Property<&StateWrap, &SetStateWrap>("wrapMode")
        .ReadOnly<&AnimationState::length>("length")
        .ReadOnly<&AnimationState::name>("name")
        .ReadOnly<&AnimationState::clip>("clip")
        .Method<&AddMixing>("AddMixingTransform")
        .Method<&AnimationState::RemoveMixingTransform>("RemoveMixingTransform")
        .Finish<kiln::Object>();
    // Play, Stop and Rewind each list two functions under one script name, the form without a clip
    // name first. GetState is reached as get_Item, with the clip name as its argument.
    Type<Animation>(L, "KilnEngine.Animation")
        .Method<&PlayDefault, &PlayNamed>("Play")
        .Method<&CrossFade>("CrossFade")
        .Method<&Blend>("Blend")
        .Method<&StopAll, &StopNamed>("Stop")
        .Method<&RewindAll, &RewindNamed>("Rewind")
        .Method<&Animation::Sample>("Sample")
        .Method<&Animation::IsPlaying>("IsPlaying")
        .Method<&AddClip>("AddClip")
        .Method<&RemoveClip>("RemoveClip")
        .Method<&Animation::GetClip>("GetClip")
        .Method<&Animation::GetClipCount>("GetClipCount")
        .Method<&GetState>("get_Item")
        .ReadOnly<&IsPlaying>("isPlaying")
        .Property<&DefaultClip, &SetDefaultClip>("clip")
        .Property<&Animation::playAutomatically>("playAutomatically")
        .Property<&WrapModeOf, &SetWrapMode>("wrapMode")
        .Property<&CullingOf, &SetCulling>("cullingType")
        .Finish<kiln::Behaviour>();
    // HasParam and HasAnim go through the functions above for their missing result. The others are
    // the engine's own members, so no defaults are filled in here for arguments left out.
    Type<Animator>(L, "KilnEngine.Animator")
        .Method<&HasParam>("HasParam")
        .Method<&HasAnim>("HasAnim")
        .Method<&Animator::SetFloat>("SetFloat")
        .Method<&Animator::SetInteger>("SetInteger")
        .Method<&Animator::SetBool>("SetBool")
        .Method<&Animator::SetTrigger>("SetTrigger")
        .Method<&Animator::ResetTrigger>("ResetTrigger")
        .Method<&Animator::GetFloat>("GetFloat")
        .Method<&Animator::GetInteger>("GetInteger")
        .Method<&Animator::GetBool>("GetBool")
        .Method<&Animator::Play>("Play")
        .Method<&Animator::CrossFade>("CrossFade")
        .Property<&Animator::speed>("speed")
        .Finish<kiln::Behaviour>();
}

}  // namespace hbr::bindings
