#pragma once
// Animation clips: named curves, each bound to a property of a transform below the animated object,
// with a length, a frame rate, a wrap mode and events.
//
// The JSON form ("*.anim.json" or any ".json"), written by hand:
//   { "name": "door_open",            (the file's name without its extensions when left out)
//     "frameRate": 30,                 (default 30)
//     "wrapMode": "loop",              ("default", "once", "clamp", "loop", "pingpong", "clampforever", or
//                                       the number 0, 1, 2, 4, 8)
//     "length": 2,                     (default: the time of the last key of any curve)
//     "curves": [
//       { "path": "Hinge/Door",        (relative to the animated object; "" or left out: the object itself)
//         "property": "localPosition.x",
//         "keys": [ [0, 0], [1, 2.5, 0, 0], { "time": 2, "value": 3, "in": 0, "out": 0 } ] },
//       { "path": "Lamp", "type": "Light", "property": "intensity", "keys": [[0, 1], [1, 0]] } ],
//     "events": [ { "time": 0.5, "function": "OnStep", "parameter": "left" } ] }
// A key is [time, value] or [time, value, inTangent, outTangent], or an object with "time", "value" and
// optional "in" and "out". A key without tangents gets the slopes of straight lines to its neighbours.
// "null" as a tangent makes a step. Transform properties are localPosition.{x,y,z},
// localScale.{x,y,z}, localEulerAngles.{x,y,z} (degrees) and localRotation.{x,y,z,w}; with "type" the
// property is a float field of that component type. An event's parameter is a text, a number (an integer
// when it has no fraction) or a boolean, and may be left out.
//
// glTF 2.0 files (".gltf", ".glb") give one clip per animation: each translation, rotation and scale
// channel becomes curves on the node's path below the scene's root nodes, turned into left-handed space
// (x mirrored). Weight channels are not read.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kiln/anim/curve.h"
#include "kiln/core/component.h"
#include "kiln/core/object.h"

namespace kiln {
namespace io {
class GltfDocument;
}

class TypeInfo;

/// A clip file that cannot be read; the text names the file.
class ClipFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What a curve drives.
enum class CurveProperty : std::uint8_t {
    PositionX,
    PositionY,
    PositionZ,
    ScaleX,
    ScaleY,
    ScaleZ,
    EulerX,
    EulerY,
    EulerZ,
    RotationX,
    RotationY,
    RotationZ,
    RotationW,
    ComponentFloat,  ///< A float field of a component (`componentType`, `field`).
};

struct ClipCurve {
    std::string path;  ///< Names from the animated object down; empty for the object itself.
    CurveProperty property = CurveProperty::PositionX;
    std::string componentType;  ///< For ComponentFloat.
    std::string field;          ///< For ComponentFloat.
    AnimationCurve curve;
};

/// Raised at `time` as a message to the components of the animated object.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    MessageValue parameter;
};

class AnimationClip : public Object {
public:
    /// Reads a clip from its JSON form; `file` names it in errors. Throws ClipFormatError.
    static Ref<AnimationClip> FromJson(std::string_view text, std::string_view file);
    /// Every animation of a glTF or GLB file, in the file's order. `readFile` reads files that the
    /// document names (buffers) by package path; none for a file that is not there. Throws ClipFormatError.
    using FileReader = std::function<std::optional<std::string>(std::string_view path)>;
    static std::vector<Ref<AnimationClip>> FromGltf(std::string_view data, std::string_view file,
                                                    const FileReader& readFile = {});
    /// The same from a document already read (a model whose meshes are read from it too).
    static std::vector<Ref<AnimationClip>> FromGltf(const io::GltfDocument& document);

    /// Seconds.
    float length() const { return lengthValue; }
    void SetLength(float seconds) { lengthValue = seconds; }
    float frameRate = 30;
    WrapMode wrapMode = WrapMode::Default;

    const std::vector<ClipCurve>& curves() const { return curveList; }
    /// Adds or replaces the curve of that path and property; the length grows to the curve's last key.
    void SetCurve(std::string path, CurveProperty property, AnimationCurve curve);
    void SetComponentCurve(std::string path, std::string componentType, std::string field,
                           AnimationCurve curve);

    /// Events in time order.
    const std::vector<AnimationEvent>& events() const { return eventList; }
    void AddEvent(AnimationEvent event);

    /// Bumped whenever curves change, so players bind them again.
    std::uint32_t Revision() const { return revision; }

private:
    float lengthValue = 0;
    std::vector<ClipCurve> curveList;
    std::vector<AnimationEvent> eventList;
    std::uint32_t revision = 0;
};

/// The clips named by path, read from a reader (the app package) until the resource manager takes over.
/// A path ending in ".gltf" or ".glb" gives the file's first animation.
class ClipAssets {
public:
    using Reader = std::function<std::optional<std::string>(std::string_view path)>;
    static void SetReader(Reader reader);
    /// The clip at `path`, read once and kept. Throws ClipFormatError for a missing or broken file.
    static Ref<AnimationClip> Load(std::string_view path);
    /// For Scenes::SetAssetResolver: the clip for { "asset": path } references to clips, null for
    /// other types.
    static Ref<Object> Resolve(std::string_view path, const TypeInfo& type);
};

}  // namespace kiln
