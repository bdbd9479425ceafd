#pragma once
// The clip player. An Animation holds clips by name, each with a state (time, speed, weight, layer, wrap
// mode, enabled flag, mixing transforms), and poses the transforms below its object after Update and
// its routines, every frame while a state is enabled. Higher layers take weight first; the weights of one
// layer that add up to more than 1 are scaled to 1, and what is left goes to lower layers and, at the
// bottom, to the pose the object already had. Clip events are raised as messages to the object's
// components, once each time playback crosses them, also when one frame passes several.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/anim/clip.h"
#include "kiln/core/component.h"
#include "kiln/math/math.h"

namespace kiln {

template <class T>
class TypeBuilder;
class Animation;

/// The numbers are stored and seen by scripts, which switch between them (spawn clips animate always).
/// The player keeps the mode and animates in every mode: this floor cannot see the renderers, and
/// game logic runs on the clips' events and ends, which must come whether or not anything is drawn.
enum class AnimationCullingType : int {
    AlwaysAnimate = 0,
    BasedOnRenderers = 1,
    BasedOnClipBounds = 2,
    BasedOnUserBounds = 3,
};

enum class PlayMode : int {
    StopSameLayer = 0,
    StopAll = 4,
};

/// One clip's playback in an Animation; destroyed with its clip's removal or its Animation.
class AnimationState : public Object {
public:
    AnimationClip* clip() const { return clipRef.Raw(); }
    const std::string& name() const { return Name(); }

    bool enabled() const { return isEnabled; }
    void SetEnabled(bool value);
    /// Seconds from the clip's start; keeps counting past the end (the wrap mode maps it).
    float time() const { return timeValue; }
    void SetTime(float seconds);
    /// time / length (0 for a clip of no length).
    float normalizedTime() const;
    void SetNormalizedTime(float value);
    float speed = 1;
    float weight() const { return weightValue; }
    void SetWeight(float value) { weightValue = value, fading = false; }
    int layer = 0;
    /// Default: the clip's own mode.
    WrapMode wrapMode = WrapMode::Default;
    float length() const;
    float normalizedSpeed() const;
    void SetNormalizedSpeed(float value);

    /// Restricts this state to `mix` (and, when `recursive`, the transforms below it); once any is added,
    /// only those are animated by this state.
    void AddMixingTransform(Transform& mix, bool recursive = true);
    void RemoveMixingTransform(Transform& mix);

private:
    friend class Animation;
    struct Mixing {
        Ref<Transform> transform;
        bool recursive;
    };
    struct Binding {
        int channel;    ///< In the Animation's channel table.
        int curves[4];  ///< Indices into the clip's curves for each component, -1 for none.
    };
    WrapMode EffectiveWrap() const;
    bool Allows(const Transform& target) const;

    Ref<AnimationClip> clipRef;
    Animation* owner = nullptr;
    float timeValue = 0;
    float weightValue = 1;
    float fadeTarget = 1;
    float fadeSpeed = 0;  ///< Weight per second towards fadeTarget.
    bool fading = false;
    bool stopWhenFaded = false;
    bool isEnabled = false;
    bool fresh = true;       ///< Events at the start time fire on the first step.
    bool finishing = false;  ///< A Once clip reached its end: stopped after this frame's pose.
    std::uint32_t boundRevision = ~0u;
    std::vector<Binding> bindings;
    std::vector<Mixing> mixing;
};

class Animation : public Behaviour {
public:
    static void Describe(TypeBuilder<Animation>& type);
    ~Animation() override;

    Ref<AnimationClip> clip;                ///< The default clip.
    std::vector<Ref<AnimationClip>> clips;  ///< Added under their own names when the component wakes.
    bool playAutomatically = true;          ///< Play the default clip when first enabled.
    WrapMode wrapMode = WrapMode::Default;  ///< Given to states as they are made.
    AnimationCullingType cullingType = AnimationCullingType::AlwaysAnimate;

    /// Adds `clip` under `name` (replacing a clip of that name); returns its state.
    AnimationState& AddClip(AnimationClip& clip, std::string_view name);
    void RemoveClip(std::string_view name);
    void RemoveClip(AnimationClip& clip);
    AnimationClip* GetClip(std::string_view name) const;
    int GetClipCount() const { return static_cast<int>(states.size()); }
    /// The state of that name, or null.
    AnimationState* State(std::string_view name) const;
    const std::vector<Ref<AnimationState>>& States() const { return states; }

    /// Plays the default clip / the named clip at once with full weight, stopping others as `mode` says.
    /// False when there is no such clip.
    bool Play(PlayMode mode = PlayMode::StopSameLayer);
    bool Play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    /// Fades the named clip in over `fadeLength` seconds while the others of its layer (or all) fade out.
    /// Throws std::invalid_argument when there is no such clip.
    void CrossFade(std::string_view name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
    /// Fades the named clip towards `targetWeight`, leaving the others alone.
    void Blend(std::string_view name, float targetWeight = 1, float fadeLength = 0.3f);
    /// Stops every clip (disabled, rewound) / the named one.
    void Stop();
    void Stop(std::string_view name);
    void Rewind();
    void Rewind(std::string_view name);
    /// Poses the object from the states as they are now, without advancing them.
    void Sample();
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const;

    /// Advances the enabled states by `deltaTime`, poses the object and raises the events crossed (the
    /// frame's animation step calls this).
    void Step(float deltaTime);

private:
    friend class AnimationState;
    friend class AnimationSystem;
    enum class ChannelKind : std::uint8_t { Position, Scale, Euler, Rotation, Float };
    struct Channel {
        Ref<Transform> target;
        ChannelKind kind;
        Ref<Component> component;  ///< For Float.
        float* field = nullptr;    ///< For Float: inside `component`.
        Vector4 sum{0};
        float weight = 0;
    };
    struct Pending {
        Ref<AnimationClip> clip;
        std::size_t event;
    };

    void Awake() override;
    void OnEnable() override;
    void OnBeforeDelete() override;

    AnimationState& MakeState(AnimationClip& clip, std::string_view name);
    AnimationState& Require(std::string_view name) const;
    void Bind(AnimationState& state);
    int ChannelFor(Transform& target, ChannelKind kind, Component* component, float* field);
    void StopOthers(const AnimationState& kept, PlayMode mode, float fadeLength);
    void Advance(AnimationState& state, float deltaTime);
    void CollectEvents(AnimationState& state, float from, float to);
    void Apply();
    void Activate();

    std::vector<Ref<AnimationState>> states;
    std::vector<Channel> channels;
    std::vector<Pending> pending;
    std::vector<float> layerScale;  ///< Scratch of Apply, kept for its capacity.
    bool woke = false;
    bool autoPlayed = false;
    bool active = false;  ///< On the animation step's list.
};

/// Registers the animation types (AnimationClip, AnimationState, Animation, Animator); after the core's.
void RegisterAnimationTypes();

}  // namespace kiln
