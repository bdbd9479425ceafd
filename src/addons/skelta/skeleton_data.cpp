/*
 * Turns the JSON text of atlases and skeletons into checked, ready-to-use objects. Values are
 * checked through Reader, which throws at the first one that does not fit, so a caller gets a
 * finished object or an exception, never half of one. Atlases are read before skeletons, because
 * attachments take their picture rectangles from them. A skeleton is read in order of dependence:
 * bones, slots, skins, events, then animations. Each section looks up names in the earlier ones
 * and stores indices or pointers instead, so moving a section breaks those lookups.
 */
#include "addons/skelta/skeleton_data.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "kiln/core/type.h"
#include "kiln/render/assets.h"
#include "kiln/render/shader.h"
#include "kiln/render/texture.h"

namespace hbr::addons::skelta {
namespace {

using Json = nlohmann::json;

constexpr int maxDepth = 32;                ///< Our files nest five deep; deeper is not one of them.
constexpr std::size_t maxItems = 1u << 16;  ///< Bones, slots, keys... of one list.

/// Reads where a skeleton or atlas file goes wrong, as "file: place: what".
class Reader {
public:
    explicit Reader(std::string_view file) : file(file) {}

    // Never returns, so callers use a value straight after checking it. A full message reads like:
    // hero.json: bones[2].parent: no earlier bone is "arm". An empty place leaves out the middle
    // part.
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw SkeltaError(file + ": " + (where.empty() ? what : where + ": " + what));
    }

    Json Parse(std::string_view text) const {
        try {
            // The callback runs during the parse, so text nested too deep is stopped on the way
            // and not after a whole tree has been built. Returning true keeps each value.
            return Json::parse(text, [this](int depth, Json::parse_event_t, Json&) {
                if (depth > maxDepth) Fail("", "nested more than " + std::to_string(maxDepth) + " deep");
                return true;
            });
        } catch (const Json::exception& error) {
            // The parser's own error is turned into the same kind the other checks throw, with the
            // file's name in front.
            Fail("", std::string("not JSON: ") + error.what());
        }
    }

    // Hands back its own argument, so a check can wrap an expression. The reference is good only
    // as long as the parsed document.
    const Json& Object(const Json& value, const std::string& where) const {
        if (!value.is_object()) Fail(where, "an object is expected");
        return value;
    }
    const Json& List(const Json& value, const std::string& where) const {
        if (!value.is_array()) Fail(where, "a list is expected");
        if (value.size() > maxItems) Fail(where, "more than " + std::to_string(maxItems) + " entries");
        return value;
    }
    float Number(const Json& value, const std::string& where) const {
        if (!value.is_number()) Fail(where, "a number is expected");
        const double number = value.get<double>();
        // The bound of 1e9 also lies below 2^31, so the casts of event values to a 32-bit integer
        // further down cannot overflow.
        if (!std::isfinite(number) || std::abs(number) > 1e9) Fail(where, "the number is out of range");
        return static_cast<float>(number);
    }
    std::string Text(const Json& value, const std::string& where) const {
        if (!value.is_string()) Fail(where, "a text is expected");
        return value.get<std::string>();
    }
    /// The member `key` of an object, or null.
    static const Json* Member(const Json& object, const char* key) {
        // A member written as null counts as absent, so callers fall back to their default for it.
        auto found = object.find(key);
        return found == object.end() || found->is_null() ? nullptr : &*found;
    }
    float Number(const Json& object, const char* key, const std::string& where, float fallback) const {
        const Json* value = Member(object, key);
        // Only an absent member gets the fallback; one of the wrong type or out of range is an
        // error.
        return value ? Number(*value, where + "." + key) : fallback;
    }
    std::string Text(const Json& object, const char* key, const std::string& where) const {
        const Json* value = Member(object, key);
        // An absent text and an empty one both come back empty. A caller that has to tell them
        // apart asks Member first, as the event values do.
        return value ? Text(*value, where + "." + key) : std::string();
    }
    /// A list of exactly `count` numbers.
    void Numbers(const Json& value, const std::string& where, float* out, std::size_t count) const {
        // The count must match exactly because `out` is a fixed array of the caller's, sized for
        // that many.
        if (!value.is_array() || value.size() != count)
            Fail(where, "a list of " + std::to_string(count) + " numbers is expected");
        for (std::size_t i = 0; i < count; ++i)
            out[i] = Number(value[i], where + "[" + std::to_string(i) + "]");
    }
    kiln::Vector2 Pair(const Json& object, const char* key, const std::string& where,
                       kiln::Vector2 fallback) const {
        const Json* value = Member(object, key);
        if (!value) return fallback;
        float v[2];
        Numbers(*value, where + "." + key, v, 2);
        return {v[0], v[1]};
    }
    // Absent means opaque white. A colour that is given needs all four numbers, alpha included;
    // they are not held to 0..1.
    kiln::Color Colour(const Json& object, const char* key, const std::string& where) const {
        const Json* value = Member(object, key);
        if (!value) return {1, 1, 1, 1};
        float v[4];
        Numbers(*value, where + "." + key, v, 4);
        return {v[0], v[1], v[2], v[3]};
    }

    std::string file;
};

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

}  // namespace

// ---- atlases ----

SkeltaAtlas::SkeltaAtlas(std::vector<Page> pages, std::vector<AtlasRegion> regions)
    : pages(std::move(pages)), regions(std::move(regions)) {}

// Searches in the order the pages were read, so when two pages use the same region name the
// earlier page's is found.
const AtlasRegion* SkeltaAtlas::FindRegion(std::string_view name) const {
    for (const AtlasRegion& region : regions)
        if (region.name == name) return &region;
    return nullptr;
}

kiln::Ref<SkeltaAtlas> SkeltaAtlas::Parse(std::string_view text, std::string_view file) {
    return Parse(text, file, [](std::string_view path, const kiln::TypeInfo& type) {
        kiln::Ref<kiln::Object> asset = kiln::RenderAssets::Load(path);
        // An asset of another type becomes null, and the overload below then reports it at the
        // place that named it.
        return type.IsInstance(asset.Raw()) ? asset : kiln::Ref<kiln::Object>();
    });
}

kiln::Ref<SkeltaAtlas> SkeltaAtlas::Parse(std::string_view text, std::string_view file,
                                          const AssetLookup& lookup) {
    const Reader in(file);
    const Json json = in.Parse(text);
    in.Object(json, "");
    const Json* pageList = Reader::Member(json, "pages");
    if (!pageList) in.Fail("", "there are no \"pages\"");
    in.List(*pageList, "pages");
    std::vector<Page> pages;
    std::vector<AtlasRegion> regions;
    // Regions store `p` as their page number. Each pass adds exactly one page or throws, so that
    // number is also the page's index in the finished list.
    for (std::size_t p = 0; p < pageList->size(); ++p) {
        const std::string where = "pages[" + std::to_string(p) + "]";
        const Json& entry = in.Object((*pageList)[p], where);
        const std::string texturePath = in.Text(entry, "texture", where);
        if (texturePath.empty()) in.Fail(where, "the page names no \"texture\"");
        Page page;
        page.texture = lookup(texturePath, kiln::Types::Of<kiln::Texture2D>()).As<kiln::Texture2D>();
        if (!page.texture) in.Fail(where + ".texture", "no picture " + texturePath);
        if (const std::string materialPath = in.Text(entry, "material", where); !materialPath.empty()) {
            page.material = lookup(materialPath, kiln::Types::Of<kiln::Material>()).As<kiln::Material>();
            if (!page.material) in.Fail(where + ".material", "no material " + materialPath);
        } else {
            // A page that names no material gets a new one of its own on the built-in sprite
            // shader, named after the picture.
            kiln::Shader* shader = kiln::Shader::Find("Kiln/Sprite");
            if (!shader) in.Fail(where, "the built-in shader Kiln/Sprite is missing");
            page.material = kiln::New<kiln::Material>(shader);
            page.material->SetName(texturePath);
        }
        // Applies to a loaded material as well: its main texture is replaced by the page's
        // picture.
        page.material->SetMainTexture(page.texture.Get());
        const float width = static_cast<float>(page.texture->width());
        const float height = static_cast<float>(page.texture->height());
        const Json* regionList = Reader::Member(entry, "regions");
        if (!regionList) in.Fail(where, "the page has no \"regions\"");
        in.Object(*regionList, where + ".regions");
        for (const auto& [name, rectangle] : regionList->items()) {
            const std::string at = where + ".regions." + name;
            float r[4];
            in.Numbers(rectangle, at, r, 4);
            // Pixels from the picture's lower-left corner; the whole rectangle inside the picture.
            if (r[2] < 0 || r[3] < 0 || r[0] < 0 || r[1] < 0 || r[0] + r[2] > width || r[1] + r[3] > height)
                in.Fail(at, "the rectangle is not inside the " + std::to_string(static_cast<int>(width)) +
                                " x " + std::to_string(static_cast<int>(height)) + " picture");
            // Pixels become fractions of the picture. In a 256 x 128 picture, [64, 32, 64, 32]
            // gives corners (0.25, 0.25) and (0.5, 0.5), and the size stays 64 x 32 in pixels.
            regions.push_back({name,
                               static_cast<int>(p),
                               {r[0] / width, r[1] / height},
                               {(r[0] + r[2]) / width, (r[1] + r[3]) / height},
                               {r[2], r[3]}});
        }
        pages.push_back(std::move(page));
    }
    kiln::Ref<SkeltaAtlas> atlas = kiln::New<SkeltaAtlas>(std::move(pages), std::move(regions));
    atlas->SetName(std::string(file));
    return atlas;
}

// ---- skeleton data ----

const RegionAttachment* Skin::Find(int slot, std::string_view attachmentName) const {
    // Both slot and name have to match, since different slots may use the same attachment name for
    // different pictures.
    for (const Entry& entry : entries)
        if (entry.slot == slot && entry.attachment.name == attachmentName) return &entry.attachment;
    return nullptr;
}

int SkeletonData::FindBone(std::string_view boneName) const {
    // The index found here is also the bone's index in a posed Skeleton. Parse calls this on the
    // half-filled list, where it sees only the bones read so far.
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == boneName) return static_cast<int>(i);
    return -1;
}

int SkeletonData::FindSlot(std::string_view slotName) const {
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == slotName) return static_cast<int>(i);
    return -1;
}

const Skin* SkeletonData::FindSkin(std::string_view skinName) const {
    // The pointer leads into the list itself, so it holds only while no skin is added.
    for (const Skin& skin : skins)
        if (skin.name == skinName) return &skin;
    return nullptr;
}

const Animation* SkeletonData::FindAnimation(std::string_view animationName) const {
    for (const Animation& animation : animations)
        if (animation.name == animationName) return &animation;
    return nullptr;
}

const EventData* SkeletonData::FindEvent(std::string_view eventName) const {
    for (const EventData& event : events)
        if (event.name == eventName) return &event;
    return nullptr;
}

namespace {

// Builds one skin attachment: finds its region in the atlases, then works out the quad's four
// corners in the bone's space once, so that posing has only the bone's matrix left to apply.
RegionAttachment ReadAttachment(const Reader& in, const Json& entry, const std::string& where,
                                const std::string& name, const std::vector<kiln::Ref<SkeltaAtlas>>& atlases) {
    in.Object(entry, where);
    RegionAttachment attachment;
    attachment.name = name;
    std::string regionName = in.Text(entry, "region", where);
    // The region may be left out when it has the attachment's own name.
    if (regionName.empty()) regionName = name;
    const AtlasRegion* region = nullptr;
    // The first atlas with the region wins, and null atlases are passed over. The attachment keeps
    // a reference to that atlas, because its page number means something only there.
    for (const kiln::Ref<SkeltaAtlas>& atlas : atlases)
        if (atlas && (region = atlas->FindRegion(regionName))) {
            attachment.atlas = atlas;
            break;
        }
    if (!region) in.Fail(where, "no atlas has the region " + Quoted(regionName));
    attachment.page = region->page;
    attachment.color = in.Colour(entry, "color", where);
    // Without a size the quad takes the region's size in pixels, one unit to a pixel.
    const kiln::Vector2 size = in.Pair(entry, "size", where, region->size);
    const kiln::Vector2 position = in.Pair(entry, "position", where, {0, 0});
    const kiln::Vector2 scale = in.Pair(entry, "scale", where, {1, 1});
    const float angle = in.Number(entry, "angle", where, 0) * kiln::math::Deg2Rad;
    const float cosine = std::cos(angle), sine = std::sin(angle);
    // The quad centred on the attachment's position, turned and scaled with it.
    const kiln::Vector2 half = size * scale * 0.5f;
    // Corners run lower left, upper left, upper right, lower right. For size (20, 10), scale (2,
    // 1), angle 90 and position (5, 0), half is (20, 5), and the first corner (-20, -5) lands at
    // (10, -20).
    const kiln::Vector2 local[4] = {
        {-half.x, -half.y}, {-half.x, half.y}, {half.x, half.y}, {half.x, -half.y}};
    for (int i = 0; i < 4; ++i)
        attachment.corners[i] = {position.x + cosine * local[i].x - sine * local[i].y,
                                 position.y + sine * local[i].x + cosine * local[i].y};
    // The same order as the corners; changing one without the other would turn or mirror the
    // picture.
    attachment.uvs[0] = region->uvMin;
    attachment.uvs[1] = {region->uvMin.x, region->uvMax.y};
    attachment.uvs[2] = region->uvMax;
    attachment.uvs[3] = {region->uvMax.x, region->uvMin.y};
    return attachment;
}

/// A key: [time, value...] with `count` values, and "step" last for a value held until the next key.
Key ReadKey(const Reader& in, const Json& value, const std::string& where, std::size_t count) {
    in.List(value, where);
    // A text in last place is taken as the mark and counted apart from the numbers, so [0.5, 10,
    // 20, "step"] is a stepped key with two values.
    bool stepped = !value.empty() && value.back().is_string();
    if (stepped && value.back().get<std::string>() != "step") in.Fail(where, "the only key mark is \"step\"");
    // This also turns away an empty list, so value[0] below exists.
    if (value.size() != count + 1 + (stepped ? 1 : 0))
        in.Fail(where, "a key is [time" + std::string(count == 1 ? ", value" : ", values") + "] with " +
                           std::to_string(count) + (count == 1 ? " value" : " values"));
    Key key;
    key.time = in.Number(value[0], where + "[0]");
    if (key.time < 0) in.Fail(where + "[0]", "a time is not negative");
    for (std::size_t i = 0; i < count; ++i)
        key.values[i] = in.Number(value[i + 1], where + "[" + std::to_string(i + 1) + "]");
    key.stepped = stepped;
    return key;
}

void CheckOrder(const Reader& in, const Timeline& timeline, const std::string& where) {
    // KeyAt finds keys by binary search, which gives wrong answers on unordered ones. Equal times
    // are allowed and make the value jump at that moment.
    for (std::size_t i = 1; i < timeline.keys.size(); ++i)
        if (timeline.keys[i].time < timeline.keys[i - 1].time)
            in.Fail(where + "[" + std::to_string(i) + "]", "keys go in order of time");
}

Timeline ReadValues(const Reader& in, const Json& list, const std::string& where, Timeline::Kind kind,
                    int target, std::size_t count) {
    in.List(list, where);
    // Sampling reads a key without asking whether there is one, and the duration below takes the
    // last key, so an empty timeline must not get through.
    if (list.empty()) in.Fail(where, "a timeline has at least one key");
    Timeline timeline{kind, target, {}, {}};
    for (std::size_t i = 0; i < list.size(); ++i)
        timeline.keys.push_back(ReadKey(in, list[i], where + "[" + std::to_string(i) + "]", count));
    CheckOrder(in, timeline, where);
    return timeline;
}

// Reads one animation against data whose bones, slots and events are already complete. Names are
// resolved here, once, so that playing needs no lookups by name.
Animation ReadAnimation(const Reader& in, const SkeletonData& data, const Json& entry,
                        const std::string& where, const std::string& name) {
    in.Object(entry, where);
    Animation animation;
    animation.name = name;
    if (const Json* bones = Reader::Member(entry, "bones")) {
        in.Object(*bones, where + ".bones");
        for (const auto& [boneName, channels] : bones->items()) {
            const std::string at = where + ".bones." + boneName;
            const int bone = data.FindBone(boneName);
            if (bone < 0) in.Fail(at, "there is no bone " + Quoted(boneName));
            in.Object(channels, at);
            for (const auto& [channel, keys] : channels.items()) {
                // Each channel drives a field of its own, and an object holds a channel once, so
                // no two timelines of an animation write the same field. An unknown channel is an
                // error, so a misspelt one does not go unnoticed.
                if (channel == "angle")
                    animation.timelines.push_back(
                        ReadValues(in, keys, at + ".angle", Timeline::Kind::BoneAngle, bone, 1));
                else if (channel == "position")
                    animation.timelines.push_back(
                        ReadValues(in, keys, at + ".position", Timeline::Kind::BonePosition, bone, 2));
                else if (channel == "scale")
                    animation.timelines.push_back(
                        ReadValues(in, keys, at + ".scale", Timeline::Kind::BoneScale, bone, 2));
                else
                    in.Fail(at, "a bone is keyed by \"angle\", \"position\" or \"scale\", not " +
                                    Quoted(channel));
            }
        }
    }
    if (const Json* slots = Reader::Member(entry, "slots")) {
        in.Object(*slots, where + ".slots");
        for (const auto& [slotName, channels] : slots->items()) {
            const std::string at = where + ".slots." + slotName;
            const int slot = data.FindSlot(slotName);
            if (slot < 0) in.Fail(at, "there is no slot " + Quoted(slotName));
            in.Object(channels, at);
            for (const auto& [channel, keys] : channels.items()) {
                if (channel == "color") {
                    animation.timelines.push_back(
                        ReadValues(in, keys, at + ".color", Timeline::Kind::SlotColor, slot, 4));
                } else if (channel == "attachment") {
                    const std::string list = at + ".attachment";
                    in.List(keys, list);
                    if (keys.empty()) in.Fail(list, "a timeline has at least one key");
                    // Attachment names are not numbers, so ReadValues does not serve here. The
                    // keys carry only times, and attachmentNames runs beside them with the same
                    // index.
                    Timeline timeline{Timeline::Kind::SlotAttachment, slot, {}, {}};
                    for (std::size_t i = 0; i < keys.size(); ++i) {
                        const std::string key = list + "[" + std::to_string(i) + "]";
                        const Json& pair = keys[i];
                        // The shape is checked before either part is read. A null name is valid
                        // and means that the slot shows nothing from that time.
                        if (!pair.is_array() || pair.size() != 2 ||
                            !(pair[1].is_string() || pair[1].is_null()))
                            in.Fail(key, "an attachment key is [time, name or null]");
                        Key timed;
                        timed.time = in.Number(pair[0], key + "[0]");
                        if (timed.time < 0) in.Fail(key + "[0]", "a time is not negative");
                        timed.stepped = true;
                        timeline.keys.push_back(timed);
                        // One name is added for each key, null ones included; a skipped entry
                        // would shift every later name to the wrong time.
                        timeline.attachmentNames.push_back(
                            pair[1].is_null() ? std::nullopt : std::optional(pair[1].get<std::string>()));
                    }
                    CheckOrder(in, timeline, list);
                    animation.timelines.push_back(std::move(timeline));
                } else {
                    in.Fail(at, "a slot is keyed by \"color\" or \"attachment\", not " + Quoted(channel));
                }
            }
        }
    }
    if (const Json* events = Reader::Member(entry, "events")) {
        in.List(*events, where + ".events");
        for (std::size_t i = 0; i < events->size(); ++i) {
            const std::string at = where + ".events[" + std::to_string(i) + "]";
            const Json& key = (*events)[i];
            // Checks the length and the name; the time and the optional values are checked as they
            // are read.
            if (!key.is_array() || key.size() < 2 || key.size() > 3 || !key[1].is_string())
                in.Fail(at, "an event key is [time, name] or [time, name, {values}]");
            Event event;
            event.time = in.Number(key[0], at + "[0]");
            if (event.time < 0) in.Fail(at + "[0]", "a time is not negative");
            const std::string eventName = key[1].get<std::string>();
            // Points into the skeleton's event list. Parse fills that list before it reads any
            // animation, and adding to it later could move the events and leave this pointer
            // dangling.
            event.data = data.FindEvent(eventName);
            if (!event.data) in.Fail(at, "there is no event " + Quoted(eventName));
            // The event's own defaults come first, and a key then replaces just the values it
            // names: {"int": 3} leaves the float and the text alone.
            event.intValue = event.data->intValue;
            event.floatValue = event.data->floatValue;
            event.stringValue = event.data->stringValue;
            if (key.size() == 3) {
                const Json& values = in.Object(key[2], at + "[2]");
                // The number is read as a float and the cast drops its fraction, so 2.7 becomes 2.
                event.intValue = static_cast<std::int32_t>(
                    in.Number(values, "int", at, static_cast<float>(event.intValue)));
                event.floatValue = in.Number(values, "float", at, event.floatValue);
                // Asks for the member first, so that an empty text can replace a default while an
                // absent one keeps it.
                if (Reader::Member(values, "string")) event.stringValue = in.Text(values, "string", at);
            }
            animation.events.push_back(std::move(event));
        }
        // Events may be written in any order, unlike keys. The sort is stable, so events at the
        // same time are raised in the order of the file.
        std::stable_sort(animation.events.begin(), animation.events.end(),
                         [](const Event& a, const Event& b) { return a.time < b.time; });
    }
    float last = 0;
    // The last key is the latest one, since each timeline has been checked to be in order and not
    // empty.
    for (const Timeline& timeline : animation.timelines) last = std::max(last, timeline.keys.back().time);
    for (const Event& event : animation.events) last = std::max(last, event.time);
    // With a last key at 1 and an event at 1.2 the duration is 1.2. A file may give a longer one,
    // to hold the end before a loop, or a shorter one, which cuts off what comes after it.
    animation.duration = in.Number(entry, "duration", where, last);
    if (animation.duration < 0) in.Fail(where + ".duration", "a duration is not negative");
    return animation;
}

}  // namespace

std::shared_ptr<const SkeletonData> SkeletonData::Parse(std::string_view text, std::string_view file,
                                                        const std::vector<kiln::Ref<SkeltaAtlas>>& atlases) {
    const Reader in(file);
    const Json json = in.Parse(text);
    in.Object(json, "");
    auto data = std::make_shared<SkeletonData>();

    const Json* bones = Reader::Member(json, "bones");
    if (!bones) in.Fail("", "there are no \"bones\"");
    in.List(*bones, "bones");
    if (bones->empty()) in.Fail("bones", "a skeleton has at least one bone");
    for (std::size_t i = 0; i < bones->size(); ++i) {
        const std::string where = "bones[" + std::to_string(i) + "]";
        const Json& entry = in.Object((*bones)[i], where);
        BoneData bone;
        bone.name = in.Text(entry, "name", where);
        if (bone.name.empty()) in.Fail(where, "a bone has a \"name\"");
        // Names are how the rest of the file refers to bones, and the lookup stops at the first
        // match, so a second bone of that name could not be reached.
        if (data->FindBone(bone.name) >= 0) in.Fail(where, "a second bone " + Quoted(bone.name));
        if (const std::string parent = in.Text(entry, "parent", where); !parent.empty()) {
            // The bone itself is not in the list yet, so naming itself as parent fails as well.
            bone.parent = data->FindBone(parent);
            // Parents come first, so a pose is worked out in one pass and no loop can form.
            if (bone.parent < 0) in.Fail(where + ".parent", "no earlier bone is " + Quoted(parent));
        }
        bone.position = in.Pair(entry, "position", where, {0, 0});
        bone.angle = in.Number(entry, "angle", where, 0);
        bone.scale = in.Pair(entry, "scale", where, {1, 1});
        bone.length = in.Number(entry, "length", where, 0);
        data->bones.push_back(std::move(bone));
    }

    if (const Json* slots = Reader::Member(json, "slots")) {
        in.List(*slots, "slots");
        // The file's order is kept, because it is the order in which slots draw.
        for (std::size_t i = 0; i < slots->size(); ++i) {
            const std::string where = "slots[" + std::to_string(i) + "]";
            const Json& entry = in.Object((*slots)[i], where);
            SlotData slot;
            slot.name = in.Text(entry, "name", where);
            if (slot.name.empty()) in.Fail(where, "a slot has a \"name\"");
            if (data->FindSlot(slot.name) >= 0) in.Fail(where, "a second slot " + Quoted(slot.name));
            const std::string bone = in.Text(entry, "bone", where);
            // A slot that names no bone looks up an empty name. Bones have been checked to have
            // names, so that gives -1 and the error below.
            slot.bone = data->FindBone(bone);
            if (slot.bone < 0) in.Fail(where + ".bone", "there is no bone " + Quoted(bone));
            slot.color = in.Colour(entry, "color", where);
            // Only the name is stored, as the skins are not read yet. It is not checked against
            // them later either: a name that no skin has leaves the slot showing nothing.
            slot.attachment = in.Text(entry, "attachment", where);
            data->slots.push_back(std::move(slot));
        }
    }

    if (const Json* skins = Reader::Member(json, "skins")) {
        in.Object(*skins, "skins");
        for (const auto& [skinName, slotsOfSkin] : skins->items()) {
            const std::string where = "skins." + skinName;
            Skin skin;
            skin.name = skinName;
            in.Object(slotsOfSkin, where);
            for (const auto& [slotName, attachments] : slotsOfSkin.items()) {
                const std::string at = where + "." + slotName;
                // Entries of all slots go into one list per skin, each marked with its slot's
                // index, which is what Skin::Find compares.
                const int slot = data->FindSlot(slotName);
                if (slot < 0) in.Fail(at, "there is no slot " + Quoted(slotName));
                in.Object(attachments, at);
                for (const auto& [attachmentName, entry] : attachments.items())
                    skin.entries.push_back({slot, ReadAttachment(in, entry, at + "." + attachmentName,
                                                                 attachmentName, atlases)});
            }
            data->skins.push_back(std::move(skin));
        }
    }
    // A skin named here has to exist. Without this member a skin called "default" is used if there
    // is one, and otherwise defaultSkin keeps its initial value.
    if (const std::string name = in.Text(json, "defaultSkin", ""); !name.empty()) {
        const Skin* skin = data->FindSkin(name);
        if (!skin) in.Fail("defaultSkin", "there is no skin " + Quoted(name));
        // An index and not a pointer is stored: the distance of the found skin from the start of
        // the list. All skins are in by now.
        data->defaultSkin = static_cast<int>(skin - data->skins.data());
    } else if (data->FindSkin("default")) {
        data->defaultSkin = static_cast<int>(data->FindSkin("default") - data->skins.data());
    }

    if (const Json* events = Reader::Member(json, "events")) {
        in.Object(*events, "events");
        for (const auto& [eventName, values] : events->items()) {
            const std::string where = "events." + eventName;
            in.Object(values, where);
            // Values left out are 0, 0 and an empty text; they serve as defaults for each
            // animation key that raises the event.
            data->events.push_back({eventName, static_cast<std::int32_t>(in.Number(values, "int", where, 0)),
                                    in.Number(values, "float", where, 0), in.Text(values, "string", where)});
        }
    }

    // Comes last because the animations refer to bones, slots and events; from here on only the
    // animation list grows.
    if (const Json* animations = Reader::Member(json, "animations")) {
        in.Object(*animations, "animations");
        for (const auto& [animationName, entry] : animations->items())
            data->animations.push_back(
                ReadAnimation(in, *data, entry, "animations." + animationName, animationName));
    }
    // Handed out as const, so the indices and pointers set up above stay valid for the skeletons
    // and animation states that share the data.
    return data;
}

}  // namespace hbr::addons::skelta
