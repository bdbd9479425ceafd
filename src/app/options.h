#pragma once
// The player's command line.

#include <map>
#include <optional>
#include <string>

namespace hbr::app {

struct Options {
    std::string package;                          ///< The app package: a folder or a zip holding assets/.
    std::string data;                             ///< The persistent data folder.
    std::string scene = "Logo";                   ///< The first scene.
    std::optional<std::string> developerFolder;   ///< --dev: LuaScript/, data/ and spb/ come from here.
    long frames = -1;                             ///< Frames to run; -1 until quit.
    bool fixedStep = false;                       ///< Every frame 1/30 s of game time, without sleeping.
    std::map<std::string, std::string> settings;  ///< --set KEY=VALUE, winning over the package's.
    bool headless = false;                        ///< Draw off screen.
    bool noDraw = false;                          ///< No graphics context at all.
    int width = 1280;                             ///< --size WxH: the window or off-screen surface.
    int height = 720;
    std::optional<std::string> screenshot;  ///< A PNG of the last frame is written here.
    std::optional<std::string> input;       ///< A replay of timed keys, touches, sensors and app events.
};

/// The scenes a player may start with.
bool IsStartScene(const std::string& name);

}  // namespace hbr::app
