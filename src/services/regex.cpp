#include "services/regex.h"

#include <stdexcept>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace hbr {

struct Regex::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_data* match = nullptr;
    pcre2_match_context* context = nullptr;
    ~Compiled() {
        pcre2_match_context_free(context);
        pcre2_match_data_free(match);
        pcre2_code_free(code);
    }
};

Regex::Regex(std::string_view pattern) : Regex(pattern, Options{}) {}

Regex::Regex(std::string_view pattern, Options options) : compiled(std::make_unique<Compiled>()) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    const std::uint32_t flags =
        (options.caseless ? PCRE2_CASELESS : 0u) | (options.dotAll ? PCRE2_DOTALL : 0u);
    compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags,
                                   &error, &offset, nullptr);
    if (!compiled->code) throw std::logic_error("the pattern " + std::string(pattern) + " does not compile");
    if (options.jit) pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE);
    compiled->match = pcre2_match_data_create_from_pattern(compiled->code, nullptr);
    if (options.matchLimit > 0) {
        compiled->context = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(compiled->context, static_cast<std::uint32_t>(options.matchLimit));
    }
}

Regex::~Regex() = default;

int Regex::Match(std::string_view text, std::size_t from) const {
    const int found = pcre2_match(compiled->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                                  from, 0, compiled->match, compiled->context);
    return found > 0 ? found : 0;
}

int Regex::Count(std::string_view text, int limit) const {
    int found = 0;
    std::size_t from = 0;
    while (found < limit && from <= text.size() && Find(text, from)) {
        ++found;
        const PCRE2_SIZE* groups = pcre2_get_ovector_pointer(compiled->match);
        from = groups[1] > groups[0] ? groups[1] : groups[1] + 1;  // An empty match moves on by one.
    }
    return found;
}

std::string_view Regex::Group(std::string_view text, std::size_t index) const {
    if (index >= pcre2_get_ovector_count(compiled->match)) return {};
    const PCRE2_SIZE* groups = pcre2_get_ovector_pointer(compiled->match);
    if (groups[2 * index] == PCRE2_UNSET) return {};
    return text.substr(groups[2 * index], groups[2 * index + 1] - groups[2 * index]);
}

std::optional<std::string> Regex::Group(std::string_view text, const char* name) const {
    const int number = pcre2_substring_number_from_name(compiled->code, reinterpret_cast<PCRE2_SPTR>(name));
    if (number < 0) return std::nullopt;
    const PCRE2_SIZE* groups = pcre2_get_ovector_pointer(compiled->match);
    const auto at = static_cast<std::size_t>(number);
    if (groups[2 * at] == PCRE2_UNSET) return std::nullopt;
    return std::string(text.substr(groups[2 * at], groups[2 * at + 1] - groups[2 * at]));
}

}  // namespace hbr
