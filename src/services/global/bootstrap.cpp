#include "services/global/bootstrap.h"

#include <array>
#include <charconv>
#include <limits>
#include <stdexcept>

#include "kiln/core/log_stream.h"
#include "services/json/json_node.h"

namespace hbr {
namespace {

/// A dotted version: major, minor, then build and revision (-1 when missing). Versions order by their
/// parts in turn, so 1.2 is lower than 1.2.0 and 1.10 is higher than 1.9.
using Version = std::array<long long, 4>;

std::string_view Trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

/// A decimal 32-bit integer with optional blanks around it and an optional sign.
std::optional<long long> ParsePart(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return value;
}

Version ParseVersion(std::string_view text) {
    Version version{-1, -1, -1, -1};
    std::size_t count = 0;
    for (std::size_t start = 0;; ++count) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (count < version.size()) {
            const auto value = ParsePart(part);
            if (!value || *value < 0)
                throw std::invalid_argument("not a version: \"" + std::string(text) + "\"");
            version[count] = *value;
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (count + 1 < 2 || count + 1 > 4)
        throw std::invalid_argument("a version has two to four parts: \"" + std::string(text) + "\"");
    return version;
}

[[noreturn]] void WrongKind(std::string_view key, std::string_view wanted) {
    throw JsonError("bootstrap: \"" + std::string(key) + "\" is not " + std::string(wanted));
}

/// A text item: absent when the key is missing or null.
std::optional<std::string> ReadText(const JsonNode& object, std::string_view key) {
    const JsonNode* node = object.Field(key);
    if (!node || node->Kind() == JsonKind::Null) return std::nullopt;
    if (node->Kind() != JsonKind::String) WrongKind(key, "a text");
    return node->Text();
}

/// A list of texts: absent when the key is missing or null.
std::optional<std::vector<std::string>> ReadTexts(const JsonNode& object, std::string_view key) {
    const JsonNode* node = object.Field(key);
    if (!node || node->Kind() == JsonKind::Null) return std::nullopt;
    if (!node->IsArray()) WrongKind(key, "a list of texts");
    std::vector<std::string> texts;
    texts.reserve(node->Count());
    for (std::size_t i = 0; i < node->Count(); ++i) {
        if ((*node)[i].Kind() != JsonKind::String) WrongKind(key, "a list of texts");
        texts.push_back((*node)[i].Text());
    }
    return texts;
}

void ReadInfo(const JsonNode& object, BootstrapInfo& info) {
    info.server_list = ReadTexts(object, "server_list");
    info.patch_url = ReadTexts(object, "patch_url");
    info.bundle_url = ReadTexts(object, "bundle_url");
    info.dlc_url = ReadTexts(object, "dlc_url");
    info.anno_url = ReadTexts(object, "anno_url");
    info.campaign_anno_url = ReadTexts(object, "campaign_anno_url");
    info.anno_tag = ReadTexts(object, "anno_tag");
    info.product_id = ReadText(object, "product_id");
    info.product_env = ReadText(object, "product_env");
}

std::optional<BootstrapInfo> ReadSection(const JsonNode& document, std::string_view key) {
    const JsonNode* node = document.Field(key);
    if (!node || node->Kind() == JsonKind::Null) return std::nullopt;
    if (!node->IsObject()) WrongKind(key, "an object");
    BootstrapInfo info;
    ReadInfo(*node, info);
    return info;
}

}  // namespace

Bootstrap Bootstrap::CreateFromJson(std::string_view json, std::string_view version) {
    const JsonNode document = JsonNode::Parse(json);
    if (!document.IsObject()) throw JsonError("bootstrap: the document is not a JSON object");
    Bootstrap record;
    ReadInfo(document, record);
    record.formal = ReadSection(document, "formal");
    record.review = ReadSection(document, "review");
    record.version = ReadText(document, "version");
    record.SetVersion(version);
    return record;
}

void Bootstrap::SetVersion(std::string_view version) {
    kiln::debug::Log("Setting Version To Bootstrap:" + std::string(version));
    curVersion = version;
    if (!this->version || this->version->empty() || !review) return;
    isReviewVersion = ParseVersion(*this->version) < ParseVersion(curVersion);
}

}  // namespace hbr
