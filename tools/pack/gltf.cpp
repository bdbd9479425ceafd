/*
 * Packs a glTF or GLB that names files beside it as one GLB, and lists the names of a glTF's
 * meshes and animations. Split separates the JSON from a GLB's binary chunk for both jobs.
 * PackGltf then appends the buffers and outside pictures to one byte string, fetching files
 * through the caller's lookup, and rewrites the JSON so that its views point into that string. The
 * order matters: buffers are placed first, existing views are shifted next, and pictures add their
 * own views last.
 */
#include "tools/pack/gltf.h"

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "tools/pack/content.h"

namespace hbr::pack {
namespace {

using Json = nlohmann::json;

// Chunk types as little-endian words, the form in which Word reads them and PutWord writes them.
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;
constexpr std::uint32_t kBinChunk = 0x004E4942;

// Reads four bytes, lowest first, so 14 00 00 00 gives 20. The caller must make sure that at + 4
// does not pass the end. The cast to unsigned char keeps a byte of 0x80 or more from being
// sign-extended over the higher bits.
std::uint32_t Word(const std::string& data, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(data[at + static_cast<std::size_t>(i)]);
    return value;
}

// The inverse of Word: 20 is appended as 14 00 00 00, whatever the byte order of the machine.
void PutWord(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

/// A glTF file's JSON and, for a GLB, its binary chunk.
struct Document {
    Json json;
    // Empty for a plain .gltf and for a GLB without a binary chunk, which differs from a chunk of
    // length zero.
    std::optional<std::string> binary;
};

Document Split(const std::string& path, const std::string& bytes) {
    Document document;
    std::string text = bytes;
    // The first four bytes decide the format, not the file's extension.
    if (bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0) {
        // The size test comes first, because the reads up to offset 19 and the subtraction of 20
        // rely on it. The 20 bytes are the 12-byte file header and the 8-byte header of the JSON
        // chunk.
        if (bytes.size() < 20 || Word(bytes, 8) != bytes.size() || Word(bytes, 16) != kJsonChunk ||
            Word(bytes, 12) > bytes.size() - 20)
            throw PackError(path + ": the GLB container is damaged");
        const std::size_t jsonLength = Word(bytes, 12);
        text = bytes.substr(20, jsonLength);
        const std::size_t next = 20 + jsonLength;
        // With a JSON chunk of 100 bytes, the next chunk header starts at 120 and its data at 128.
        // A following chunk of another type is ignored, and fewer than 8 remaining bytes count as
        // no chunk.
        if (bytes.size() - next >= 8 && Word(bytes, next + 4) == kBinChunk) {
            if (Word(bytes, next) > bytes.size() - next - 8)
                throw PackError(path + ": the GLB container is damaged");
            document.binary = bytes.substr(next + 8, Word(bytes, next));
        }
    }
    // Parsing without exceptions returns a discarded value for bad JSON, so the error below can
    // name the file.
    document.json = Json::parse(text, nullptr, false);
    if (document.json.is_discarded() || !document.json.is_object())
        throw PackError(path + ": not a glTF file");
    return document;
}

// Collects 6 bits per character and emits a byte once 8 are there. For "TWE=", T and W give 12
// bits, of which the top 8 are "M" and 4 remain; E makes 10, giving "a" with 2 left over. Decoding
// stops at the first "=", and leftover bits are dropped. Any other character outside the alphabet,
// white space included, gives no result.
std::optional<std::string> Base64(std::string_view text) {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else if (c == '=')
            break;
        else
            return std::nullopt;
        // Old bits may shift out at the top: at most 6 are still pending here, and the mask below
        // picks out the one byte needed.
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        if ((count += 6) >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// Gives -1 for a character that is no hex digit, which Resolve uses to keep a stray "%" as plain
// text.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// The tree path a relative URI of the file at `path` names; PackError for one that leaves the tree.
std::string Resolve(const std::string& path, const std::string& uri) {
    // Escapes are decoded before the checks and the split, so "%2e%2e" counts as ".." and "%2F" as
    // a separator.
    std::string decoded;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && Hex(uri[i + 1]) >= 0 && Hex(uri[i + 2]) >= 0) {
            decoded += static_cast<char>(Hex(uri[i + 1]) * 16 + Hex(uri[i + 2]));
            i += 2;
        } else {
            decoded += uri[i];
        }
    }
    // Refusing ":" turns away addresses with a scheme as well as drive letters.
    if (decoded.empty() || decoded.front() == '/' || decoded.find(':') != std::string::npos ||
        decoded.find('\\') != std::string::npos)
        throw PackError(path + " names " + uri + ", which is not a file beside it");
    std::vector<std::string> segments;
    const std::size_t slash = path.find_last_of('/');
    // The URI is relative to the folder of the glTF: "../tex/b%20c.png" named by
    // "models/hero/a.gltf" gives "models/tex/b c.png".
    const std::string joined = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + decoded;
    for (std::size_t start = 0; start <= joined.size();) {
        const std::size_t end = std::min(joined.find('/', start), joined.size());
        const std::string segment = joined.substr(start, end - start);
        if (segment == "..") {
            // A ".." with nothing left to remove would climb above the root of the tree.
            if (segments.empty())
                throw PackError(path + " names " + uri + ", which lies outside the content");
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string resolved;
    for (const std::string& segment : segments) resolved += (resolved.empty() ? "" : "/") + segment;
    return resolved;
}

// A "data:" URI already carries its bytes, so it does not count as outside.
bool External(const Json& item) {
    return item.is_object() && item.contains("uri") && item["uri"].is_string() &&
           !item["uri"].get<std::string>().starts_with("data:");
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

bool IsGltf(const std::string& path) {
    const std::string lower = Lower(path);
    return lower.ends_with(".gltf") || lower.ends_with(".glb");
}

PackedGltf PackGltf(const std::string& path, const std::string& bytes, const TreeLookup& lookup) {
    // Starts as an unchanged copy. It is returned as such when nothing lies outside, even though
    // list may by then have added empty arrays to the parsed JSON.
    PackedGltf packed{bytes, {}};
    Document document = Split(path, bytes);
    Json& json = document.json;
    const auto list = [&](const char* key) -> Json& {
        if (!json.contains(key)) json[key] = Json::array();
        if (!json[key].is_array()) throw PackError(path + ": \"" + std::string(key) + "\" is not a list");
        return json[key];
    };
    // The three references stay valid while list adds further keys, because the JSON object keeps
    // its values in map nodes that do not move.
    Json& buffers = list("buffers");
    Json& images = list("images");
    Json& views = list("bufferViews");
    bool outside = false;
    for (const Json& item : buffers) outside = outside || External(item);
    for (const Json& item : images) outside = outside || External(item);
    if (!outside) return packed;

    const auto read = [&](const std::string& uri) -> const std::string& {
        std::string found;
        const std::string* file = lookup(Resolve(path, uri), found);
        if (!file) throw PackError(path + " names " + uri + ", which the content does not have");
        // Records the path as the lookup found it, which may differ in case from the one asked
        // for. A file named twice is appended twice and listed twice.
        packed.files.push_back(found);
        return *file;
    };
    // One buffer of every buffer's bytes, each starting at a multiple of 8.
    std::string merged;
    const auto append = [&merged](const std::string& data) {
        // Pads with zeros up to the next multiple of 8, so 13 bytes grow to 16 and the new data
        // starts at 16.
        merged.resize((merged.size() + 7) / 8 * 8, '\0');
        const std::size_t at = merged.size();
        merged += data;
        return at;
    };
    std::vector<std::size_t> starts;
    for (std::size_t b = 0; b < buffers.size(); ++b) {
        const Json& buffer = buffers[b];
        if (!buffer.is_object())
            throw PackError(path + ": buffer " + std::to_string(b) + " is not an object");
        std::string data;
        if (!buffer.contains("uri")) {
            // Only the first buffer may do without a URI, and then it stands for the GLB's own
            // binary chunk.
            if (b != 0 || !document.binary)
                throw PackError(path + ": buffer " + std::to_string(b) + " has no data");
            data = *document.binary;
        } else if (!buffer["uri"].is_string()) {
            throw PackError(path + ": buffer " + std::to_string(b) + " has a bad uri");
        } else if (const std::string uri = buffer["uri"].get<std::string>(); uri.starts_with("data:")) {
            const std::size_t comma = uri.find(',');
            // The marker is searched for backwards from the comma, so only the header of the
            // address can match. A data address without ";base64" is refused.
            std::optional<std::string> decoded =
                comma == std::string::npos || uri.rfind(";base64", comma) == std::string::npos
                    ? std::nullopt
                    : Base64(std::string_view(uri).substr(comma + 1));
            if (!decoded) throw PackError(path + ": buffer " + std::to_string(b) + " has a bad data address");
            data = std::move(*decoded);
        } else {
            data = read(uri);
        }
        // starts[b] is where the old buffer b now begins in the merged bytes; the views below are
        // shifted by it.
        starts.push_back(append(data));
    }
    for (std::size_t v = 0; v < views.size(); ++v) {
        Json& view = views[v];
        const Json* index = view.is_object() && view.contains("buffer") ? &view["buffer"] : nullptr;
        if (!index || !index->is_number_unsigned() || index->get<std::size_t>() >= starts.size())
            throw PackError(path + ": buffer view " + std::to_string(v) + " names no buffer");
        const std::size_t offset = view.value("byteOffset", std::size_t(0));
        // If buffer 1 now starts at 16, a view at offset 4 of it moves to 20. The start must be
        // looked up before the buffer index is set to 0 on the next line.
        view["byteOffset"] = offset + starts[index->get<std::size_t>()];
        view["buffer"] = 0;
    }
    for (Json& image : images) {
        // Pictures with a "data:" URI, and those already in a buffer view, stay as they are.
        if (!External(image)) continue;
        const std::string uri = image["uri"].get<std::string>();
        const std::string lower = Lower(uri);
        const char* type = lower.ends_with(".png")                               ? "image/png"
                           : lower.ends_with(".jpg") || lower.ends_with(".jpeg") ? "image/jpeg"
                                                                                 : nullptr;
        if (!type) throw PackError(path + " names the picture " + uri + ", which is not PNG or JPEG");
        const std::string& data = read(uri);
        const std::size_t at = append(data);
        image.erase("uri");
        image["mimeType"] = type;
        // The size is read before the push, so it is the index of the view added next. These views
        // are added after the shifting loop because their offsets already count from the start of
        // the merged bytes.
        image["bufferView"] = views.size();
        views.push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", data.size()}});
    }
    // GLB chunks must end on a multiple of 4. Padding first lets the buffer's byteLength match the
    // chunk length written below.
    merged.resize((merged.size() + 3) / 4 * 4, '\0');
    buffers = Json::array({{{"byteLength", merged.size()}}});
    // Removes arrays that list may have added and that stayed empty, since glTF does not allow
    // empty ones.
    for (const char* key : {"images", "bufferViews"})
        if (json[key].empty()) json.erase(key);

    std::string text = json.dump();
    // JSON is padded with spaces, which parsers skip, where the binary chunk uses zeros: 13
    // characters become 16.
    text.resize((text.size() + 3) / 4 * 4, ' ');
    const std::size_t total = 12 + 8 + text.size() + 8 + merged.size();
    // The total is larger than either chunk length, so this one test also covers the narrowing
    // casts of both.
    if (total > 0xFFFFFFFFu) throw PackError(path + ": the packed file would pass 4 GiB");
    std::string& out = packed.bytes;
    out.clear();
    out += "glTF";
    PutWord(out, 2);
    PutWord(out, static_cast<std::uint32_t>(total));
    PutWord(out, static_cast<std::uint32_t>(text.size()));
    PutWord(out, kJsonChunk);
    out += text;
    PutWord(out, static_cast<std::uint32_t>(merged.size()));
    PutWord(out, kBinChunk);
    out += merged;
    return packed;
}

// Meshes come before animations, each in file order, and equal names are not merged. A key that is
// missing or is not a list adds nothing.
std::vector<std::string> GltfPartNames(const std::string& path, const std::string& bytes) {
    const Json json = Split(path, bytes).json;
    std::vector<std::string> names;
    for (const auto& [key, prefix] : {std::pair{"meshes", "mesh"}, std::pair{"animations", "animation"}}) {
        const auto at = json.find(key);
        if (at == json.end() || !at->is_array()) continue;
        for (std::size_t i = 0; i < at->size(); ++i) {
            const Json& item = (*at)[i];
            const bool named = item.is_object() && item.contains("name") && item["name"].is_string() &&
                               !item["name"].get<std::string>().empty();
            // The number is the index within its own list, counting named items too: an unnamed
            // third mesh is "mesh2" even if the first two have names.
            names.push_back(named ? item["name"].get<std::string>() : prefix + std::to_string(i));
        }
    }
    return names;
}

}  // namespace hbr::pack
