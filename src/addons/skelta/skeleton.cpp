/*
 * Poses a skeleton's bones and slots and plays keyed animations onto them. AnimationState::Update
 * moves each track's clock and raises events, AnimationState::Apply writes the sampled values into
 * local bone transforms and slots, and Skeleton::UpdateWorldTransform turns the local transforms
 * into matrices. None of the three calls the next, so matrices stay as they were until
 * UpdateWorldTransform runs after an Apply. Bones, slots and track entries hold raw pointers into
 * the shared skeleton data, which Skeleton and AnimationState each keep alive.
 */
#include "addons/skelta/skeleton.h"

#include <algorithm>
#include <cmath>

namespace hbr::addons::skelta {

// ---- skeleton ----

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> source) : data(std::move(source)) {
    // Bones and slots keep the index they have in the data, which is what parent numbers, slot
    // bones and timeline targets rely on.
    bones.resize(data->bones.size());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        bones[i].data = &data->bones[i];
        bones[i].parent = data->bones[i].parent;
    }
    slots.resize(data->slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        slots[i].data = &data->slots[i];
        slots[i].bone = data->slots[i].bone;
    }
    // The matrices are worked out from the local values, so the setup pose has to be in place
    // first.
    SetToSetupPose();
    UpdateWorldTransform();
}

Bone* Skeleton::FindBone(std::string_view name) {
    const int index = data->FindBone(name);
    return index >= 0 ? &bones[static_cast<std::size_t>(index)] : nullptr;
}

bool Skeleton::SetSkin(std::string_view skinName) {
    const Skin* found = data->FindSkin(skinName);
    if (!found) return false;
    SetSkin(found);
    return true;
}

void Skeleton::SetSkin(const Skin* value) {
    if (value == currentSkin) return;
    currentSkin = value;
    // What each slot shows keeps its name in the new skin; a slot showing nothing shows its setup one.
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = slots[i];
        const std::string& name = slot.attachment ? slot.attachment->name : slot.data->attachment;
        // When neither the new skin nor the default one has the name, the slot is left showing
        // nothing.
        if (!name.empty()) slot.attachment = GetAttachment(static_cast<int>(i), name);
    }
}

const RegionAttachment* Skeleton::GetAttachment(int slot, std::string_view attachmentName) const {
    if (attachmentName.empty()) return nullptr;
    if (currentSkin)
        if (const RegionAttachment* found = currentSkin->Find(slot, attachmentName)) return found;
    if (const Skin* fallback = data->DefaultSkin()) return fallback->Find(slot, attachmentName);
    return nullptr;
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone& bone : bones) {
        bone.position = bone.data->position;
        bone.angle = bone.data->angle;
        bone.scale = bone.data->scale;
    }
}

void Skeleton::SetSlotsToSetupPose() {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        slots[i].color = slots[i].data->color;
        // The data holds only a name, so the setup attachment depends on the skin in use at this
        // moment.
        slots[i].attachment = GetAttachment(static_cast<int>(i), slots[i].data->attachment);
    }
}

void Skeleton::UpdateWorldTransform() {
    // One pass is enough because a parent stands before its children in the list; a child met
    // first would use its parent's old matrix.
    for (Bone& bone : bones) {
        const float radians = bone.angle * kiln::math::Deg2Rad;
        const float cosine = std::cos(radians), sine = std::sin(radians);
        // The local matrix scales first, then turns. At angle 90 with scale (2, 1) it is la 0, lb
        // -1, lc 2, ld 0: the bone's x axis points up at twice its length.
        const float la = cosine * bone.scale.x, lb = -sine * bone.scale.y;
        const float lc = sine * bone.scale.x, ld = cosine * bone.scale.y;
        if (bone.parent < 0) {
            // A root stands where the skeleton stands, scaled with it.
            bone.a = la * scale.x;
            bone.b = lb * scale.x;
            bone.c = lc * scale.y;
            bone.d = ld * scale.y;
            // With position.x 10 on the bone, scale.x -1 and position.x 5 on the skeleton, worldX
            // is -5, so a negative scale mirrors the whole figure.
            bone.worldX = bone.position.x * scale.x + position.x;
            bone.worldY = bone.position.y * scale.y + position.y;
            continue;
        }
        const Bone& parent = bones[static_cast<std::size_t>(bone.parent)];
        // The skeleton's own scale and position reach a child through its root's matrix, so they
        // are not applied again here.
        bone.a = parent.a * la + parent.b * lc;
        bone.b = parent.a * lb + parent.b * ld;
        bone.c = parent.c * la + parent.d * lc;
        bone.d = parent.c * lb + parent.d * ld;
        const kiln::Vector2 at = parent.LocalToWorld(bone.position);
        bone.worldX = at.x;
        bone.worldY = at.y;
    }
}

void Skeleton::Update(float delta) {
    // One NaN added to the sum would stay in it for good.
    if (std::isfinite(delta)) time += delta;
}

// ---- animations ----

namespace {

/// The index of the last key at or before `time` (0 when all are after it).
std::size_t KeyAt(const std::vector<Key>& keys, float time) {
    // The search needs keys in order of time. Of keys sharing a time the last wins: with keys at
    // 0, 1 and 1, time 1 gives index 2, which lets a value jump.
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const Key& key) { return t < key.time; });
    return after == keys.begin() ? 0 : static_cast<std::size_t>(after - keys.begin()) - 1;
}

/// The keyed values at `time`.
void Sample(const std::vector<Key>& keys, float time, float* out, int count) {
    const std::size_t i = KeyAt(keys, time);
    const Key& key = keys[i];
    // The value is held on the last key, on a stepped key, and before the first key, where KeyAt
    // has answered 0.
    if (i + 1 >= keys.size() || key.stepped || time <= key.time) {
        std::copy_n(key.values, count, out);
        return;
    }
    const Key& next = keys[i + 1];
    const float span = next.time - key.time;
    const float t = span > 0 ? std::clamp((time - key.time) / span, 0.0f, 1.0f) : 1.0f;
    // From 10 at 0 s to 30 at 2 s, time 0.5 gives t 0.25 and the value 15.
    for (int v = 0; v < count; ++v) out[v] = key.values[v] + (next.values[v] - key.values[v]) * t;
}

/// The turn from `from` to `to` the short way round, in -180..180.
float ShortTurn(float from, float to) {
    // From 350 to 10 the difference is -340, which becomes a turn of 20 instead of nearly a full
    // circle back.
    float turn = std::fmod(to - from, 360.0f);
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    return turn;
}

}  // namespace

void Animation::Apply(Skeleton& skeleton, float time, float alpha) const {
    // Written as a negation so that a NaN weight is turned away too.
    if (!(alpha > 0)) return;
    alpha = std::min(alpha, 1.0f);
    std::vector<Bone>& bones = skeleton.Bones();
    std::vector<Slot>& slots = skeleton.Slots();
    // Targets index straight into the skeleton's lists with no check, so the skeleton must be
    // built from the same data as the animation.
    for (const Timeline& timeline : timelines) {
        float v[4];
        switch (timeline.kind) {
            case Timeline::Kind::BoneAngle: {
                Bone& bone = bones[static_cast<std::size_t>(timeline.target)];
                Sample(timeline.keys, time, v, 1);
                // At full weight the keyed angle is written as it is. In a blend, half way from
                // 350 to 10 gives 360, not 180.
                bone.angle = alpha >= 1 ? v[0] : bone.angle + ShortTurn(bone.angle, v[0]) * alpha;
                break;
            }
            case Timeline::Kind::BonePosition: {
                Bone& bone = bones[static_cast<std::size_t>(timeline.target)];
                Sample(timeline.keys, time, v, 2);
                bone.position += (kiln::Vector2(v[0], v[1]) - bone.position) * alpha;
                break;
            }
            case Timeline::Kind::BoneScale: {
                Bone& bone = bones[static_cast<std::size_t>(timeline.target)];
                Sample(timeline.keys, time, v, 2);
                bone.scale += (kiln::Vector2(v[0], v[1]) - bone.scale) * alpha;
                break;
            }
            case Timeline::Kind::SlotColor: {
                Slot& slot = slots[static_cast<std::size_t>(timeline.target)];
                Sample(timeline.keys, time, v, 4);
                slot.color = kiln::math::Lerp(slot.color, kiln::Color{v[0], v[1], v[2], v[3]}, alpha);
                break;
            }
            case Timeline::Kind::SlotAttachment: {
                // An attachment cannot be blended, so it switches once the incoming animation has
                // half the weight.
                if (alpha < 0.5f) break;
                const std::optional<std::string>& name = timeline.attachmentNames[KeyAt(timeline.keys, time)];
                // Before its first key an attachment timeline leaves the slot alone, whereas the
                // other kinds already give their first key's value. A key without a name empties
                // the slot.
                if (time < timeline.keys.front().time) break;
                Slot& slot = slots[static_cast<std::size_t>(timeline.target)];
                slot.attachment = name ? skeleton.GetAttachment(timeline.target, *name) : nullptr;
                break;
            }
        }
    }
}

// ---- animation state ----

namespace {
constexpr int maxTracks = 16;
/// Loops raised at most in one update: an update far longer than a short animation raises the events of
/// its last loops, not thousands.
constexpr int maxLoopsAnUpdate = 4;
}  // namespace

float TrackEntry::AnimationTime() const {
    const float duration = animation ? animation->duration : 0;
    // Returning here also keeps a zero duration out of fmod, which would give NaN. For a duration
    // of 2, time 5 reads as 1 when looping and 2 when not.
    if (duration <= 0) return 0;
    if (loop) return std::fmod(time, duration);
    return std::min(time, duration);
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> source) : data(std::move(source)) {}

// Puts an entry on a track at once, for both SetAnimation and AddAnimation and for queued entries
// whose turn has come. The track owns the entry; the returned pointer only borrows it.
TrackEntry* AnimationState::Start(int track, std::unique_ptr<TrackEntry> entry) {
    if (tracks.size() <= static_cast<std::size_t>(track)) tracks.resize(static_cast<std::size_t>(track) + 1);
    Track& slot = tracks[static_cast<std::size_t>(track)];
    if (slot.current) {
        entry->mixDuration = std::isfinite(defaultMix) ? std::max(defaultMix, 0.0f) : 0;
        // A cross-fade interrupted by another fades from what the first showed; older ones are dropped.
        slot.current->mixingFrom.reset();
        // Without a fade the old entry is not kept, and the assignment below destroys it.
        if (entry->mixDuration > 0) entry->mixingFrom = std::move(slot.current);
    }
    slot.current = std::move(entry);
    return slot.current.get();
}

TrackEntry* AnimationState::SetAnimation(int track, std::string_view animationName, bool loop) {
    const Animation* animation = data->FindAnimation(animationName);
    if (!animation || track < 0 || track >= maxTracks) return nullptr;
    // Clearing destroys the waiting entries, so pointers AddAnimation gave out for them no longer
    // hold.
    if (tracks.size() > static_cast<std::size_t>(track))
        tracks[static_cast<std::size_t>(track)].queue.clear();
    auto entry = std::make_unique<TrackEntry>();
    entry->animation = animation;
    entry->loop = loop;
    return Start(track, std::move(entry));
}

TrackEntry* AnimationState::AddAnimation(int track, std::string_view animationName, bool loop, float delay) {
    const Animation* animation = data->FindAnimation(animationName);
    if (!animation || track < 0 || track >= maxTracks) return nullptr;
    auto entry = std::make_unique<TrackEntry>();
    entry->animation = animation;
    entry->loop = loop;
    entry->delay = std::isfinite(delay) ? std::max(delay, 0.0f) : 0;
    if (tracks.size() <= static_cast<std::size_t>(track)) tracks.resize(static_cast<std::size_t>(track) + 1);
    Track& slot = tracks[static_cast<std::size_t>(track)];
    // With nothing playing there is nothing to wait for, and the delay has no effect.
    if (!slot.current) return Start(track, std::move(entry));
    slot.queue.push_back(std::move(entry));
    return slot.queue.back().get();
}

TrackEntry* AnimationState::GetCurrent(int track) {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks.size()) return nullptr;
    return tracks[static_cast<std::size_t>(track)].current.get();
}

void AnimationState::ClearTrack(int track) {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks.size()) return;
    // Drops the current entry, its fade and the queue. The skeleton keeps the pose last applied to
    // it.
    tracks[static_cast<std::size_t>(track)] = {};
}

// Raises what was passed between lastTime and time. Each stretch leaves out its start and takes in
// its end, so an event on the border of two updates is raised once. Looping with duration 1, going
// from 0.5 to 1.2 raises (0.5, 1], then the completion, then [0, 0.2].
void AnimationState::RaiseEvents(const TrackEntry& entry) {
    const Animation& animation = *entry.animation;
    const float duration = animation.duration;
    const float from = entry.lastTime, to = entry.time;
    // Raises what lies in (start, end] of the animation's own time; [0, end] on the first update.
    const auto raise = [&](float start, float end, bool inclusiveStart) {
        if (!onEvent) return;
        for (const Event& event : animation.events)
            if ((event.time > start || (inclusiveStart && event.time >= start)) && event.time <= end)
                onEvent(entry, event);
    };
    if (!entry.loop || duration <= 0) {
        const float end = std::min(to, duration);
        if (from < 0)
            raise(0, end, true);
        else if (from < duration)
            raise(from, end, false);
        // True only in the update that crosses the end, so a held animation completes once.
        if (from < duration && to >= duration && onComplete) onComplete(entry);
        return;
    }
    const auto loops = [duration](float t) { return static_cast<long long>(std::floor(t / duration)); };
    const long long first = from < 0 ? 0 : loops(from), last = loops(to);
    // Going from loop 0 to loop 100 starts at 96: four loops that complete and the one still
    // running.
    const long long skip = std::max(first, last - maxLoopsAnUpdate);
    for (long long loop = skip; loop <= last; ++loop) {
        const float base = static_cast<float>(loop) * duration;
        const bool firstPass = loop == first;
        const float start = firstPass && from >= 0 ? from - base : 0;
        const float end = loop == last ? to - base : duration;
        // A loop entered during this update starts at 0 inclusive, so an event keyed at 0 is
        // raised on every lap and not just the first.
        raise(start, end, !firstPass || from < 0);
        if (loop < last && onComplete) onComplete(entry);
    }
}

void AnimationState::Update(float delta) {
    if (!std::isfinite(delta)) delta = 0;
    delta *= std::isfinite(timeScale) ? timeScale : 0;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        Track& track = tracks[t];
        TrackEntry* entry = track.current.get();
        if (!entry) continue;
        const float step = delta * (std::isfinite(entry->timeScale) ? entry->timeScale : 0);
        entry->time += step;
        if (entry->mixingFrom) {
            entry->mixTime += step;
            entry->mixingFrom->time += step;
            // Once the fade is over the old entry goes, and Apply then gives the new one full
            // weight.
            if (entry->mixTime >= entry->mixDuration) entry->mixingFrom.reset();
        }
        RaiseEvents(*entry);
        // Set after RaiseEvents, which needs the old value as the start of the stretch.
        entry->lastTime = entry->time;
        // A queued animation follows once this one has played once, and its delay has passed.
        if (!track.queue.empty() && entry->animation &&
            entry->time >= entry->animation->duration + track.queue.front()->delay) {
            // Time is not wrapped, so a looping entry gives way too: with duration 2 and delay 0.5
            // the next one starts from 2.5 on. Its own events wait for the next Update.
            std::unique_ptr<TrackEntry> next = std::move(track.queue.front());
            track.queue.erase(track.queue.begin());
            Start(static_cast<int>(t), std::move(next));
        }
    }
}

void AnimationState::ApplyEntry(const TrackEntry& entry, Skeleton& skeleton, float alpha) {
    if (entry.animation) entry.animation->Apply(skeleton, entry.AnimationTime(), alpha);
}

void AnimationState::Apply(Skeleton& skeleton) const {
    for (const Track& track : tracks) {
        const TrackEntry* entry = track.current.get();
        if (!entry) continue;
        float alpha = 1;
        if (entry->mixingFrom) {
            // The outgoing animation is laid down in full and the new one blended over it, so
            // values only the old one keys stay at full strength until the fade ends.
            ApplyEntry(*entry->mixingFrom, skeleton, 1);
            alpha = entry->mixDuration > 0 ? std::clamp(entry->mixTime / entry->mixDuration, 0.0f, 1.0f) : 1;
        }
        ApplyEntry(*entry, skeleton, alpha);
    }
}

}  // namespace hbr::addons::skelta
