#include "services/manifest/manifest_json.h"

#include <limits>

namespace hbr::manifest {

void Place::Fail(std::string_view problem) const {
    std::string text(file);
    text += ": ";
    if (!list.empty()) {
        text += list;
        if (inList) text += "[" + std::to_string(index) + "]";
        if (!key.empty() && key != list) {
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

std::string Text(Value value) {
    if (value.is_null()) return {};
    return std::string(value.get_string().value());
}

namespace {

std::int64_t Whole(Value value, const Place& place) {
    std::int64_t number = 0;
    if (value.get_int64().get(number)) place.Fail("a whole number is expected");
    return number;
}

}  // namespace

std::int32_t Int(Value value, const Place& place) {
    if (value.is_null()) return 0;
    const std::int64_t number = Whole(value, place);
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max())
        place.Fail("the number " + std::to_string(number) + " is out of range");
    return static_cast<std::int32_t>(number);
}

std::uint32_t Uint(Value value, const Place& place) {
    if (value.is_null()) return 0;
    const std::int64_t number = Whole(value, place);
    if (number < 0 || number > std::numeric_limits<std::uint32_t>::max())
        place.Fail("the number " + std::to_string(number) + " is out of range");
    return static_cast<std::uint32_t>(number);
}

bool Bool(Value value) {
    if (value.is_null()) return false;
    return value.get_bool().value();
}

std::vector<std::int32_t> Ints(Value value, const Place& place) {
    std::vector<std::int32_t> numbers;
    if (value.is_null()) return numbers;
    for (auto element : value.get_array()) numbers.push_back(Int(element.value(), place));
    return numbers;
}

std::vector<std::uint32_t> Uints(Value value, const Place& place) {
    std::vector<std::uint32_t> numbers;
    if (value.is_null()) return numbers;
    for (auto element : value.get_array()) numbers.push_back(Uint(element.value(), place));
    return numbers;
}

std::vector<std::string> Texts(Value value) {
    std::vector<std::string> texts;
    if (value.is_null()) return texts;
    for (auto element : value.get_array()) texts.push_back(Text(element.value()));
    return texts;
}

simdjson::padded_string LoadPadded(const std::filesystem::path& path) {
    simdjson::padded_string text;
    if (simdjson::padded_string::load(path.string()).get(text))
        throw ManifestError(path.string() + ": the manifest cannot be read");
    return text;
}

SerResInfo ReadResInfo(Value value, Place& place) {
    SerResInfo info;
    ReadObject(value, [&](std::string_view key, Value field) {
        place.key = key;
        if (key == "path")
            info.path = Text(field);
        else if (key == "bundle")
            info.bundle = Int(field, place);
        else if (key == "ext")
            info.ext = Text(field);
        else if (key == "name")
            info.name = Text(field);
    });
    return info;
}

void Writer::Key(std::string_view key) {
    if (!out.empty() && out.back() != '{') Put(',');
    Text(key);
    Put(':');
}

void Writer::Text(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    Put('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            Put('\\');
            Put(c);
        } else if (byte < 0x20) {
            out += "\\u00";
            Put(hex[byte >> 4]);
            Put(hex[byte & 15]);
        } else {
            Put(c);
        }
    }
    Put('"');
}

void Writer::Int(std::int64_t number) {
    out += std::to_string(number);
}

void Writer::Texts(std::string_view key, const std::vector<std::string>& texts) {
    const bool lines = lineItems;
    lineItems = false;
    List(key, texts, [this](const std::string& text) { Text(text); });
    lineItems = lines;
}

void Writer::ResInfo(const SerResInfo& info) {
    Open();
    Key("path");
    Text(info.path);
    Key("bundle");
    Int(info.bundle);
    Key("ext");
    Text(info.ext);
    Key("name");
    Text(info.name);
    Close();
}

}  // namespace hbr::manifest
