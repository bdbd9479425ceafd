// The production start component's state machine, up to the update routine that it starts once.

#include <gtest/gtest.h>

#include "kiln/core/engine.h"
#include "platform/grant.h"
#include "start_fixture.h"

namespace hbr::test {
namespace {

using State = CheckRes2::State;

// Steps the start component frame by frame and compares its state after each step, from the
// vendor's readiness to the hand-over to the game scene. The state is static: it belongs to no
// single component, outlives the one that set it, and can be forced with SetCurState to enter the
// chain at a chosen point. The permission config and the loading screen are prepared before a test
// makes its component.
class BootStates : public StartTest {
protected:
    void SetUp() override {
        StartTest::SetUp();
        std::ofstream(package / "assets/permission_config.json") << R"({"permissionJsonFileEntries": []})";
        MakeStartScreen();
    }
    CheckRes2* MakeStart() { return (new kiln::Sceno("CheckRes"))->AddComponent<CheckRes2>(); }
};

TEST_F(BootStates, AReadyVendorLeadsThroughTheExpansionFileStepToThePermissionWait) {
    MakeStart();
    // Adding the component does not start it; the state moves only once a frame has run.
    EXPECT_EQ(CheckRes2::CurState(), State::None);
    Frames();
    // The vendor is ready while the component starts, and the same frame's step finds no expansion file
    // to wait for on the desktop.
    EXPECT_EQ(CheckRes2::CurState(), State::FetchingOBBDone);
    EXPECT_TRUE(HbrGlobal::State().IsPackedScript);
    EXPECT_TRUE(CheckRes2::PatchCacheFilePath().ends_with("/patches/patchCache.txt"));
    Frames(3);
    EXPECT_EQ(CheckRes2::CurState(), State::PlatformUtilIniting) << "no permission helper yet";

    (new kiln::Sceno("PlatformUtil"))->AddComponent<PlatformUtil::Grant>();
    // The number of frames the helper needs is left open, so this waits for the state; the steps
    // after it take one frame each.
    ASSERT_TRUE(FramesUntil([] { return CheckRes2::CurState() == State::PlatformUtilInitDone; }));
    Frames();
    EXPECT_EQ(CheckRes2::CurState(), State::InitChecker);
    Frames();
    EXPECT_EQ(CheckRes2::CurState(), State::GetCfg) << "the update routine's first step ran";

    const std::string text = log.Text();
    EXPECT_NE(text.find("Begin WaitPlatformUtilInitDone"), std::string::npos);
    EXPECT_NE(text.find("PlatformUtil.Grant.Instance is null"), std::string::npos);
    EXPECT_NE(text.find("PlatformUtil init done"), std::string::npos);
}

TEST_F(BootStates, StartUpdateSendsARunningComponentDownTheChainAgain) {
    CheckRes2* start = MakeStart();
    Frames(2);
    CheckRes2::SetCurState(State::Done);
    Frames(2);
    EXPECT_EQ(CheckRes2::CurState(), State::Done);
    // A component of the restart scene leaves a finished boot alone when it starts.
    kiln::Destroy(start);
    MakeStart();
    Frames(2);
    EXPECT_EQ(CheckRes2::CurState(), State::Done);

    // The restart enters at VendorInitDone rather than None, so the vendor step is not repeated.
    CheckRes2::StartUpdate();
    EXPECT_EQ(CheckRes2::CurState(), State::VendorInitDone);
    Frames();
    EXPECT_EQ(CheckRes2::CurState(), State::FetchingOBBDone);
    Frames();
    EXPECT_EQ(CheckRes2::CurState(), State::PlatformUtilIniting);
    EXPECT_EQ(log.Count("Try start update"), 1);
}

TEST_F(BootStates, PauseResumeAndFocusOnlyLogOutsideTheExpansionFileWait) {
    MakeStart();
    Frames(3);
    const State before = CheckRes2::CurState();
    kiln::Engine::SetPaused(true);
    Frames();
    kiln::Engine::SetPaused(false);
    kiln::Engine::SetFocused(false);
    Frames();
    kiln::Engine::SetFocused(true);
    Frames();
    EXPECT_EQ(CheckRes2::CurState(), before);
    // A pause and a resume have both happened, so a count of 1 also means that the resume does not
    // log this text. The focus line below works the same way.
    EXPECT_EQ(log.Count("CheckRes2:OnApplicationPause"), 1);
    EXPECT_EQ(log.Count("CheckRes2:LostFocus"), 1);
}

TEST_F(BootStates, TheHandOverLoadsTheGameSceneAndDropsTheBox) {
    CheckRes2* start = MakeStart();
    Frames();
    start->ShowMsg("更新出錯", [] {});
    // This reference is held apart from the component so that the box can still be checked after
    // the scene change; it turns false once the box is destroyed.
    const kiln::Ref<kiln::Sceno> box = start->msgBox;
    ASSERT_TRUE(box);
    CheckRes2::SetCurState(State::EnterScene);
    Frames(3);
    EXPECT_EQ(CheckRes2::CurState(), State::Done);
    ASSERT_TRUE(kiln::Scenes::Active());
    EXPECT_EQ(kiln::Scenes::Active()->name, "StageMgr");
    EXPECT_TRUE(kiln::Sceno::Find("Game"));
    EXPECT_FALSE(box);
    EXPECT_TRUE(kiln::Sceno::Find("StartQuinode")) << "the loading screen stays for the game to hide";
    EXPECT_EQ(log.Count("[CheckRes2]Start Load StageMgr Done!"), 1);
}

}  // namespace
}  // namespace hbr::test
