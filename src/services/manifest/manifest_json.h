#pragma once
// Inside the manifest records: reading fields on demand with simdjson, and writing the documents back.
// Private to this folder; simdjson's header stays out of everything else.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "services/manifest/bundle_manifest.h"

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

/// Reads a document whose top level is an object; `field` is called with each key and value, in
/// document order. simdjson's failures become ManifestError naming the place.
template <class Field>
void ReadDocument(const simdjson::padded_string& json, Place& place, Field&& field) {
    try {
        simdjson::ondemand::parser parser;
        simdjson::ondemand::document document = parser.iterate(json);
        simdjson::ondemand::object top = document.get_object();
        for (auto entry : top) {
            place.key = entry.unescaped_key();
            place.list = {};
            place.inList = false;
            field(place.key, entry.value());
        }
    } catch (const simdjson::simdjson_error& error) {
        place.Fail(error.what());
    }
}

/// Each value of an object, by key.
template <class Field>
void ReadObject(Value value, Field&& field) {
    simdjson::ondemand::object object = value.get_object();
    for (auto entry : object) {
        const std::string_view key = entry.unescaped_key();
        field(key, entry.value());
    }
}

/// A list of items; null counts as empty.
template <class T, class Item>
void ReadList(Value value, Place& place, std::string_view name, std::vector<T>& out, Item&& item) {
    if (value.is_null()) return;
    simdjson::ondemand::array array = value.get_array();
    // Counted first (a quick walk over the structure), so that the list is made once at its size.
    out.reserve(out.size() + array.count_elements());
    place.list = name;
    place.inList = true;
    place.index = 0;
    for (auto element : array) {
        out.emplace_back();
        item(element.value(), out.back());
        ++place.index;
    }
    place.inList = false;
}

std::string Text(Value value);
std::int32_t Int(Value value, const Place& place);
std::uint32_t Uint(Value value, const Place& place);
bool Bool(Value value);
std::vector<std::int32_t> Ints(Value value, const Place& place);
std::vector<std::uint32_t> Uints(Value value, const Place& place);
std::vector<std::string> Texts(Value value);

/// The file's bytes, padded for the reader. Throws ManifestError naming the file.
simdjson::padded_string LoadPadded(const std::filesystem::path& path);

/// One asset record, shared by both manifests.
SerResInfo ReadResInfo(Value value, Place& place);

/// Writes JSON compactly, one record of a list a line, so that the same record gives the same bytes.
class Writer {
public:
    void Open() { Put('{'); }
    void Close() { Put('}'); }
    void Key(std::string_view key);
    void Text(std::string_view text);
    void Int(std::int64_t number);
    void Bool(bool value) { out += value ? "true" : "false"; }
    template <class T, class Item>
    void List(std::string_view key, const std::vector<T>& items, Item&& item) {
        Key(key);
        Put('[');
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) Put(',');
            if (lineItems) out += "\n";
            item(items[i]);
        }
        Put(']');
    }
    template <class T>
    void Numbers(std::string_view key, const std::vector<T>& numbers) {
        const bool lines = lineItems;
        lineItems = false;
        List(key, numbers, [this](T number) { Int(number); });
        lineItems = lines;
    }
    void Texts(std::string_view key, const std::vector<std::string>& texts);
    void ResInfo(const SerResInfo& info);
    /// Items of the lists written next start lines of their own.
    void ItemsOnLines(bool value) { lineItems = value; }
    std::string Finish() { return std::move(out); }

private:
    void Put(char c) { out += c; }
    std::string out;
    bool lineItems = false;
};

}  // namespace hbr::manifest
