// The sample game in the real player, off screen, as a player meets it: the logo tapped past, the boot
// updating the package from the server tree on loopback, a guest login through the SDK, then the field,
// walked with the keys, a bolt cast at the training dummy by a key and by the skill stick, the shrine's
// cut-scene, a drag of the on-screen stick and a walk to a tapped point. What a player would notice is
// checked: the log lines of each step and no error, the thump on the speaker, and the screen after it all.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "disk_audio.h"
#include "kiln/render/texture.h"
#include "loopback_server.h"
#include "temp_folder.h"
#include "tools/pack/packer.h"

namespace {

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The sample packed for a server at `server`: the app package into `package`, the server tree returned.
hbr::pack::FileSet PackSample(const std::string& server, const std::filesystem::path& package) {
    hbr::pack::PackOptions earlier;
    earlier.content = HBR_CONTENT;
    earlier.server = server;
    earlier.compressionLevel = 1;
    for (const char* path : {"fonts/wqy-microhei.ttc", "resources/guidesc/font/droidsansfallback.ttf"})
        earlier.extra.emplace_back(path, HBR_SAMPLE_FONT);
    hbr::pack::WriteFolder(hbr::pack::BuildPackage(earlier), package, "assets");
    hbr::pack::PackOptions later = earlier;
    later.plan = "pack-update.json";
    return hbr::pack::BuildServerTree(later, earlier);
}

/// Counts the pixels of a screenshot inside the rectangle (x0, y0)-(x1, y1), counted from the top left,
/// whose colour passes `match`.
template <class Match>
int CountPixels(const std::filesystem::path& png, int x0, int y0, int x1, int y1, Match match) {
    const kiln::DecodedPicture shot = kiln::Texture2D::DecodePixels(Read(png), png.string());
    int count = 0;
    // The picture's rows run from the bottom up.
    for (int y = std::max(y0, 0); y < std::min(y1, shot.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, shot.width); ++x) {
            const kiln::Color32 p =
                shot.pixels[static_cast<std::size_t>((shot.height - 1 - y) * shot.width + x)];
            if (match(p.r, p.g, p.b)) ++count;
        }
    return count;
}

TEST(SampleField, TheHeroWalksCastsAtTheDummySeesTheCutSceneAndWalksToATap) {
    hbr::test::TempFolder folder;
    hbr::test::LoopbackServer server;
    hbr::pack::FileSet tree;
    server.Routes().Get("/(.*)", [&tree](const httplib::Request& request, httplib::Response& response) {
        const auto found = tree.find(request.matches[1].str());
        if (found == tree.end()) {
            response.status = 404;
            return;
        }
        response.set_content(found->second, "application/octet-stream");
    });
    server.Start();
    tree = PackSample(server.Url(""), folder.Path() / "package");
    hbr::test::DiskAudio audio;

    // Frame 50 taps past the logo; the field is up by frame 200. The hero goes east and north past the
    // block, casts at the dummy straight ahead by the key and then by the skill stick (pushed up), walks
    // east and north into the shrine, and after its
    // cut-scene drags the stick west and taps the ground beside the dummy.
    const auto replay = folder.Path() / "field.replay";
    std::ofstream(replay)
        << "50 touch down 0 640 360\n51 touch up 0 640 360\n"
           "200 key down D\n220 key up D\n220 key down W\n275 key up W\n"
           "290 key down J\n310 key up J\n335 touch down 0 1107 173\n337 touch move 0 1107 200\n"
           "338 touch move 0 1107 240\n342 touch move 0 1107 241\n345 touch up 0 1107 241\n"
           "360 key down D\n400 key up D\n400 key down W\n440 key up W\n"
           "570 touch down 0 173 173\n571 touch move 0 120 173\n572 touch move 0 110 175\n"
           "590 touch up 0 110 175\n600 touch down 0 300 280\n601 touch up 0 300 280\n";
    const auto data = folder.Path() / "data";
    const auto shot = folder.Path() / "field.png";
    const std::string command = "MVSDK_EVENT_FILE=" + (folder.Path() / "events.txt").string() + " " +
                                HBR_PLAYER + " --package " + (folder.Path() / "package").string() +
                                " --data " + data.string() + " --set developerServer=" + server.Url("") +
                                " --headless --fixed-step --frames 700 --input " + replay.string() +
                                " --screenshot " + shot.string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;

    const std::string log = Read(data / "log.txt");
    std::size_t at = 0;
    for (const char* step :
         {"field ready", "field walk starts", "field aims", "field casts", "field hit at frame", "0.75",
          "field hit at frame", "0.50", "field cut-scene starts", "field cut-scene ends"}) {
        at = log.find(step, at);
        ASSERT_NE(at, std::string::npos) << "no \"" << step << "\" in its place in the log:\n" << log;
    }
    // The guest login through the desktop SDK, whose token stays out of the log.
    EXPECT_NE(log.find("sample logged in as    guest-desktop-"), std::string::npos) << log;
    EXPECT_EQ(log.find("getLoginData"), std::string::npos) << log;
    EXPECT_EQ(log.find("\tError\t"), std::string::npos) << log;
    EXPECT_EQ(log.find("\tException\t"), std::string::npos) << log;

    // The thump of the hits reached the speaker: the field plays nothing else.
    const std::string speaker = Read(audio.Speaker());
    int loudest = 0;
    for (std::size_t i = 0; i + 1 < speaker.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(static_cast<unsigned char>(speaker[i]) |
                                                      (static_cast<unsigned char>(speaker[i + 1]) << 8));
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    EXPECT_GT(loudest, 3000);

    // By the dummy, seen from behind the hero: the meadow around them, the hero's bar (about 100 x 8
    // pixels on this screen) full green in the middle, and the dummy's, to its right, half red.
    const auto grass = [](int r, int g, int b) { return g > r + 30 && g > b + 40; };
    const auto green = [](int r, int g, int b) { return g > 180 && r < 120 && b < 140; };
    const auto red = [](int r, int g, int b) { return r > 180 && g < 110 && b < 110; };
    const int meadow = CountPixels(shot, 0, 300, 1280, 720, grass);
    const int heroBar = CountPixels(shot, 560, 320, 720, 350, green);
    const int dummyBar = CountPixels(shot, 700, 262, 900, 295, red);
    EXPECT_GT(meadow, 1280 * 420 / 2);
    EXPECT_GT(heroBar, 650);
    EXPECT_GT(dummyBar, 250);
    EXPECT_LT(dummyBar, 550);
}

}  // namespace
