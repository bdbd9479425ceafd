/*
 * Builds animation clips from JSON text and keeps the loaded ones by path. ClipAssets::Load asks
 * the installed reader for a file's data, hands it to the glTF or JSON parser by the path's ending
 * and stores the finished clip, so a later Load of the same path finds it. The JSON parser checks
 * each value as it reads and adds curves and events through the same methods other code can call,
 * which keep the clip's length and event order right. Bad input ends in a ClipFormatError that
 * starts with the file's name, and a clip that failed is not stored.
 */
#include "kiln/anim/clip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "kiln/core/process_state.h"
#include "kiln/core/type.h"

namespace kiln {

void AnimationClip::SetCurve(std::string path, CurveProperty property, AnimationCurve curve) {
    // The length only grows here: replacing a 3 second curve with a 1 second one leaves it at 3.
    // The end time is read before the curve is moved away below.
    lengthValue = std::max(lengthValue, curve.EndTime());
    // Animation states hold indices into the curve list next to the revision they were bound at,
    // so each change to the curves has to move this number.
    ++revision;
    // Path and property identify a transform curve, and a match is replaced in place, which keeps
    // the other curves' indices. Component curves are left out because they also need type and
    // field to be told apart.
    for (ClipCurve& known : curveList)
        if (known.property == property && property != CurveProperty::ComponentFloat && known.path == path) {
            known.curve = std::move(curve);
            return;
        }
    curveList.push_back({std::move(path), property, {}, {}, std::move(curve)});
}

void AnimationClip::SetComponentCurve(std::string path, std::string componentType, std::string field,
                                      AnimationCurve curve) {
    lengthValue = std::max(lengthValue, curve.EndTime());
    ++revision;
    // One component type can have several animated fields on the same path, so all three texts
    // must match before a curve is replaced.
    for (ClipCurve& known : curveList)
        if (known.property == CurveProperty::ComponentFloat && known.path == path &&
            known.componentType == componentType && known.field == field) {
            known.curve = std::move(curve);
            return;
        }
    curveList.push_back({std::move(path), CurveProperty::ComponentFloat, std::move(componentType),
                         std::move(field), std::move(curve)});
}

void AnimationClip::AddEvent(AnimationEvent event) {
    // The list stays sorted by time, which this search relies on. An event goes after those of
    // equal time, so events at 0.5 keep the order in which they were added.
    auto at = std::upper_bound(eventList.begin(), eventList.end(), event.time,
                               [](float time, const AnimationEvent& e) { return time < e.time; });
    eventList.insert(at, std::move(event));
}

// ---- the JSON form ----

namespace {

using Json = nlohmann::json;

// Never returns, so callers go straight on to use the value they have just checked.
[[noreturn]] void Fail(std::string_view file, const std::string& what) {
    throw ClipFormatError(std::string(file) + ": " + what);
}

// Cuts at the first dot after the last slash: "anim/run.fast.json" gives "run".
std::string StemOf(std::string_view file) {
    std::string_view name =
        file.substr(file.find_last_of('/') == std::string_view::npos ? 0 : file.find_last_of('/') + 1);
    if (auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

WrapMode ReadWrapMode(const Json& value, std::string_view file) {
    // Only whole numbers count: 2 is Loop, but 2.0 is stored as a floating value and ends in Fail,
    // as do unlisted numbers and names. Names are matched in lower case only.
    if (value.is_number_integer()) {
        switch (value.get<int>()) {
            case 0: return WrapMode::Default;
            case 1: return WrapMode::Once;
            case 2: return WrapMode::Loop;
            case 4: return WrapMode::PingPong;
            case 8: return WrapMode::ClampForever;
            default: break;
        }
    } else if (value.is_string()) {
        static const std::pair<const char*, WrapMode> names[] = {
            {"default", WrapMode::Default},   {"once", WrapMode::Once},
            {"clamp", WrapMode::Clamp},       {"loop", WrapMode::Loop},
            {"pingpong", WrapMode::PingPong}, {"clampforever", WrapMode::ClampForever}};
        for (const auto& [name, mode] : names)
            if (value.get_ref<const std::string&>() == name) return mode;
    }
    Fail(file, "\"wrapMode\" is not a wrap mode: " + value.dump());
}

struct PropertyName {
    const char* name;
    CurveProperty property;
};
// Spelling and case must match exactly. These names are used only for curves without a "type";
// with one, the property is taken as a component's field.
constexpr PropertyName propertyNames[] = {
    {"localPosition.x", CurveProperty::PositionX}, {"localPosition.y", CurveProperty::PositionY},
    {"localPosition.z", CurveProperty::PositionZ}, {"localScale.x", CurveProperty::ScaleX},
    {"localScale.y", CurveProperty::ScaleY},       {"localScale.z", CurveProperty::ScaleZ},
    {"localEulerAngles.x", CurveProperty::EulerX}, {"localEulerAngles.y", CurveProperty::EulerY},
    {"localEulerAngles.z", CurveProperty::EulerZ}, {"localRotation.x", CurveProperty::RotationX},
    {"localRotation.y", CurveProperty::RotationY}, {"localRotation.z", CurveProperty::RotationZ},
    {"localRotation.w", CurveProperty::RotationW},
};

float Number(const Json& value, std::string_view file, const std::string& where) {
    if (!value.is_number()) Fail(file, where + " is not a number");
    const float number = value.get<float>();
    // Tested after narrowing to float, since a number such as 1e39 is finite as a double but not
    // as a float.
    if (!std::isfinite(number)) Fail(file, where + " is not finite");
    return number;
}

/// A tangent: a number, or null for a step.
float Tangent(const Json& value, std::string_view file, const std::string& where) {
    // Infinity marks a step. It comes only from null, because Number refuses values that are not
    // finite.
    if (value.is_null()) return std::numeric_limits<float>::infinity();
    return Number(value, file, where);
}

AnimationCurve ReadKeys(const Json& keys, std::string_view file, const std::string& where) {
    if (!keys.is_array() || keys.empty()) Fail(file, where + ": \"keys\" must be a list of keys");
    std::vector<Keyframe> list;
    // Runs parallel to `list`, one entry per key, so that the second pass fills in only the
    // tangents the file left out.
    std::vector<std::uint8_t> given;  // Whether the key set its own tangents.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Json& key = keys[i];
        const std::string at = where + " key " + std::to_string(i);
        Keyframe frame;
        bool tangents = false;
        if (key.is_array()) {
            if (key.size() != 2 && key.size() != 4)
                Fail(file, at + " must be [time, value] or [time, value, in, out]");
            frame.time = Number(key[0], file, at + " time");
            frame.value = Number(key[1], file, at + " value");
            if (key.size() == 4) {
                frame.inTangent = Tangent(key[2], file, at + " in tangent");
                frame.outTangent = Tangent(key[3], file, at + " out tangent");
                tangents = true;
            }
        } else if (key.is_object() && key.contains("time") && key.contains("value")) {
            frame.time = Number(key["time"], file, at + " time");
            frame.value = Number(key["value"], file, at + " value");
            if (key.contains("in") || key.contains("out")) {
                // One tangent alone is refused, because `given` covers a key's two tangents
                // together. A null still counts as given.
                if (!key.contains("in") || !key.contains("out"))
                    Fail(file, at + " needs both \"in\" and \"out\"");
                frame.inTangent = Tangent(key["in"], file, at + " in tangent");
                frame.outTangent = Tangent(key["out"], file, at + " out tangent");
                tangents = true;
            }
        } else {
            Fail(file, at + " is not a key");
        }
        if (frame.time < 0) Fail(file, at + " has a negative time");
        // Strictly rising times also keep the slope divisions below from dividing by zero.
        if (!list.empty() && frame.time <= list.back().time)
            Fail(file, at + " is not later than the key before");
        list.push_back(frame);
        given.push_back(tangents);
    }
    // Keys without tangents lie on straight lines to their neighbours.
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Keys (0, 0), (2, 4), (3, 4) get in and out tangents of 2 and 2, then 2 and 0, then 0 and
        // 0. The end keys have one neighbour and copy its slope to their outer side; a single key
        // has none and keeps the out tangent Keyframe starts with, on both sides.
        if (given[i]) continue;
        if (i > 0)
            list[i].inTangent = (list[i].value - list[i - 1].value) / (list[i].time - list[i - 1].time);
        if (i + 1 < list.size())
            list[i].outTangent = (list[i + 1].value - list[i].value) / (list[i + 1].time - list[i].time);
        if (i == 0) list[i].inTangent = list[i].outTangent;
        if (i + 1 == list.size()) list[i].outTangent = list[i].inTangent;
    }
    return AnimationCurve(std::move(list));
}

MessageValue ReadParameter(const Json& value, std::string_view file, const std::string& where) {
    if (value.is_null()) return std::monostate{};
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_string()) return value.get<std::string>();
    // Integers are tested before numbers in general, since is_number is true for them too: 2
    // arrives as an int, 2.0 as a float.
    if (value.is_number_integer()) {
        // Read as 64 bits first, so that 3000000000 is refused instead of being cut to a wrong
        // 32-bit value.
        const auto number = value.get<std::int64_t>();
        if (number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::int32_t>::max())
            Fail(file, where + " parameter is out of range");
        return static_cast<std::int32_t>(number);
    }
    if (value.is_number()) return Number(value, file, where + " parameter");
    Fail(file, where + " parameter must be a text, a number or a boolean");
}

std::string Text(const Json& object, const char* key, std::string_view file, const std::string& where,
                 bool required) {
    auto found = object.find(key);
    // Null counts as missing. An empty text passes even when `required` is set, so a caller that
    // cannot use one has to test for it.
    if (found == object.end() || found->is_null()) {
        if (required) Fail(file, where + " has no \"" + key + "\"");
        return {};
    }
    if (!found->is_string()) Fail(file, where + " \"" + key + "\" is not a text");
    return found->get<std::string>();
}

}  // namespace

Ref<AnimationClip> AnimationClip::FromJson(std::string_view text, std::string_view file) {
    Json document;
    try {
        // Parse errors are turned into ClipFormatError, so callers have one exception type to
        // handle for bad text.
        document = Json::parse(text);
    } catch (const Json::exception& error) {
        Fail(file, std::string("not JSON: ") + error.what());
    }
    if (!document.is_object()) Fail(file, "a clip is a JSON object");
    Ref<AnimationClip> clip = New<AnimationClip>();
    const std::string name = Text(document, "name", file, "the clip", false);
    clip->SetName(name.empty() ? StemOf(file) : name);
    if (auto rate = document.find("frameRate"); rate != document.end()) {
        clip->frameRate = Number(*rate, file, "\"frameRate\"");
        if (!(clip->frameRate > 0)) Fail(file, "\"frameRate\" must be above 0");
    }
    if (auto mode = document.find("wrapMode"); mode != document.end())
        clip->wrapMode = ReadWrapMode(*mode, file);

    if (auto curves = document.find("curves"); curves != document.end()) {
        if (!curves->is_array()) Fail(file, "\"curves\" must be a list");
        for (std::size_t i = 0; i < curves->size(); ++i) {
            const Json& entry = (*curves)[i];
            const std::string where = "curve " + std::to_string(i);
            if (!entry.is_object()) Fail(file, where + " is not an object");
            std::string path = Text(entry, "path", file, where, false);
            const std::string property = Text(entry, "property", file, where, true);
            const std::string type = Text(entry, "type", file, where, false);
            auto keys = entry.find("keys");
            if (keys == entry.end()) Fail(file, where + " has no \"keys\"");
            AnimationCurve curve = ReadKeys(*keys, file, where);
            // With a type the property is passed on as the field's name without a check against
            // the table, so a misspelt field is not reported here.
            if (!type.empty()) {
                clip->SetComponentCurve(std::move(path), type, property, std::move(curve));
                continue;
            }
            auto known = std::find_if(std::begin(propertyNames), std::end(propertyNames),
                                      [&](const PropertyName& p) { return property == p.name; });
            if (known == std::end(propertyNames))
                Fail(file, where + ": \"" + property +
                               "\" is no transform property (give \"type\" for a component)");
            clip->SetCurve(std::move(path), known->property, std::move(curve));
        }
    }
    // Read after the curves because SetCurve raises the length: a stated length then wins either
    // way, so curves ending at 2 seconds with "length" 1.5 give 1.5.
    if (auto length = document.find("length"); length != document.end()) {
        clip->lengthValue = Number(*length, file, "\"length\"");
        if (clip->lengthValue < 0) Fail(file, "\"length\" is negative");
    }
    if (auto events = document.find("events"); events != document.end()) {
        if (!events->is_array()) Fail(file, "\"events\" must be a list");
        for (std::size_t i = 0; i < events->size(); ++i) {
            const Json& entry = (*events)[i];
            const std::string where = "event " + std::to_string(i);
            if (!entry.is_object() || !entry.contains("time")) Fail(file, where + " needs a \"time\"");
            AnimationEvent event;
            event.time = Number(entry["time"], file, where + " time");
            event.functionName = Text(entry, "function", file, where, true);
            if (event.functionName.empty()) Fail(file, where + " has an empty \"function\"");
            // A missing parameter leaves the one a new AnimationEvent starts with.
            if (auto parameter = entry.find("parameter"); parameter != entry.end())
                event.parameter = ReadParameter(*parameter, file, where);
            clip->AddEvent(std::move(event));
        }
    }
    return clip;
}

// ---- the assets ----

namespace {

struct ClipStore {
    ClipAssets::Reader reader;
    // The transparent comparison lets find take a string_view without building a string.
    std::map<std::string, Ref<AnimationClip>, std::less<>> loaded;
};

bool EndsWith(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) return false;
    // Only `text` is lowered, so `end` must be given in lower case; "Run.GLB" then matches ".glb".
    // The cast keeps negative char values away from tolower, which does not accept them.
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
            return false;
    return true;
}

}  // namespace

void ClipAssets::SetReader(Reader reader) {
    // Clips already loaded stay in the store, so a new reader is asked only for paths not found
    // there.
    ProcessState<ClipStore>::Get().reader = std::move(reader);
}

Ref<AnimationClip> ClipAssets::Load(std::string_view path) {
    ClipStore& store = ProcessState<ClipStore>::Get();
    // Paths are compared as spelled, so two spellings of one file are loaded twice. An entry whose
    // Ref tests as null is loaded again.
    if (auto known = store.loaded.find(path); known != store.loaded.end() && known->second)
        return known->second;
    // No reader set is treated like a file that was not found.
    std::optional<std::string> data = store.reader ? store.reader(path) : std::nullopt;
    if (!data) throw ClipFormatError(std::string(path) + ": no such clip");
    Ref<AnimationClip> clip;
    if (EndsWith(path, ".gltf") || EndsWith(path, ".glb")) {
        auto clips = AnimationClip::FromGltf(*data, path, store.reader);
        if (clips.empty()) throw ClipFormatError(std::string(path) + ": the file holds no animation");
        // Only the first animation of a glTF file can be had by path; the others are dropped here.
        clip = clips.front();
    } else {
        clip = AnimationClip::FromJson(*data, path);
    }
    // Reached only when parsing succeeded, so a failed path is tried afresh next time. Plain
    // insert would keep an old null entry, hence insert_or_assign.
    store.loaded.insert_or_assign(std::string(path), clip);
    return clip;
}

Ref<Object> ClipAssets::Resolve(std::string_view path, const TypeInfo& type) {
    // Null means the requested type is not a clip type. A clip that cannot be loaded throws from
    // Load instead.
    if (!type.IsA(Types::Of<AnimationClip>())) return nullptr;
    return Load(path);
}

}  // namespace kiln
