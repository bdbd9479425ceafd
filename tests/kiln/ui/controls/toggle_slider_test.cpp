// Toggles in groups and sliders, clicked and dragged through replayed touches, their checkmarks and
// fills read back from the screen.

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "kiln/core/transform.h"
#include "kiln/ui/controls/slider.h"
#include "kiln/ui/controls/toggle.h"

namespace test {
namespace {

using kiln::Vector2;
using namespace kiln::ui;

class ToggleTest : public ControlsTest {
protected:
    /// A white 12 x 12 toggle with a red 6 x 6 checkmark, in `group`.
    Toggle* MakeToggle(Vector2 position, ToggleGroup* group) {
        Image* back = MakeImage(canvas->sceno(), position, {12, 12});
        Image* mark = MakeImage(back->sceno(), {0, 0}, {6, 6}, {1, 0, 0, 1});
        Toggle* toggle = back->sceno().AddComponent<Toggle>();
        toggle->SetGraphic(mark);
        toggle->SetGroup(group);
        const int index = static_cast<int>(toggles.size());
        toggle->onValueChanged.AddListener(
            [this, index](bool on) { changes.push_back(std::to_string(index) + (on ? " on" : " off")); });
        toggles.push_back(toggle);
        return toggle;
    }
    /// Whether toggle `index`'s checkmark shows on screen.
    bool Shown(int index) {
        const Color c = Drawn(X(-16 + 16 * static_cast<float>(index)), Y(0));
        return c.r > 0.9f && c.g < 0.1f;
    }
    std::vector<Toggle*> toggles;
    std::vector<std::string> changes;
};

TEST_F(ToggleTest, AGroupKeepsOneToggleOnAndAClickMovesItThere) {
    auto* group = (new kiln::Sceno("Group"))->AddComponent<ToggleGroup>();
    for (int i = 0; i < 3; ++i) MakeToggle({-16 + 16 * static_cast<float>(i), 0}, group);
    RunTo(4);  // The group starts with its first toggle on.
    EXPECT_TRUE(toggles[0]->isOn());
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(Shown(2));
    changes.clear();

    // Taps on the third toggle (screen x 48), twice, then with switching off allowed.
    Replay("5 touch down 0 48 24\n6 touch up 0 48 24\n10 touch down 0 48 24\n11 touch up 0 48 24\n"
           "14 touch down 0 48 24\n15 touch up 0 48 24\n");
    RunTo(9);  // The checkmarks have faded (0.1 s).
    EXPECT_EQ(changes, (std::vector<std::string>{"0 off", "2 on"}));
    EXPECT_TRUE(Shown(2));
    EXPECT_FALSE(Shown(0));
    EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{toggles[2]}));
    RunTo(11);  // The last one on stays on, and says so.
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes.back(), "2 on");
    EXPECT_TRUE(toggles[2]->isOn());
    group->allowSwitchOff = true;
    RunTo(18);
    EXPECT_EQ(changes.back(), "2 off");
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_FALSE(Shown(2));

    // Set without a callback; a toggle leaving its group no longer turns the others off.
    changes.clear();
    toggles[1]->Set(true, false);
    EXPECT_TRUE(changes.empty());
    toggles[1]->SetGroup(nullptr);
    toggles[0]->SetIsOn(true);
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_EQ(changes, (std::vector<std::string>{"0 on"}));
    group->SetAllTogglesOff();
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[1]->isOn());
}

TEST_F(ToggleTest, AToggleThatJoinsOnTurnsTheGroupsOthersOffAndADisabledOneLeaves) {
    auto* group = (new kiln::Sceno("Group"))->AddComponent<ToggleGroup>();
    Toggle* first = MakeToggle({-16, 0}, group);
    first->SetIsOn(true);
    Toggle* second = MakeToggle({0, 0}, nullptr);
    second->SetIsOn(true);
    second->SetGroup(group);
    EXPECT_FALSE(first->isOn());
    EXPECT_TRUE(second->isOn());
    second->SetEnabled(false);
    EXPECT_EQ(group->Toggles().size(), 1u);
    EXPECT_EQ(second->group(), group) << "it rejoins when enabled";
    second->SetEnabled(true);
    EXPECT_EQ(group->Toggles().size(), 2u);
    EXPECT_THROW(group->NotifyToggleOn(*MakeToggle({16, 0}, nullptr)), std::invalid_argument);
}

class SliderTest : public ControlsTest {
protected:
    /// A 40 x 40 slider at the centre (screen x 12 to 52, y 4 to 44) with a red fill and a 4 unit
    /// handle, each in an area that spans the slider.
    Slider* MakeSlider() {
        kiln::Sceno* object = MakeRect(canvas->sceno(), {0, 0}, {40, 40}, "Slider");
        MakeImage(*object, {0, 0}, {40, 40}, {0, 0, 0, 1});
        const auto area = [&](const char* name) {
            kiln::Sceno* made = MakeRect(*object, {0, 0}, {0, 0}, name);
            made->rectTransform()->SetAnchorMin({0, 0});
            made->rectTransform()->SetAnchorMax({1, 1});
            return made;
        };
        Image* fill = MakeImage(*area("Fill Area"), {0, 0}, {0, 0}, {1, 0, 0, 1});
        kiln::Sceno* handle = MakeRect(*area("Handle Area"), {0, 0}, {4, 0}, "Handle");
        Slider* slider = object->AddComponent<Slider>();
        slider->SetFillRect(fill->sceno().rectTransform());
        slider->SetHandleRect(handle->rectTransform());
        slider->onValueChanged.AddListener([this](float value) { values.push_back(value); });
        return slider;
    }
    std::vector<float> values;
};

TEST_F(SliderTest, APressMovesTheValueThereADragFollowsAndTheFillShowsIt) {
    Slider* slider = MakeSlider();
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    // Pressed at 30 % across, dragged to 60 %; then the handle (at 60 %) is taken and moved 10 % on.
    Replay(R"(2 touch down 0 24 24
3 touch move 0 29 24
4 touch move 0 36 24
5 touch up 0 36 24
7 touch down 0 37 24
8 touch move 0 41 24
9 touch up 0 41 24
)");
    RunTo(2);
    EXPECT_EQ(slider->value(), 3);
    RunTo(5);
    EXPECT_EQ(values, (std::vector<float>{3, 4, 6}));
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.6f);
    EXPECT_EQ(slider->fillRect()->anchorMax(), Vector2(0.6f, 1));
    EXPECT_EQ(slider->handleRect()->anchorMin(), Vector2(0.6f, 0));
    ExpectColor(Drawn(33, 24), {1, 0, 0});
    ExpectColor(Drawn(40, 24), {0, 0, 0});
    RunTo(7);  // Taking the handle leaves the value where it was.
    EXPECT_EQ(values.size(), 3u);
    RunTo(9);
    EXPECT_EQ(slider->value(), 7);

    // Not interactable: a press changes nothing.
    slider->SetInteractable(false);
    Replay("11 touch down 0 14 24\n12 touch up 0 14 24\n");
    RunTo(12);
    EXPECT_EQ(slider->value(), 7);
    // Values outside the range, or no number at all, are held to it.
    slider->SetValue(42);
    EXPECT_EQ(slider->value(), 10);
    slider->SetValue(std::nanf(""));
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(SliderTest, EachDirectionMeasuresFromItsOwnEnd) {
    Slider* slider = MakeSlider();
    struct Case {
        Slider::Direction direction;
        float expected;
        Vector2 fillMin, fillMax;
    };
    // Pressed a quarter of the way across from the left and up from the bottom.
    const Case cases[] = {{Slider::Direction::LeftToRight, 0.25f, {0, 0}, {0.25f, 1}},
                          {Slider::Direction::RightToLeft, 0.75f, {0.25f, 0}, {1, 1}},
                          {Slider::Direction::BottomToTop, 0.25f, {0, 0}, {1, 0.25f}},
                          {Slider::Direction::TopToBottom, 0.75f, {0, 0.25f}, {1, 1}}};
    long long frame = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        slider->SetDirection(c.direction);
        slider->SetValue(0.5f);
        Replay(std::to_string(frame) + " touch down 0 22 14\n" + std::to_string(frame + 1) +
               " touch up 0 22 14\n");
        RunTo(frame + 1);
        frame += 2;
        EXPECT_NEAR(slider->value(), c.expected, 1e-4f);
        EXPECT_NEAR(slider->fillRect()->anchorMin().x, c.fillMin.x, 1e-4f);
        EXPECT_NEAR(slider->fillRect()->anchorMin().y, c.fillMin.y, 1e-4f);
        EXPECT_NEAR(slider->fillRect()->anchorMax().x, c.fillMax.x, 1e-4f);
        EXPECT_NEAR(slider->fillRect()->anchorMax().y, c.fillMax.y, 1e-4f);
    }
}

}  // namespace
}  // namespace test
