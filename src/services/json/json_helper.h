#pragma once
// Typed field readers with defaults over JsonNode. Integers travel as decimal texts (the "StrInt"
// forms), because a 32-bit float number does not hold every 32-bit integer.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/json/json_node.h"

namespace hbr {

/// What ListFromJson makes: a type that fills itself from one JSON value.
template <class T>
concept JsonInterFace = std::default_initializable<T> && requires(T t, const JsonNode& node) {
    t.FromJson(node);
};

namespace JSONHelper {

/// The parsed file; none when it does not exist, or cannot be read or parsed (then the failure is
/// written to the engine's log).
std::optional<JsonNode> LoadFromFile(const std::filesystem::path& path);

/// Each reader takes a missing field, a field of another kind and a text that does not parse alike:
/// false with the empty value, or the default.
bool TryGetField(const JsonNode& json, std::string_view key, std::string& text);
bool TryGetField(const JsonNode& json, std::string_view key, int& number);  ///< Truncated toward zero.
bool TryGetField(const JsonNode& json, std::string_view key, const JsonNode*& node);  ///< Any kind.
bool TryGetFieldStrInt(const JsonNode& json, std::string_view key, std::int32_t& number);
bool TryGetFieldStrUint(const JsonNode& json, std::string_view key, std::uint32_t& number);

std::int32_t GetFieldStrInt(const JsonNode& json, std::string_view key, std::int32_t fallback);
std::uint32_t GetFieldStrUint(const JsonNode& json, std::string_view key, std::uint32_t fallback);
bool GetFieldBoolSafe(const JsonNode& json, std::string_view key, bool fallback);
std::string GetFieldStringSafe(const JsonNode& json, std::string_view key, std::string fallback);
int GetFieldIntSafe(const JsonNode& json, std::string_view key, int fallback);
float GetFieldFloatSafe(const JsonNode& json, std::string_view key, float fallback);
double GetFieldDoubleSafe(const JsonNode& json, std::string_view key, double fallback);

/// Adds a string field holding the decimal text of the value.
void AddFieldStrInt(JsonNode& json, std::string key, std::int32_t value);
void AddFieldStrUint(JsonNode& json, std::string key, std::uint32_t value);

/// Appends one new T per value of the array `data`, filled from that value; nothing when `data` is
/// no array.
template <JsonInterFace T>
void ListFromJson(const JsonNode& data, std::vector<T>& list) {
    if (!data.IsArray()) return;
    for (std::size_t i = 0; i < data.Count(); ++i) {
        T item{};
        item.FromJson(data[i]);
        list.push_back(std::move(item));
    }
}

}  // namespace JSONHelper
}  // namespace hbr
