#pragma once
// A posed skeleton, and the animation state that plays animations on it by name.
//
// A skeleton keeps each bone's local transform and works out its transform in the skeleton's space
// (UpdateWorldTransform); each slot shows one attachment of the skin (looked up in the skeleton's skin,
// then in the data's default skin) in its colour. Slots draw in the data's order.
//
// The animation state plays one animation per track, lower tracks first. Setting an animation on a busy
// track cross-fades from the one playing over `defaultMix` seconds; queued animations follow when the one
// before has played once (plus a delay). Events and completions are raised from Update.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "addons/skelta/skeleton_data.h"

namespace hbr::addons::skelta {

struct Bone {
    const BoneData* data = nullptr;
    int parent = -1;
    kiln::Vector2 position{0};
    float angle = 0;
    kiln::Vector2 scale{1};
    /// The bone in the skeleton's space: x' = a x + b y + worldX, y' = c x + d y + worldY.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    kiln::Vector2 LocalToWorld(kiln::Vector2 local) const {
        return {a * local.x + b * local.y + worldX, c * local.x + d * local.y + worldY};
    }
};

struct Slot {
    const SlotData* data = nullptr;
    int bone = 0;
    kiln::Color color{1, 1, 1, 1};
    const RegionAttachment* attachment = nullptr;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& Data() const { return *data; }
    std::vector<Bone>& Bones() { return bones; }
    const std::vector<Bone>& Bones() const { return bones; }
    std::vector<Slot>& Slots() { return slots; }
    const std::vector<Slot>& Slots() const { return slots; }
    Bone* FindBone(std::string_view name);

    const Skin* skin() const { return currentSkin; }
    /// Changes the skin; slots showing an attachment of the old one show the new one's of that name.
    /// False (and no change) for an unknown name.
    bool SetSkin(std::string_view skinName);
    void SetSkin(const Skin* value);
    /// The attachment of that name for a slot: the skin's, else the default skin's; null when neither.
    const RegionAttachment* GetAttachment(int slot, std::string_view attachmentName) const;

    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    void UpdateWorldTransform();

    /// Where the whole skeleton stands and how it is scaled, in its object's space.
    kiln::Vector2 position{0};
    kiln::Vector2 scale{1};
    kiln::Color color{1, 1, 1, 1};
    /// Seconds the skeleton has been advanced.
    float time = 0;
    void Update(float delta);

private:
    std::shared_ptr<const SkeletonData> data;
    std::vector<Bone> bones;
    std::vector<Slot> slots;
    const Skin* currentSkin = nullptr;
};

class AnimationState;

/// An animation playing, or waiting, on a track.
struct TrackEntry {
    const Animation* animation = nullptr;
    bool loop = false;
    float time = 0;       ///< Seconds played, not wrapped.
    float lastTime = -1;  ///< Before the last update; -1 before the first, so events at 0 are raised.
    float delay = 0;      ///< For a queued entry: seconds after the one before it has played once.
    float timeScale = 1;
    float mixDuration = 0;  ///< Seconds of cross-fade from the entry it replaced.
    float mixTime = 0;
    std::unique_ptr<TrackEntry> mixingFrom;

    /// The time within the animation: wrapped when looping, else held at the end.
    float AnimationTime() const;
};

class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);

    /// Seconds of cross-fade when an animation replaces another on a track.
    float defaultMix = 0;
    float timeScale = 1;

    /// Plays an animation on a track now; null (and no change) for an unknown name or a track outside
    /// 0..15.
    TrackEntry* SetAnimation(int track, std::string_view animationName, bool loop);
    /// Plays it after what the track has queued, `delay` seconds after that has played once; at once on
    /// an empty track.
    TrackEntry* AddAnimation(int track, std::string_view animationName, bool loop, float delay);
    TrackEntry* GetCurrent(int track);
    void ClearTrack(int track);

    /// Advances every track by `delta` seconds (a value that is not a finite number counts as 0),
    /// raising events and completions.
    void Update(float delta);
    /// Poses the skeleton: each track's animation over what the tracks below it left.
    void Apply(Skeleton& skeleton) const;

    std::function<void(const TrackEntry&, const Event&)> onEvent;
    std::function<void(const TrackEntry&)> onComplete;

private:
    struct Track {
        std::unique_ptr<TrackEntry> current;
        std::vector<std::unique_ptr<TrackEntry>> queue;
    };
    TrackEntry* Start(int track, std::unique_ptr<TrackEntry> entry);
    void RaiseEvents(const TrackEntry& entry);
    static void ApplyEntry(const TrackEntry& entry, Skeleton& skeleton, float alpha);

    std::shared_ptr<const SkeletonData> data;
    std::vector<Track> tracks;
};

}  // namespace hbr::addons::skelta
