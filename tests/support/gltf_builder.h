#pragma once
// Small glTF 2.0 files written by the tests themselves: accessors over one buffer, then the document as
// GLB, or as JSON text whose buffer lies in a file beside it.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace hbr::test {

class GltfBuilder {
public:
    static constexpr int Float = 5126;
    static constexpr int UnsignedByte = 5121;
    static constexpr int UnsignedShort = 5123;

    GltfBuilder() { json = {{"asset", {{"version", "2.0"}}}}; }

    /// An accessor of `values` stored as `componentType` ("VEC3", 3 values an element, and so on).
    template <class T>
    int Accessor(const std::vector<T>& values, const char* type, int width, int componentType = Float,
                 bool normalized = false) {
        while (bin.size() % 4) bin += '\0';
        const std::size_t offset = bin.size();
        bin.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
        json["bufferViews"].push_back(
            {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", values.size() * sizeof(T)}});
        nlohmann::json accessor = {{"bufferView", json["bufferViews"].size() - 1},
                                   {"componentType", componentType},
                                   {"count", values.size() / static_cast<std::size_t>(width)},
                                   {"type", type}};
        if (normalized) accessor["normalized"] = true;
        json["accessors"].push_back(accessor);
        return static_cast<int>(json["accessors"].size() - 1);
    }
    int Positions(const std::vector<float>& xyz) { return Accessor(xyz, "VEC3", 3); }
    int Indices(const std::vector<std::uint16_t>& indices) {
        return Accessor(indices, "SCALAR", 1, UnsignedShort);
    }
    /// Adds a mesh of these primitives ({ "attributes": {...}, "indices": n }); its index.
    int Mesh(const std::string& name, nlohmann::json primitives) {
        nlohmann::json mesh = {{"primitives", std::move(primitives)}};
        if (!name.empty()) mesh["name"] = name;
        json["meshes"].push_back(mesh);
        return static_cast<int>(json["meshes"].size() - 1);
    }

    /// The document as GLB.
    std::string Glb() const {
        nlohmann::json document = json;
        document["buffers"] = {{{"byteLength", bin.size()}}};
        std::string text = document.dump();
        while (text.size() % 4) text += ' ';
        std::string data = bin;
        while (data.size() % 4) data += '\0';
        std::string out = "glTF";
        Word(out, 2);
        Word(out, static_cast<std::uint32_t>(28 + text.size() + data.size()));
        Word(out, static_cast<std::uint32_t>(text.size()));
        out += "JSON";
        out += text;
        Word(out, static_cast<std::uint32_t>(data.size()));
        out += std::string("BIN\0", 4);
        out += data;
        return out;
    }
    /// The document as JSON text whose buffer is the file `binUri` beside it (its bytes: `bin`).
    std::string Gltf(const std::string& binUri) const {
        nlohmann::json document = json;
        document["buffers"] = {{{"byteLength", bin.size()}, {"uri", binUri}}};
        return document.dump(1);
    }

    /// The document as JSON text carrying its buffer in a data address.
    std::string GltfWithData() const {
        static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string text;
        for (std::size_t i = 0; i < bin.size(); i += 3) {
            std::uint32_t bits = static_cast<unsigned char>(bin[i]) << 16;
            if (i + 1 < bin.size()) bits |= static_cast<unsigned char>(bin[i + 1]) << 8;
            if (i + 2 < bin.size()) bits |= static_cast<unsigned char>(bin[i + 2]);
            const std::size_t bytes = std::min<std::size_t>(3, bin.size() - i);
            for (std::size_t k = 0; k < 4; ++k)
                text += k <= bytes ? digits[(bits >> (18 - 6 * k)) & 63] : '=';
        }
        return Gltf("data:application/octet-stream;base64," + text);
    }

    nlohmann::json json;
    std::string bin;

private:
    static void Word(std::string& out, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
};

}  // namespace hbr::test
