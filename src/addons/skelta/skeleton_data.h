#pragma once
// Skelta's skeleton data: bones, slots, skins of region attachments, events and animations, read from
// our JSON form (docs/skelta.md) against the atlases whose regions the attachments show. The data never
// changes once read; skeletons and animation states share it.
//
// Units are those of the skeleton file (pixels of the art, as a rule); angles are degrees,
// counter-clockwise; y is up.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/core/object.h"
#include "kiln/math/math.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"

namespace kiln {
class TypeInfo;
}

namespace hbr::addons::skelta {

/// A skeleton or atlas file that cannot be read; the text names the file and the place in it.
class SkeltaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A rectangle of an atlas page.
struct AtlasRegion {
    std::string name;
    int page = 0;
    kiln::Vector2 uvMin{0}, uvMax{1};  ///< Texture coordinates of the lower-left and upper-right corners.
    kiln::Vector2 size{0};             ///< Pixels.
};

/// Pictures that hold the attachments' regions: one texture and material per page.
class SkeltaAtlas : public kiln::Object {
public:
    struct Page {
        kiln::Ref<kiln::Texture2D> texture;
        kiln::Ref<kiln::Material> material;  ///< The page's own, or one of "Kiln/Sprite" over its texture.
    };

    /// Finds a texture or material by the path an atlas names, or null.
    using AssetLookup =
        std::function<kiln::Ref<kiln::Object>(std::string_view path, const kiln::TypeInfo& type)>;
    /// Reads an atlas file; textures and materials come by package path. Throws SkeltaError naming `file`.
    static kiln::Ref<SkeltaAtlas> Parse(std::string_view text, std::string_view file);
    /// The same, with textures and materials from `lookup` (an asset bundle's references).
    static kiln::Ref<SkeltaAtlas> Parse(std::string_view text, std::string_view file,
                                        const AssetLookup& lookup);
    /// An atlas of given pages and regions (each region's page indexes `pages`).
    SkeltaAtlas(std::vector<Page> pages, std::vector<AtlasRegion> regions);

    const std::vector<Page>& Pages() const { return pages; }
    const AtlasRegion* FindRegion(std::string_view name) const;

private:
    std::vector<Page> pages;
    std::vector<AtlasRegion> regions;
};

struct BoneData {
    std::string name;
    int parent = -1;  ///< Index of an earlier bone, or -1 for a root.
    kiln::Vector2 position{0};
    float angle = 0;
    kiln::Vector2 scale{1};
    float length = 0;
};

/// A textured quad fixed to a slot's bone.
struct RegionAttachment {
    std::string name;
    /// Where the picture is; an attachment whose atlas is gone is not drawn.
    kiln::Ref<SkeltaAtlas> atlas;
    int page = 0;
    kiln::Color color{1, 1, 1, 1};
    /// Corners in the bone's space: lower left, upper left, upper right, lower right.
    kiln::Vector2 corners[4];
    kiln::Vector2 uvs[4];
};

struct SlotData {
    std::string name;
    int bone = 0;
    kiln::Color color{1, 1, 1, 1};
    std::string attachment;  ///< Shown in the setup pose; empty for none.
};

/// Attachments by slot and name.
struct Skin {
    std::string name;
    struct Entry {
        int slot;
        RegionAttachment attachment;
    };
    std::vector<Entry> entries;
    const RegionAttachment* Find(int slot, std::string_view attachmentName) const;
};

struct EventData {
    std::string name;
    std::int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

/// One raised event: its data and the values of its key.
struct Event {
    const EventData* data = nullptr;
    float time = 0;
    std::int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

/// Keys of one value over time; between keys the value is linear unless the earlier key holds.
struct Key {
    float time = 0;
    float values[4] = {0, 0, 0, 0};
    bool stepped = false;
};

struct Timeline {
    enum class Kind { BoneAngle, BonePosition, BoneScale, SlotColor, SlotAttachment };
    Kind kind = Kind::BoneAngle;
    int target = 0;  ///< The bone's or the slot's index.
    std::vector<Key> keys;
    std::vector<std::optional<std::string>> attachmentNames;  ///< Per key, for SlotAttachment.
};

class Skeleton;

struct Animation {
    std::string name;
    float duration = 0;  ///< Seconds: the last key's time, or the file's "duration".
    std::vector<Timeline> timelines;
    std::vector<Event> events;  ///< In time order.

    /// Poses `skeleton` at `time` seconds, blending each keyed value `alpha` (0 to 1) of the way from
    /// where it stands. An attachment changes only from alpha 0.5.
    void Apply(Skeleton& skeleton, float time, float alpha) const;
};

class SkeletonData {
public:
    /// Reads a skeleton file whose attachments take their regions from `atlases`. Throws SkeltaError
    /// naming `file` and the place.
    static std::shared_ptr<const SkeletonData> Parse(std::string_view text, std::string_view file,
                                                     const std::vector<kiln::Ref<SkeltaAtlas>>& atlases);

    std::string name;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<Skin> skins;
    int defaultSkin = -1;  ///< Index in `skins`, or -1.
    std::vector<EventData> events;
    std::vector<Animation> animations;

    int FindBone(std::string_view boneName) const;
    int FindSlot(std::string_view slotName) const;
    const Skin* FindSkin(std::string_view skinName) const;
    const Skin* DefaultSkin() const { return defaultSkin >= 0 ? &skins[defaultSkin] : nullptr; }
    /// The first animation of that name, or null.
    const Animation* FindAnimation(std::string_view animationName) const;
    const EventData* FindEvent(std::string_view eventName) const;
};

}  // namespace hbr::addons::skelta
