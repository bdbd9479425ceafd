/*
 * Checks that one preference string with bytes that are not valid UTF-8 costs none of the other
 * preferences when Restart() drops the process state and starts again on the same folder, so that
 * the later reads depend on what was written there.
 */
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "kiln/core/application.h"
#include "kiln/core/process_state.h"
#include "kiln/core/register_types.h"
#include "temp_folder.h"

namespace {

using kiln::PlayerPrefs;

class Prefs : public ::test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        kiln::Application::SetPersistentDataPath(folder.Path().string());
    }
    /// Ends the process image (which writes the preferences) and starts a new one on the same folder.
    void Restart() {
        kiln::ProcessStates::DropAll();
        kiln::RegisterCoreTypes();
        kiln::Application::SetPersistentDataPath(folder.Path().string());
    }
    hbr::test::TempFolder folder;
};

TEST_F(Prefs, ATextThatIsNotUtf8KeepsEveryOtherPreference) {
    PlayerPrefs::SetInt("level", 12);
    PlayerPrefs::SetFloat("volume", 0.5f);
    PlayerPrefs::SetString("name", "Ann\xff\xfe");
    PlayerPrefs::SetString("server", "tw01");
    PlayerPrefs::Save();
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 12);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("server"), "tw01");
    // Each bad byte becomes its own U+FFFD, encoded EF BF BD, so \xff\xfe reads back as two of
    // them.
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Ann\xef\xbf\xbd\xef\xbf\xbd");
}

}  // namespace
