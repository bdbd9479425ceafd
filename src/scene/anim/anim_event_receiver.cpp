/*
 * Starts clips on an animation player and keeps the latest one in curInfo, which LateUpdate, the
 * getters and SetSpeed work on. Each play call finds the state, runs Prepare on it, sets the start
 * time and records the clip in curInfo; the player is told to start it unless that state is
 * already enabled and current. LateUpdate polls for the end and clears curState, or rewinds a
 * loop. The play calls need a player, so Awake must have found one or the template set it.
 */
#include "scene/anim/anim_event_receiver.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "kiln/anim/clip.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/sceno.h"
#include "res/res_mgr.h"
#include "services/events/event_center.h"
#include "services/unique_string.h"

namespace hbr {

using kiln::AnimationCullingType;
using kiln::AnimationState;
using kiln::WrapMode;

void AnimEventReceiver::Describe(kiln::TypeBuilder<AnimEventReceiver>& type) {
    type.Field<&AnimEventReceiver::animCmp>("animCmp")
        .Field<&AnimEventReceiver::ownerID>("ownerID")
        .Field<&AnimEventReceiver::_crossFadeTime>("_crossFadeTime")
        .Field<&AnimEventReceiver::cullType>("cullType")
        .Field<&AnimEventReceiver::mixingTransform>("mixingTransform")
        .Field<&AnimEventReceiver::animLayer>("animLayer")
        .Message<&AnimEventReceiver::OnClipEnd>("OnClipEnd")
        .Message<&AnimEventReceiver::OnClipEnd2>("OnClipEnd2")
        .Message<&AnimEventReceiver::AutoDeactiveParent>("AutoDeactiveParent");
}

std::string AnimEventReceiver::ScenoPath() const {
    std::string path;
    // Walks from the object up to the root, putting each name in front: "hand", then "arm.hand",
    // then "body.arm.hand".
    for (const kiln::Transform* at = &transform(); at; at = at->parent())
        path = path.empty() ? at->Name() : at->Name() + "." + path;
    return path;
}

// ---- set-up ----

void AnimEventReceiver::Awake() {
    if (!animCmp) animCmp = kiln::Ref<kiln::Animation>(GetComponent<kiln::Animation>());
    if (!animCmp) {
        kiln::debug::Log(fmt::format("Sceno[{}] not have Animation component", ScenoPath()), this);
        SetEnabled(false);
        return;
    }
    // The player's own mode replaces whatever cullType held before. It is read here, before a play
    // call can switch the player, because RestoreCulling later goes back to this value.
    cullType = animCmp->cullingType;
    // PlayAnim and PlayAnimReverse copy this mode to the states they start.
    animCmp->wrapMode = WrapMode::ClampForever;
}

void AnimEventReceiver::Init(std::int32_t owner, bool alwayseAnim) {
    ownerID = owner;
    // Changing cullType and not just the player makes the choice last: RestoreCulling returns to
    // it, and PlayAnim then skips its switch for spawn clips.
    if (alwayseAnim) cullType = AnimationCullingType::AlwaysAnimate;
    if (animCmp) {
        animCmp->cullingType = cullType;
        animCmp->wrapMode = WrapMode::ClampForever;
    }
}

void AnimEventReceiver::OnEnable() {
    // A looping clip whose state was disabled meanwhile goes on from the time it had; other clips
    // are left as they are.
    AnimationState* state = curInfo.curState.Raw();
    if (state && curInfo.isLoop && !state->enabled()) state->SetEnabled(true);
}

// Turns a failed lookup into an exception, so callers can use the reference at once. PlayAnimLoop
// and PlayAnimOnce let it through, PlayAnim wraps it with the object's path, and PlayAnimReverse
// logs it.
AnimationState& AnimEventReceiver::StateOf(std::string_view name) const {
    AnimationState* state = animCmp->State(name);
    if (!state) throw std::invalid_argument(fmt::format("the animation has no clip named \"{}\"", name));
    return *state;
}

void AnimEventReceiver::Prepare(AnimationState& state) {
    auto recorded = std::find_if(mixMsg.begin(), mixMsg.end(),
                                 [&](const auto& entry) { return entry.first.Raw() == &state; });
    // mixMsg remembers which node each state was last given, so the state is touched only when
    // that differs from mixingTransform. If the record says A and the field now says B, the record
    // becomes B, A is removed and B added; the next play with B changes nothing.
    kiln::Transform* before = recorded == mixMsg.end() ? nullptr : recorded->second.Raw();
    if (before != mixingTransform.Raw()) {
        if (recorded == mixMsg.end())
            mixMsg.emplace_back(kiln::Ref<AnimationState>(&state), mixingTransform);
        else
            recorded->second = mixingTransform;
        if (before) state.RemoveMixingTransform(*before);
        if (mixingTransform) state.AddMixingTransform(*mixingTransform, true);
    }
    // At 0 or below the state keeps its layer, including one given by an earlier play.
    if (animLayer > 0) state.layer = animLayer;
    state.SetWeight(1);
    // Callers that want another start time must set it after Prepare, or it is lost here.
    state.SetTime(0);
}

float AnimEventReceiver::TimeInStep(const AnimationState& next) const {
    const AnimationState* current = curInfo.curState.Raw();
    // With the current clip at 0.4 s, a different clip also starts at 0.4 s; the time is not
    // scaled to the new length. Call it before curInfo is rewritten, as it reads the clip being
    // replaced.
    return current && current != &next ? current->time() : 0;
}

// ---- playing ----

AnimationState& AnimEventReceiver::PlayAnim(std::string_view name, bool fadeIn, float time, float speed) {
    try {
        kiln::Animation& player = *animCmp;
        if (cullType == AnimationCullingType::BasedOnRenderers) {
            // The parts may stand anywhere in the name, so "gate_open" counts as a spawn clip too
            // because it contains "_op".
            const bool spawn =
                name.find("_op") != std::string_view::npos || name.find("_born") != std::string_view::npos;
            if (player.cullingType == cullType && spawn) {
                // Only the player is switched; cullType keeps the normal mode to go back to.
                player.cullingType = AnimationCullingType::AlwaysAnimate;
                cullingTypeDirty = true;
            } else if (cullingTypeDirty) {
                player.cullingType = cullType;
                cullingTypeDirty = false;
            }
        }
        player.SetEnabled(false);
        player.SetEnabled(true);

        AnimationState& state = StateOf(name);
        Prepare(state);
        const bool wasEnabled = state.enabled();
        state.SetTime(time);
        state.speed = speed;
        state.wrapMode = player.wrapMode;
        // Asking again for the clip that is already running does not restart the player: the state
        // just jumps to `time` with the new speed, without a fade. A clip that LateUpdate has
        // ended is no longer current, so it is started afresh.
        if (!wasEnabled || !IsCurrent(state)) {
            if (fadeIn) {
                state.SetEnabled(false);
                player.CrossFade(name, _crossFadeTime);
            } else {
                player.Play(name);
            }
        }
        // Written after the steps that can throw, so a failure leaves the old record. With both
        // flags false, LateUpdate reports the end as an event.
        curInfo = {std::string(name), speed, kiln::Ref<AnimationState>(&state), false, false};
        return state;
    } catch (const std::exception& error) {
        // Callers see a std::runtime_error whatever the cause, also for the std::invalid_argument
        // that StateOf throws.
        throw std::runtime_error(fmt::format("Sceno[{}] [{}] PlayAnim Failed{} {}", ScenoPath(), name,
                                             error.what(), kiln::StackText(std::source_location::current())));
    }
}

AnimationState* AnimEventReceiver::PlayAnimReverse(std::string_view name, bool /*fadeIn*/, float time,
                                                   float speed) {
    try {
        kiln::Animation& player = *animCmp;
        AnimationState& state = StateOf(name);
        const bool wasEnabled = state.enabled();
        // `speed` is given as a positive number: 1 becomes -1, and the negative sign is what keeps
        // LateUpdate from ending the clip.
        state.speed = -speed;
        state.wrapMode = player.wrapMode;
        Prepare(state);
        // Has to follow Prepare, which sets the time to 0. To run a 2 s clip backwards as a whole,
        // `time` must be 2.
        state.SetTime(time);
        if (!wasEnabled || !IsCurrent(state)) player.CrossFade(name, _crossFadeTime);
        curInfo = {std::string(name), -speed, kiln::Ref<AnimationState>(&state), false, false};
        return &state;
    } catch (const std::exception& error) {
        kiln::debug::Error(fmt::format("Sceno[{}] PlayAnimReverse Failed", ScenoPath()), this);
        kiln::debug::Error(error.what(), this);
        return nullptr;
    }
}

void AnimEventReceiver::PlayAnimLoop(std::string_view name, bool fadeIn) {
    kiln::Animation& player = *animCmp;
    AnimationState& state = StateOf(name);
    Prepare(state);
    const bool wasEnabled = state.enabled();
    state.SetTime(TimeInStep(state));
    if (!wasEnabled || !IsCurrent(state)) {
        if (fadeIn)
            player.CrossFade(name, _crossFadeTime);
        else
            player.Play(name);
    }
    // The fields are set one by one so that curSpeed stays as it was. The state's speed and wrap
    // mode are not changed either; the looping comes from LateUpdate setting the time back to 0.
    curInfo.curName = std::string(name);
    curInfo.curState = kiln::Ref<AnimationState>(&state);
    curInfo.isLoop = true;
    curInfo.autoStop = false;
}

void AnimEventReceiver::PlayAnimOnce(std::string_view name) {
    kiln::Animation& player = *animCmp;
    // Holds until the clip ends, when LateUpdate calls RestoreCulling to put cullType back.
    player.cullingType = AnimationCullingType::AlwaysAnimate;
    AnimationState& state = StateOf(name);
    Prepare(state);
    const bool wasEnabled = state.enabled();
    state.wrapMode = WrapMode::ClampForever;
    state.SetTime(TimeInStep(state));
    if (!wasEnabled || !IsCurrent(state)) player.Play(name);
    // autoStop is true here, so the end stops the player and queues no end event.
    curInfo = {std::string(name), 1, kiln::Ref<AnimationState>(&state), true, false};
}

// ---- the end of the current clip ----

void AnimEventReceiver::LateUpdate() {
    AnimationState* state = curInfo.curState.Raw();
    // A clip played backwards moves away from its end: started at its end, it would otherwise count as
    // ended after a first step shorter than the 0.01 s margin (120 frames a second, or a slow speed).
    if (!state || state->speed < 0) return;
    // Both limits must be met. For a 2 s clip the 0.01 s margin decides, at 1.99 s rather than
    // 1.98 s; for a 0.5 s clip the 0.99 share decides, at 0.495 s rather than 0.49 s. Written as
    // negated comparisons, they treat a NaN time as not ended.
    if (!(state->normalizedTime() > 0.99f) || !(state->length() - state->time() < 0.01f)) return;
    if (curInfo.autoStop) {
        if (animCmp) animCmp->Stop();
        curInfo.curState = nullptr;
    } else if (curInfo.isLoop) {
        state->SetTime(0);
    } else {
        if (ownerID != 0) EventCenter::AddAnimEndEvent(ownerID);
        // Dropping the state keeps the event from being queued again on the next frame.
        curInfo.curState = nullptr;
    }
    RestoreCulling();
}

void AnimEventReceiver::RestoreCulling() {
    if (animCmp && animCmp->cullingType != cullType) animCmp->cullingType = cullType;
}

void AnimEventReceiver::OnClipEnd2() {
    // Queues the event from inside the clip and leaves curInfo alone, so LateUpdate can still
    // queue its own when the clip runs out.
    if (ownerID != 0) EventCenter::AddAnimEndEvent(ownerID);
}

void AnimEventReceiver::AutoDeactiveParent() {
    if (kiln::Transform* parent = transform().parent()) parent->sceno().SetActive(false);
}

void AnimEventReceiver::OnDestroy() {
    if (animCmp) {
        animCmp->Stop();
        if (ownerID != 0) EventCenter::AddAnimDestroyEvent(ownerID);
    }
    // Gives back the one reference that AddOneClip kept for each clip in the list.
    for (const kiln::Ref<kiln::AnimationClip>& clip : addedClips) res::ResMgr::ReleaseAnimClip(clip);
    addedClips.clear();
}

// ---- mixing node ----

void AnimEventReceiver::SetMixingTransform(kiln::Transform* node) {
    mixingTransform = kiln::Ref<kiln::Transform>(node);
    AnimationState* state = curInfo.curState.Raw();
    // With null only the field changes: the current state keeps its node until Prepare removes it
    // on that clip's next play. Other states also get a new node when they are next played.
    if (!state || !node) return;
    // Added at once, so the running clip is restricted without being played again. The record
    // below tells Prepare that this state already has the node.
    state->AddMixingTransform(*node, true);
    auto recorded = std::find_if(mixMsg.begin(), mixMsg.end(),
                                 [&](const auto& entry) { return entry.first.Raw() == state; });
    if (recorded == mixMsg.end())
        mixMsg.emplace_back(kiln::Ref<AnimationState>(state), mixingTransform);
    else
        recorded->second = mixingTransform;
}

void AnimEventReceiver::ClearMixingTransform() {
    if (!mixingTransform) return;
    // Covers every state given a node, not just the current one. A record's node can be null,
    // since Prepare writes that when a clip is played after the mixing node was unset.
    for (auto& [state, node] : mixMsg)
        if (state && node) state->RemoveMixingTransform(*node);
    // Stale records would make Prepare remove the same nodes a second time.
    mixMsg.clear();
    mixingTransform = nullptr;
}

// ---- clips by path ----

void AnimEventReceiver::AddOneClip(std::string_view animPath, std::string_view animName) {
    kiln::Animation& player = *animCmp;
    // Checked before any loading. With an empty animName the clip's own name is not known yet, so
    // repeats are caught further down by comparing clips.
    if (!animName.empty() && player.GetClip(animName)) return;
    const std::string path = UniqueString::ToLower(animPath);
    kiln::Ref<kiln::AnimationClip> clip = res::ResMgr::GetAnimClip(path);
    if (!clip) {
        // Loads on the calling thread and then asks again, since the first request found nothing.
        res::ResMgr::LoadSync(path);
        clip = res::ResMgr::GetAnimClip(path);
    }
    if (!clip) return;
    // Each added clip holds one reference of the clip book until the receiver goes.
    if (std::find(addedClips.begin(), addedClips.end(), clip) != addedClips.end()) {
        // GetAnimClip took another reference for a clip already in the list; OnDestroy releases
        // each listed clip once, so the extra one is returned here.
        res::ResMgr::ReleaseAnimClip(clip);
        return;
    }
    player.AddClip(*clip, animName.empty() ? std::string_view(clip->Name()) : animName);
    addedClips.push_back(clip);
}

// ---- properties and small operations ----

float AnimEventReceiver::time() const {
    const AnimationState* state = curInfo.curState.Raw();
    return state ? state->time() : 0;
}
float AnimEventReceiver::normalizedTime() const {
    const AnimationState* state = curInfo.curState.Raw();
    // The fallback of 1 makes a clip that LateUpdate has just finished still read as complete.
    return state ? state->normalizedTime() : 1;
}
float AnimEventReceiver::length() const {
    const AnimationState* state = curInfo.curState.Raw();
    return state ? state->length() : 1;
}
float AnimEventReceiver::speed() const {
    const AnimationState* state = curInfo.curState.Raw();
    return state ? state->speed : 1;
}

void AnimEventReceiver::SetSpeed(float value) {
    AnimationState* state = curInfo.curState.Raw();
    if (!state) return;
    // A negative value also stops LateUpdate from looking for the clip's end. The next PlayAnim
    // replaces the speed.
    state->speed = value;
    curInfo.curSpeed = value;
}

std::int32_t AnimEventReceiver::wrapMode() const {
    return animCmp ? static_cast<std::int32_t>(animCmp->wrapMode) : 0;
}

void AnimEventReceiver::SetWrapMode(std::int32_t mode) {
    // The number is cast unchecked, so it must be a WrapMode value. Later PlayAnim and
    // PlayAnimReverse calls take it over from the player.
    animCmp->wrapMode = static_cast<WrapMode>(mode);
    if (AnimationState* state = curInfo.curState.Raw()) state->wrapMode = static_cast<WrapMode>(mode);
}

void AnimEventReceiver::SetCullType(std::int32_t type) {
    // Becomes the normal mode as well, the one RestoreCulling goes back to.
    cullType = static_cast<AnimationCullingType>(type);
    kiln::Animation& player = *animCmp;
    player.cullingType = cullType;
    player.SetEnabled(false);
    player.SetEnabled(true);
}

void AnimEventReceiver::StopAnim() {
    animCmp->Stop();
}

void AnimEventReceiver::StopAnimByName(std::string_view name) {
    kiln::Animation& player = *animCmp;
    player.Stop(name);
    // A disabled state makes the play calls start the clip again even if curInfo still names it as
    // current.
    if (AnimationState* state = player.State(name)) state->SetEnabled(false);
}

void AnimEventReceiver::Rewind() {
    animCmp->Rewind();
}

}  // namespace hbr
