#pragma once
// A walk through the sample as a table: stages of replayed input, each with what a player notices by
// its end, and the checks that hold a play to it. Growing the sample's walk is adding rows.

#include <string>
#include <vector>

#include "kiln/math/math.h"
#include "sample_install.h"

namespace hbr::test {

/// One line of the replay format at a frame: {50, "touch down 0 640 360"}.
struct Input {
    int frame;
    std::string event;
};

/// A stretch of the walk. Texts are matched within an entry or a line; a "*" in them stands for any
/// text between the pieces around it.
struct Stage {
    std::string name;
    std::vector<Input> input;
    /// Logged in this order, after the previous stage's lines. The last one comes once the stage's
    /// requests are answered: requests are told apart by stage by the times of these lines.
    std::vector<std::string> log;
    /// Asked of the server during the stage, by path from its root, in any order; none other.
    std::vector<std::string> requests;
    /// Noted by the SDK in this order, after the previous stage's events.
    std::vector<std::string> events;
    /// In the data folder once the play is over, by path from it, and not empty.
    std::vector<std::string> files;
};

/// A point of the last frame, from the bottom-left corner as screen points are given.
struct Pixel {
    std::string what;
    int x;
    int y;
    kiln::Color colour;
    /// A lit surface of that colour: the same hue at any brightness from a third to a little above the
    /// colour's own. Otherwise the colour itself (a camera's background, a flat widget).
    bool lit = false;
};

struct Walk {
    int frames;
    std::vector<Stage> stages;
    std::vector<Pixel> pixels;
    /// Warnings and errors that the walk brings about on purpose; any other is a fault.
    std::vector<std::string> expectedFaults;
};

/// Every stage's input, as replay lines.
std::vector<std::string> Replay(const Walk& walk);

/// Holds the play to the walk: an orderly quit, the stages' log lines, requests and events in order,
/// no warning or error but the expected ones, and the pixels of the last frame.
void ExpectWalk(const Walk& walk, const Played& played);

/// Every file that the server tree publishes for the install (scripts, bundles, patch files) lies in the
/// data folder, downloaded, patched or unpacked, with the md5 that the server published; the md5 cache
/// vouches for what is on disk; the packed patches are unpacked and the packaged extras looked at.
void ExpectPublishedFilesInstalled(const SampleInstall& install);

}  // namespace hbr::test
