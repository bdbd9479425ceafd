// A frame of controls that nobody touches allocates nothing: every operator new of this test program
// is counted.

#include <string>

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "controls_fixture.h"
#include "kiln/ui/controls/button.h"
#include "kiln/ui/controls/input_field.h"
#include "kiln/ui/controls/scroll_rect.h"
#include "kiln/ui/controls/slider.h"
#include "kiln/ui/controls/toggle.h"
#include "kiln/ui/text.h"

namespace test {
namespace {

using namespace kiln::ui;

TEST_F(ControlsTest, AFrameOfIdleControlsAllocatesNothing) {
    PutDefaultFont();

    // A button under the mouse, a group of toggles, a slider, a scroll rect and a focused text field
    // whose caret blinks.
    MakeImage(canvas->sceno(), {-20, 14}, {16, 12})->sceno().AddComponent<Button>();
    auto* group = (new kiln::Sceno("Group"))->AddComponent<ToggleGroup>();
    for (int i = 0; i < 3; ++i) {
        Image* back = MakeImage(canvas->sceno(), {static_cast<float>(i) * 10, 14}, {8, 8});
        Toggle* toggle = back->sceno().AddComponent<Toggle>();
        toggle->SetGraphic(MakeImage(back->sceno(), {0, 0}, {4, 4}, {1, 0, 0, 1}));
        toggle->SetGroup(group);
    }
    Slider* slider = MakeImage(canvas->sceno(), {0, -16}, {40, 6})->sceno().AddComponent<Slider>();
    slider->SetFillRect(MakeImage(slider->sceno(), {0, 0}, {0, 0})->sceno().rectTransform());
    slider->SetValue(0.5f);
    Image* view = MakeImage(canvas->sceno(), {24, 0}, {12, 12});
    auto* scroll = view->sceno().AddComponent<ScrollRect>();
    scroll->SetContent(MakeImage(view->sceno(), {0, 0}, {12, 40})->sceno().rectTransform());
    Image* back = MakeImage(canvas->sceno(), {-8, 0}, {36, 14});
    auto* label = MakeRect(back->sceno(), {0, 0}, {36, 14}, "Text")->AddComponent<Text>();
    label->SetFontSize(10);
    auto* field = back->sceno().AddComponent<InputField>();
    field->SetTextComponent(label);
    field->SetText("idle");
    Replay("2 mouse move 12 38\n");
    RunTo(2);
    field->Select();
    // Settle: the first frames lay the text out, grow the glyph atlas and size every list.
    for (int i = 0; i < 60; ++i) {
        kiln::Engine::RunFrame();
        kiln::Graphics::DrawCameras();
    }
    ASSERT_TRUE(field->isFocused());
    ASSERT_TRUE(events->IsPointerOverGameObject());
    {
        hbr::test::AllocationCounter counter;
        // Long enough for the caret to blink off and on again.
        for (int i = 0; i < 60; ++i) {
            kiln::Engine::RunFrame();
            kiln::Graphics::DrawCameras();
        }
        EXPECT_EQ(counter.Count(), 0);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace test
