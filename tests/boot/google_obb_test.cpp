/*
 * Checks which states of the expansion-file storage make StartFetch report that there is something
 * to wait for. UseFolder points the process-wide downloader at a folder of the test's own, with
 * version 12 and the package name that also appear in the file names. A subscription collects
 * every log message into `lines`, and the tests compare these with the expected text, because the
 * log shows which files were found. A missing main file opens the download, while a missing patch
 * file is only logged.
 */
#include "boot/google_obb.h"

#include <gtest/gtest.h>

#include "boot_fixture.h"
#include "kiln/core/log_stream.h"
#include "native/obb_downloader/obb_downloader.h"

namespace hbr::test {
namespace {

class GoogleOBBTest : public BootTest {
protected:
    void SetUp() override {
        BootTest::SetUp();
        // The callback captures this fixture, so TearDown has to unsubscribe before the fixture is
        // destroyed.
        listener = kiln::debug::Subscribe([this](std::string_view message, std::string_view, kiln::LogType) {
            lines.emplace_back(message);
        });
    }
    void TearDown() override {
        kiln::debug::Unsubscribe(listener);
        BootTest::TearDown();
    }
    void UseFolder(const std::filesystem::path& obb) {
        obb_downloader::Downloader::Get().UseStorage({obb.string(), 12, "com.hbr.sample"});
    }
    std::vector<std::string> lines;
    int listener = 0;
};

TEST_F(GoogleOBBTest, WithoutADownloaderOrStorageThereIsNothingToWaitFor) {
    EXPECT_FALSE(GoogleOBB().StartFetch());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("only on an Android device"), std::string::npos);

    lines.clear();
    // The folder is never created, which stands for storage that is not mounted.
    UseFolder(folder / "not mounted");
    EXPECT_FALSE(GoogleOBB().StartFetch());
    EXPECT_EQ(lines, std::vector<std::string>{"External storage is not available!"});
}

TEST_F(GoogleOBBTest, AMissingMainFileOpensTheDownloadUntilItIsThere) {
    const std::filesystem::path obb = folder / "obb";
    WriteFile(obb / "patch.12.com.hbr.sample.obb", "zip");
    UseFolder(obb);
    GoogleOBB attempt;
    EXPECT_TRUE(attempt.StartFetch());
    EXPECT_EQ(lines.at(0), "Main = ... NOT AVAILABLE");
    EXPECT_EQ(lines.at(1), "Patch = .../patch.12.com.hbr.sample.obb");
    EXPECT_NE(lines.at(2).find("main.12.com.hbr.sample.obb"), std::string::npos);  // What it waits for.
    EXPECT_FALSE(attempt.FetchFinish());
    EXPECT_TRUE(GoogleOBB().StartFetch());  // The player came back without it: the screen again.

    lines.clear();
    WriteFile(obb / "main.12.com.hbr.sample.obb", "zip");
    std::filesystem::remove(obb / "patch.12.com.hbr.sample.obb");
    // The attempt that began without the main file sees it on its next check; no new object is
    // needed.
    EXPECT_TRUE(attempt.FetchFinish());
    EXPECT_FALSE(GoogleOBB().StartFetch());
    // FetchFinish and the new StartFetch together log one pair of lines.
    EXPECT_EQ(lines, (std::vector<std::string>{"Main = .../main.12.com.hbr.sample.obb",
                                               "Patch = ... NOT AVAILABLE"}));
    EXPECT_EQ(obb_downloader::Downloader::Get().GetPatchOBBPath(), std::nullopt);
}

}  // namespace
}  // namespace hbr::test
