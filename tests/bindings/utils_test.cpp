/*
 * Calls the hbr.Utils functions from Lua and checks both what the script gets back and what
 * changed on disk or in the engine. The fixture points the engine's data folder at a temporary
 * one, so bare file names land there while full paths are built from root. Many checks wrap a call
 * in select('#', ...), which tells a call that returns nothing from one that returns nil. Failed
 * calls are expected to return no values, and several must also leave a message in the log.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "bindings/core/type.h"
#include "kiln/audio/audio.h"
#include "kiln/core/memory.h"
#include "kiln/io/paths.h"
#include "kiln/math/math.h"
#include "kiln/render/texture.h"
#include "script_fixture.h"
#include "temp_folder.h"

namespace hbr::test {
namespace {

namespace fs = std::filesystem;

class UtilsBinding : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        kiln::io::SetDataFolder(data.Path());
        // The generic form has forward slashes, which is how the paths returned to the script are
        // compared below.
        root = data.Path().generic_string();
    }
    TempFolder data;
    std::string root;
};

TEST_F(UtilsBinding, PersistentFilesAreWrittenTestedAndRead) {
    // Reading a missing file gives no value at all, not a nil.
    EXPECT_EQ(Run("return hbr.Utils.is_file_exist('a.bin'), select('#', hbr.Utils.read_file('a.bin'))"),
              "false 0");
    // The Lua string holds three bytes with a zero in the middle. Reading 3 back shows that the
    // length is carried along and the data is not cut at the zero.
    EXPECT_EQ(Run("return select('#', hbr.Utils.write_file('a.bin', 'x\\0y'))"), "0");
    EXPECT_EQ(Run("local s = hbr.Utils.read_file('a.bin') return hbr.Utils.is_file_exist('a.bin'), #s, "
                  "s == 'x\\0y'"),
              "true 3 true");
    EXPECT_EQ(Run("return hbr.Utils.CombineFilePath('a.bin')"), root + "/a.bin");
    // read_file2 is given the full path, where read_file took the name inside the data folder.
    EXPECT_EQ(Run("local s = hbr.Utils.read_file2(hbr.Utils.CombineFilePath('a.bin')) return #s"), "3");

    for (const char* data : {"nil", "{}"})
        EXPECT_EQ(Run(std::string("return select('#', hbr.Utils.write_file('a.bin', ") + data + "))"), "0");
    EXPECT_EQ(Run("return #hbr.Utils.read_file('a.bin')"), "3") << "no bytes given: the file is kept";

    // A write that cannot open its file does not raise an error; the script only sees an empty
    // result.
    EXPECT_EQ(Run("return select('#', hbr.Utils.write_file('no/such/a.bin', 'x'))"), "0");
    EXPECT_EQ(Logged("no/such/a.bin"), 1) << "a missing folder is a logged failure";
    EXPECT_EQ(Logged("write_file takes its bytes as a string, but gets LUA_TNIL"), 1);
    EXPECT_EQ(Logged("write_file takes its bytes as a string, but gets LUA_TTABLE"), 1);
}

TEST_F(UtilsBinding, FoldersListTheirEntriesAndCopiesAndDeletesReturnNothing) {
    fs::create_directories(data.Path() / "d" / "sub");
    // b.txt is made before a.txt, yet the list must start with a.txt, so the order expected is by
    // name and not by creation.
    std::ofstream(data.Path() / "d" / "b.txt") << "b";
    std::ofstream(data.Path() / "d" / "a.txt") << "a";
    const std::string d = root + "/d";
    EXPECT_EQ(Run("local t = hbr.Utils.GetFileList('" + d + "') return #t, t[1], t[2]"),
              "2 " + d + "/a.txt " + d + "/b.txt");
    EXPECT_EQ(Run("local t = hbr.Utils.GetDirectoryList('" + d + "') return #t, t[1]"), "1 " + d + "/sub");
    EXPECT_EQ(Run("return hbr.Utils.IsDirectory('" + d + "'), hbr.Utils.IsDirectory('" + d + "/a.txt')"),
              "true false");
    // A missing folder gives no value instead of an empty table, so scripts must check before they
    // index the result.
    EXPECT_EQ(Run("return select('#', hbr.Utils.GetFileList('" + d + "/none'))"), "0");

    EXPECT_EQ(Run("return select('#', hbr.Utils.CopyFile('" + d + "/a.txt', '" + d + "/c.txt', false))"),
              "0");
    EXPECT_TRUE(fs::exists(data.Path() / "d" / "c.txt"));
    // The second round deletes a file that is already gone, which must end just like the first.
    for (int twice = 0; twice < 2; ++twice)
        EXPECT_EQ(Run("return select('#', hbr.Utils.DeleteFile('" + d + "/c.txt'))"), "0");
    EXPECT_FALSE(fs::exists(data.Path() / "d" / "c.txt"));
    // The folder still holds two files and a subfolder, so this only succeeds if the contents go
    // with it.
    EXPECT_EQ(Run("return select('#', hbr.Utils.DeleteDirectory('" + d + "', true))"), "0");
    EXPECT_FALSE(fs::exists(data.Path() / "d"));
}

TEST_F(UtilsBinding, TimesAreTicksOfLocalTimeWithTheirText) {
    const auto before = std::chrono::system_clock::now();
    EXPECT_EQ(Run("local ticks, text = hbr.Utils.GetTime() return math.type(ticks), type(text)"),
              "integer string");
    // Ticks count 100 ns from 0001-01-01; local time is at most 14 hours off the universal one.
    const double seconds =
        std::stod(Run("local ticks = hbr.Utils.GetTime() return ticks // 10000000 - 62135596800"));
    // Both figures are now seconds since 1970: the chunk divided the ticks by 10000000 and took
    // off 62135596800, the seconds between year 1 and 1970. The 5 extra seconds below allow for
    // the time the calls take.
    const double unix = std::chrono::duration<double>(before.time_since_epoch()).count();
    EXPECT_LT(std::abs(seconds - unix), 14 * 3600 + 5);

    std::ofstream(data.Path() / "t.txt") << "t";
    // Both times are local, so the zone cancels out in the difference. 50000000 ticks of 100 ns
    // are 5 seconds.
    EXPECT_EQ(Run("local a = hbr.Utils.GetRefreshTime('" + root +
                  "/t.txt') local b = hbr.Utils.GetTime() "
                  "return math.abs(b - a) < 50000000"),
              "true")
        << "a file written just now";
    EXPECT_EQ(Run("return select('#', hbr.Utils.GetRefreshTime('" + root + "/none'))"), "0");
}

TEST_F(UtilsBinding, GeometryHelpers) {
    const std::string angles = Run("local x, y, z = hbr.Utils.GetCutSceneEulerAngles(0, 90, 0) "
                                   "return string.format('%.3f %.3f %.3f', x, y, z)");
    EXPECT_EQ(angles, "0.000 90.000 0.000");

    // Bounds cross as value handles, whose type the engine's value bindings register.
    bindings::Type<kiln::Bounds>(L, "KilnEngine.Bounds").Finish();
    // The point is measured from the centre of the bounds, so the 5s play no part. The second
    // triple acts as half-sizes with the edge included: x = -2 is just inside 2, while y = 1.5 is
    // beyond 1.
    kiln::Bounds bounds{{5, 5, 5}, {2, 1, 1}};
    ObjectCache::get(L)->pushValue(L, std::make_shared<kiln::Bounds>(bounds), typeid(kiln::Bounds));
    lua_setglobal(L, "b");
    EXPECT_EQ(Run("return hbr.Utils.point_in_bounds(b, {x = -2, y = 0, z = 0}), "
                  "hbr.Utils.point_in_bounds(b, {x = 0, y = 1.5, z = 0})"),
              "true false");
    EXPECT_EQ(Run("return select('#', hbr.Utils.point_in_bounds(b, 3))"), "0");
    EXPECT_EQ(Logged("Invalid vector3 argument at 2"), 1);
}

TEST_F(UtilsBinding, TheIgnoredSettersAndTheCpuDescription) {
    for (const char* setter : {"SetLuaMemInUsed", "SetLuaMaxMemInUsed", "SetWarId"})
        EXPECT_EQ(Run(std::string("return select('#', hbr.Utils.") + setter + "(1))"), "0") << setter;
    // Only systems with this file can be asked, and since its contents differ by machine just the
    // closing newline is checked.
    if (fs::exists("/proc/cpuinfo")) {
        EXPECT_EQ(Run("local s = hbr.Utils.ReadCpuInfo() return s:sub(-1) == '\\n'"), "true");
    }
    EXPECT_EQ(Run("local l = hbr.Utils.get_battery_level() return math.type(l), l >= 0 and l <= 100"),
              "integer true");
}

TEST_F(UtilsBinding, TheMasterVolumeTheTextureLimitAndTheMemoryProfile) {
    // 0.25 has an exact float form, so the volume can be compared for equality.
    Run("hbr.Utils.SetVolume(0.25)");
    EXPECT_EQ(kiln::AudioListener::volume(), 0.25f);
    EXPECT_EQ(Run("return select('#', hbr.Utils.SetTextureLimit(1))"), "0");
    EXPECT_EQ(kiln::Texture::masterTextureLimit(), 1);

    // Units are cut down, not rounded, and the steps differ: 1024 bytes already read as 1 KB, but
    // 1024 KB stay in KB and 1025 KB become 1 MB. Below 1 KB the text ends in a space with no
    // unit.
    const struct {
        std::uint64_t bytes;
        const char* text;
    } sizes[] = {{0, "0 "}, {1023, "1023 "}, {1024, "1 KB"}, {1024 * 1024, "1024 KB"}, {1025 * 1024, "1 MB"}};
    for (const auto& size : sizes) EXPECT_EQ(kiln::memory::SizeText(size.bytes), size.text) << size.bytes;

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)  // Their allocators report no figures.
    // The string is kept in a global so that the garbage collector cannot free it before the
    // second reading.
    EXPECT_EQ(
        Run("local before = hbr.Utils.GetTotalAllocatedMemory() "
            "big = string.rep('x', 16 * 1024 * 1024) "
            "return math.type(before), hbr.Utils.GetTotalAllocatedMemory() - before >= 16 * 1024 * 1024"),
        "integer true");
    // One line is logged for each of the two calls in the chunk.
    EXPECT_EQ(Logged("MEMPROFILE"), 2);
#endif
}

}  // namespace
}  // namespace hbr::test
