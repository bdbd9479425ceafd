#pragma once
// Inside the manifest records: each record lists its fields once (Describe), and one reader and one
// writer serve them all. Reading runs on demand with simdjson; simdjson's header stays out of everything
// but this folder.

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <simdjson.h>

#include "services/manifest/bundle_manifest.h"
#include "services/manifest/patch_manifest.h"

namespace hbr::manifest {

using Value = simdjson::ondemand::value;

/// Where the reader is, for error texts: "res_cfg.json: infos[12].bundle: ...".
struct Place {
    std::string_view file;
    std::string_view list;
    std::size_t index = 0;
    bool inList = false;
    std::string_view key;

    [[noreturn]] void Fail(std::string_view problem) const;
};

// ---- the fields of each record, in the order they are written ----

#define HBR_MANIFEST_RECORD(Type)   \
    template <class R, class Visit> \
    requires std::same_as<std::remove_const_t<R>, Type>

HBR_MANIFEST_RECORD(SerNode) void Describe(R& r, Visit&& field) {
    field("name", r.name), field("idx", r.idx), field("hash", r.hash), field("size", r.size);
    field("depends", r.depends), field("isPatch", r.isPatch);
}
HBR_MANIFEST_RECORD(SerResInfo) void Describe(R& r, Visit&& field) {
    field("path", r.path), field("bundle", r.bundle), field("ext", r.ext), field("name", r.name);
}
HBR_MANIFEST_RECORD(DLCBundles) void Describe(R& r, Visit&& field) {
    field("name", r.name), field("hash", r.hash), field("size", r.size);
}
HBR_MANIFEST_RECORD(SerBundles) void Describe(R& r, Visit&& field) {
    field("nodes", r.nodes), field("infos", r.infos), field("DLCList", r.DLCList), field("names", r.names);
}
HBR_MANIFEST_RECORD(SerPatchNode) void Describe(R& r, Visit&& field) {
    field("name", r.name), field("idx", r.idx), field("hash", r.hash), field("size", r.size);
    field("depends", r.depends), field("isUsePPatch", r.isUsePPatch);
}
HBR_MANIFEST_RECORD(SerPatchAsset) void Describe(R& r, Visit&& field) {
    field("name", r.name), field("hash", r.hash), field("size", r.size);
}
HBR_MANIFEST_RECORD(SerPatchPatchNode) void Describe(R& r, Visit&& field) {
    field("srcFileName", r.srcFileName), field("patchFileName", r.patchFileName);
    field("dstFileName", r.dstFileName), field("dstFileMd5", r.dstFileMd5);
}
HBR_MANIFEST_RECORD(SerPatchBundles) void Describe(R& r, Visit&& field) {
    field("nodes", r.nodes), field("infos", r.infos), field("shaderHash", r.shaderHash);
    field("version", r.version), field("useLocalCache", r.useLocalCache), field("names", r.names);
    field("assets", r.assets), field("patchs", r.patchs);
}
HBR_MANIFEST_RECORD(BDPatchInfo) void Describe(R& r, Visit&& field) {
    field("offset", r.offset), field("size", r.size), field("isPatch", r.isPatch);
}
HBR_MANIFEST_RECORD(BDPatchMsg) void Describe(R& r, Visit&& field) {
    field("info", r.info), field("srcFileName", r.srcFileName), field("patchFileName", r.patchFileName);
    field("dstFileName", r.dstFileName), field("dstFileMd5", r.dstFileMd5);
}

#undef HBR_MANIFEST_RECORD

template <class T>
concept Record = requires(T& record) {
    Describe(record, [](std::string_view, auto&) {});
};

// ---- reading ----

void Read(Value value, Place& place, std::string& out);
void Read(Value value, Place& place, std::int32_t& out);
void Read(Value value, Place& place, bool& out);
void Read(Value value, Place& place, std::vector<std::int32_t>& out);
void Read(Value value, Place& place, std::vector<std::string>& out);

/// Each known key of an object into its field of the record.
template <Record T>
void ReadFields(simdjson::ondemand::object object, Place& place, T& record) {
    for (auto entry : object) {
        const std::string_view key = entry.unescaped_key();
        place.key = key;
        Value field = entry.value();
        Describe(record, [&](std::string_view name, auto& member) {
            if (name == key) Read(field, place, member);
        });
    }
}

/// A record from an object; null counts as absent.
template <Record T>
void Read(Value value, Place& place, T& record) {
    if (value.is_null()) return;
    ReadFields(value.get_object(), place, record);
}

/// A list of records, counted first (a quick walk over the structure) so that it is made once at its
/// size; the place names the list and the item.
template <Record T>
void Read(Value value, Place& place, std::vector<T>& out) {
    if (value.is_null()) return;
    simdjson::ondemand::array array = value.get_array();
    out.reserve(out.size() + array.count_elements());
    const std::string_view list = place.key;
    place.list = list;
    place.inList = true;
    place.index = 0;
    for (auto element : array) {
        out.emplace_back();
        Read(element.value(), place, out.back());
        ++place.index;
    }
    place.inList = false;
    place.list = {};
}

/// A whole document; simdjson's failures become ManifestError naming the file and the place.
template <Record T>
T ReadDocument(const simdjson::padded_string& json, std::string_view file) {
    T record;
    Place place{file};
    // The parser outlives the catch: the place's list and key point into its buffers.
    simdjson::ondemand::parser parser;
    try {
        simdjson::ondemand::document document = parser.iterate(json);
        ReadFields(document.get_object(), place, record);
    } catch (const simdjson::simdjson_error& error) {
        place.Fail(error.what());
    }
    return record;
}

/// Refuses a file name that would leave the folder it is joined to (see NameStaysInFolder), naming the
/// document and the place: "res_patch.json: assets[2].name: ...".
void CheckName(std::string_view file, std::string_view list, std::size_t index, std::string_view key,
               const std::string& name);

/// The file's bytes, padded for the reader. Throws ManifestError naming the file.
simdjson::padded_string LoadPadded(const std::filesystem::path& path);

// ---- writing ----

/// Writes JSON compactly, the records of a list a line each, so that the same record gives the same
/// bytes.
class Writer {
public:
    void Key(std::string_view key);
    void Write(const std::string& text);
    void Write(std::int32_t number) { out += std::to_string(number); }
    void Write(bool value) { out += value ? "true" : "false"; }
    template <class T>
    requires(!Record<T>) void Write(const std::vector<T>& items) {
        out += '[';
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) out += ',';
            Write(items[i]);
        }
        out += ']';
    }
    template <Record T>
    void Write(const std::vector<T>& records) {
        out += '[';
        for (std::size_t i = 0; i < records.size(); ++i) {
            out += i ? ",\n" : "\n";
            Write(records[i]);
        }
        out += ']';
    }
    template <Record T>
    void Write(const T& record) {
        out += '{';
        Describe(record, [this](std::string_view name, const auto& member) {
            Key(name);
            Write(member);
        });
        out += '}';
    }
    std::string Finish() { return std::move(out) + "\n"; }

private:
    std::string out;
};

template <Record T>
std::string WriteDocument(const T& record) {
    Writer writer;
    writer.Write(record);
    return writer.Finish();
}

}  // namespace hbr::manifest
