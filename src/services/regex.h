#pragma once
// A compiled regular expression (PCRE2) with room for one match: the patterns the log, the crash
// reporter and the debug overlay read text with.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hbr {

class Regex {
public:
    struct Options {
        bool caseless = false;
        bool dotAll = false;  ///< "." matches line breaks too.
        bool jit = false;     ///< Compiled to machine code, for patterns tried on every log line.
        int matchLimit = 0;   ///< Above 0: a match gives up after so many steps (no match).
    };
    /// Throws std::logic_error when the pattern does not compile.
    explicit Regex(std::string_view pattern);
    Regex(std::string_view pattern, Options options);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    /// Matches from `from`; the number of groups set (the whole match counted), or 0 when none.
    int Match(std::string_view text, std::size_t from = 0) const;
    /// Whether there is a match from `from`.
    bool Find(std::string_view text, std::size_t from = 0) const { return Match(text, from) > 0; }
    /// How many matches the text holds, at most `limit`.
    int Count(std::string_view text, int limit) const;
    /// Group `index` of the last match (0 the whole match); empty when it took no part.
    std::string_view Group(std::string_view text, std::size_t index) const;
    /// A named group of the last match; none when the pattern has no such group or it took no part.
    std::optional<std::string> Group(std::string_view text, const char* name) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled;
};

}  // namespace hbr
