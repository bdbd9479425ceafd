// The sample game's screen of all widgets, played as a newcomer would: the real player, off screen,
// boots the packed sample from its server tree on loopback, and replayed touches open the screen, press
// a button and drag the slider. The sample's scripts log each record they drain from the widget queues;
// the last frame shows the slider's fill and the button held down.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "../support/loopback_server.h"
#include "../support/temp_folder.h"
#include "kiln/render/texture.h"

namespace {

namespace fs = std::filesystem;

/// Runs a command; its exit status, or -1 when it did not exit.
int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The lines of the log that the sample's widget screen wrote, each without its time and channel.
std::vector<std::string> WidgetLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    const std::string mark = "-> widgets    ";
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (const std::size_t at = line.find(mark); at != std::string::npos)
            lines.push_back(line.substr(at + mark.size()));
    }
    return lines;
}

class SampleWidgets : public testing::Test {
protected:
    void SetUp() override {
        server.Start();
        // The sample's documents name the address of their server tree, so the sample is packed for
        // this server's port.
        const std::string font = HBR_SAMPLE_FONT;
        const std::string files = " --file fonts/wqy-microhei.ttc=" + font +
                                  " --file resources/guidesc/font/droidsansfallback.ttf=" + font +
                                  " --server " + server.Url("") + " >/dev/null";
        const std::string content = HBR_CONTENT;
        ASSERT_EQ(Shell(std::string(HBR_PACK) + " package " + content + " --out " +
                        (folder / "package").string() + files),
                  0);
        ASSERT_EQ(Shell(std::string(HBR_PACK) + " server " + content + " --plan pack-update.json --base " +
                        content + " --out " + (folder / "server").string() + files),
                  0);
        ASSERT_TRUE(server.Routes().set_mount_point("/", (folder / "server").string()));
        fs::create_directories(folder / "data");
    }

    /// Plays `frames` frames of the sample with the replay `input`; the player's exit status.
    int Play(const std::string& input, int frames) {
        std::ofstream(folder / "walk.replay") << input;
        return Shell("MVSDK_EVENT_FILE=" + (folder / "sdk.txt").string() + " " + HBR_PLAYER + " --package " +
                     (folder / "package").string() + " --data " + (folder / "data").string() +
                     " --set developerServer=" + server.Url("") +
                     " --headless --fixed-step --size 1280x720 --frames " + std::to_string(frames) +
                     " --input " + (folder / "walk.replay").string() + " --screenshot " +
                     (folder / "shot.png").string() + " >/dev/null 2>&1");
    }

    hbr::test::TempFolder folder;
    hbr::test::LoopbackServer server;
};

TEST_F(SampleWidgets, TheScreenOpensFromTheGameAndHearsAButtonAndTheSliderThroughTheQueues) {
    // Screen points from the bottom left. A tap past the logo starts the boot; once the game runs, the
    // corner button opens the screen; the button "Press" is pressed and released; the volume slider is
    // pressed at its handle (a half), dragged to 0.8 and let go; last, "Press" is held down.
    ASSERT_EQ(Play("50 touch down 0 640 360\n51 touch up 0 640 360\n"
                   "300 touch down 0 1156 674\n301 touch up 0 1156 674\n"
                   "310 touch down 0 122 576\n312 touch up 0 122 576\n"
                   "320 touch down 0 226 353\n322 touch move 0 280 353\n324 touch move 0 342 353\n"
                   "326 touch up 0 342 353\n"
                   "334 touch down 0 122 576\n",
                   340),
              0);

    const std::string log = Read(folder / "data" / "log.txt");
    const std::vector<std::string> expected = {
        "opened 打开",
        "Press 按下: down 按住",
        "Press 按下: click 点击",
        "Press 按下: released 松开, pressed at 按于 (122, 576)",
        "Volume 音量: held 按住",
        "Volume 音量: 0.64",
        "Volume 音量: 0.80",
        "Volume 音量: let go at 松开于 80%",
        "Press 按下: down 按住",
    };
    EXPECT_EQ(WidgetLines(log), expected);
    EXPECT_EQ(log.find("\tError\t"), std::string::npos) << log;
    EXPECT_EQ(log.find("\tException\t"), std::string::npos) << log;

    const kiln::DecodedPicture shot = kiln::Texture2D::DecodePixels(Read(folder / "shot.png"), "shot.png");
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    const auto at = [&](int x, int y) { return shot.pixels[static_cast<std::size_t>(y * shot.width + x)]; };
    const auto near = [](kiln::Color32 pixel, int r, int g, int b) {
        return std::abs(pixel.r - r) <= 6 && std::abs(pixel.g - g) <= 6 && std::abs(pixel.b - b) <= 6;
    };
    // The fill runs to 0.8 of the 388-unit track (from x 32), gold; beyond it the bare track shows.
    EXPECT_TRUE(near(at(303, 353), 219, 176, 92));
    EXPECT_TRUE(near(at(381, 353), 51, 61, 87));
    // "Press" held shows its down state, not its normal one.
    EXPECT_TRUE(near(at(40, 576), 158, 122, 61));
    // The screen's backdrop covers the game: where the corner button was, left of "Close", is backdrop.
    EXPECT_TRUE(near(at(1070, 674), 18, 20, 31));
}

}  // namespace
