#pragma once
// Props and creatures that animate by themselves: RandomAnimClip plays an endless sequence of idle clips
// chosen at random by weight, answers a tap on the object with a click clip and a shake of the device
// with a shake clip, can make a linked object answer with the clip of the same name, and plays a sound
// cue per clip. Placed on object templates; no script drives it.
//
// Weights are cumulative: entry i is the upper bound of clip i's range. Missing or badly ordered weights
// are mended when the component wakes, so that each such clip gets a range of 5.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kiln/anim/animation.h"
#include "kiln/audio/audio.h"
#include "kiln/core/component.h"
#include "kiln/core/routine.h"
#include "kiln/core/type.h"
#include "kiln/physics/physics.h"
#include "kiln/render/camera.h"
#include "scene/camera/camera_accelerate.h"

namespace hbr {

class RandomAnimClip : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<RandomAnimClip>& type);

    // Set on the object template.
    std::vector<std::int32_t> randomClipWeight;
    std::vector<std::string> randomClipName;
    float randomCrossTime = 0.1f;  ///< Seconds, for idle clips and the default clip.
    kiln::Ref<kiln::Camera> cam;   ///< Whose view taps are tested in.
    /// The device tilt whose shakes this answers; none for no shake answer.
    kiln::Ref<CameraAccelerate> accelerate;
    std::vector<std::int32_t> clickClipWeight;
    std::vector<std::string> clickClipName;
    float clickCrossTime = 0.1f;
    std::vector<std::int32_t> shakeClipWeight;
    std::vector<std::string> shakeClipName;
    float shakeCrossTime = 0.1f;
    /// Answers each clicked, shaken or idle clip with the clip of the same name.
    kiln::Ref<RandomAnimClip> interact;
    std::string defaultAnimName;  ///< Played when there are no idle clips.
    std::vector<std::string> invalidLinkAnimName;
    std::vector<std::string> needAudioAnimName;
    std::vector<std::string> animAudio;  ///< The sound cue path of each entry of needAudioAnimName.

    // At run time.
    kiln::RoutineId randomOp = 0;
    kiln::Ref<kiln::Animation> animCmp;
    kiln::Ref<kiln::Collider> clickCollider;
    std::string curClickName;  ///< Waiting or playing; empty for none.
    std::string curShakeName;
    std::string linkAnimName;  ///< Asked for by a linked object.
    float linkCrossTime = 0;
    std::set<std::string, std::less<>> invalidLinkAnim;
    kiln::Ref<kiln::AudioSource> audioSource;
    std::unordered_map<std::string, std::string> animNameToAudio;

    /// Called on the linked object by the object it is linked from; plays the clip without passing it on.
    void OnTriggerAnim(std::string_view animName, float crossTime);
    /// The device was shaken.
    void OnShake();

    /// Drops names without a clip on `player` and mends the weights (see the top of this file).
    static void CheckClipList(const kiln::Animation& player, std::vector<std::string>& names,
                              std::vector<std::int32_t>& weights);
    /// The clip for a draw `r` from 0 to the last weight: the first name that is set whose weight is at
    /// least r; `fallback` without weights or when none qualifies.
    static std::string_view PickClip(const std::vector<std::string>& names,
                                     const std::vector<std::int32_t>& weights, std::string_view fallback,
                                     std::int32_t r);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    enum class Reaction { Click, Shake, Link };
    std::string_view Choose(const std::vector<std::string>& names,
                            const std::vector<std::int32_t>& weights) const;
    /// Cuts whatever plays and restarts the sequence with this reaction pending.
    void React(Reaction reaction, std::string name, float crossTime);
    /// Plays a clip; returns its length in seconds.
    float PlayClip(const std::string& name, float crossTime, bool passOn);
    kiln::Routine Sequence();
};

/// Replays one clip over and over, with a random pause between plays and a random speed.
class RandomAnimCtrl : public kiln::ScriptComponent {
public:
    static void Describe(kiln::TypeBuilder<RandomAnimCtrl>& type);

    std::string animName;
    float minRandomStopTime = 2;  ///< Seconds.
    float maxRandomStopTime = 5;

    kiln::Ref<kiln::Animation> animCmp;
    kiln::Ref<kiln::AnimationState> curState;
    float animLen = 0;
    float curRandomStopTime = 0;  ///< The pause left, seconds.

    void Awake() override;
    void Update() override;
};

}  // namespace hbr
