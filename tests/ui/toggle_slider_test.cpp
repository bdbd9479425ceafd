// Toggles, toggle groups and sliders that report to the queues, clicked and dragged through replayed
// touches.

#include <vector>

#include <gtest/gtest.h>

#include "kiln/core/transform.h"
#include "ui/controls/k_slider.h"
#include "ui/controls/k_toggle.h"
#include "ui/state/state_changeable.h"
#include "ui/wrappers/image_wrapper.h"
#include "widget_fixture.h"

namespace test {
namespace {

using hbr::ui::KSlider;
using hbr::ui::KToggle;
using hbr::ui::KToggleGroup;
using kiln::Vector2;

// Drives toggles, toggle groups and sliders with replayed touches and checks what they append to
// the event queues. Each test builds its widget, subscribes to get a listener id, replays touches,
// runs past the frame of the release and compares the queued records with that id. The Take
// helpers clear a queue as they read it, so a test calls them between steps to see only the
// records of the latest step. Positions come in two systems: canvas units from the centre, and
// screen pixels in which that centre is (32, 24).
class KToggleTest : public WidgetTest {
protected:
    /// A 12 x 12 toggle at `position` in `parent`, with a checkmark and a back.
    KToggle* MakeToggle(kiln::Sceno& parent, Vector2 position) {
        auto* image = MakeImage(parent, position, {12, 12});
        // Both images exist before the KToggle is added, and Checked looks them up by these names.
        ChildImage(*image->Owner(), "Image_checkmark", {6, 6}, {1, 0, 0, 1});
        ChildImage(*image->Owner(), "Image_back", {6, 6}, {0, 1, 0, 1});
        return image->Owner()->AddComponent<KToggle>();
    }
    static bool Checked(KToggle& toggle) {
        // Both halves must hold. A false result therefore only says that the toggle is not fully
        // drawn as checked, not that the back is shown.
        return toggle.GetChild("Image_checkmark")->activeSelf() &&
               !toggle.GetChild("Image_back")->activeSelf();
    }
    // Returns the records in the order they were appended and empties the queue, so a second call
    // sees only newer ones.
    static std::vector<std::pair<int, bool>> TakeBool() {
        std::vector<std::pair<int, bool>> records;
        for (const auto& record : Queues().UIBoolEvent) records.emplace_back(record.id, record.isOn);
        Queues().UIBoolEvent.clear();
        return records;
    }
    static std::vector<std::pair<int, int>> TakeList() {
        std::vector<std::pair<int, int>> records;
        for (const auto& record : Queues().UIListEvent) records.emplace_back(record.id, record.index);
        Queues().UIListEvent.clear();
        return records;
    }
};

TEST_F(KToggleTest, ASilentSetReportsNothingAndARefusedSwitchOffLeavesTheToggleChecked) {
    KToggle* toggle = MakeToggle(canvas->sceno(), {0, 0});
    const int id = toggle->AddChangeListener();
    std::vector<bool> heard;
    // A second listener inside the process, beside the queue. It shows that a silent set skips
    // direct listeners as well as the queue.
    toggle->onValueChanged().AddListener([&](KToggle&, bool on) { heard.push_back(on); }, {&heard, {1, 0}},
                                         "test", "heard");
    EXPECT_FALSE(Checked(*toggle));
    toggle->SetToggleStatusWithoutInvoke(true);
    toggle->SetToggleStatusWithoutInvoke(true);  // Already on: no flag is left waiting.
    EXPECT_TRUE(Checked(*toggle));
    EXPECT_TRUE(TakeBool().empty());
    // Press in frame 2 and release in frame 3 on the toggle's centre; running to frame 4 gets past
    // the click.
    Replay("2 touch down 0 32 24\n3 touch up 0 32 24\n");
    RunTo(4);
    // The toggle was on, so the click reports one switch to off. Had the repeated silent set left
    // a flag behind, this record would be missing.
    EXPECT_EQ(TakeBool(), (std::vector<std::pair<int, bool>>{{id, false}}));
    EXPECT_FALSE(Checked(*toggle));
    EXPECT_EQ(heard, std::vector<bool>{false});

    toggle->SetIsOn(true);
    // Drops the record of SetIsOn, so that the empty queue checked below speaks for the click
    // alone.
    TakeBool();
    // With this on, a click on a checked toggle is refused: it stays on, keeps its checkmark and
    // queues nothing.
    toggle->IgnoreDuplicateCheck(true);
    Replay("5 touch down 0 32 24\n6 touch up 0 32 24\n");
    RunTo(7);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(Checked(*toggle));
    EXPECT_TRUE(TakeBool().empty());
    // A silent switch off still works.
    toggle->SetToggleStatusWithoutInvoke(false);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_TRUE(TakeBool().empty());
}

TEST_F(KToggleTest, AGroupReportsAClickedSelectionButNotOneTheScriptsSet) {
    kiln::Sceno* object = Child(canvas->sceno(), "Group", {0, 0}, {64, 20});
    std::vector<KToggle*> toggles;
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        // Centres at -16, 0 and 16 in the group, which is at the canvas centre, so at 16, 32 and
        // 48 on the screen.
        toggles.push_back(MakeToggle(*object, {-16 + 16 * static_cast<float>(i), 0}));
        ids.push_back(toggles.back()->AddChangeListener());
    }
    auto* group = object->AddComponent<KToggleGroup>();
    const int groupId = group->AddChangeListener();
    EXPECT_EQ(group->AddChangeListener(), groupId + 1);  // One subscription; the second is refused.
    // The refused call still used up an id, and that later id is the one the group's records
    // carry.
    const int latest = groupId + 1;
    RunTo(2);
    // The group switched on its first toggle by itself; the records of that start are dropped
    // before the click.
    EXPECT_TRUE(toggles[0]->isOn());
    TakeBool();
    TakeList();

    Replay("3 touch down 0 48 24\n4 touch up 0 48 24\n");
    RunTo(5);
    // The toggle that loses the selection reports before the one that gains it.
    EXPECT_EQ(TakeBool(), (std::vector<std::pair<int, bool>>{{ids[0], false}, {ids[2], true}}));
    EXPECT_EQ(TakeList(), (std::vector<std::pair<int, int>>{{latest, 2}}));
    EXPECT_EQ(group->SelectedIndex(), 2);
    EXPECT_TRUE(Checked(*toggles[2]));
    EXPECT_FALSE(Checked(*toggles[0]));

    group->SetSelectedIndex(0);
    // Selecting from code still makes the toggles report their own changes; only the group's list
    // record is left out.
    EXPECT_EQ(TakeBool(), (std::vector<std::pair<int, bool>>{{ids[2], false}, {ids[0], true}}));
    EXPECT_TRUE(TakeList().empty());
    EXPECT_EQ(log.Count("重复添加事件监听 Target  Method AddUIListEvent"), 1);
}

TEST_F(KToggleTest, EnablingAGroupSwitchesOnTheToggleAtItsIndex) {
    kiln::Sceno* object = Child(canvas->sceno(), "Group", {0, 0}, {64, 20});
    // The group is built while inactive, so index 1 is set before the group is first enabled, and
    // enabling must apply it instead of falling back on toggle 0.
    object->SetActive(false);
    std::vector<KToggle*> toggles;
    for (int i = 0; i < 3; ++i) toggles.push_back(MakeToggle(*object, {-16 + 16 * static_cast<float>(i), 0}));
    auto* group = object->AddComponent<KToggleGroup>();
    group->SetSelectedIndex(1);
    object->SetActive(true);
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_FALSE(toggles[2]->isOn());
    EXPECT_TRUE(Checked(*toggles[1]));
}

class KSliderTest : public WidgetTest {
protected:
    /// A 40 x 40 slider at the centre (screen x 12 to 52) in the widget's template shape, with a
    /// horizontal fill.
    KSlider* MakeSlider() {
        kiln::Sceno* object = Child(canvas->sceno(), "Slider", {0, 0}, {40, 40});
        object->AddComponent<kiln::ui::Image>();
        kiln::Sceno* area = Child(*object, "Container_fillArea");
        // Anchors at opposite corners with a zero size delta stretch the area over its parent, so
        // it is 40 units wide like the slider.
        area->rectTransform()->SetAnchorMin({0, 0});
        area->rectTransform()->SetAnchorMax({1, 1});
        area->rectTransform()->SetSizeDelta({0, 0});
        kiln::Sceno* holder = Child(*area, "Container_fillHolder");
        kiln::Sceno* fill = Child(*holder, "Image_fill");
        fill->rectTransform()->SetAnchorMin({0, 0});
        fill->rectTransform()->SetAnchorMax({1, 1});
        fill->rectTransform()->SetSizeDelta({0, 0});
        image = fill->AddComponent<hbr::ui::ImageWrapper>();
        image->SetType(kiln::ui::Image::Type::Filled);
        image->SetFillMethod(kiln::ui::Image::FillMethod::Horizontal);
        // The slider goes on last, when the template children it works with already exist.
        return object->AddComponent<KSlider>();
    }
    // Set by MakeSlider and null until then, so a test makes the slider before it reads the image.
    hbr::ui::ImageWrapper* image = nullptr;
};

TEST_F(KSliderTest, ADragReportsEachValueAndDrawsTheFillWhileThePressAndReleaseReportTheirIds) {
    KSlider* slider = MakeSlider();
    EXPECT_NE(image->Owner()->GetComponent<hbr::ui::StateImage>(), nullptr);  // Added where missing.
    // The fill rect is the holder around the image, not the image itself.
    EXPECT_EQ(slider->fillRect(),
              slider->GetChild("Container_fillArea/Container_fillHolder")->rectTransform());
    const int change = slider->AddChangeListener(), down = slider->AddPointerDownListener(),
              up = slider->AddPointerUpListener();
    // The slider spans screen x 12 to 52, so x 20 gives (20 - 12) / 40 = 0.2, 28 gives 0.4 and 36
    // gives 0.6. The release at 36 changes nothing and so adds no fourth value.
    Replay("2 touch down 0 20 24\n3 touch move 0 28 24\n4 touch move 0 36 24\n5 touch up 0 36 24\n");
    RunTo(3);
    EXPECT_EQ(TakeVoid(), std::vector<std::int32_t>{down});  // After the press moved the value.
    RunTo(6);
    EXPECT_EQ(TakeVoid(), std::vector<std::int32_t>{up});
    std::vector<float> values;
    for (const auto& record : Queues().UIFloatEvent) {
        EXPECT_EQ(record.id, change);
        values.push_back(record.value);
    }
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[0], 0.2f, 1e-4f);
    EXPECT_NEAR(values[1], 0.4f, 1e-4f);
    EXPECT_NEAR(values[2], 0.6f, 1e-4f);
    EXPECT_NEAR(image->fillAmount(), 0.6f, 1e-4f);

    // A sliced image fills once its sliced fill is switched on, from the next change.
    image->SetType(kiln::ui::Image::Type::Sliced);
    // Only switches the image over; its fill follows when SetValue changes the value below.
    slider->SetSlicedFilled(true);
    EXPECT_TRUE(image->slicedFilled());
    slider->SetValue(0.5f);
    EXPECT_NEAR(image->fillAmount(), 0.5f, 1e-4f);
}

}  // namespace
}  // namespace test
