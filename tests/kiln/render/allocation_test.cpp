// A frame of a scene where nothing moves allocates nothing.

#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "render_fixture.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

}  // namespace

// Under AddressSanitizer its own allocator stays in place, and the test is skipped.
#ifndef __SANITIZE_ADDRESS__
// The replacements pair malloc with free, which the compiler cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
#endif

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
    allocations = 0;
    counting = true;
    for (int i = 0; i < 5; ++i) kiln::Graphics::DrawCameras();
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
}  // namespace test
