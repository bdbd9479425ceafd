/*
 * Splits a text into typed tokens with a state machine that reads one code point at a time. The
 * default state makes no token: it looks at a character and picks the state whose run it starts,
 * and that state gathers the run in a shared buffer. A character that ends one run but starts the
 * next is put back and read again. Tokens reach the caller only once the whole text is accepted.
 */
#include "ui/text/tokenizer.h"

#include "kiln/text/utf8.h"

namespace hbr::QNText {

namespace {

using State = Tokenizer::ParseState;

std::string Quoted(std::string_view message, char32_t ch) {
    std::string text(message);
    text += " '";
    kiln::AppendUtf8(text, ch);
    text += '\'';
    return text;
}

}  // namespace

// The empty kind never reaches a token: the other states empty the buffer before they return to
// Default, so emit has nothing to push there.
std::string_view Tokenizer::TokenTypeMap(ParseState state) {
    switch (state) {
        case State::English: return "ENG";
        case State::Chinese: return "CHN";
        case State::LayoutStyle: return "LS";
        case State::TextStyle: return "TS";
        case State::ValueType: return "VT";
        case State::HtmlMarkup: return "HTML";
        default: return {};
    }
}

// A text of spaces alone returns true with no tokens; false is for an empty text only.
bool Tokenizer::Tokenize(std::string_view src, std::vector<Token>& outTokens) {
    outTokens.clear();
    if (src.empty()) return false;
    // Built apart, so that a text rejected half way hands back no tokens.
    std::vector<Token> tokens;
    tokens.reserve(8);

    std::string buffer;
    bool escape = false;
    State state = State::Default;
    // Takes the kind from `state`, so it has to run before enter. An empty buffer gives no token,
    // which is why "[]" leaves no trace.
    const auto emit = [&] {
        if (buffer.empty()) return;
        tokens.push_back({std::string(TokenTypeMap(state)), buffer});
        buffer.clear();
    };
    const auto enter = [&](State next) { state = next; };

    kiln::Utf8Reader reader(src);
    while (!reader.Done()) {
        // Taken before Next, because a character may be several bytes long and stay has to return
        // to its first one.
        const std::size_t at = reader.Position();
        const char32_t ch = reader.Next();
        // The character is looked at again in the state entered.
        const auto stay = [&] { reader.Seek(at); };
        const auto append = [&](char32_t c) { kiln::AppendUtf8(buffer, c); };

        switch (state) {
            case State::Default:
                if (ch == ' ') {
                } else if (ch >= 0x2000) {
                    stay(), enter(State::Chinese);
                } else if (ch == '$') {
                    // The "$" is consumed here, as "[" is below, so neither is part of the token's
                    // value; "<" is put back and kept, giving "<b>" whole.
                    enter(State::TextStyle);
                } else if (ch == '[') {
                    enter(State::ValueType);
                } else if (ch < 0x20 || ch == '\\') {
                    stay(), enter(State::LayoutStyle);
                } else if (ch == '<') {
                    stay(), enter(State::HtmlMarkup);
                } else if (ch < 0x80) {
                    stay(), enter(State::English);
                } else {
                    throw TokenizeError(Quoted("Unknown character", ch));
                }
                break;

            case State::English:
                if (ch == ' ') {
                    emit(), enter(State::Default);
                } else if (ch < 0x20 || ch == '[' || ch == '\\') {
                    emit(), stay(), enter(State::Default);
                } else if (ch == '<' && escape) {
                    append('<'), escape = false;
                } else if (ch == '<') {
                    escape = false;
                    emit(), stay(), enter(State::Default);
                } else if (ch == '$' && !escape) {
                    // The first "$" is held back, not appended: "a$$b" gives "a$b" and "a$<b"
                    // gives "a<b", each as one token.
                    escape = true;
                } else if (ch == '$') {
                    append('$'), escape = false;
                } else if (ch < 0x80) {
                    append(ch);
                } else {
                    emit(), stay(), enter(State::Default);
                }
                break;

            case State::Chinese:
                if (ch >= 0x2000) {
                    append(ch);
                } else if (ch == ' ') {
                    emit(), enter(State::Default);
                } else {
                    emit(), stay(), enter(State::Default);
                }
                break;

            case State::LayoutStyle:
                // A backslash is passed over and the state kept, so a backslash followed by "n"
                // and a real line feed both end as LS "n".
                if (ch == '\t') {
                    append('t'), emit(), enter(State::Default);
                } else if (ch == '\n') {
                    append('n'), emit(), enter(State::Default);
                } else if (ch == '\\') {
                } else if (ch >= 'a' && ch <= 'z') {
                    append(ch), emit(), enter(State::Default);
                } else if (ch == ' ') {
                    emit(), enter(State::Default);
                } else {
                    throw TokenizeError(Quoted("Invalid layout escape", ch));
                }
                break;

            case State::TextStyle:
                if (ch == ' ') {
                    emit(), enter(State::Default);
                } else if (ch == '$') {
                    // For "$$5" the first "$" led here and the second is read again by English,
                    // where the flag makes it a literal: ENG "$5". Without the flag it would count
                    // as a new escape and be dropped.
                    escape = true;
                    emit(), stay(), enter(State::English);
                } else if (ch > 0x7F) {
                    throw TokenizeError(Quoted("Invalid text style", ch));
                } else {
                    append(ch);
                }
                break;

            case State::ValueType:
                if (ch == ']') {
                    emit(), enter(State::Default);
                } else if (ch == '[') {
                    throw TokenizeError("Non-balanced value type '['");
                } else {
                    append(ch);
                }
                break;

            case State::HtmlMarkup:
                append(ch);
                if (ch == '>') emit(), enter(State::Default);
                break;
        }
    }
    // A run that reaches the end of the text has met no character to end it, so "abc" becomes a
    // token only here.
    emit();
    outTokens = std::move(tokens);
    return true;
}

}  // namespace hbr::QNText
