/*
 * Holds the leaf steps of the JSON reader and writer: scalars, plain lists, error places, file
 * loading and string escaping. The record templates call these overloads field by field and keep
 * the Place up to date, which Fail turns into text. A null leaves a field as it was.
 */
#include "services/manifest/manifest_json.h"

#include <limits>

#include "services/manifest/bundle_location.h"

namespace hbr::manifest {

void Place::Fail(std::string_view problem) const {
    std::string text(file);
    text += ": ";
    if (!list.empty()) {
        text += list;
        if (inList) text += "[" + std::to_string(index) + "]";
        if (!key.empty()) {
            text += '.';
            text += key;
        }
        text += ": ";
    } else if (!key.empty()) {
        text += key;
        text += ": ";
    }
    text += problem;
    throw ManifestError(text);
}

void Read(Value value, Place&, std::string& out) {
    if (value.is_null()) return;
    // On another kind of value this throws simdjson_error, which ReadDocument rethrows with the
    // place. The text is copied because the view points into the parser's buffer, which ends with
    // ReadDocument.
    out = std::string(value.get_string().value());
}

void Read(Value value, Place& place, std::int32_t& out) {
    if (value.is_null()) return;
    std::int64_t number = 0;
    if (value.get_int64().get(number)) place.Fail("a whole number is expected");
    // 3000000000 fits the 64-bit read but not the field; without this test the cast would silently
    // store another number.
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
        place.Fail("the number " + std::to_string(number) + " is out of range");
    out = static_cast<std::int32_t>(number);
}

void Read(Value value, Place&, bool& out) {
    if (value.is_null()) return;
    out = value.get_bool().value();
}

void Read(Value value, Place& place, std::vector<std::int32_t>& out) {
    if (value.is_null()) return;
    for (auto element : value.get_array()) Read(element.value(), place, out.emplace_back());
}

void Read(Value value, Place& place, std::vector<std::string>& out) {
    if (value.is_null()) return;
    for (auto element : value.get_array()) Read(element.value(), place, out.emplace_back());
}

void CheckName(std::string_view file, std::string_view list, std::size_t index, std::string_view key,
               const std::string& name) {
    if (res::NameStaysInFolder(name)) return;
    Place{file, list, index, true, key}.Fail("the name \"" + name + "\" leaves its folder");
}

simdjson::padded_string LoadPadded(const std::filesystem::path& path) {
    simdjson::padded_string text;
    if (simdjson::padded_string::load(path.string()).get(text))
        throw ManifestError(path.string() + ": the manifest cannot be read");
    return text;
}

void Writer::Key(std::string_view key) {
    // The last character tells whether this is the record's first key: a finished value never ends
    // in "{". The opening brace must already be written, as back() needs a non-empty string.
    if (out.back() != '{') out += ',';
    Write(std::string(key));
    out += ':';
}

void Writer::Write(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace hbr::manifest
