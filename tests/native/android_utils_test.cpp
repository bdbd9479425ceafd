/*
 * Copies one large file out of an Android package, first from a folder and then from a zip, and
 * compares bytes, step count and open handles. Each round needs SetPackage, then init_file_utils,
 * the two opens, the step loop and the two closes. The second test covers refusals, which show as
 * a handle of 0 or as false.
 */
#include "native/android_utils/android_utils.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "kiln/android/java_bridge.h"
#include "kiln/core/process_state.h"
#include "kiln/io/paths.h"
#include "temp_folder.h"
#include "zip_builder.h"

namespace {

// A missing file reads as an empty string, so a copy that never appeared fails the comparison
// rather than throwing.
std::string ReadBack(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class AndroidUtilsTest : public testing::Test {
protected:
    // Tests can share one process, and the second expects open_file to fail before
    // init_file_utils, so no state may outlive a test.
    void TearDown() override { kiln::ProcessStates::DropAll(); }
    hbr::test::TempFolder folder;
    std::shared_ptr<kiln::android::JavaObject> manager =
        std::make_shared<kiln::android::JavaMethodTable>("AssetManager");
};

TEST_F(AndroidUtilsTest, APackageFileIsCopiedOutStepByStepFromAFolderOrAZip) {
    std::string big(3 * (1 << 20) + 5, 'x');
    // Marks every 4096th byte so that swapped or repeated pieces show: offset 0 gets 'a', 1 MiB
    // gets 'w', and 3 MiB, within the last five bytes, gets 'o'.
    for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('a' + i % 26);
    std::filesystem::create_directories(folder / "folder/assets/bundles");
    std::ofstream(folder / "folder/assets/bundles/a.j", std::ios::binary) << big;
    hbr::test::WriteZip(folder / "app.zip", {{"assets/bundles/a.j", big}});

    for (const char* package : {"folder", "app.zip"}) {
        kiln::io::SetPackage(folder / package);
        // The second round must not find the first round's copy, or the check for its absence
        // below would fail.
        std::filesystem::remove(folder / "copy.j");
        EXPECT_FALSE(android_utils::init_file_utils(nullptr));
        ASSERT_TRUE(android_utils::init_file_utils(manager));
        const auto input = android_utils::open_file("bundles/a.j", false);
        const auto output = android_utils::open_write_file((folder / "copy.j").string());
        ASSERT_NE(input, 0);
        ASSERT_NE(output, 0);
        android_utils::begin_copy_file();
        // Starts at 1 because the final call, which returns false, is a step too: three true
        // answers and one false make 4.
        int steps = 1;
        while (android_utils::copy_file_one_step(input, output)) ++steps;
        android_utils::end_copy_file();
        EXPECT_FALSE(std::filesystem::exists(folder / "copy.j"));  // Whole or not at all.
        android_utils::close_write_file(output);
        android_utils::close_file(input);
        EXPECT_EQ(steps, 4) << package;
        EXPECT_EQ(ReadBack(folder / "copy.j"), big) << package;
        EXPECT_EQ(android_utils::open_handle_count(), 0);
    }
}

TEST_F(AndroidUtilsTest, MissingOrClimbingFilesAndUnknownHandlesGiveNothing) {
    EXPECT_EQ(android_utils::open_file("bundles/a.j", false), 0);  // Not ready yet.
    std::filesystem::create_directories(folder / "folder/assets");
    kiln::io::SetPackage(folder / "folder");
    ASSERT_TRUE(android_utils::init_file_utils(manager));
    EXPECT_EQ(android_utils::open_file("none.j", true), 0);
    EXPECT_EQ(android_utils::open_file("../outside", false), 0);
    EXPECT_EQ(android_utils::open_write_file((folder / "no/such/folder/x").string()), 0);
    // Neither number was handed out by an open call in this test; the two closes below only have
    // to return.
    EXPECT_FALSE(android_utils::copy_file_one_step(41, 42));
    android_utils::close_file(41);
    android_utils::close_write_file(42);
}

}  // namespace
