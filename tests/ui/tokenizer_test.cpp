// The script text tokenizer: token kinds and values for each construct, and its three errors.

#include "ui/text/tokenizer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using hbr::QNText::Token;
using hbr::QNText::TokenizeError;
using hbr::QNText::Tokenizer;

/// The tokens as "KIND:value" joined by spaces.
std::string Tokens(std::string_view text) {
    std::vector<Token> tokens;
    // Tokenize returns false when the text gives no tokens, as the empty string does.
    if (!Tokenizer::Tokenize(text, tokens)) return "(none)";
    std::string out;
    for (const Token& token : tokens) out += (out.empty() ? "" : " ") + token.kind + ":" + token.value;
    return out;
}

TEST(Tokenizer, EachConstructGivesItsKindOfToken) {
    // A dollar opens a style only at the start of a word. Inside one it is dropped, so "a$bc"
    // becomes "abc", while a doubled dollar leaves one, so "a$$b" becomes "a$b". A real line break
    // and a typed backslash followed by n both give LS:n.
    const struct {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"hello world", "ENG:hello ENG:world"},
        {"你好世界 again", "CHN:你好世界 ENG:again"},
        {"你好world", "CHN:你好 ENG:world"},
        {"hi你好", "ENG:hi CHN:你好"},
        {"[name] says", "VT:name ENG:says"},
        {"<b>x</b>", "HTML:<b> ENG:x HTML:</b>"},
        {"a\\nb", "ENG:a LS:n ENG:b"},
        {"a\nb\tc", "ENG:a LS:n ENG:b LS:t ENG:c"},
        {"\\x", "LS:x"},
        {"$bold text", "TS:bold ENG:text"},
        {"$bold$rest", "TS:bold ENG:$rest"},
        {"$$", "ENG:$"},
        {"a$$b", "ENG:a$b"},
        {"a$<b>", "ENG:a<b>"},
        {"a$bc", "ENG:abc"},
        {"a$b$c", "ENG:ab$c"},
        {"  spaced  out  ", "ENG:spaced ENG:out"},
        {"[unclosed", "VT:unclosed"},
        {"<open", "HTML:<open"},
        {"\xE2\x80\x83", "CHN:\xE2\x80\x83"},          // U+2003, the first code points of the Chinese run.
        {"\xFF\xFE", "CHN:\xEF\xBF\xBD\xEF\xBF\xBD"},  // Bytes that are no UTF-8 read as U+FFFD.
        {"", "(none)"},
    };
    for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(Tokenizer, MalformedTextsRaiseAndReturnNothing) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"[a[b]]", "Non-balanced value type '['"},    {"line\r", "Invalid layout escape '\r'"},
        {"\\1", "Invalid layout escape '1'"},         {"caf\xC3\xA9", "Unknown character '\xC3\xA9'"},
        {"\xC3\xA9", "Unknown character '\xC3\xA9'"}, {"$st\xC3\xA9", "Invalid text style '\xC3\xA9'"},
    };
    for (const auto& c : cases) {
        // Starts with a leftover token, so the empty list checked below proves that Tokenize
        // clears its output itself.
        std::vector<Token> tokens{{"ENG", "stale"}};
        try {
            Tokenizer::Tokenize(c.text, tokens);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const TokenizeError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        // Holds even where readable text comes before the error, as in "line\r": no partial result
        // is handed out.
        EXPECT_TRUE(tokens.empty()) << c.text;
        // Nothing is left behind for the next call.
        EXPECT_EQ(Tokens("next"), "ENG:next");
    }
}

TEST(Tokenizer, ALongTextIsOneWalk) {
    std::string text;
    // Each pass adds one ENG and one CHN token, and the spaces add none, so 20000 passes give
    // 40000 tokens.
    for (int i = 0; i < 20000; ++i) text += "word 字 ";
    std::vector<Token> tokens;
    ASSERT_TRUE(Tokenizer::Tokenize(text, tokens));
    EXPECT_EQ(tokens.size(), 40000u);
}

}  // namespace
