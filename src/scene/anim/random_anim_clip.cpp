/*
 * Plays clips on an object in an endless sequence of weighted random choices, which clicks, shakes
 * and linked objects can interrupt. All three go through React, which stores the clip name and
 * restarts the Sequence routine, so the reaction does not wait for the running clip to end. The
 * stored names also serve as busy marks, cleared when their clip's wait is over. Awake must put
 * the weights in order before the routine starts. RandomAnimCtrl is independent of this: it
 * repeats one clip with random pauses and speeds.
 */
#include "scene/anim/random_anim_clip.h"

#include <algorithm>

#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/input/input.h"
#include "res/audio/audio_mgr.h"
#include "scene/misc/random.h"

namespace hbr {

using kiln::AnimationState;

void RandomAnimClip::Describe(kiln::TypeBuilder<RandomAnimClip>& type) {
    type.Field<&RandomAnimClip::randomClipWeight>("randomClipWeight")
        .Field<&RandomAnimClip::randomClipName>("randomClipName")
        .Field<&RandomAnimClip::randomCrossTime>("randomCrossTime")
        .Field<&RandomAnimClip::cam>("cam")
        .Field<&RandomAnimClip::accelerate>("accelerate")
        .Field<&RandomAnimClip::clickClipWeight>("clickClipWeight")
        .Field<&RandomAnimClip::clickClipName>("clickClipName")
        .Field<&RandomAnimClip::clickCrossTime>("clickCrossTime")
        .Field<&RandomAnimClip::shakeClipWeight>("shakeClipWeight")
        .Field<&RandomAnimClip::shakeClipName>("shakeClipName")
        .Field<&RandomAnimClip::shakeCrossTime>("shakeCrossTime")
        .Field<&RandomAnimClip::interact>("interact")
        .Field<&RandomAnimClip::defaultAnimName>("defaultAnimName")
        .Field<&RandomAnimClip::invalidLinkAnimName>("invalidLinkAnimName")
        .Field<&RandomAnimClip::needAudioAnimName>("needAudioAnimName")
        .Field<&RandomAnimClip::animAudio>("animAudio");
}

// ---- clip lists ----

void RandomAnimClip::CheckClipList(const kiln::Animation& player, std::vector<std::string>& names,
                                   std::vector<std::int32_t>& weights) {
    // Unknown names are emptied, not erased, so the remaining names keep the same index as their
    // weights.
    for (std::string& name : names)
        if (!player.GetClip(name)) name.clear();
    // A list that is too short is dropped as a whole; three names then get 5, 10 and 15 from the
    // loop below.
    if (weights.size() < names.size()) weights.assign(names.size(), 0);
    // Weights are running totals and must not fall, as PickClip takes the first one that reaches
    // the draw. A weight below its predecessor becomes that one plus 5: 10, 4, 20 turns into 10,
    // 15, 20.
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (i == 0 && weights[0] == 0)
            weights[0] = 5;
        else if (i > 0 && weights[i] < weights[i - 1])
            weights[i] = weights[i - 1] + 5;
    }
}

std::string_view RandomAnimClip::PickClip(const std::vector<std::string>& names,
                                          const std::vector<std::int32_t>& weights, std::string_view fallback,
                                          std::int32_t r) {
    const std::size_t count = std::min(names.size(), weights.size());
    // With weights 10, 15 and 20 a draw of 12 picks the second clip. If that name was emptied, its
    // share goes to the third; if nothing is left, the fallback is used.
    for (std::size_t i = 0; i < count; ++i)
        if (!names[i].empty() && weights[i] >= r) return names[i];
    return fallback;
}

std::string_view RandomAnimClip::Choose(const std::vector<std::string>& names,
                                        const std::vector<std::int32_t>& weights) const {
    kiln::AnimationClip* fallbackClip = animCmp ? animCmp->clip.Raw() : nullptr;
    const std::string_view fallback =
        fallbackClip ? std::string_view(fallbackClip->Name()) : std::string_view();
    if (weights.empty()) return fallback;
    // The last weight is the total, so it bounds the draw.
    return PickClip(names, weights, fallback, scene::RandomRange(0, weights.back()));
}

// ---- life ----

void RandomAnimClip::Awake() {
    animCmp = kiln::Ref<kiln::Animation>(GetComponent<kiln::Animation>());
    if (!animCmp) {
        SetEnabled(false);
        return;
    }
    CheckClipList(*animCmp, randomClipName, randomClipWeight);
    CheckClipList(*animCmp, clickClipName, clickClipWeight);
    CheckClipList(*animCmp, shakeClipName, shakeClipWeight);
    invalidLinkAnim = {invalidLinkAnimName.begin(), invalidLinkAnimName.end()};
    linkAnimName.clear();
    clickCollider = kiln::Ref<kiln::Collider>(GetComponent<kiln::Collider>());
    audioSource = kiln::Ref<kiln::AudioSource>(GetComponent<kiln::AudioSource>());
    animNameToAudio.clear();
    // Names and sounds are paired by index, so lists of different lengths are not used at all. For
    // a repeated name the later sound wins.
    if (!needAudioAnimName.empty() && needAudioAnimName.size() == animAudio.size())
        for (std::size_t i = 0; i < needAudioAnimName.size(); ++i)
            animNameToAudio[needAudioAnimName[i]] = animAudio[i];
    if (CameraAccelerate* tilt = accelerate.Raw()) tilt->shakeEvent.Subscribe(this, [this] { OnShake(); });
    randomOp = StartRoutine(Sequence());
}

void RandomAnimClip::OnDestroy() {
    curClickName.clear();
    curShakeName.clear();
    linkAnimName.clear();
    // Zero means that no routine is running, so the handle is reset as it is stopped.
    if (randomOp) StopRoutine(std::exchange(randomOp, 0));
    // The handler subscribed in Awake captures `this`, so it must be gone before the object is.
    if (CameraAccelerate* tilt = accelerate.Raw()) tilt->shakeEvent.Unsubscribe(this);
}

// ---- the clip sequence ----

float RandomAnimClip::PlayClip(const std::string& name, float crossTime, bool passOn) {
    // Returns the clip's length, which Sequence uses as its wait in seconds, or 0 if the player
    // has no such clip.
    kiln::Animation& player = *animCmp;
    AnimationState* state = player.State(name);
    if (!state) {
        kiln::debug::Warning("the animation has no clip named \"" + name + "\"", this);
        return 0;
    }
    player.CrossFade(name, crossTime);
    if (passOn)
        if (RandomAnimClip* linked = interact.Raw()) linked->OnTriggerAnim(name, crossTime);
    if (kiln::AudioSource* source = audioSource.Raw()) {
        auto cue = animNameToAudio.find(name);
        // A clip without a sound silences the source, so the sound of the clip before does not run
        // on.
        if (cue == animNameToAudio.end())
            source->Stop();
        else
            res::AudioMgr::PlayOneShot(source, cue->second, 1);
    }
    return state->length();
}

kiln::Routine RandomAnimClip::Sequence() {
    for (;;) {
        float length = 0;
        if (!linkAnimName.empty()) {
            length = PlayClip(linkAnimName, linkCrossTime, false);
            kiln::WaitForSeconds wait{length};
            co_yield wait;
            // Cleared after the wait, not before: for clicks and shakes the name must stay set
            // while the clip runs, because Update and OnShake ignore new input until it is empty.
            linkAnimName.clear();
        }
        if (!curClickName.empty()) {
            length = PlayClip(curClickName, clickCrossTime, true);
            kiln::WaitForSeconds wait{length};
            co_yield wait;
            curClickName.clear();
        }
        if (!curShakeName.empty()) {
            length = PlayClip(curShakeName, shakeCrossTime, true);
            kiln::WaitForSeconds wait{length};
            co_yield wait;
            curShakeName.clear();
        }
        // Reached after any reaction clip has run out, and again on each round, so a new idle clip
        // is drawn every time.
        const std::string idle =
            randomClipName.empty() ? defaultAnimName : std::string(Choose(randomClipName, randomClipWeight));
        length = PlayClip(idle, randomCrossTime, true);
        if (length > 0) {
            kiln::WaitForSeconds wait{length};
            co_yield wait;
        } else {
            co_yield nullptr;  // No such clip: try again next frame rather than spin.
        }
    }
}

// `name` is taken by value, so clearing the stored names cannot empty it. `crossTime` counts for
// links alone; clicks and shakes pass 0 because Sequence uses their own fade fields.
void RandomAnimClip::React(Reaction reaction, std::string name, float crossTime) {
    curClickName.clear();
    curShakeName.clear();
    linkAnimName.clear();
    // Ends the old routine in the middle of its wait; left running, it would start clips alongside
    // the new one.
    if (randomOp) StopRoutine(std::exchange(randomOp, 0));
    switch (reaction) {
        case Reaction::Click: curClickName = std::move(name); break;
        case Reaction::Shake: curShakeName = std::move(name); break;
        case Reaction::Link:
            linkAnimName = std::move(name);
            linkCrossTime = crossTime;
            break;
    }
    randomOp = StartRoutine(Sequence());
}

// ---- reactions ----

void RandomAnimClip::Update() {
    // Only a click clip in progress blocks a tap, so a tap can cut short a shake or linked clip.
    if (!clickCollider || !cam || !curClickName.empty() || clickClipName.empty()) return;
    // Either the release of the mouse button or the start of any touch counts.
    bool tap = kiln::Input::GetMouseButtonUp(0);
    for (const kiln::Touch& touch : kiln::Input::touches())
        tap = tap || touch.phase == kiln::TouchPhase::Began;
    if (!tap) return;
    kiln::RaycastHit hit;
    const kiln::Ray ray = cam->ScreenPointToRay(kiln::Input::mousePosition());
    // The ray is tested against this object's collider alone.
    if (!clickCollider->Raycast(ray, hit, kiln::Physics::Infinity)) return;
    const std::string_view clip = Choose(clickClipName, clickClipWeight);
    // If Choose found no clip, the name is empty and React merely restarts the sequence with an
    // idle clip.
    React(Reaction::Click, std::string(clip), 0);
}

void RandomAnimClip::OnShake() {
    if (!curShakeName.empty() || shakeClipName.empty()) return;
    const std::string_view clip = Choose(shakeClipName, shakeClipWeight);
    React(Reaction::Shake, std::string(clip), 0);
}

void RandomAnimClip::OnTriggerAnim(std::string_view animName, float crossTime) {
    // There is no busy check here: a newer linked clip replaces whatever is playing.
    if (invalidLinkAnim.contains(animName) || !animCmp) return;
    React(Reaction::Link, std::string(animName), crossTime);
}

// ---- one clip, paused at random ----

void RandomAnimCtrl::Describe(kiln::TypeBuilder<RandomAnimCtrl>& type) {
    type.Field<&RandomAnimCtrl::animName>("animName")
        .Field<&RandomAnimCtrl::minRandomStopTime>("minRandomStopTime")
        .Field<&RandomAnimCtrl::maxRandomStopTime>("maxRandomStopTime");
}

void RandomAnimCtrl::Awake() {
    animCmp = kiln::Ref<kiln::Animation>(GetComponent<kiln::Animation>());
    AnimationState* state = animCmp && !animName.empty() ? animCmp->State(animName) : nullptr;
    if (!state) {
        SetEnabled(false);
        return;
    }
    animCmp->Stop();
    curState = kiln::Ref<AnimationState>(state);
    // Update notices the end when time() passes animLen, so the clip must not stop or wrap around
    // at its end.
    state->wrapMode = kiln::WrapMode::ClampForever;
    animCmp->wrapMode = kiln::WrapMode::ClampForever;
    animLen = state->length();
    // The clip starts stopped, with a first pause of up to 2 seconds that ignores the two
    // configured limits. With the varied speed, objects sharing a clip drift apart.
    curRandomStopTime = scene::RandomRange(0.0f, 2.0f);
    state->speed = scene::RandomRange(0.9f, 1.1f);
}

void RandomAnimCtrl::Update() {
    AnimationState* state = curState.Raw();
    if (!state || !animCmp) return;
    if (state->enabled() && state->time() > animLen) {
        // With limits of 1 and 3 seconds, a draw of 0.25 gives a pause of 1.5 seconds.
        curRandomStopTime =
            minRandomStopTime + (maxRandomStopTime - minRandomStopTime) * scene::RandomRange(0.0f, 1.0f);
        animCmp->Stop();
    }
    if (curRandomStopTime > 0) {
        curRandomStopTime -= kiln::Time::deltaTime();
        // True for one frame per pause: once below 0 the value is no longer counted down, until
        // the clip's end sets a new pause.
        if (curRandomStopTime < 0) {
            animCmp->Play(animName);
            state->speed = scene::RandomRange(0.9f, 1.1f);
        }
    }
}

}  // namespace hbr
