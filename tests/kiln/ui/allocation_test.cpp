// An idle frame of canvases costs no allocation.

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/image.h"
#include "kiln/ui/register_types.h"
#include "render_fixture.h"

namespace test {
namespace {

using UiFrameTest = RenderTest;

TEST_F(UiFrameTest, IdleFramesOfSortedCanvasesAllocateNothing) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    kiln::ui::RegisterUiTypes();
    MakeCamera();
    // Three canvases out of order, so that drawing has to sort them.
    for (const int order : {2, 0, 1}) {
        auto* object = new kiln::Sceno("Canvas", true);
        object->AddComponent<kiln::ui::Canvas>()->SetSortingOrder(order);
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

}  // namespace
}  // namespace test
