// The player binary with --input: a replay that cannot be used stops it with one line and status 2; and
// a window asked for where there is no display stops it the same way.

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "../support/temp_folder.h"

namespace {

struct Outcome {
    int status = -1;
    std::string output;
};

/// Runs the player on an empty package with a scene of no objects, without a graphics device unless
/// `draw` asks for one; `environment` comes before the command.
Outcome Play(const hbr::test::TempFolder& folder, const std::string& arguments,
             const std::string& draw = "--no-draw", const std::string& environment = "") {
    const std::string command = environment + std::string(HBR_PLAYER) + " --package " +
                                folder.Path().string() + " --data " + (folder.Path() / "data").string() +
                                " " + draw + " --fixed-step " + arguments + " 2>&1";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) outcome.output.append(buffer, read);
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

class PlayerInput : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.Path() / "assets" / "scenes");
        std::filesystem::create_directories(folder.Path() / "data");
        std::ofstream(folder.Path() / "assets" / "settings.json") << "{}";
        std::ofstream(folder.Path() / "assets" / "scenes" / "Logo.scene") << R"({"objects": []})";
    }
    std::string Replay(const std::string& text) {
        const auto file = folder.Path() / "replay.txt";
        std::ofstream(file) << text;
        return file.string();
    }
    hbr::test::TempFolder folder;
};

TEST_F(PlayerInput, AMalformedReplayStopsThePlayerWithOneLineAndStatusTwo) {
    const std::string replay = Replay("2 key down Escape\n3 touch down 0 10\n");
    const Outcome bad = Play(folder, "--frames 3 --input " + replay);
    EXPECT_EQ(bad.status, 2) << bad.output;
    EXPECT_EQ(bad.output, "hbr: " + replay + ":2: \"3 touch down 0 10\": too few values\n");

    const Outcome missing = Play(folder, "--frames 3 --input " + (folder.Path() / "none.txt").string());
    EXPECT_EQ(missing.status, 2) << missing.output;
    EXPECT_NE(missing.output.find("cannot be read"), std::string::npos) << missing.output;
}

TEST_F(PlayerInput, AGoodReplayPlaysToTheEnd) {
    const std::string replay =
        Replay("2 key down Escape\n3 key up Escape\n3 pause\n4 resume\n5 focus lost\n");
    const Outcome good = Play(folder, "--frames 6 --input " + replay);
    EXPECT_EQ(good.status, 0) << good.output;
}

TEST_F(PlayerInput, AWindowWithoutADisplayStopsThePlayerWithOneLineThatPointsToNoDraw) {
    const Outcome window =
        Play(folder, "--frames 2", "", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ");
    EXPECT_EQ(window.status, 2) << window.output;
    EXPECT_EQ(window.output,
              "hbr: no graphics context: there is no display to open a window on; start with --headless to "
              "draw off screen, or with --no-draw to run without drawing\n");
}

}  // namespace
