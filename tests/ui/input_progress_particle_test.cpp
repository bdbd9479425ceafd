// Input fields that report to the queues, typed into through replayed text; progress bars; particle
// effects placed in the UI.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/core/time.h"
#include "kiln/core/transform.h"
#include "kiln/render/mesh.h"
#include "kiln/render/particles.h"
#include "kiln/ui/text.h"
#include "ui/controls/k_input_field.h"
#include "ui/controls/k_particle.h"
#include "ui/controls/k_progress_bar.h"
#include "ui/state/state_changeable.h"
#include "ui/wrappers/image_wrapper.h"
#include "ui/wrappers/template_parts.h"
#include "widget_fixture.h"

namespace test {
namespace {

using hbr::ui::KInputField;

// Builds a tappable 60 by 20 image with a 56 by 20 text child and puts the field on the image's
// own object. Tests act through replayed touches, text and keys or through direct calls, then read
// what the field queued with TakeText.
class KInputFieldTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        PutDefaultFont();
        auto* back = MakeImage(canvas->sceno(), {0, 0}, {60, 20});
        kiln::Sceno* label = Child(*back->Owner(), "Text", {0, 0}, {56, 20});
        auto* text = label->AddComponent<kiln::ui::Text>();
        text->SetFontSize(12);
        field = back->Owner()->AddComponent<KInputField>();
        field->SetTextComponent(text);
    }
    // Copies the queued records and then empties the queue, so each expectation sees only what was
    // queued since the previous call.
    std::vector<std::pair<int, std::string>> TakeText() {
        std::vector<std::pair<int, std::string>> records;
        for (auto& record : Queues().UIStringEvent) records.emplace_back(record.id, record.value);
        Queues().UIStringEvent.clear();
        return records;
    }
    // Owned by the image's object, not by the fixture; set anew by each SetUp.
    KInputField* field = nullptr;
};

TEST_F(KInputFieldTest, EachTypedCharacterAndTheEndOfEditingQueueTheWholeText) {
    const int changed = field->AddValueChangeListener(), ended = field->AddEndEditListener();
    // The tap comes before the text, at the frame numbers that open each line. Return waits until
    // frame 8, so the check after RunTo(7) sees only value changes and the one after RunTo(9) only
    // the end of editing.
    Replay("2 touch down 0 32 24\n3 touch up 0 32 24\n5 text a\n6 text b\n8 key down Return\n");
    RunTo(7);
    EXPECT_EQ(TakeText(), (std::vector<std::pair<int, std::string>>{{changed, "a"}, {changed, "ab"}}));
    RunTo(9);
    EXPECT_EQ(TakeText(), (std::vector<std::pair<int, std::string>>{{ended, "ab"}}));
    // A second request replaces the id.
    const int replaced = field->AddValueChangeListener();
    // Puts the caret behind "ab" so that the appended "c" makes "abc" and not some other order.
    field->MoveTextEnd(false);
    field->AppendString("c");
    EXPECT_EQ(TakeText(), (std::vector<std::pair<int, std::string>>{{replaced, "abc"}}));
}

TEST_F(KInputFieldTest, AnyBytesTypedOrAppendedEndAsValidText) {
    const int id = field->AddValueChangeListener();
    Replay("2 touch down 0 32 24\n3 touch up 0 32 24\n5 text \\xff\\xfe<b>\\xc3\n");
    RunTo(6);
    // The last two bytes begin a three-byte UTF-8 character that never ends, placed after a long
    // run that must survive whole.
    field->AppendString(std::string(100000, 'x') + "\xe4\xb8");
    // The explicit length of 3 keeps the leading zero byte; built from the bare literal, the
    // string would be empty.
    field->AppendString(std::string("\0\x01z", 3));
    const auto records = TakeText();
    ASSERT_FALSE(records.empty());
    for (const auto& [recordId, text] : records) {
        EXPECT_EQ(recordId, id);
        // Text is only ever added here, so each record must be a prefix of the final text.
        EXPECT_EQ(text, field->text().substr(0, text.size()));
    }
    EXPECT_GE(field->text().size(), 100000u);
    EXPECT_EQ(field->text().find('\0'), std::string::npos);
    RunTo(8);  // Frames still run over the long text.
}

TEST_F(KInputFieldTest, MovingTheCaretToTheEndWaitsForTheNextFrame) {
    field->SetText("hello");
    field->SetCaretPosition(0);
    // Two requests in one frame, the second extending the selection. The anchor ends at 5 rather
    // than staying at 0, so the extending request does not cancel the plain move before it.
    field->hbrMoveTextEnd(false);
    field->hbrMoveTextEnd(true);
    EXPECT_EQ(field->caretPosition(), 0);
    field->Update();  // Later in the same frame: still waiting.
    EXPECT_EQ(field->caretPosition(), 0);
    Frames();
    EXPECT_EQ(field->caretPosition(), 5);
    EXPECT_EQ(field->selectionAnchorPosition(), 5);
    field->SetCaretPosition(2);
    field->hbrMoveTextEnd(true);
    Frames();
    EXPECT_EQ(field->caretPosition(), 5);
    EXPECT_EQ(field->selectionAnchorPosition(), 2);  // Extended, not moved.
}

using KProgressBarTest = WidgetTest;

TEST_F(KProgressBarTest, TheBarFillsToTheValueAndReadsInWholePercentRoundedToEven) {
    kiln::Sceno* object = Child(canvas->sceno(), "Progress", {0, 0}, {40, 10});
    auto* image = Child(*object, "Image_bar", {0, 0}, {40, 10})->AddComponent<hbr::ui::ImageWrapper>();
    image->SetType(kiln::ui::Image::Type::Sliced);
    auto* bar = object->AddComponent<hbr::ui::KProgressBar>();
    EXPECT_TRUE(image->slicedFilled());  // A bar starts sliced and filled.
    EXPECT_EQ(bar->Percent(), 100);
    bar->SetPercent(45);
    EXPECT_FLOAT_EQ(bar->Value(), 0.45f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.45f);
    bar->SetValue(1.7f);
    EXPECT_EQ(bar->Value(), 1);
    EXPECT_EQ(bar->Percent(), 100);
    // Ties go to the even neighbour: 0.125 is 12.5 percent and gives 12, 0.375 is 37.5 and gives
    // 38. Both fractions are exact in binary, so they are true ties. Just over half a percent
    // rounds up to 1, and -2 is clamped to 0.
    const struct {
        float value;
        int percent;
    } cases[] = {{0.125f, 12}, {0.375f, 38}, {0.005f, 0}, {0.0051f, 1}, {-2, 0}};
    for (const auto& c : cases) {
        bar->SetValue(c.value);
        EXPECT_EQ(bar->Percent(), c.percent) << c.value;
    }
    // A value away from both ends, so that a NaN clamped to 0 or 1 would show up as a change.
    bar->SetValue(0.25f);
    bar->SetValue(std::nanf(""));  // Ignored: the bar keeps what it showed.
    EXPECT_EQ(bar->Percent(), 25);

    // Without "Image_bar" there is nothing to show and nothing fails.
    auto* bare = Child(canvas->sceno(), "Bare")->AddComponent<hbr::ui::KProgressBar>();
    bare->SetValue(0.5f);
    EXPECT_EQ(bare->Percent(), 50);
}

TEST_F(KProgressBarTest, ABarSetWhileItsPanelIsHiddenShowsThatValueWhenShown) {
    kiln::Sceno* panel = Child(canvas->sceno(), "Panel");
    kiln::Sceno* object = Child(*panel, "Progress", {0, 0}, {40, 10});
    kiln::Sceno* barObject = Child(*object, "Image_bar", {0, 0}, {40, 10});
    auto* image = barObject->AddComponent<hbr::ui::ImageWrapper>();
    image->SetType(kiln::ui::Image::Type::Filled);
    image->SetFillMethod(kiln::ui::Image::FillMethod::Horizontal);
    auto* bar = object->AddComponent<hbr::ui::KProgressBar>();
    bar->SetValue(0.8f);
    panel->SetActive(false);
    // Set while the panel is inactive. No frame runs before the fill is read, so 0.3 must be in
    // place as soon as the panel is active again, not the 0.8 from before.
    bar->SetValue(0.3f);
    panel->SetActive(true);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.3f);
    EXPECT_EQ(barObject->transform().localScale(), kiln::Vector3(1, 1, 1));  // Filled, not stretched.
    bar->SetValue(0.6f);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.6f);
}

using KParticleTest = WidgetTest;

TEST_F(KParticleTest, APlayThatDoesNotLoopCompletesAfterItsLifetimeAndScaleMultipliesTheStartSize) {
    kiln::Sceno* object = Child(canvas->sceno(), "Effect");
    object->AddComponent<hbr::ui::ParticleWrapper>()->lifetime = 0.1f;
    auto* system = Child(*object, "Sparks")->AddComponent<kiln::ParticleSystem>();
    system->main().startSize = 3;
    auto* effect = object->AddComponent<hbr::ui::KParticle>();
    std::vector<long long> completed;
    // Records the frame number of each completion, so one vector checks both how often and when it
    // happens.
    effect->onComplete().AddListener(
        [&](hbr::ui::KParticle&) { completed.push_back(kiln::Time::frameCount()); }, {&completed, {1, 0}},
        "test", "completed");

    effect->SetScale(2);
    EXPECT_FLOAT_EQ(system->main().startSize, 6);
    // Scaling works from the original size of 3. Multiplying the current size would stick at 0
    // from here on.
    effect->SetScale(0);
    effect->SetScale(1);  // Back from nothing to the size it had.
    EXPECT_FLOAT_EQ(system->main().startSize, 3);
    effect->SetScale(std::nanf(""));  // Ignored: no size is lost to it.
    effect->SetScale(2);
    EXPECT_FLOAT_EQ(system->main().startSize, 6);
    effect->SetScale(1);

    RunTo(1);
    effect->Play(false, false);  // 0.1 s at 1/30 s a frame: done on the fourth step.
    effect->Play(false, false);  // Already playing: nothing.
    EXPECT_TRUE(object->activeSelf());
    RunTo(3);
    // Four steps from the first Play would have ended in frame 4. The restart counts its four
    // afresh, in frames 3 to 6, hence the single completion at 6.
    effect->Play(false, true);  // Starts again.
    RunTo(10);
    EXPECT_EQ(completed, std::vector<long long>{6});
    EXPECT_FALSE(object->activeSelf());

    effect->Play(true, false);  // Loops until stopped.
    // Ten more frames are about 0.33 s, over three lifetimes, yet a looping play adds no
    // completion and stays active.
    RunTo(20);
    EXPECT_TRUE(object->activeSelf());
    EXPECT_EQ(completed.size(), 1u);
    effect->Stop();
    EXPECT_FALSE(object->activeSelf());

    object->GetComponent<hbr::ui::ParticleWrapper>()->lifetime = 0;
    effect->Play(false, false);  // Completes inside Play.
    // One more than before the loop, so Stop did not report a completion either.
    EXPECT_EQ(completed.size(), 2u);
    EXPECT_FALSE(object->activeSelf());
}

}  // namespace
}  // namespace test
