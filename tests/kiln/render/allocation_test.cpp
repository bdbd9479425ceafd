// A frame of a scene where nothing moves allocates nothing.

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "render_fixture.h"

namespace test {
namespace {

TEST_F(RenderTest, AStillSceneDrawsWithoutAllocating) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    kiln::Camera* camera = MakeCamera();
    MakeCube({0, 0, 0}, {0, 1, 0, 1}, "Kiln/Lit");
    MakeCube({1, 1, 2}, {1, 0, 0, 1});
    kiln::MeshRenderer* blocked = MakeCube({-1, 0, 1}, {1, 1, 0, 1});
    kiln::MaterialPropertyBlock block;
    block.SetColor("_Color", {0, 1, 1, 1});
    blocked->SetPropertyBlock(block);
    (new kiln::Sceno("Sun"))->AddComponent<kiln::Light>();
    camera->sceno().SetTag("MainCamera");
    kiln::Graphics::Install();
    Frames(3);
    hbr::test::AllocationCounter counter;
    for (int i = 0; i < 5; ++i) kiln::Graphics::DrawCameras();
    EXPECT_EQ(counter.Count(), 0);
}

}  // namespace
}  // namespace test
