/*
 * Checks file helpers against real files, colour and bounds helpers against worked values, and a
 * cache of lower-case strings by counting allocations. The file tests share a fixture whose folder
 * is emptied before and removed after a test. Helpers that take relative paths resolve them below
 * the persistent data path, so their tests point that path at the folder first; the others get
 * full paths. The cache belongs to the process state, which its test drops before counting
 * entries.
 */
#include "services/lua_utils.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "allocation_counter.h"
#include "kiln/core/application.h"
#include "kiln/core/log_stream.h"
#include "kiln/core/process_state.h"
#include "log_capture.h"
#include "services/unique_string.h"

namespace hbr {
namespace {

class LuaUtilsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder. Ids
        // are reused, so SetUp also clears what an aborted run may have left under the same name.
        folder = std::filesystem::temp_directory_path() / ("hbr_utils_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path Write(const std::string& name, const std::string& text) {
        std::ofstream(folder / name, std::ios::binary) << text;
        return folder / name;
    }
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path folder;
};

TEST_F(LuaUtilsFiles, ReadFile2GivesTheBytesOrNoneWithALogLine) {
    std::vector<std::string> lines;
    const int key = kiln::debug::Subscribe(
        [&](std::string_view message, std::string_view, kiln::LogType) { lines.emplace_back(message); });
    // The explicit length keeps the zero byte; without it the string would end after "x".
    const auto bytes = LuaUtils::ReadFile2(Write("a.bin", std::string("x\0y", 3)));
    // Forgets whatever was logged so far, so the last line can only come from the missing file.
    lines.clear();
    const auto missing = LuaUtils::ReadFile2(folder / "none");
    // The subscriber refers to the local lines, so it is removed before the assertions, which may
    // leave the function early.
    kiln::debug::Unsubscribe(key);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{'x', 0, 'y'}));
    EXPECT_FALSE(missing);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "UN EXIT FILE->" + (folder / "none").string());
}

TEST_F(LuaUtilsFiles, PersistentFilesAreWrittenReadAndAppendedBelowTheDataFolder) {
    kiln::Application::SetPersistentDataPath(folder.string());
    using Bytes = std::vector<std::uint8_t>;
    EXPECT_FALSE(LuaUtils::IsFileExist("save/slot.bin"));
    EXPECT_EQ(LuaUtils::ReadFile("save/slot.bin"), std::nullopt);

    // The folder must exist, as for any write; a failed write leaves nothing behind.
    const Bytes bytes{0, 1, 0xFF, '\n'};
    // WriteFile does not create the missing "save" folder but throws.
    EXPECT_ANY_THROW(LuaUtils::WriteFile("save/slot.bin", bytes));
    std::filesystem::create_directories(folder / "save");
    LuaUtils::WriteFile("save/slot.bin", bytes);
    EXPECT_TRUE(LuaUtils::IsFileExist("save/slot.bin"));
    EXPECT_EQ(LuaUtils::ReadFile("save/slot.bin"), bytes);
    LuaUtils::WriteFile("save/slot.bin", Bytes{7});  // Replaced whole.
    EXPECT_EQ(LuaUtils::ReadFile("save/slot.bin"), Bytes{7});
    EXPECT_FALSE(LuaUtils::IsFileExist("save"));  // A folder is not a file.
    EXPECT_EQ(LuaUtils::ReadFile("save"), std::nullopt);
    // One entry after two writes: replacing the file leaves no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "save"), {}), 1);

    LuaUtils::AppendFile("stat.txt", "one\n");
    EXPECT_EQ(Read(folder / "stat.txt"), "one\n");  // Created with exactly the text.
    LuaUtils::AppendFile("stat.txt", "two");
    EXPECT_EQ(Read(folder / "stat.txt"), "one\ntwo");
    EXPECT_ANY_THROW(LuaUtils::AppendFile("missing/stat.txt", "x"));

    kiln::Application::SetStreamingAssetsPath("jar:file:///app.zip!/assets");
    EXPECT_EQ(LuaUtils::GetStreamingAssetsPath(), "jar:file:///app.zip!/assets");
}

TEST_F(LuaUtilsFiles, AFailedExistenceTestIsLoggedAndAnswersFalse) {
    kiln::Application::SetPersistentDataPath(folder.string());
    test::LogCapture log;
    // A name of 300 characters makes the system report an error instead of "not found". The caller
    // gets the same false for both, so the log line is what tells them apart.
    EXPECT_FALSE(LuaUtils::IsFileExist(std::string(300, 'n')));  // Longer than a name may be.
    const std::string text = log.Text();
    EXPECT_NE(text.find("\tLog\t"), std::string::npos);
    EXPECT_NE(text.find("File name too long"), std::string::npos) << text;
    EXPECT_NE(text.find("lua_utils.cpp"), std::string::npos) << text;  // The stack after the tab.
}

// An existing target is kept, with an exception, unless overwriting is asked for. A missing source
// is no error and creates no target.
TEST_F(LuaUtilsFiles, CopyAndDeleteActOnlyOnWhatExists) {
    const auto source = Write("src.txt", "new");
    const auto target = Write("tar.txt", "old");
    EXPECT_THROW(LuaUtils::CopyFile(source, target, false), std::filesystem::filesystem_error);
    LuaUtils::CopyFile(source, target, true);
    EXPECT_EQ(Read(target), "new");
    LuaUtils::CopyFile(folder / "none", folder / "copy", true);
    EXPECT_FALSE(std::filesystem::exists(folder / "copy"));

    LuaUtils::DeleteFile(target);
    // Deleting a second time shows that a file already gone is accepted silently.
    LuaUtils::DeleteFile(target);
    EXPECT_FALSE(std::filesystem::exists(target));

    std::filesystem::create_directories(folder / "d" / "e");
    // Without the recursive flag a folder that still holds something, here "e", is refused and
    // stays.
    EXPECT_THROW(LuaUtils::DeleteDirectory(folder / "d", false), std::filesystem::filesystem_error);
    LuaUtils::DeleteDirectory(folder / "d", true);
    EXPECT_FALSE(std::filesystem::exists(folder / "d"));
    LuaUtils::DeleteDirectory(folder / "d", true);
}

// The expected values are the well-known MD5 digests of no bytes and of "abc". Unlike copying and
// deleting, hashing a missing file throws.
TEST_F(LuaUtilsFiles, GetFileMD5IsTheLowerCaseHexDigestOfTheWholeFile) {
    EXPECT_EQ(LuaUtils::GetFileMD5(Write("empty", "")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(LuaUtils::GetFileMD5(Write("abc", "abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_THROW(LuaUtils::GetFileMD5(folder / "none"), std::exception);
}

TEST(LuaUtils, ColoursAndBounds) {
    // The bytes are red, green, blue, alpha from the highest down, each divided by 255. 0xFF8000FF
    // gives red 255/255 = 1, green 128/255, blue 0 and alpha 1.
    const struct {
        std::uint32_t v;
        kiln::Color color;
    } colours[] = {
        {0x000000FF, {0, 0, 0, 1}}, {0xFFFFFF00, {1, 1, 1, 0}}, {0xFF8000FF, {1, 128 / 255.0f, 0, 1}}};
    for (const auto& c : colours) EXPECT_EQ(LuaUtils::UintToColor(c.v), c.color) << std::hex << c.v;

    const kiln::Bounds bounds{{10, 10, 10}, {2, -1, 1}};  // The centre is not used; extents count as sizes.
    // The distance from zero is compared with the size of the extent on that axis, limits
    // included: -2 fits 2, and -1 fits the negative extent -1. Below, 1.5 exceeds 1, and the
    // centre itself lies outside.
    EXPECT_TRUE(LuaUtils::PointInBounds(bounds, -2, 0, 0));
    EXPECT_TRUE(LuaUtils::PointInBounds(bounds, 0, -1, 1));
    EXPECT_FALSE(LuaUtils::PointInBounds(bounds, 0, 1.5f, 0));
    EXPECT_FALSE(LuaUtils::PointInBounds(bounds, 10, 10, 10));
}

// A hit allocates nothing and a miss does, which shows from outside what the cache still holds.
TEST(UniqueString, ToLowerKeepsTheLastTwoHundredStringsFirstInFirstOut) {
    EXPECT_EQ(UniqueString::ToLower("UI/Prefabs/Main"), "ui/prefabs/main");
    EXPECT_EQ(UniqueString::ToLower("already"), "already");
    // Empties the cache, so the two strings above do not take up places among the 200.
    kiln::ProcessStates::DropAll();

    const auto key = [](int i) { return "Assets/Res/Key" + std::to_string(i); };
    const auto allocationsFor = [](const std::string& text) {
        test::AllocationCounter counter;
        const std::string& lower = UniqueString::ToLower(text);
        // The count is taken before the comparison, which builds a string and may allocate itself.
        // The text was built by the caller before counting began.
        const long made = counter.Count();
        // "Assets/Res/Key" has 14 characters, so substr(14) is the number.
        EXPECT_EQ(lower, "assets/res/key" + text.substr(14)) << text;
        return made;
    };
    for (int i = 0; i < 200; ++i) UniqueString::ToLower(key(i));
    EXPECT_EQ(allocationsFor(key(0)), 0);    // A hit, and it does not make key 0 any younger.
    EXPECT_GT(allocationsFor(key(200)), 0);  // The 201st evicts key 0...
    EXPECT_GT(allocationsFor(key(0)), 0);    // ...so key 0 is made again, evicting key 1.
    EXPECT_GT(allocationsFor(key(1)), 0);
    // Making key 1 again evicted key 2, so keys 3 onwards are still held, as is key 200.
    EXPECT_EQ(allocationsFor(key(5)), 0);
    EXPECT_EQ(allocationsFor(key(200)), 0);
}

}  // namespace
}  // namespace hbr
