// Frames of the UI followers, of still labels and of idle widgets cost no allocation: the one file of
// this program that counts them.

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "follow_fixture.h"
#include "kiln/render/graphics.h"
#include "kiln/render/mesh.h"
#include "kiln/render/particles.h"
#include "label_fixture.h"
#include "list_fixture.h"
#include "ui/controls/k_button.h"
#include "ui/controls/k_input_field.h"
#include "ui/controls/k_particle.h"
#include "ui/controls/k_progress_bar.h"
#include "ui/controls/k_slider.h"
#include "ui/controls/k_toggle.h"
#include "ui/list/k_pageable_list.h"
#include "ui/scroll/k_scroll_page.h"
#include "ui/scroll/k_scroll_view.h"
#include "ui/state/sort_ordered_renderer_agent.h"
#include "ui/state/state_changeable.h"
#include "ui/wrappers/image_wrapper.h"
#include "ui/wrappers/template_parts.h"
#include "ui/wrappers/text_wrapper.h"
#include "widget_fixture.h"

namespace test {
namespace {

// Builds scenes of followers, labels, widgets and lists, lets each one settle, and then expects
// further frames to leave the allocation count at zero. The order is the same throughout: build
// everything, run or show enough frames for queues and buffers to reach their working size, create
// the counter, run the measured frames, read the count. Anything that allocates, such as building
// a string or an object, has to stay ahead of the counter, or it is charged to the frames.
TEST_F(FollowTest, AFrameOfAThousandMovingFollowersAllocatesNothing) {
#ifdef __SANITIZE_ADDRESS__
    // GTEST_SKIP returns from the test body, so under the sanitizer no scene is built and the test
    // reports as skipped, not passed.
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    std::vector<kiln::Transform*> targets;
    for (int i = 0; i < 1000; ++i) {
        // A grid of 40 columns and 25 rows: i = 999 gives column 39 and row 24, so x = 3.8 and y =
        // 0.9. The row relies on the integer division i / 40.
        kiln::Transform& target =
            Target({static_cast<float>(i % 40) * 0.2f - 4, static_cast<float>(i / 40) * 0.1f - 1.5f, 0});
        targets.push_back(&target);
        kiln::RectTransform& plate = Element(2);
        manager->SetFollowLink(plate, &target, 0.5f);
        // Ids start at 1 because id 0 would take the report away from the element.
        manager->AddAOIEvent(plate, i + 1);
        // Some pinned, some trailing a bar, some off screen.
        if (i % 10 == 0) manager->SetAttach(Target({0, 0, 0}), target, 0, 1, 0);
        if (i % 10 == 1) {
            kiln::ui::Image& bar = *MakeImage(canvas->sceno(), {0, 0}, {20, 2});
            kiln::ui::Image& buffer = *MakeImage(canvas->sceno(), {0, 0}, {20, 2});
            manager->SetImageBuf(buffer, &bar);
            // The fill trails from 1 to 0.25 at 0.1 a second, which takes 7.5 s. The 18 frames of
            // this test last 2.25 s, so the buffers are still moving while allocations are
            // counted.
            manager->SetImageFill(buffer, 0.25f, 0.1f);
        }
        // Behind the camera, so these followers take the hidden path, with its cooling time
        // between projections.
        if (i % 10 == 2) target.SetPosition({0, 0, -10});
    }
    // Past the first report, whose events fill the queues once.
    Frames(12);
    // clear() empties the queue but keeps its capacity. Swapping in a new vector, as TakeEntered
    // does, would make the next report allocate.
    hbr::EventCenter::State().EnterViewEvent.clear();
    hbr::test::AllocationCounter counter;
    // Six frames are 0.75 s, longer than both the 0.2 s between view reports and the 0.3 s cooling
    // time of hidden followers, so that periodic work falls inside the count.
    for (int frame = 0; frame < 6; ++frame) {
        for (kiln::Transform* target : targets)
            target->Translate({0.001f, 0, 0}, kiln::Transform::Space::World);
        Frames(1);
    }
    EXPECT_EQ(counter.Count(), 0);
    // Shows that the zero above was measured with every follower still registered; the pins and
    // buffers have counts of their own.
    EXPECT_EQ(manager->FollowerCount(), 1000);
}

TEST_F(LabelDrawTest, StillLabelsCostNoAllocationAndNoRebuild) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    std::vector<hbr::QNLabel*> labels;
    for (int i = 0; i < 50; ++i) labels.push_back(MakeLabel("[ff0000]名字[-] name " + std::to_string(i)));
    Show();
    Show();
    // Taken after the second Show, so that the building of the mesh is already behind it.
    const std::uint32_t version = MeshOf(*labels[7])->version();
    {
        // The block ends the counter's life before the mesh is looked up again.
        hbr::test::AllocationCounter counter;
        Frames(10);
        EXPECT_EQ(counter.Count(), 0);
    }
    // A rebuild that reused its buffers would pass the allocation check; the unchanged version
    // rules it out for this label.
    EXPECT_EQ(MeshOf(*labels[7])->version(), version);
}

using WidgetFrameTest = WidgetTest;

// The widgets carry listeners though no input is replayed, so what is measured is their per-frame
// work at rest, drawing included.
TEST_F(WidgetFrameTest, AFrameOfIdleWidgetsAllocatesNothing) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    PutDefaultFont();
    kiln::Sceno& root = canvas->sceno();
    hbr::ui::SortOrderedRendererAgent::SetUI_ROOT(&root);
    kiln::Sceno* button = Child(root, "Button", {-20, 10});
    button->AddComponent<hbr::ui::ImageWrapper>();
    kiln::Sceno* look = Child(*button, "Look");
    look->AddComponent<hbr::ui::StateImage>();
    ChildImage(*look, "normal", {20, 20}, {1, 1, 1, 1});
    button->AddComponent<hbr::ui::KShrinkableButton>()->AddClickListener();
    button->AddComponent<hbr::ui::SortOrderedRendererAgent>();

    kiln::Sceno* group = Child(root, "Group", {10, 10}, {40, 12});
    for (float x : {-10.0f, 10.0f}) Child(*group, "Toggle", {x, 0}, {8, 8})->AddComponent<hbr::ui::KToggle>();
    group->AddComponent<hbr::ui::KToggleGroup>()->AddChangeListener();

    kiln::Sceno* slider = Child(root, "Slider", {0, -10}, {40, 8});
    // Read from the inside out: this makes the chain Container_fillArea, Container_fillHolder,
    // Image_fill under the slider, before the slider component itself is added.
    Child(*Child(*Child(*slider, "Container_fillArea"), "Container_fillHolder"), "Image_fill")
        ->AddComponent<hbr::ui::ImageWrapper>();
    slider->AddComponent<hbr::ui::KSlider>()->AddChangeListener();

    kiln::Sceno* field = Child(root, "Field", {0, -20}, {60, 10});
    field->AddComponent<kiln::ui::Image>();
    auto* text = Child(*field, "Text", {0, 0}, {60, 10})->AddComponent<hbr::ui::TextWrapper>();
    auto* input = field->AddComponent<hbr::ui::KInputField>();
    input->SetTextComponent(text);
    input->SetText("idle");
    input->AddValueChangeListener();

    kiln::Sceno* progress = Child(root, "Progress", {20, -10});
    Child(*progress, "Image_bar")->AddComponent<hbr::ui::ImageWrapper>();
    progress->AddComponent<hbr::ui::KProgressBar>()->SetValue(0.5f);

    kiln::Sceno* effect = Child(root, "Effect");
    effect->AddComponent<hbr::ui::ParticleWrapper>()->lifetime = 100;
    effect->AddComponent<kiln::ParticleSystem>();
    effect->AddComponent<hbr::ui::KParticle>()->Play(true, false);

    // The comma runs both calls in each round: a draw, then a frame. Three rounds let first-use
    // work happen before the counter exists.
    for (int i = 0; i < 3; ++i) Drawn(0, 0), Frames();
    hbr::test::AllocationCounter counter;
    for (int i = 0; i < 5; ++i) {
        Frames();
        // Draws directly, since Drawn also hands back a pixel's colour, which is no part of a
        // frame.
        kiln::Graphics::DrawCameras();
    }
    EXPECT_EQ(counter.Count(), 0);
}

using ListFrameTest = ListTest;

TEST_F(ListFrameTest, AFrameOfIdleListsAndScrollersAllocatesNothing) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    kiln::Sceno& root = canvas->sceno();
    hbr::ui::KList* list = MakeList({6, 4}, {-30, 20});
    list->SetDirection(hbr::ui::KListDirection::LeftToRight, 3);
    list->CreateItems(6, 0);
    list->AddItemClickListener();
    list->AddSelectedChangeListener();

    kiln::Sceno* scroller = Child(root, "ScrollPage", {10, 0}, {30, 10});
    kiln::Sceno* mask = &MakeImage(*scroller, {0, 0}, {30, 10})->sceno();
    mask->SetName("Image_mask");
    // The offset {-15, 5} is half of the 30 by 10 mask to the left and up, its top left corner.
    // Items of 6 by 5 then fit five across and two down.
    auto* pages = MakeList<hbr::ui::KPageableList>({6, 5}, {-15, 5}, {0.5f, 0.5f}, mask);
    pages->sceno().SetName("List_content");
    pages->SetDirection(hbr::ui::KListDirection::LeftToRight, 5, 2);
    pages->CreateItems(45, 0);
    auto* dots = MakeList({2, 2}, {0, -8}, {0.5f, 0.5f}, scroller);
    dots->sceno().SetName("Image_pager");
    // Added only once the mask, the content list and the pager are in place under their names.
    auto* paged = scroller->AddComponent<hbr::ui::KScrollPage>();
    // Ten items fill a page, so 45 items need five pages, the last one half full.
    paged->SetTotalPage(5);
    paged->AddPageChangeListener();
    paged->SetPage(1);

    kiln::Sceno* view = Child(root, "View", {-10, -15}, {20, 10});
    kiln::Sceno* viewMask = &MakeImage(*view, {0, 0}, {20, 10})->sceno();
    viewMask->SetName("Image_mask");
    Child(*viewMask, "content");
    auto* scroll = view->AddComponent<hbr::ui::KScrollView>();
    scroll->SetDirection(hbr::ui::KScrollViewDirection::vertical);
    scroll->AddPositionChangeListener();
    scroll->AddScrollToEndListener();

    // The same warm-up as for the widgets, needed here for the items just created and the page
    // just set.
    for (int i = 0; i < 3; ++i) Drawn(0, 0), Frames();
    hbr::test::AllocationCounter counter;
    for (int i = 0; i < 5; ++i) {
        Frames();
        kiln::Graphics::DrawCameras();
    }
    EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
}  // namespace test
