#pragma once
// The scripts' way to play clips on an object's clip player: plays, cross-fades, loops, plays once or in
// reverse, restricts clips to part of the skeleton (the mixing node), switches the culling mode around
// spawn clips, adds clips by path, and tells the scripts when a clip has ended or the receiver has gone.
//
// End and destroy events are queued in EventCenter under `ownerID` (0 keeps the receiver silent). The end
// of the current clip is looked for after the frame's animation step: once its normalised time passes
// 0.99 with less than 0.01 s left, a play-once clip stops the player, a looping clip starts again, and
// any other clip queues its end event and stops being current; a clip played backwards never ends so.
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kiln/anim/animation.h"
#include "kiln/core/component.h"
#include "kiln/core/type.h"

namespace hbr {

class AnimEventReceiver : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<AnimEventReceiver>& type);

    /// The clip the receiver is playing.
    struct AnimInfo {
        std::string curName;
        float curSpeed = 1;
        kiln::Ref<kiln::AnimationState> curState;  ///< None: no current clip.
        bool autoStop = false;                     ///< Stop the player when the clip ends.
        bool isLoop = false;                       ///< Rewind the clip when it ends.
    };

    AnimInfo curInfo;
    /// The culling mode was switched to always-animate for a spawn clip and must be put back.
    bool cullingTypeDirty = false;
    /// The player; found on the object when the receiver wakes, unless the template sets it.
    kiln::Ref<kiln::Animation> animCmp;
    std::int32_t ownerID = 0;     ///< Id of the end and destroy events; 0 reports nothing.
    float _crossFadeTime = 0.3f;  ///< Seconds.
    /// The culling mode the object normally has.
    kiln::AnimationCullingType cullType = kiln::AnimationCullingType::AlwaysAnimate;
    /// When set, every clip played is restricted to this node and those below it.
    kiln::Ref<kiln::Transform> mixingTransform;
    /// The mixing node added to each state.
    std::vector<std::pair<kiln::Ref<kiln::AnimationState>, kiln::Ref<kiln::Transform>>> mixMsg;
    std::int32_t animLayer = 0;  ///< Given to every clip played when above 0.
    /// Clips this receiver added by path; each holds its clip until the receiver goes.
    std::vector<kiln::Ref<kiln::AnimationClip>> addedClips;

    void Init(std::int32_t ownerID, bool alwayseAnim);

    /// Plays `name` from `time` at `speed`, cross-faded with `fadeIn`. Throws, with the object and the
    /// clip in the text, when it cannot; the current clip then stays as it was.
    kiln::AnimationState& PlayAnim(std::string_view name, bool fadeIn, float time, float speed);
    /// Plays `name` backwards from `time`, always cross-faded. Logs a failure and returns null.
    kiln::AnimationState* PlayAnimReverse(std::string_view name, bool fadeIn, float time, float speed);
    /// Loops `name`, in step with the clip it replaces. Throws for an unknown clip.
    void PlayAnimLoop(std::string_view name, bool fadeIn);
    /// Plays `name` once, in step with the clip it replaces, and stops the player at its end. Throws for
    /// an unknown clip.
    void PlayAnimOnce(std::string_view name);

    void StopAnim();
    void StopAnimByName(std::string_view name);
    void Rewind();
    void SetMixingTransform(kiln::Transform* node);
    void ClearMixingTransform();
    void SetAnimLayer(std::int32_t layer) { animLayer = layer; }
    void SetCullType(std::int32_t type);
    void SetSpeed(float speed);
    /// Loads the clip at `animPath` and adds it under `animName` (or its own name when empty); nothing
    /// when the player has a clip of that name already or the clip cannot be loaded.
    void AddOneClip(std::string_view animPath, std::string_view animName);
    /// Changes nothing: added clips are released when the receiver goes.
    void ClearClips() {}

    // Targets of clip events.
    void OnClipEnd() {}
    void OnClipEnd2();
    void AutoDeactiveParent();

    /// Of the current clip; 0, 1, 1 and 1 without one.
    float time() const;
    float normalizedTime() const;
    float length() const;
    float speed() const;
    float crossFadeTime() const { return _crossFadeTime; }
    void SetCrossFadeTime(float seconds) { _crossFadeTime = seconds; }
    /// The player's wrap mode (0 without a player); setting it sets the current clip's too.
    std::int32_t wrapMode() const;
    void SetWrapMode(std::int32_t mode);

    /// The object's name after its ancestors' names, root first, joined by ".".
    std::string ScenoPath() const;

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    kiln::AnimationState& StateOf(std::string_view name) const;
    /// Mixing node, layer, full weight and time 0: what every play does to a state first.
    void Prepare(kiln::AnimationState& state);
    /// The current clip's time, for a clip that takes over in step; 0 when `next` is the current clip.
    float TimeInStep(const kiln::AnimationState& next) const;
    bool IsCurrent(const kiln::AnimationState& state) const { return curInfo.curState.Raw() == &state; }
    void RestoreCulling();
};

}  // namespace hbr
