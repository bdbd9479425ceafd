// The whole script interface against the real player: the sweep script (interface_sweep.lua) runs as the
// game's scripts in a scratch install, calls every registered function and property with nothing, nil,
// wrong types, extreme numbers and destroyed handles, and quits when it is through. The player must
// come through it and quit in order. Where the system can give the player a network of its own, it runs
// without one, so that nothing the sweep passes can reach beyond the machine.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "temp_folder.h"
#include "tools/pack/packer.h"

namespace hbr {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The last line of a text, without its end.
std::string LastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
    const std::size_t at = trimmed.rfind('\n');
    return at == std::string::npos ? trimmed : trimmed.substr(at + 1);
}

TEST(InterfaceSweep, ThePlayerComesThroughEveryMemberCalledWithAnything) {
    test::TempFolder folder;
    pack::PackOptions options;
    options.content = HBR_CONTENT_DIR;
    options.compressionLevel = 1;
    const fs::path font = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    options.extra = {{"fonts/wqy-microhei.ttc", font},
                     {"resources/guidesc/font/droidsansfallback.ttf", font}};
    pack::WriteFolder(pack::BuildPackage(options), folder.Path() / "package", "assets");
    fs::create_directories(folder.Path() / "dev" / "LuaScript");
    fs::create_directories(folder.Path() / "data");
    fs::copy_file(fs::path(HBR_TESTS_DIR) / "sweep" / "interface_sweep.lua",
                  folder.Path() / "dev" / "LuaScript" / "main.lua");

    const bool ownNetwork = std::system("unshare -rn true > /dev/null 2>&1") == 0;
    const std::string command = "cd '" + folder.Path().string() + "' && " +
                                (ownNetwork ? "unshare -rn " : "") + HBR_PLAYER +
                                " --package package --data data --scene LocalStart --dev dev" +
                                " --headless --fixed-step --size 320x240 --frames 20000 > player.txt 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = ReadText(folder.Path() / "player.txt");
    ASSERT_TRUE(WIFEXITED(status)) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);

    // The progress file names each member before it is called: its last line is where the host fell.
    const std::string progress = ReadText(folder.Path() / "sweep_progress.txt");
    const std::string last = LastLine(progress);
    ASSERT_EQ(last.rfind("done ", 0), 0u) << "the sweep stopped at: " << last;
    long calls = 0, members = 0, types = 0;
    ASSERT_EQ(std::sscanf(last.c_str(), "done %ld calls %ld members %ld types", &calls, &members, &types), 3);
    std::printf("%s\n", last.c_str());
    EXPECT_GT(types, 150) << last;
    EXPECT_GT(members, 1500) << last;
    EXPECT_GT(calls, 30000) << last;
    EXPECT_EQ(progress.find("sweep failed"), std::string::npos) << progress;
}

}  // namespace
}  // namespace hbr
