// An idle frame of canvases, and of controls that nobody touches, costs no allocation; nor does a colour
// change once the first one is made.

#include <vector>

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "controls/controls_fixture.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/controls/button.h"
#include "kiln/ui/controls/input_field.h"
#include "kiln/ui/controls/scroll_rect.h"
#include "kiln/ui/controls/slider.h"
#include "kiln/ui/controls/toggle.h"
#include "kiln/ui/image.h"
#include "kiln/ui/mask.h"
#include "kiln/ui/register_types.h"
#include "kiln/ui/text.h"
#include "render_fixture.h"
#include "ui_fixture.h"

namespace test {
namespace {

using UiFrameTest = RenderTest;

// Three frames are run and drawn before the counter exists, so one-time allocations such as first
// layouts and list growth stay out of the count. The five counted rounds repeat the same two
// calls.
TEST_F(UiFrameTest, IdleFramesOfSortedCanvasesAllocateNothing) {
#ifdef __SANITIZE_ADDRESS__
    // GTEST_SKIP returns from the test body, so under AddressSanitizer nothing below it runs.
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    kiln::ui::RegisterUiTypes();
    MakeCamera();
    // Three canvases out of order, so that drawing has to sort them.
    for (const int order : {2, 0, 1}) {
        auto* object = new kiln::Sceno("Canvas", true);
        object->AddComponent<kiln::ui::Canvas>()->SetSortingOrder(order);
        // Images 8 wide at steps of 10 leave gaps of 2, so those of one canvas never overlap; with
        // three canvases there are 30 to draw.
        for (int i = 0; i < 10; ++i) {
            auto* child = new kiln::Sceno("Image", true);
            child->transform().SetParent(&object->transform(), false);
            child->rectTransform()->SetSizeDelta({8, 8});
            child->rectTransform()->SetAnchoredPosition({static_cast<float>(i * 10), 0});
            child->AddComponent<kiln::ui::Image>();
        }
    }
    for (int i = 0; i < 3; ++i) {
        Frames(1);
        kiln::Graphics::DrawCameras();
    }
    hbr::test::AllocationCounter counter;
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        kiln::Graphics::DrawCameras();
    }
    EXPECT_EQ(counter.Count(), 0);
}

TEST_F(ControlsTest, AFrameOfIdleControlsAllocatesNothing) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    PutDefaultFont();

    // A button under the mouse, a group of toggles, a slider, a scroll rect and a focused text field
    // whose caret blinks.
    using namespace kiln::ui;
    MakeImage(canvas->sceno(), {-20, 14}, {16, 12})->sceno().AddComponent<Button>();
    auto* group = (new kiln::Sceno("Group"))->AddComponent<ToggleGroup>();
    for (int i = 0; i < 3; ++i) {
        // The toggles sit at x 0, 10 and 20, clear of the button, which covers x -28 to -12.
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
    // The content is 40 tall in a view of 12, so the scroll rect really has something to scroll.
    scroll->SetContent(MakeImage(view->sceno(), {0, 0}, {12, 40})->sceno().rectTransform());
    Image* back = MakeImage(canvas->sceno(), {-8, 0}, {36, 14});
    auto* label = MakeRect(back->sceno(), {0, 0}, {36, 14}, "Text")->AddComponent<Text>();
    label->SetFontSize(10);
    auto* field = back->sceno().AddComponent<InputField>();
    field->SetTextComponent(label);
    field->SetText("idle");
    // Screen pixel 12, 38 less the centre 32, 24 is canvas point -20, 14: the middle of the
    // button.
    Replay("2 mouse move 12 38\n");
    RunTo(2);
    // Focus is set by code, not by a press, so the mouse can stay over the button while the
    // field's caret blinks.
    field->Select();
    // Settle: the first frames lay the text out, grow the glyph atlas and size every list.
    for (int i = 0; i < 60; ++i) {
        kiln::Engine::RunFrame();
        kiln::Graphics::DrawCameras();
    }
    // Without focus and hover the zero below would prove less, so the test stops here if either is
    // missing.
    ASSERT_TRUE(field->isFocused());
    ASSERT_TRUE(events->IsPointerOverGameObject());
    {
        hbr::test::AllocationCounter counter;
        // Long enough for the caret to blink off and on again.
        for (int i = 0; i < 60; ++i) {
            // 60 frames of 1/30 s are 2 s, about 1.7 blinks at 0.85 a second.
            kiln::Engine::RunFrame();
            kiln::Graphics::DrawCameras();
        }
        EXPECT_EQ(counter.Count(), 0);
    }
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(UiTest, AStillCanvasWithMasksAndFillsDrawsWithoutAllocatingAndSoDoesAColourChange) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    MakeCamera();
    Canvas* canvas = MakeCanvas();
    kiln::Ref<kiln::Sprite> white = SpriteOf(Framed(4, 0, {1, 1, 1, 1}, {1, 1, 1, 1}));
    Image* shape = MakeImage(canvas->sceno(), {0, 0}, {30, 30});
    shape->SetSprite(white.Get());
    shape->sceno().AddComponent<kiln::ui::Mask>();
    std::vector<Image*> images;
    for (int i = 0; i < 20; ++i) {
        // Centres run from -10 to 9, so with a width of 6 the images span -13 to 12, inside the
        // mask's -15 to 15, and neighbours overlap.
        Image* image = MakeImage(shape->sceno(), {static_cast<float>(i) - 10, 0}, {6, 6}, {1, 0, 0, 1});
        image->SetSprite(white.Get());
        // Even images are tiled and odd ones filled, so images 0 to 4, recoloured below, cover
        // both kinds.
        image->SetType(i % 2 ? Image::Type::Filled : Image::Type::Tiled);
        image->SetFillAmount(0.4f);
        images.push_back(image);
    }
    for (int i = 0; i < 3; ++i) kiln::Graphics::DrawCameras();
    // Image 19 is not among those recoloured under the counter, so each of those still gets its
    // first change there.
    images[19]->SetColor({0, 0, 1, 1});  // The first change makes room for changes.
    kiln::Graphics::DrawCameras();
    hbr::test::AllocationCounter counter;
    for (int i = 0; i < 5; ++i) kiln::Graphics::DrawCameras();
    // Checked before any counted change, so a failure here points to the still canvas and one only
    // at the end points to the colour changes.
    EXPECT_EQ(counter.Count(), 0);
    for (int i = 0; i < 5; ++i) {
        // A different image turns from red to green in each round, so every draw has a real change
        // to take in.
        images[static_cast<std::size_t>(i)]->SetColor({0, 1, 0, 1});
        kiln::Graphics::DrawCameras();
    }
    EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
}  // namespace test
