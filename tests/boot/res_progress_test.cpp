// The loading screen: the bar steps one percent a frame towards its target, or jumps with `instant`, and
// the effect rides along it.

#include <vector>

#include <gtest/gtest.h>

#include "start_fixture.h"
#include "ui/controls/k_progress_bar.h"

namespace hbr::test {
namespace {

// Finds the parts of the real loading screen by their paths in the template, so renaming an object
// there breaks these tests.
class LoadingScreen : public StartTest {
protected:
    void SetUp() override {
        StartTest::SetUp();
        screen = MakeStartScreen();
        progress = screen->GetComponent<res::ResProgress>();
        bar = At(*screen, "Panel/ProgressBar_lol")->GetComponent<ui::KProgressBar>();
        effect = At(*screen, "Panel/Container_LoadingEffect")->rectTransform();
    }
    /// The percent the bar shows, and whether the effect stands where that percent lies.
    int Shown() const {
        const int percent = bar->Percent();
        // The effect moves 10 units for each percent, from -500 at 0 to 500 at 100; at 14 percent
        // it stands at -360. Since every reading goes through here, each test also checks that bar
        // and effect stay together.
        EXPECT_NEAR(effect->anchoredPosition().x, -500 + percent * 10.0f, 0.01f) << percent;
        return percent;
    }
    /// What the bar shows on each of the next `frames` frames.
    std::vector<int> Steps(int frames) {
        std::vector<int> shown;
        for (int i = 0; i < frames; ++i) {
            // One frame runs before each reading, so the first value is the one after a single
            // step.
            Frames();
            shown.push_back(Shown());
        }
        return shown;
    }

    kiln::Sceno* screen = nullptr;
    res::ResProgress* progress = nullptr;
    ui::KProgressBar* bar = nullptr;
    kiln::RectTransform* effect = nullptr;
};

TEST_F(LoadingScreen, ACallBeforeTheScreenStartsChangesNothing) {
    // Hidden by hand, so that its becoming visible shows that a call took effect.
    At(*screen, "Panel/ProgressBar_lol")->SetActive(false);
    progress->SetProgress(50, true);
    EXPECT_FALSE(At(*screen, "Panel/ProgressBar_lol")->activeSelf());
    // The first frame starts the component, and the same call then works.
    Frames();
    progress->SetProgress(50, true);
    EXPECT_TRUE(At(*screen, "Panel/ProgressBar_lol")->activeSelf());
    EXPECT_EQ(Shown(), 50);
}

TEST_F(LoadingScreen, TheBarStepsOnePercentAFrameAndASecondTargetStartsFromTheFirst) {
    Frames();
    progress->SetProgress(10, true);
    EXPECT_EQ(Shown(), 10);
    progress->SetProgress(14, false);
    EXPECT_EQ(Shown(), 10) << "the step starts from the last target";
    // Four steps reach 14, and the fifth frame shows that the bar stops there.
    EXPECT_EQ(Steps(5), (std::vector<int>{11, 12, 13, 14, 14}));

    progress->SetProgress(40, false);
    Frames(2);
    // Two frames have brought the bar from 14 to 16 only. The new target makes it jump to 40 and
    // then step down.
    progress->SetProgress(37, false);
    EXPECT_EQ(Shown(), 40) << "a new target first jumps to the old one";
    EXPECT_EQ(Steps(4), (std::vector<int>{39, 38, 37, 37}));

    progress->SetProgress(90, false);
    Frames(3);
    progress->SetProgress(50, true);
    EXPECT_EQ(Steps(2), (std::vector<int>{50, 50})) << "an instant value stops the steps";

    // The target equals what is shown, so there is nothing to step through.
    progress->SetProgress(50, false);
    EXPECT_EQ(Steps(2), (std::vector<int>{50, 50}));
}

TEST_F(LoadingScreen, TheTextsAndTheScreenCanBeSetAndHidden) {
    Frames();
    progress->SetTipsContent("親愛的冒險者：", "一同見證。");
    EXPECT_EQ(TextAt(*screen, "Panel/MsgTitle")->text(), "親愛的冒險者：");
    EXPECT_EQ(TextAt(*screen, "Panel/MsgContent")->text(), "一同見證。");
    const kiln::Ref<kiln::Font> font = kiln::Font::Load(kiln::ui::Text::defaultFontPath);
    progress->ApplyFont(font.Raw());
    EXPECT_EQ(TextAt(*screen, "Panel/MsgTitle")->font(), font.Raw());
    progress->SetEnable(false);
    EXPECT_FALSE(screen->activeSelf());
    // Has to work on an object that is already inactive.
    progress->SetEnable(true);
    EXPECT_TRUE(screen->activeSelf());
}

}  // namespace
}  // namespace hbr::test
