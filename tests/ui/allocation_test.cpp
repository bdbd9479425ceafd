// Frames of the UI followers and of still labels cost no allocation: the one file of this program that
// counts them.

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "follow_fixture.h"
#include "kiln/render/graphics.h"
#include "label_fixture.h"

namespace test {
namespace {

TEST_F(FollowTest, AFrameOfAThousandMovingFollowersAllocatesNothing) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    std::vector<kiln::Transform*> targets;
    for (int i = 0; i < 1000; ++i) {
        kiln::Transform& target =
            Target({static_cast<float>(i % 40) * 0.2f - 4, static_cast<float>(i / 40) * 0.1f - 1.5f, 0});
        targets.push_back(&target);
        kiln::RectTransform& plate = Element(2);
        manager->SetFollowLink(plate, &target, 0.5f);
        manager->AddAOIEvent(plate, i + 1);
        // Some pinned, some trailing a bar, some off screen.
        if (i % 10 == 0) manager->SetAttach(Target({0, 0, 0}), target, 0, 1, 0);
        if (i % 10 == 1) {
            kiln::ui::Image& bar = *MakeImage(canvas->sceno(), {0, 0}, {20, 2});
            kiln::ui::Image& buffer = *MakeImage(canvas->sceno(), {0, 0}, {20, 2});
            manager->SetImageBuf(buffer, &bar);
            manager->SetImageFill(buffer, 0.25f, 0.1f);
        }
        if (i % 10 == 2) target.SetPosition({0, 0, -10});
    }
    // Past the first report, whose events fill the queues once.
    Frames(12);
    hbr::EventCenter::State().EnterViewEvent.clear();
    hbr::test::AllocationCounter counter;
    for (int frame = 0; frame < 6; ++frame) {
        for (kiln::Transform* target : targets)
            target->Translate({0.001f, 0, 0}, kiln::Transform::Space::World);
        Frames(1);
    }
    EXPECT_EQ(counter.Count(), 0);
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
    const std::uint32_t version = MeshOf(*labels[7])->version();
    {
        hbr::test::AllocationCounter counter;
        Frames(10);
        EXPECT_EQ(counter.Count(), 0);
    }
    EXPECT_EQ(MeshOf(*labels[7])->version(), version);
}

}  // namespace
}  // namespace test
