#pragma once
// glTF 2.0 documents (".gltf" JSON text, or ".glb" binary) read once for the engine's decoders, which
// take what they need from the same document: meshes and skins (render), clips (anim).
//
// The input is hostile. The binary container's chunk lengths, the JSON's nesting, every index between
// the document's parts and every accessor's range in its buffer are checked, and a bad file is a
// GltfError that names it. Files that the document names (buffers) come only through the caller's
// reader, by package path relative to the document's folder; nothing else is touched.
//
// The library's own types are declared here only by name: a decoder that walks the model includes
// <tiny_gltf.h> in its source.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tinygltf {
class Model;
}

namespace kiln::io {

/// A glTF file that cannot be read; the text names the file.
class GltfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GltfDocument {
public:
    /// Reads files that the document names, by package path; none for a file that is not there.
    using FileReader = std::function<std::optional<std::string>(std::string_view path)>;

    /// Reads a document from its bytes; `file` names it in errors and is the base of the paths it names.
    /// Throws GltfError.
    static std::shared_ptr<const GltfDocument> Read(std::string_view data, std::string_view file,
                                                    const FileReader& readFile = {});

    ~GltfDocument();
    GltfDocument(const GltfDocument&) = delete;
    GltfDocument& operator=(const GltfDocument&) = delete;

    const tinygltf::Model& Model() const { return *model; }
    const std::string& File() const { return file; }
    /// Each node's parent, -1 for a root; checked to give every node one parent at most and no cycle.
    const std::vector<int>& Parents() const { return parents; }

    /// Throws GltfError "<file>: <what>".
    [[noreturn]] void Fail(const std::string& what) const;

    /// The elements of accessor `index`, `width` numbers each (1 for a scalar, 16 for a 4x4 matrix), as
    /// floats. Float components are taken as they are and must be finite; with `integers` allowed, the
    /// unsigned byte and short components too, as their values, or scaled to 0..1 (signed: -1..1) when
    /// the accessor is normalised. Throws GltfError naming the accessor.
    std::vector<float> Floats(int index, int width, bool integers = false) const;
    /// The elements of a scalar accessor of unsigned bytes, shorts or ints (triangle indices).
    std::vector<std::uint32_t> Indices(int index) const;

private:
    GltfDocument();
    /// Where accessor `index`'s elements lie, checked against its buffer.
    struct Elements {
        const unsigned char* data;
        std::size_t stride;
        std::size_t count;
        int componentType;
        bool normalized;
    };
    Elements Locate(int index, int width) const;

    std::unique_ptr<tinygltf::Model> model;
    std::string file;
    std::vector<int> parents;
};

}  // namespace kiln::io
