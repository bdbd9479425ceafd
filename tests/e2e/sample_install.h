#pragma once
// The sample game installed fresh in a scratch folder and played by the real player, as a process: the
// app package and the server tree are packed from the content folder for a loopback server of this
// process, which serves the tree and notes every request. A play gives back what a player could notice:
// the exit status and output, the log, the requests, the SDK's events and the last frame.

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "kiln/math/math.h"
#include "loopback_server.h"
#include "temp_folder.h"
#include "tools/pack/content.h"

namespace hbr::test {

using WallClock = std::chrono::system_clock;

/// One entry of the player's log: when it was written (to the millisecond), its type ("Log", "Warning",
/// "Error", ...) and its lines (the message, then its stack), joined by "\n".
struct LogEntry {
    WallClock::time_point time;
    std::string type;
    std::string text;
};

struct Request {
    WallClock::time_point time;  ///< When the server took it, to the millisecond.
    std::string path;            ///< From the server's root, without the query: "patches/.../cfg.json".
};

/// The last frame, bottom row first, as the player wrote it.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<kiln::Color32> pixels;
    /// (x, y) from the bottom-left corner, as screen points are given.
    kiln::Color32 At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct Played {
    int status = -1;     ///< The exit status; -1 when the player did not exit by itself.
    std::string output;  ///< What it wrote to stdout and stderr.
    std::vector<LogEntry> log;
    std::vector<Request> requests;  ///< In the order the server took them.
    std::vector<std::string> events;
    Picture screenshot;
    std::filesystem::path data;  ///< The data folder the play wrote to.
};

/// The text's lines that are not empty, without their line ends.
std::vector<std::string> Lines(const std::string& text);

class SampleInstall {
public:
    /// Packs the sample and starts its server; the data folder is empty.
    SampleInstall();

    /// Starts the player off screen with a fixed step on this install for `frames` frames, replaying
    /// `replay` (lines of the replay format), and waits for it to quit; the requests and events are
    /// those of this play only. A player that runs past `limit` is killed.
    Played Play(int frames, const std::vector<std::string>& replay,
                std::chrono::seconds limit = std::chrono::seconds(240));

    const std::filesystem::path& Data() const { return data; }
    const std::filesystem::path& Package() const { return package; }
    /// The server tree, by path from its root.
    const pack::FileSet& ServerTree() const { return tree; }

private:
    TempFolder folder;
    std::filesystem::path package;
    std::filesystem::path data;
    pack::FileSet tree;
    std::mutex mutex;
    std::vector<Request> requests;
    LoopbackServer server;  // last: stopped first, while what its thread touches still stands
};

}  // namespace hbr::test
