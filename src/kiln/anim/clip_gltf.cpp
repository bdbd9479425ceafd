// Clips from the node animations of glTF 2.0 files.

#include <cmath>
#include <cstring>
#include <limits>

#include <tiny_gltf.h>

#include "kiln/anim/clip.h"
#include "kiln/io/gltf.h"

namespace kiln {
namespace {

// Puts the file's name in front, so callers pass only what is wrong.
[[noreturn]] void Fail(std::string_view file, const std::string& what) {
    throw ClipFormatError(std::string(file) + ": " + what);
}

/// Names from a root node down to `node`, joined by "/", below the scene's root: the animated object
/// stands for the glTF scene, so a root node's path is its own name.
std::string NodePath(const tinygltf::Model& model, const std::vector<int>& parents, int node) {
    // Built from the node upwards, so each parent's name goes in front: a node "Door" under the
    // root "Hinge" gives "Hinge/Door".
    std::string path;
    for (int at = node, depth = 0; at >= 0; at = parents[static_cast<std::size_t>(at)], ++depth) {
        if (depth > static_cast<int>(parents.size())) break;  // A cycle; refused before this.
        const std::string& name = model.nodes[static_cast<std::size_t>(at)].name;
        path = path.empty() ? name : name + "/" + path;
    }
    return path;
}

// Adds to the caller's vector instead of returning one, so that when something throws half way,
// FromGltf still holds the clips made so far and can destroy them.
void ClipsOf(const io::GltfDocument& document, std::vector<Ref<AnimationClip>>& clips) {
    const tinygltf::Model& model = document.Model();
    const std::vector<int>& parents = document.Parents();
    const std::string& file = document.File();
    for (std::size_t a = 0; a < model.animations.size(); ++a) {
        const tinygltf::Animation& animation = model.animations[a];
        Ref<AnimationClip> clip = clips.emplace_back(New<AnimationClip>());
        clip->SetName(animation.name.empty() ? "animation" + std::to_string(a) : animation.name);
        for (const tinygltf::AnimationChannel& channel : animation.channels) {
            // Node and sampler are checked before the target path is looked at, so a weights
            // channel with a bad index also refuses the whole file.
            if (channel.target_node < 0 ||
                static_cast<std::size_t>(channel.target_node) >= model.nodes.size())
                Fail(file, "a channel of \"" + clip->Name() + "\" targets no node");
            if (channel.sampler < 0 || static_cast<std::size_t>(channel.sampler) >= animation.samplers.size())
                Fail(file, "a channel of \"" + clip->Name() + "\" has no sampler");
            int width = 0;
            CurveProperty first{};
            if (channel.target_path == "translation")
                width = 3, first = CurveProperty::PositionX;
            else if (channel.target_path == "scale")
                width = 3, first = CurveProperty::ScaleX;
            else if (channel.target_path == "rotation")
                width = 4, first = CurveProperty::RotationX;
            else
                continue;  // Morph weights drive no transform.
            const tinygltf::AnimationSampler& sampler =
                animation.samplers[static_cast<std::size_t>(channel.sampler)];
            const std::vector<float> times = document.Floats(sampler.input, 1);
            const std::vector<float> values = document.Floats(sampler.output, width);
            // Whatever is neither CUBICSPLINE nor STEP is treated as linear.
            const bool cubic = sampler.interpolation == "CUBICSPLINE";
            const bool step = sampler.interpolation == "STEP";
            const std::size_t per = cubic ? 3 : 1;  // In-tangent, value, out-tangent for each key.
            // Keeps `at` below inside `values`: a cubic rotation with 2 keys needs 2 * 3 * 4 = 24
            // floats.
            if (times.empty() || values.size() != times.size() * per * static_cast<std::size_t>(width))
                Fail(file, "a sampler of \"" + clip->Name() + "\" has mismatched inputs and outputs");
            // Times must rise strictly, since the linear slopes divide by the gap between
            // neighbours. The negated test also refuses a NaN next to another key. Once the times
            // rise, only the first has to be tested for being negative.
            for (std::size_t k = 1; k < times.size(); ++k)
                if (!(times[k] > times[k - 1]))
                    Fail(file, "a sampler of \"" + clip->Name() + "\" has times out of order");
            if (times.front() < 0) Fail(file, "a sampler of \"" + clip->Name() + "\" has a negative time");

            const std::string path = NodePath(model, parents, channel.target_node);
            // One curve for each component. The w of a rotation and all three parts of a scale
            // keep their sign.
            for (int c = 0; c < width; ++c) {
                // Left-handed: x mirrored, so positions negate x and rotations negate y and z.
                const float sign = (width == 3 && c == 0 && first == CurveProperty::PositionX) ||
                                           (width == 4 && (c == 1 || c == 2))
                                       ? -1.0f
                                       : 1.0f;
                // Reads one float of the flat array, mirrored where needed; tangents pass through
                // here too, so they change sign with their values. For a cubic rotation, the
                // out-tangent (part 2) of key 1 for y (c = 1) is at (1 * 3 + 2) * 4 + 1 = 21.
                auto at = [&](std::size_t key, std::size_t part) {
                    return sign * values[(key * per + part) * static_cast<std::size_t>(width) +
                                         static_cast<std::size_t>(c)];
                };
                std::vector<Keyframe> keys(times.size());
                for (std::size_t k = 0; k < times.size(); ++k) {
                    Keyframe& key = keys[k];
                    key.time = times[k];
                    key.value = at(k, cubic ? 1 : 0);
                    if (cubic) {
                        key.inTangent = at(k, 0);
                        key.outTangent = at(k, 2);
                    } else if (step) {
                        // With these, Evaluate returns the earlier key's value for the whole
                        // segment.
                        key.inTangent = key.outTangent = std::numeric_limits<float>::infinity();
                    }
                }
                if (!cubic && !step)
                    for (std::size_t k = 0; k + 1 < keys.size(); ++k) {
                        // The same slope at both ends makes the Hermite segment a straight line:
                        // from 0 at 1 s to 3 at 2.5 s it is 3 / 1.5 = 2. The first key's
                        // in-tangent and the last key's out-tangent stay 0.
                        const float slope =
                            (keys[k + 1].value - keys[k].value) / (keys[k + 1].time - keys[k].time);
                        keys[k].outTangent = keys[k + 1].inTangent = slope;
                    }
                // Relies on the order of CurveProperty, where the components of one kind follow
                // each other: RotationX plus 3 is RotationW. Reordering the enum would bind curves
                // to the wrong properties.
                clip->SetCurve(path, static_cast<CurveProperty>(static_cast<int>(first) + c),
                               AnimationCurve(std::move(keys)));
            }
        }
    }
}

}  // namespace

std::vector<Ref<AnimationClip>> AnimationClip::FromGltf(std::string_view data, std::string_view file,
                                                        const FileReader& readFile) {
    std::shared_ptr<const io::GltfDocument> document;
    try {
        document = io::GltfDocument::Read(data, file, readFile);
    } catch (const io::GltfError& error) {
        // Callers are promised ClipFormatError, so the reader's own error type is replaced and its
        // text kept.
        throw ClipFormatError(error.what());
    }
    return FromGltf(*document);
}

std::vector<Ref<AnimationClip>> AnimationClip::FromGltf(const io::GltfDocument& document) {
    std::vector<Ref<AnimationClip>> clips;
    try {
        ClipsOf(document, clips);
        return clips;
    } catch (const std::exception& error) {
        // The clips made before the fault go with it.
        for (const Ref<AnimationClip>& clip : clips) DestroyImmediate(clip);
        // A GltfError from reading the samplers is converted as above; anything else, such as the
        // ClipFormatError from Fail, goes on with its type unchanged.
        if (dynamic_cast<const io::GltfError*>(&error)) throw ClipFormatError(error.what());
        throw;
    }
}

}  // namespace kiln
