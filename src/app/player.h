#pragma once
// The player: opens the app package and the data folder, applies the settings, registers every type,
// loads the first scene and runs the frame loop until the game quits.

#include <stdexcept>

#include "app/options.h"

namespace hbr::app {

/// The player cannot start: bad settings or an unusable package. The text is the one line shown.
class StartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Player {
public:
    explicit Player(Options options) : options(std::move(options)) {}
    /// Runs the game; returns the exit status. Throws StartError when it cannot start.
    int Run();

    /// Run's outline, for a caller that runs the frames itself (the benchmarks): Start sets everything
    /// up and loads the first scene; Finish writes the screenshot, ends the engine and drops the
    /// process's state, and returns the exit status.
    void Start();
    int Finish();

private:
    /// Opens the window, the off-screen surface or no device, as the flags say.
    void OpenGraphics();
    /// Writes the last frame to the --screenshot file and says where it is.
    void WriteScreenshot();
    Options options;
};

}  // namespace hbr::app
