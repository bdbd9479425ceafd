/*
 * Turns lines of text such as "5 key down a" into events and hands them over when their frame
 * comes. Load reads a file and passes its text to Parse, which gives each line that is neither
 * blank nor a comment to a LineReader and keeps the results sorted by frame in a state shared by
 * the functions here. Feed then moves a cursor through that list, sending input events to
 * Input::Apply and pause and focus changes to Engine, and Finished compares the cursor with the
 * end. Parse replaces whatever was loaded before and puts the cursor back at the start.
 */
#include "kiln/input/replay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <variant>
#include <vector>

#include "kiln/core/engine.h"
#include "kiln/core/process_state.h"
#include "kiln/input/input.h"

namespace kiln {
namespace {

// Both limits are inclusive and are also spelled out in the messages Read passes to Integer, so
// change the two together.
constexpr int maxFinger = 255;
constexpr int maxButton = 4;

// Changes to the application rather than to keys or pointers; Feed gives them to Engine, not to
// Input.
enum class AppEvent { Pause, Resume, FocusLost, FocusGained };

struct Line {
    long long frame = 0;
    std::variant<InputEvent, AppEvent> event;
};

// `lines` is sorted by frame, and `next` is the index of the first line not yet handed over. Feed
// relies on both: it stops at the first line that lies in the future.
struct ReplayState {
    std::vector<Line> lines;
    std::size_t next = 0;
};

ReplayState& State() {
    return ProcessState<ReplayState>::Get();
}

/// Reads one line's words and turns them into an event, or says what is wrong with it.
class LineReader {
public:
    // Splits the line at blanks, tabs and carriage returns, so files with Windows line ends read
    // the same. The words are views into `text`, not copies.
    LineReader(std::string_view text, std::string_view source, int number)
        : text(text), source(source), number(number) {
        std::size_t at = 0;
        while (at < text.size()) {
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r')) ++at;
            const std::size_t start = at;
            while (at < text.size() && text[at] != ' ' && text[at] != '\t' && text[at] != '\r') ++at;
            // Blanks at the end of the line leave `at` equal to `start`, so no empty word is ever
            // stored; Empty() counts on that when it takes front().
            if (at > start) words.push_back(text.substr(start, at - start));
        }
    }

    // A # starts a comment only at the first word. In "5 pause # lunch" it is an ordinary word,
    // and Count rejects it.
    bool Empty() const { return words.empty() || words[0].front() == '#'; }

    // Needs a line for which Empty() is false. Word 0 is the frame, word 1 the event, and the rest
    // depends on the event. Each branch either sets `line.event` or ends in Fail, so a line is
    // taken whole or not at all.
    Line Read() {
        Line line;
        line.frame = Integer(0, 1, std::numeric_limits<long long>::max() / 2, "a frame number from 1");
        const std::string_view what = Word(1, "an event");
        using Kind = InputEvent::Kind;
        if (what == "key") {
            const std::string_view action = Word(2, "down, up or repeat");
            const std::string_view name = Word(3, "a key name");
            const std::optional<KeyCode> key = KeyFromName(name);
            if (!key) Fail("no key " + std::string(name));
            if (action != "down" && action != "up" && action != "repeat")
                Fail("a key goes down, up or repeat, not " + std::string(action));
            // Counting after the words are fetched lets a short line name what it lacks ("missing
            // a key name"); here Count can only find words too many.
            Count(4);
            const Kind kind = action == "down" ? Kind::KeyDown
                              : action == "up" ? Kind::KeyUp
                                               : Kind::KeyRepeat;
            line.event = InputEvent{kind, *key, 0, Vector4(0)};
        } else if (what == "text") {
            InputEvent event;
            event.kind = Kind::TextInput;
            // No Count here: typed text may hold blanks, so everything from word 2 on belongs to
            // it. "9 text a  b" types both blanks.
            event.text = Unescape(Rest(2));
            // Every escape yields one byte, so this is empty only when the line has no third word;
            // a lone blank can be typed as \s.
            if (event.text.empty()) Fail("missing the text typed");
            line.event = std::move(event);
        } else if (what == "compose") {
            InputEvent event;
            event.kind = Kind::Composition;
            event.index = static_cast<int>(Integer(2, 0, 1 << 20, "a cursor from 0"));
            // Unlike typed text this may be empty: "9 compose 0" gives a composition with no text.
            event.text = Unescape(Rest(3));
            line.event = std::move(event);
        } else if (what == "mouse") {
            const std::string_view action = Word(2, "down, up, move or wheel");
            InputEvent event;
            if (action == "down" || action == "up") {
                // The count takes in the frame and the event name: "3 mouse down 0 100 200" is six
                // words, with the button in word 3 and the point in words 4 and 5.
                Count(6);
                event.kind = action == "down" ? Kind::MouseDown : Kind::MouseUp;
                event.index = static_cast<int>(Integer(3, 0, maxButton, "a mouse button from 0 to 4"));
                event.value = Vector4(Number(4), Number(5), 0, 0);
            } else if (action == "move" || action == "wheel") {
                Count(5);
                event.kind = action == "move" ? Kind::MouseMove : Kind::MouseWheel;
                event.value = Vector4(Number(3), Number(4), 0, 0);
            } else {
                Fail("the mouse goes down, up, move or wheel, not " + std::string(action));
            }
            line.event = event;
        } else if (what == "touch") {
            const std::string_view action = Word(2, "down, move, up or cancel");
            InputEvent event;
            if (action == "down")
                event.kind = Kind::TouchDown;
            else if (action == "move")
                event.kind = Kind::TouchMove;
            else if (action == "up")
                event.kind = Kind::TouchUp;
            else if (action == "cancel")
                event.kind = Kind::TouchCancel;
            else
                Fail("a touch goes down, move, up or cancel, not " + std::string(action));
            // Lifting or cancelling a touch needs a finger and a point as well, as in "8 touch up
            // 0 50 60".
            Count(6);
            event.index = static_cast<int>(Integer(3, 0, maxFinger, "a finger from 0 to 255"));
            event.value = Vector4(Number(4), Number(5), 0, 0);
            line.event = event;
        } else if (what == "accel") {
            Count(5);
            line.event =
                InputEvent{Kind::Acceleration, KeyCode::None, 0, Vector4(Number(2), Number(3), Number(4), 0)};
        } else if (what == "gyro") {
            const std::string_view reading = Word(2, "rate, attitude, gravity or user");
            InputEvent event;
            if (reading == "attitude") {
                Count(7);
                event.kind = Kind::GyroAttitude;
                event.value = Vector4(Number(3), Number(4), Number(5), Number(6));
                // In double: the squares of large floats would overflow to a length of infinity and
                // turn a rotation into all zeros.
                const Vector4 written = event.value;
                const double length =
                    std::sqrt(double(written.x) * written.x + double(written.y) * written.y +
                              double(written.z) * written.z + double(written.w) * written.w);
                // Also refuses lengths too near zero to divide by. Other lengths are scaled to 1,
                // so "0 0 0 2" becomes 0 0 0 1.
                if (length < 1e-6) Fail("an attitude is a rotation, x y z w, not all zero");
                event.value = Vector4(float(written.x / length), float(written.y / length),
                                      float(written.z / length), float(written.w / length));
            } else {
                if (reading == "rate")
                    event.kind = Kind::GyroRate;
                else if (reading == "gravity")
                    event.kind = Kind::GyroGravity;
                else if (reading == "user")
                    event.kind = Kind::GyroUserAcceleration;
                else
                    Fail("the gyroscope gives rate, attitude, gravity or user, not " + std::string(reading));
                Count(6);
                event.value = Vector4(Number(3), Number(4), Number(5), 0);
            }
            line.event = event;
        } else if (what == "pause" || what == "resume") {
            Count(2);
            line.event = what == "pause" ? AppEvent::Pause : AppEvent::Resume;
        } else if (what == "focus") {
            const std::string_view change = Word(2, "lost or gained");
            // Checked before the choice below, where whatever is not "lost" counts as gained.
            if (change != "lost" && change != "gained")
                Fail("focus is lost or gained, not " + std::string(change));
            Count(3);
            line.event = change == "lost" ? AppEvent::FocusLost : AppEvent::FocusGained;
        } else {
            Fail("no event " + std::string(what) +
                 " (key, text, compose, mouse, touch, accel, gyro, pause, resume or focus)");
        }
        return line;
    }

private:
    // Throws a message such as: demo.txt:3: "5 key down zz": no key zz. As it never returns,
    // callers can go on as if the check had passed, for example by reading `*key`.
    [[noreturn]] void Fail(const std::string& why) const {
        std::string shown(text);
        std::erase(shown, '\r');
        throw ReplayError(std::string(source) + ":" + std::to_string(number) + ": \"" + shown + "\": " + why);
    }

    std::string_view Word(std::size_t index, const char* expected) const {
        if (index >= words.size()) Fail(std::string("missing ") + expected);
        return words[index];
    }

    /// The line's text from word `index` on, as written (inner blanks kept); empty when there is none.
    std::string_view Rest(std::size_t index) const {
        if (index >= words.size()) return {};
        // The subtraction finds the word's offset, which works only because the words point into
        // `text` itself. In "7 text hi  there" word 2 starts at offset 7.
        std::string_view rest = text.substr(static_cast<std::size_t>(words[index].data() - text.data()));
        while (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
        return rest;
    }

    /// Typed text with its escapes: \n, \t, \s (a blank, where one would otherwise be trimmed), \\ and
    /// \xHH for any byte.
    std::string Unescape(std::string_view written) const {
        // Bytes other than a backslash pass through unchanged, so UTF-8 text needs no escapes.
        std::string out;
        for (std::size_t i = 0; i < written.size(); ++i) {
            if (written[i] != '\\') {
                out += written[i];
                continue;
            }
            if (++i >= written.size()) Fail("a \\ at the end of the text");
            switch (written[i]) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 's': out += ' '; break;
                case '\\': out += '\\'; break;
                case 'x': {
                    unsigned value = 0;
                    const char* first = written.data() + i + 1;
                    // At most two digits are read, and none past the end of the text: "\x412"
                    // gives the byte 0x41 and then the character 2, while "\x4" at the end stops
                    // one digit short and fails below.
                    const char* last = first + std::min<std::size_t>(2, written.size() - i - 1);
                    const auto [end, error] = std::from_chars(first, last, value, 16);
                    if (error != std::errc() || end != first + 2) Fail("\\x takes two hex digits");
                    out += static_cast<char>(value);
                    // Skips the two digits; the loop's own step moves on from the second one.
                    i += 2;
                    break;
                }
                default: Fail(std::string("no escape \\") + written[i]);
            }
        }
        return out;
    }

    // `count` is the exact number of words, the frame included. With too many, the first extra one
    // is named: "5 pause now" reports "unexpected now".
    void Count(std::size_t count) const {
        if (words.size() > count) Fail("unexpected " + std::string(words[count]));
        if (words.size() < count) Fail("too few values");
    }

    // Takes the word only if all of it is a decimal number within `low` and `high`, both included;
    // "12x", "+5" and numbers too large for the type fail.
    long long Integer(std::size_t index, long long low, long long high, const char* expected) const {
        const std::string_view word = Word(index, expected);
        long long value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc() || end != word.data() + word.size() || value < low || value > high)
            Fail(std::string("expected ") + expected + ", not " + std::string(word));
        return value;
    }

    float Number(std::size_t index) const {
        const std::string_view word = Word(index, "a number");
        float value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        // from_chars also accepts "inf" and "nan", so the finite check is what keeps them out of
        // positions and sensor readings.
        if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
            Fail("expected a number, not " + std::string(word));
        return value;
    }

    // Views of the caller's strings: both must outlive the reader, as they do within one pass of
    // Parse's loop.
    std::string_view text;
    std::string_view source;
    int number;
    std::vector<std::string_view> words;
};

}  // namespace

void InputReplay::Load(const std::string& path) {
    // Binary mode keeps the bytes as they are in the file on every platform; carriage returns are
    // dealt with in LineReader.
    std::ifstream file(path, std::ios::binary);
    if (!file) throw ReplayError("the input replay " + path + " cannot be read");
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) throw ReplayError("the input replay " + path + " cannot be read");
    Parse(text.str(), path);
}

void InputReplay::Parse(std::string_view text, std::string_view source) {
    // Collected apart from the shared state, so a bad line that throws leaves the earlier replay
    // and its position as they were.
    std::vector<Line> lines;
    int number = 0;
    while (!text.empty()) {
        // A last line without a newline makes find return npos, which min turns into the length of
        // the remaining text.
        const std::size_t end = std::min(text.find('\n'), text.size());
        // Blank and comment lines count too, so the number in an error matches the line in the
        // file.
        ++number;
        LineReader reader(text.substr(0, end), source, number);
        if (!reader.Empty()) lines.push_back(reader.Read());
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    // Lines of one frame keep the order they are written in.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.frame < b.frame; });
    ReplayState& state = State();
    state.lines = std::move(lines);
    state.next = 0;
}

void InputReplay::Feed(long long frame) {
    ReplayState& state = State();
    // Compares with <= rather than ==, so events of frames that were skipped arrive late instead
    // of blocking the list. A second call with the same frame finds nothing more to hand over.
    while (state.next < state.lines.size() && state.lines[state.next].frame <= frame) {
        // The cursor moves before the event is delivered, so an event whose handling throws is not
        // delivered again by the next call.
        const Line& line = state.lines[state.next++];
        if (const auto* event = std::get_if<InputEvent>(&line.event)) {
            Input::Apply(*event);
            continue;
        }
        switch (std::get<AppEvent>(line.event)) {
            case AppEvent::Pause: Engine::SetPaused(true); break;
            case AppEvent::Resume: Engine::SetPaused(false); break;
            case AppEvent::FocusLost: Engine::SetFocused(false); break;
            case AppEvent::FocusGained: Engine::SetFocused(true); break;
        }
    }
}

// True as soon as the last line has been handed over, and also when the replay holds no events at
// all.
bool InputReplay::Finished() {
    const ReplayState& state = State();
    return state.next >= state.lines.size();
}

}  // namespace kiln
