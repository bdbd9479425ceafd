#pragma once
// A JSON value as the helpers see it: numbers are 32-bit floats and an object keeps its keys in the
// order they were added (a key may repeat; look-ups find the first).

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hbr {

/// The kinds, with the values that stored documents and scripts know.
enum class JsonKind { Null = 0, String = 1, Number = 2, Object = 3, Array = 4, Bool = 5 };

/// A text that is no JSON, or a document that breaks its format.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonNode {
public:
    /// How deep a parsed text or document may nest.
    static constexpr int MaxDepth = 256;

    JsonNode() = default;  ///< Null.
    static JsonNode String(std::string text);
    static JsonNode Number(float number);
    static JsonNode Bool(bool value);
    static JsonNode Object();
    static JsonNode Array();

    /// Parses a JSON text; throws JsonError for bad text or nesting deeper than MaxDepth.
    static JsonNode Parse(std::string_view text);

    JsonKind Kind() const { return kind; }
    bool IsObject() const { return kind == JsonKind::Object; }
    bool IsArray() const { return kind == JsonKind::Array; }

    /// The text of a string node (empty for other kinds).
    const std::string& Text() const { return text; }
    /// The number of a number node (0 for other kinds).
    float AsNumber() const { return number; }
    /// The value of a bool node (false for other kinds).
    bool AsBool() const { return flag; }

    /// The first field with this key; null when there is none or the node is no object.
    const JsonNode* Field(std::string_view key) const;
    /// Adds a field to an object (a null node becomes an empty object first).
    void AddField(std::string key, JsonNode value);
    /// Adds a value to an array (a null node becomes an empty array first).
    void Add(JsonNode value);

    /// Values of an array or object, in order.
    std::size_t Count() const { return values.size(); }
    const JsonNode& operator[](std::size_t index) const { return values.at(index); }
    /// Keys of an object, in order; `Key(i)` belongs to `(*this)[i]`.
    const std::string& Key(std::size_t index) const { return keys.at(index); }

private:
    JsonKind kind = JsonKind::Null;
    bool flag = false;
    float number = 0;
    std::string text;
    std::vector<std::string> keys;
    std::vector<JsonNode> values;
};

}  // namespace hbr
