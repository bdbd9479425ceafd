// Clips from the node animations of glTF 2.0 files.

#include <cmath>
#include <cstring>
#include <limits>

#include <tiny_gltf.h>

#include "kiln/anim/clip.h"
#include "kiln/io/package.h"

namespace kiln {
namespace {

[[noreturn]] void Fail(std::string_view file, const std::string& what) {
    throw ClipFormatError(std::string(file) + ": " + what);
}

/// Files named by the document come only through the reader, by package path; nothing else is touched.
struct Files {
    const AnimationClip::FileReader* read;
};

bool FileExists(const std::string& path, void* user) {
    const auto* files = static_cast<Files*>(user);
    try {
        return *files->read && (*files->read)(io::NormalPackagePath(path)).has_value();
    } catch (const std::exception&) {
        return false;
    }
}
std::string ExpandFilePath(const std::string& path, void*) {
    return path;
}
bool ReadWholeFile(std::vector<unsigned char>* out, std::string* error, const std::string& path, void* user) {
    const auto* files = static_cast<Files*>(user);
    try {
        std::optional<std::string> data =
            *files->read ? (*files->read)(io::NormalPackagePath(path)) : std::nullopt;
        if (!data) {
            if (error) *error += "no file " + path + "\n";
            return false;
        }
        out->assign(data->begin(), data->end());
        return true;
    } catch (const std::exception& failure) {
        if (error) *error += path + ": " + failure.what() + "\n";
        return false;
    }
}
bool WriteWholeFile(std::string* error, const std::string&, const std::vector<unsigned char>&, void*) {
    if (error) *error += "writing is not allowed\n";
    return false;
}
/// Pictures are no part of a clip: they are left undecoded.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    return true;
}

/// The floats of an accessor, `width` to an element; checked against its buffer.
std::vector<float> ReadFloats(const tinygltf::Model& model, int index, int width, std::string_view file) {
    if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size())
        Fail(file, "an accessor is missing");
    const tinygltf::Accessor& accessor = model.accessors[static_cast<std::size_t>(index)];
    const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
    if (components != width) Fail(file, "accessor " + std::to_string(index) + " has the wrong element type");
    if (accessor.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
        Fail(file, "accessor " + std::to_string(index) + " is not of floats");
    if (accessor.sparse.isSparse) Fail(file, "sparse accessors are not read");
    if (accessor.bufferView < 0 || static_cast<std::size_t>(accessor.bufferView) >= model.bufferViews.size())
        Fail(file, "accessor " + std::to_string(index) + " has no buffer view");
    const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size())
        Fail(file, "a buffer view has no buffer");
    const std::vector<unsigned char>& buffer = model.buffers[static_cast<std::size_t>(view.buffer)].data;
    const std::size_t element = sizeof(float) * static_cast<std::size_t>(width);
    const std::size_t stride = view.byteStride ? view.byteStride : element;
    const std::size_t count = accessor.count;
    const std::size_t start = view.byteOffset + accessor.byteOffset;
    if (stride < element || view.byteOffset > buffer.size() ||
        view.byteLength > buffer.size() - view.byteOffset || accessor.byteOffset > view.byteLength ||
        (count > 0 && (count - 1 > (view.byteLength - accessor.byteOffset - element) / stride ||
                       view.byteLength - accessor.byteOffset < element)))
        Fail(file, "accessor " + std::to_string(index) + " reaches past its buffer");
    std::vector<float> values(count * static_cast<std::size_t>(width));
    for (std::size_t i = 0; i < count; ++i)
        std::memcpy(&values[i * static_cast<std::size_t>(width)], buffer.data() + start + i * stride,
                    element);
    for (float value : values)
        if (!std::isfinite(value))
            Fail(file, "accessor " + std::to_string(index) + " holds a number that is not finite");
    return values;
}

/// Names from a root node down to `node`, joined by "/", below the scene's root: the animated object
/// stands for the glTF scene, so a root node's path is its own name.
std::string NodePath(const tinygltf::Model& model, const std::vector<int>& parents, int node) {
    std::string path;
    for (int at = node, depth = 0; at >= 0; at = parents[static_cast<std::size_t>(at)], ++depth) {
        if (depth > static_cast<int>(parents.size())) break;  // A cycle; refused before this.
        const std::string& name = model.nodes[static_cast<std::size_t>(at)].name;
        path = path.empty() ? name : name + "/" + path;
    }
    return path;
}

}  // namespace

std::vector<Ref<AnimationClip>> AnimationClip::FromGltf(std::string_view data, std::string_view file,
                                                        const FileReader& readFile) {
    tinygltf::TinyGLTF loader;
    Files files{&readFile};
    loader.SetFsCallbacks({&FileExists, &ExpandFilePath, &ReadWholeFile, &WriteWholeFile, &files});
    loader.SetImageLoader(&SkipImage, nullptr);
    tinygltf::Model model;
    std::string error, warning;
    const std::string fileName(file);
    const std::string folder =
        fileName.find('/') == std::string::npos ? "" : fileName.substr(0, fileName.rfind('/'));
    const bool binary = data.size() >= 4 && data.substr(0, 4) == "glTF";
    const bool read = binary
                          ? loader.LoadBinaryFromMemory(&model, &error, &warning,
                                                        reinterpret_cast<const unsigned char*>(data.data()),
                                                        static_cast<unsigned int>(data.size()), folder)
                          : loader.LoadASCIIFromString(&model, &error, &warning, data.data(),
                                                       static_cast<unsigned int>(data.size()), folder);
    if (!read) Fail(file, "not a glTF file: " + (error.empty() ? std::string("unreadable") : error));

    // Each node's parent, for the paths; a node with two parents or a cycle is refused.
    std::vector<int> parents(model.nodes.size(), -1);
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        for (int child : model.nodes[i].children) {
            if (child < 0 || static_cast<std::size_t>(child) >= model.nodes.size() ||
                parents[static_cast<std::size_t>(child)] != -1 || static_cast<std::size_t>(child) == i)
                Fail(file, "node " + std::to_string(i) + " has a bad child");
            parents[static_cast<std::size_t>(child)] = static_cast<int>(i);
        }
    for (std::size_t i = 0; i < parents.size(); ++i) {
        std::size_t steps = 0;
        for (int at = static_cast<int>(i); at >= 0; at = parents[static_cast<std::size_t>(at)])
            if (++steps > parents.size()) Fail(file, "the nodes form a cycle");
    }

    std::vector<Ref<AnimationClip>> clips;
    for (std::size_t a = 0; a < model.animations.size(); ++a) {
        const tinygltf::Animation& animation = model.animations[a];
        Ref<AnimationClip> clip = New<AnimationClip>();
        clip->SetName(animation.name.empty() ? "animation" + std::to_string(a) : animation.name);
        for (const tinygltf::AnimationChannel& channel : animation.channels) {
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
            const std::vector<float> times = ReadFloats(model, sampler.input, 1, file);
            const std::vector<float> values = ReadFloats(model, sampler.output, width, file);
            const bool cubic = sampler.interpolation == "CUBICSPLINE";
            const bool step = sampler.interpolation == "STEP";
            const std::size_t per = cubic ? 3 : 1;  // In-tangent, value, out-tangent for each key.
            if (times.empty() || values.size() != times.size() * per * static_cast<std::size_t>(width))
                Fail(file, "a sampler of \"" + clip->Name() + "\" has mismatched inputs and outputs");
            for (std::size_t k = 1; k < times.size(); ++k)
                if (!(times[k] > times[k - 1]))
                    Fail(file, "a sampler of \"" + clip->Name() + "\" has times out of order");
            if (times.front() < 0) Fail(file, "a sampler of \"" + clip->Name() + "\" has a negative time");

            const std::string path = NodePath(model, parents, channel.target_node);
            for (int c = 0; c < width; ++c) {
                // Left-handed: x mirrored, so positions negate x and rotations negate y and z.
                const float sign = (width == 3 && c == 0 && first == CurveProperty::PositionX) ||
                                           (width == 4 && (c == 1 || c == 2))
                                       ? -1.0f
                                       : 1.0f;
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
                        key.inTangent = key.outTangent = std::numeric_limits<float>::infinity();
                    }
                }
                if (!cubic && !step)
                    for (std::size_t k = 0; k + 1 < keys.size(); ++k) {
                        const float slope =
                            (keys[k + 1].value - keys[k].value) / (keys[k + 1].time - keys[k].time);
                        keys[k].outTangent = keys[k + 1].inTangent = slope;
                    }
                clip->SetCurve(path, static_cast<CurveProperty>(static_cast<int>(first) + c),
                               AnimationCurve(std::move(keys)));
            }
        }
        clips.push_back(std::move(clip));
    }
    return clips;
}

}  // namespace kiln
