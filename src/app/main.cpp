// hbr: the game's player. Exit status 0 after an orderly quit, 2 and one line for bad flags or an unusable
// package.

#include <cstdio>
#include <exception>

#include <CLI/CLI.hpp>

#include "app/options.h"
#include "app/player.h"

// Turns the command line into an Options value, hands it to a Player and maps every outcome to an
// exit status. Flags are checked while they are parsed, so a malformed one ends the run before a
// Player exists. A run that ends normally returns the player's own status, a parse or start error
// returns 2, and any other standard exception returns 1.
int main(int argc, char** argv) {
    hbr::app::Options options;
    CLI::App cli("hbr: the game's player", "hbr");
    cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);  // Later flags win.
    cli.add_option("--package", options.package, "the app package: a folder or a zip holding assets/")
        ->required();
    cli.add_option("--data", options.data, "the persistent data folder")->required();
    // A CLI11 check returns an empty string to accept a value and the error text to refuse it.
    cli.add_option("--scene", options.scene,
                   "first scene: Logo (default), CheckRes, LocalStart, DeveloperStart or StageMgr")
        ->check([](const std::string& name) {
            return hbr::app::IsStartScene(name) ? std::string() : "no start scene " + name;
        });
    cli.add_option("--dev", options.developerFolder,
                   "the developer override folder (LuaScript/, data/, spb/)")
        ->check(CLI::ExistingDirectory);
    // Zero and negative counts are refused, so the default of -1, run until quit, stands only when
    // the flag is absent.
    cli.add_option("--frames", options.frames, "frames to run, then quit")->check(CLI::PositiveNumber);
    cli.add_flag("--fixed-step", options.fixedStep, "1/30 s a frame, without sleeping");
    cli.add_flag("--headless", options.headless, "draw off screen");
    cli.add_flag("--no-draw", options.noDraw, "no graphics context at all");
    cli.add_option("--size", "the window's size, WxH (1280x720)")->each([&options](const std::string& size) {
        int width = 0, height = 0;
        char x = 0, rest = 0;
        // The trailing %c catches leftovers: "1280x720" fills three fields and passes, "1280x720p"
        // fills four and "1280x" two, so both are refused.
        if (std::sscanf(size.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 || x != 'x' ||
            width <= 0 || height <= 0 || width > 16384 || height > 16384)
            throw CLI::ValidationError("--size", size + " is not WxH");
        options.width = width;
        options.height = height;
    });
    cli.add_option("--input", options.input, "replay timed touches, keys and app events from this file");
    cli.add_option("--screenshot", options.screenshot, "write the last frame to this PNG");
    std::vector<std::string> settings;
    cli.add_option("--set", settings, "override one setting: KEY=VALUE")
        ->each([&options](const std::string& pair) {
            // Splits at the first equals sign, so a value may hold more of them: "a=b=c" sets a to
            // "b=c". "a=" sets an empty value, and "=b" is refused for want of a key.
            const std::size_t equals = pair.find('=');
            if (equals == std::string::npos || equals == 0)
                throw CLI::ValidationError("--set", pair + " is not KEY=VALUE");
            // A key given twice keeps its later value.
            options.settings[pair.substr(0, equals)] = pair.substr(equals + 1);
        });
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        // CallForHelp derives from ParseError, so it must be caught first; otherwise asking for
        // help would end as an error with status 2.
        return cli.exit(help);
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "hbr: %s\n", error.what());
        return 2;
    }
    try {
        return hbr::app::Player(options).Run();
    } catch (const hbr::app::StartError& error) {
        std::fprintf(stderr, "hbr: %s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "hbr: %s\n", error.what());
        return 1;
    }
}
