#pragma once
// Replayed input: a text file of timed keys, mouse and touch events, sensor readings and app pause and
// focus changes, each line for one frame (docs/input-replay.md describes the format). Installed input
// applies each frame's lines at the start of that frame, through the same path as the window's events.

#include <stdexcept>
#include <string>
#include <string_view>

namespace kiln {

/// A replay file that cannot be read or read as one; the message is one line naming the file and line.
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class InputReplay {
public:
    /// Reads and checks a whole replay file, replacing any replay loaded before.
    static void Load(const std::string& path);
    /// The same from text; `source` names it in error messages.
    static void Parse(std::string_view text, std::string_view source);
    /// Applies the lines of every frame up to `frame` that were not applied yet.
    static void Feed(long long frame);
    /// Whether every line was applied.
    static bool Finished();
};

}  // namespace kiln
