#pragma once
// Splits a text written by the game's content authors into typed tokens, which the scripts lay out and
// style themselves:
//   ENG   a run of Latin text (ASCII)                CHN   a run of characters from U+2000 up
//   LS    a layout escape: "\n" or a line feed -> n, a tab -> t, "\x" -> x for a lower-case letter
//   TS    a text-style name, from "$" to the next space or "$"
//   VT    a value placeholder, the word in "[...]"
//   HTML  an inline tag, from "<" through ">"
// Inside Latin text "$" escapes the next "$" or "<"; "$$" is a literal "$".

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hbr::QNText {

struct Token {
    std::string kind;  ///< "ENG", "CHN", "LS", "TS", "VT" or "HTML".
    std::string value;

    bool operator==(const Token&) const = default;
};

/// A text the tokenizer rejects; the message names the offending character.
class TokenizeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Tokenizer {
public:
    enum class ParseState {
        Default = 0,
        English = 1,
        Chinese = 2,
        LayoutStyle = 3,
        TextStyle = 4,
        ValueType = 5,
        HtmlMarkup = 6
    };

    /// The kind a state's tokens have; empty for Default, which emits none.
    static std::string_view TokenTypeMap(ParseState state);

    /// The tokens of `src` (UTF-8) in order. False, with `outTokens` empty, for an empty text; throws
    /// TokenizeError for a malformed one ("Unknown character 'é'", "Invalid layout escape '\r'",
    /// "Invalid text style 'é'", "Non-balanced value type '['").
    static bool Tokenize(std::string_view src, std::vector<Token>& outTokens);
};

}  // namespace hbr::QNText
