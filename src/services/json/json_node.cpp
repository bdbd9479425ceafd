#include "services/json/json_node.h"

#include <utility>

#include <nlohmann/json.hpp>

namespace hbr {

JsonNode JsonNode::String(std::string text) {
    JsonNode node;
    node.kind = JsonKind::String;
    node.text = std::move(text);
    return node;
}

JsonNode JsonNode::Number(float number) {
    JsonNode node;
    node.kind = JsonKind::Number;
    node.number = number;
    return node;
}

JsonNode JsonNode::Bool(bool value) {
    JsonNode node;
    node.kind = JsonKind::Bool;
    node.flag = value;
    return node;
}

JsonNode JsonNode::Object() {
    JsonNode node;
    node.kind = JsonKind::Object;
    return node;
}

JsonNode JsonNode::Array() {
    JsonNode node;
    node.kind = JsonKind::Array;
    return node;
}

const JsonNode* JsonNode::Field(std::string_view key) const {
    if (kind != JsonKind::Object) return nullptr;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return &values[i];
    return nullptr;
}

void JsonNode::AddField(std::string key, JsonNode value) {
    if (kind == JsonKind::Null) kind = JsonKind::Object;
    if (kind != JsonKind::Object) throw std::logic_error("JsonNode: a field added to a non-object");
    keys.push_back(std::move(key));
    values.push_back(std::move(value));
}

void JsonNode::Add(JsonNode value) {
    if (kind == JsonKind::Null) kind = JsonKind::Array;
    if (kind != JsonKind::Array) throw std::logic_error("JsonNode: a value added to a non-array");
    values.push_back(std::move(value));
}

namespace {

// Builds the tree straight from the parser's events, with an explicit stack: no recursion, so the
// depth limit is the only bound a hostile text meets.
class Builder : public nlohmann::json_sax<nlohmann::json> {
public:
    JsonNode root;

    bool null() override { return Put(JsonNode()); }
    bool boolean(bool value) override { return Put(JsonNode::Bool(value)); }
    bool number_integer(number_integer_t value) override {
        return Put(JsonNode::Number(static_cast<float>(value)));
    }
    bool number_unsigned(number_unsigned_t value) override {
        return Put(JsonNode::Number(static_cast<float>(value)));
    }
    bool number_float(number_float_t value, const string_t&) override {
        return Put(JsonNode::Number(static_cast<float>(value)));
    }
    bool string(string_t& value) override { return Put(JsonNode::String(std::move(value))); }
    bool binary(binary_t&) override { return Fail("binary values are no JSON"); }
    bool start_object(std::size_t) override { return Open(JsonNode::Object()); }
    bool key(string_t& value) override {
        pendingKey = std::move(value);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(JsonNode::Array()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& error) override {
        return Fail("bad JSON at byte " + std::to_string(position) + ": " + error.what());
    }

    std::string error;

private:
    struct OpenNode {
        JsonNode node;
        std::string key;  ///< The key under which the node goes into its parent.
    };

    bool Put(JsonNode value) {
        if (open.empty()) {
            root = std::move(value);
        } else if (open.back().node.IsObject()) {
            open.back().node.AddField(std::move(pendingKey), std::move(value));
        } else {
            open.back().node.Add(std::move(value));
        }
        return true;
    }
    bool Open(JsonNode container) {
        if (static_cast<int>(open.size()) >= JsonNode::MaxDepth)
            return Fail("JSON nests deeper than " + std::to_string(JsonNode::MaxDepth));
        open.push_back({std::move(container), std::move(pendingKey)});
        return true;
    }
    bool Close() {
        OpenNode done = std::move(open.back());
        open.pop_back();
        pendingKey = std::move(done.key);
        return Put(std::move(done.node));
    }
    bool Fail(std::string text) {
        error = std::move(text);
        return false;
    }

    std::vector<OpenNode> open;
    std::string pendingKey;
};

}  // namespace

JsonNode JsonNode::Parse(std::string_view text) {
    Builder builder;
    if (!nlohmann::json::sax_parse(text, &builder)) throw JsonError(builder.error);
    return std::move(builder.root);
}

}  // namespace hbr
