/*
 * Turns glTF bytes into a checked model and hands out accessor data as plain vectors. Read checks
 * the container and the nesting before tinygltf parses anything, lets the library reach other
 * files through the caller's reader, and then builds the parent table. Afterwards the document is
 * handed out as const. Floats and Indices both go through Locate, which proves that an accessor
 * lies inside its buffer, so their copy loops need no bounds checks of their own. Failures found
 * here are raised through Fail, which puts the document's name in front.
 */
#include "kiln/io/gltf.h"

#include <cmath>
#include <cstring>

#include <tiny_gltf.h>

#include "kiln/io/package.h"

namespace kiln::io {
namespace {

/// Deeper JSON than any exporter writes; refused before the parser, which would recurse into it.
constexpr int kMostNesting = 128;
/// Bundle entries stay below this too.
constexpr std::size_t kMostBytes = std::size_t(1) << 30;

constexpr std::uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;
constexpr std::uint32_t kBinChunk = 0x004E4942;

// Reads four bytes as a little-endian number, whatever the host's byte order: 14 01 00 00 gives
// 0x114, which is 276. The caller must have made sure that `at` + 4 bytes exist.
std::uint32_t Word(std::string_view data, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(data[at + static_cast<std::size_t>(i)]);
    return value;
}

/// Files named by the document come only through the reader, by package path; nothing else is touched.
struct Files {
    // Borrowed from Read's argument, so it is valid for the length of that call, which is as long
    // as the loader lives.
    const GltfDocument::FileReader* read;
};

// NormalPackagePath throws on a path that leaves the package, and the reader may throw as well.
// Both count as "not there", so that no exception travels through the library's parser.
bool FileExists(const std::string& path, void* user) {
    const auto* files = static_cast<Files*>(user);
    try {
        return *files->read && (*files->read)(NormalPackagePath(path)).has_value();
    } catch (const std::exception&) {
        return false;
    }
}
// Paths stay as written: no home folder or environment variable is expanded.
std::string ExpandFilePath(const std::string& path, void*) {
    return path;
}
bool ReadWholeFile(std::vector<unsigned char>* out, std::string* error, const std::string& path, void* user) {
    const auto* files = static_cast<Files*>(user);
    try {
        std::optional<std::string> data =
            *files->read ? (*files->read)(NormalPackagePath(path)) : std::nullopt;
        if (!data) {
            if (error) *error += "no file " + path + "\n";
            return false;
        }
        out->assign(data->begin(), data->end());
        return true;
    } catch (const std::exception& failure) {
        // Text added to `error` comes back to Read, which puts it in the GltfError when loading
        // fails.
        if (error) *error += path + ": " + failure.what() + "\n";
        return false;
    }
}
bool WriteWholeFile(std::string* error, const std::string&, const std::vector<unsigned char>&, void*) {
    if (error) *error += "writing is not allowed\n";
    return false;
}
/// Pictures are drawn through materials, never from the document: they are left undecoded.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    // Reporting success lets the load go on without pixels.
    return true;
}

/// How deep arrays and objects nest in JSON text, strings skipped.
int Nesting(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
            if (deepest > kMostNesting) break;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

// The constructor and destructor are defined here because the header declares tinygltf::Model by
// name only, and unique_ptr needs the complete type to delete it.
GltfDocument::GltfDocument() : model(std::make_unique<tinygltf::Model>()) {}
GltfDocument::~GltfDocument() = default;

void GltfDocument::Fail(const std::string& what) const {
    throw GltfError(file + ": " + what);
}

std::shared_ptr<const GltfDocument> GltfDocument::Read(std::string_view data, std::string_view name,
                                                       const FileReader& readFile) {
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<GltfDocument> document(new GltfDocument);
    document->file = std::string(name);
    if (data.size() > kMostBytes) document->Fail("the file is larger than 1 GiB");

    // The binary container is checked here, so that no chunk length reaches past the bytes.
    const bool binary = data.size() >= 4 && Word(data, 0) == kGlbMagic;
    std::string_view json = data;
    if (binary) {
        // A 12-byte file header and the 8-byte header of the first chunk. With 20 bytes present,
        // the fixed words below can be read and `size - 20` cannot wrap around.
        if (data.size() < 20) document->Fail("the binary container is cut short");
        if (Word(data, 4) != 2) document->Fail("the binary container is not of version 2");
        if (Word(data, 8) != data.size())
            document->Fail("the binary container states " + std::to_string(Word(data, 8)) +
                           " bytes, but has " + std::to_string(data.size()));
        const std::uint32_t jsonLength = Word(data, 12);
        if (Word(data, 16) != kJsonChunk) document->Fail("the binary container does not start with JSON");
        if (jsonLength > data.size() - 20) document->Fail("the JSON chunk reaches past the end of the file");
        json = data.substr(20, jsonLength);
        // At most data.size(), by the check above. What is left may be nothing, or at least a full
        // 8-byte chunk header; 1 to 7 bytes are refused.
        const std::size_t next = 20 + static_cast<std::size_t>(jsonLength);
        if (data.size() - next >= 8) {
            const std::uint32_t binLength = Word(data, next);
            if (Word(data, next + 4) == kBinChunk && binLength > data.size() - next - 8)
                document->Fail("the binary chunk reaches past the end of the file");
        } else if (data.size() != next) {
            document->Fail("the binary container ends inside a chunk header");
        }
    }
    if (Nesting(json) > kMostNesting)
        document->Fail("the JSON nests deeper than " + std::to_string(kMostNesting));

    tinygltf::TinyGLTF loader;
    Files files{&readFile};
    // The callbacks receive `files` as their user pointer, so it has to stay alive until the load
    // below returns.
    loader.SetFsCallbacks({&FileExists, &ExpandFilePath, &ReadWholeFile, &WriteWholeFile, &files});
    loader.SetImageLoader(&SkipImage, nullptr);
    std::string error, warning;
    // Base for the relative paths in the document: "models/a/b.gltf" gives "models/a", and a name
    // without a slash gives "". The narrowing of the size below loses nothing, since the size was
    // limited to 1 GiB at the top.
    const std::string folder = document->file.find('/') == std::string::npos
                                   ? ""
                                   : document->file.substr(0, document->file.rfind('/'));
    const bool read = binary
                          ? loader.LoadBinaryFromMemory(document->model.get(), &error, &warning,
                                                        reinterpret_cast<const unsigned char*>(data.data()),
                                                        static_cast<unsigned int>(data.size()), folder)
                          : loader.LoadASCIIFromString(document->model.get(), &error, &warning, data.data(),
                                                       static_cast<unsigned int>(data.size()), folder);
    if (!read) document->Fail("not a glTF file: " + (error.empty() ? std::string("unreadable") : error));

    // Each node's parent; a node with two parents or a cycle is refused.
    const tinygltf::Model& model = *document->model;
    std::vector<int>& parents = document->parents;
    // -1 means both "root" and "no parent seen yet", which is how the loop below notices a node
    // that is claimed twice, even by the same parent.
    parents.assign(model.nodes.size(), -1);
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        for (int child : model.nodes[i].children) {
            if (child < 0 || static_cast<std::size_t>(child) >= model.nodes.size() ||
                parents[static_cast<std::size_t>(child)] != -1 || static_cast<std::size_t>(child) == i)
                document->Fail("node " + std::to_string(i) + " has a bad child");
            parents[static_cast<std::size_t>(child)] = static_cast<int>(i);
        }
    for (std::size_t i = 0; i < parents.size(); ++i) {
        // Walks from the node up to its root. A path without a cycle visits at most as many nodes
        // as there are, so one step more proves a cycle: with two nodes that are each other's
        // parent, the third step fails.
        std::size_t steps = 0;
        for (int at = static_cast<int>(i); at >= 0; at = parents[static_cast<std::size_t>(at)])
            if (++steps > parents.size()) document->Fail("the nodes form a cycle");
    }
    return document;
}

// Checks the chain from accessor to buffer view to buffer, each index before it is used. The
// result points into the model's own buffer, so it is valid no longer than this document.
GltfDocument::Elements GltfDocument::Locate(int index, int width) const {
    const std::string which = "accessor " + std::to_string(index);
    if (index < 0 || static_cast<std::size_t>(index) >= model->accessors.size())
        Fail("an accessor is missing");
    const tinygltf::Accessor& accessor = model->accessors[static_cast<std::size_t>(index)];
    const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type));
    if (components != width) Fail(which + " has the wrong element type");
    const int componentSize =
        tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(accessor.componentType));
    if (componentSize <= 0) Fail(which + " has an unknown component type");
    if (accessor.sparse.isSparse) Fail("sparse accessors are not read");
    if (accessor.bufferView < 0 || static_cast<std::size_t>(accessor.bufferView) >= model->bufferViews.size())
        Fail(which + " has no buffer view");
    const tinygltf::BufferView& view = model->bufferViews[static_cast<std::size_t>(accessor.bufferView)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model->buffers.size())
        Fail("a buffer view has no buffer");
    const std::vector<unsigned char>& buffer = model->buffers[static_cast<std::size_t>(view.buffer)].data;
    const std::size_t element = static_cast<std::size_t>(componentSize) * static_cast<std::size_t>(width);
    // A stride of 0 means that the elements are packed without gaps.
    const std::size_t stride = view.byteStride ? view.byteStride : element;
    const std::size_t count = accessor.count;
    // The order matters: each subtraction comes after the test that keeps it from wrapping around.
    // Dividing instead of multiplying keeps a huge count from overflowing. For a view of 40 bytes,
    // offset 4, elements of 12 and stride 16, (40 - 4 - 12) / 16 is 1, so two elements fit: the
    // second ends at byte 32, and a third would end at 48.
    if (stride < element || view.byteOffset > buffer.size() ||
        view.byteLength > buffer.size() - view.byteOffset || accessor.byteOffset > view.byteLength ||
        (count > 0 && (view.byteLength - accessor.byteOffset < element ||
                       count - 1 > (view.byteLength - accessor.byteOffset - element) / stride)))
        Fail(which + " reaches past its buffer");
    return {buffer.data() + view.byteOffset + accessor.byteOffset, stride, count, accessor.componentType,
            accessor.normalized};
}

// The result is packed whatever the stride was: number c of element i is at i * width + c.
std::vector<float> GltfDocument::Floats(int index, int width, bool integers) const {
    const Elements at = Locate(index, width);
    const std::string which = "accessor " + std::to_string(index);
    const auto w = static_cast<std::size_t>(width);
    // Locate has bounded the count by the buffer's length, so an invented count cannot ask for a
    // huge allocation here.
    std::vector<float> values(at.count * w);
    switch (at.componentType) {
        // Copied with memcpy because the offsets and stride need not be aligned for a float.
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            for (std::size_t i = 0; i < at.count; ++i)
                std::memcpy(&values[i * w], at.data + i * at.stride, sizeof(float) * w);
            for (float value : values)
                if (!std::isfinite(value)) Fail(which + " holds a number that is not finite");
            return values;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            if (!integers) Fail(which + " is not of floats");
            const bool wide = at.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
                              at.componentType == TINYGLTF_COMPONENT_TYPE_SHORT;
            const bool signedType = at.componentType == TINYGLTF_COMPONENT_TYPE_BYTE ||
                                    at.componentType == TINYGLTF_COMPONENT_TYPE_SHORT;
            // The largest value of the type, so that it maps to 1: an unsigned byte of 255 becomes
            // 1.0 when normalised and stays 255.0 when not.
            const float scale = !at.normalized ? 1.0f
                                : wide         ? (signedType ? 32767.0f : 65535.0f)
                                               : (signedType ? 127.0f : 255.0f);
            for (std::size_t i = 0; i < at.count; ++i)
                for (std::size_t c = 0; c < w; ++c) {
                    const unsigned char* p = at.data + i * at.stride + c * (wide ? 2 : 1);
                    float value;
                    if (wide) {
                        // Read as unsigned and reinterpreted when the type is signed: 0xFFFF is
                        // 65535 or -1.
                        std::uint16_t raw;
                        std::memcpy(&raw, p, 2);
                        value = signedType ? static_cast<float>(static_cast<std::int16_t>(raw)) : raw;
                    } else {
                        value = signedType ? static_cast<float>(static_cast<std::int8_t>(*p)) : *p;
                    }
                    // Normalised signed values reach -1 from both of their lowest numbers.
                    values[i * w + c] = at.normalized ? std::max(value / scale, -1.0f) : value;
                }
            return values;
        }
        // Fail does not return, so no path leaves the function without a value.
        default: Fail(which + " is not of floats" + (integers ? " or small integers" : ""));
    }
}

// Width 1 makes Locate refuse vectors and matrices. The values are returned as stored; they are
// not compared with a vertex count, which is not known here.
std::vector<std::uint32_t> GltfDocument::Indices(int index) const {
    const Elements at = Locate(index, 1);
    std::vector<std::uint32_t> values(at.count);
    for (std::size_t i = 0; i < at.count; ++i) {
        const unsigned char* p = at.data + i * at.stride;
        // The type is looked at per element, so an accessor with no elements gives an empty vector
        // whatever its component type is.
        switch (at.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: values[i] = *p; break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t raw;
                std::memcpy(&raw, p, 2);
                values[i] = raw;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&values[i], p, 4); break;
            default: Fail("accessor " + std::to_string(index) + " is not of unsigned integers");
        }
    }
    return values;
}

}  // namespace kiln::io
