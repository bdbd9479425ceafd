#include "services/json/json_helper.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "kiln/core/log_stream.h"

namespace hbr::JSONHelper {
namespace {

const JsonNode* FieldOf(const JsonNode& json, std::string_view key, JsonKind kind) {
    const JsonNode* field = json.Field(key);
    return field && field->Kind() == kind ? field : nullptr;
}

// A decimal integer as stored texts write it: blanks around it and a leading sign are allowed.
template <class Integer>
bool ParseDecimal(const JsonNode& json, std::string_view key, Integer& number) {
    number = 0;
    const JsonNode* field = FieldOf(json, key, JsonKind::String);
    if (!field) return false;
    std::string_view text = field->Text();
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    Integer parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
    number = parsed;
    return true;
}

// A float beyond the range of int has no truncation; it saturates rather than being undefined.
int Truncated(float number) {
    if (std::isnan(number)) return 0;
    if (number >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (number <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(number);
}

}  // namespace

std::optional<JsonNode> LoadFromFile(const std::filesystem::path& path) {
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) return std::nullopt;
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file) throw JsonError("cannot open the file");
        std::ostringstream text;
        text << file.rdbuf();
        if (file.bad()) throw JsonError("cannot read the file");
        return JsonNode::Parse(text.str());
    } catch (const std::exception& error) {
        kiln::debug::Error("JSONHelper.LoadFromFile " + path.string() + ": " + error.what());
        return std::nullopt;
    }
}

bool TryGetField(const JsonNode& json, std::string_view key, std::string& text) {
    text.clear();
    const JsonNode* field = FieldOf(json, key, JsonKind::String);
    if (field) text = field->Text();
    return field != nullptr;
}

bool TryGetField(const JsonNode& json, std::string_view key, int& number) {
    const JsonNode* field = FieldOf(json, key, JsonKind::Number);
    number = field ? Truncated(field->AsNumber()) : 0;
    return field != nullptr;
}

bool TryGetField(const JsonNode& json, std::string_view key, const JsonNode*& node) {
    node = json.Field(key);
    return node != nullptr;
}

bool TryGetFieldStrInt(const JsonNode& json, std::string_view key, std::int32_t& number) {
    return ParseDecimal(json, key, number);
}

bool TryGetFieldStrUint(const JsonNode& json, std::string_view key, std::uint32_t& number) {
    return ParseDecimal(json, key, number);
}

std::int32_t GetFieldStrInt(const JsonNode& json, std::string_view key, std::int32_t fallback) {
    std::int32_t number;
    return ParseDecimal(json, key, number) ? number : fallback;
}

std::uint32_t GetFieldStrUint(const JsonNode& json, std::string_view key, std::uint32_t fallback) {
    std::uint32_t number;
    return ParseDecimal(json, key, number) ? number : fallback;
}

bool GetFieldBoolSafe(const JsonNode& json, std::string_view key, bool fallback) {
    const JsonNode* field = FieldOf(json, key, JsonKind::Bool);
    return field ? field->AsBool() : fallback;
}

std::string GetFieldStringSafe(const JsonNode& json, std::string_view key, std::string fallback) {
    const JsonNode* field = FieldOf(json, key, JsonKind::String);
    return field ? field->Text() : fallback;
}

int GetFieldIntSafe(const JsonNode& json, std::string_view key, int fallback) {
    const JsonNode* field = FieldOf(json, key, JsonKind::Number);
    return field ? Truncated(field->AsNumber()) : fallback;
}

float GetFieldFloatSafe(const JsonNode& json, std::string_view key, float fallback) {
    const JsonNode* field = FieldOf(json, key, JsonKind::Number);
    return field ? field->AsNumber() : fallback;
}

double GetFieldDoubleSafe(const JsonNode& json, std::string_view key, double fallback) {
    const JsonNode* field = FieldOf(json, key, JsonKind::Number);
    return field ? static_cast<double>(field->AsNumber()) : fallback;
}

void AddFieldStrInt(JsonNode& json, std::string key, std::int32_t value) {
    json.AddField(std::move(key), JsonNode::String(std::to_string(value)));
}

void AddFieldStrUint(JsonNode& json, std::string key, std::uint32_t value) {
    json.AddField(std::move(key), JsonNode::String(std::to_string(value)));
}

}  // namespace hbr::JSONHelper
