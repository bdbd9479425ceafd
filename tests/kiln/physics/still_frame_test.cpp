// A frame of a scene in which nothing moves allocates nothing: every operator new of this test program
// and every allocation of the physics library are counted.

#include <atomic>
#include <cstdlib>
#include <new>

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/physics/physics.h"

namespace {

std::atomic<long> allocations{0};

void* Counted(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

void* AlignedCounted(size_t size, int alignment) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::aligned_alloc(static_cast<std::size_t>(alignment),
                              (size + static_cast<std::size_t>(alignment) - 1) /
                                  static_cast<std::size_t>(alignment) * static_cast<std::size_t>(alignment));
}

}  // namespace

void* operator new(std::size_t size) {
    return Counted(size);
}
void* operator new[](std::size_t size) {
    return Counted(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

class StillFrame : public test::CoreTest {
protected:
    void SetUp() override {
        btAlignedAllocSetCustomAligned(&AlignedCounted, &std::free);
        CoreTest::SetUp();
        kiln::RegisterPhysicsTypes();
        kiln::Time::SetFixedFrameTime(kiln::Time::fixedDeltaTime());
    }
    void TearDown() override {
        CoreTest::TearDown();  // the world goes, with what it allocated through the counter
        btAlignedAllocSetCustomAligned(nullptr, nullptr);
    }
};

TEST_F(StillFrame, AllocatesNothing) {
    // Still scenery, a trigger, a body at rest on the floor and a character standing in the trigger.
    auto* floor = new kiln::Sceno("floor");
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<kiln::BoxCollider>()->SetSize({100, 1, 100});
    for (int i = 0; i < 50; ++i) {
        auto* post = new kiln::Sceno("post");
        post->transform().SetPosition(
            {static_cast<float>(i % 10) * 5 - 25, 1, static_cast<float>(i / 10) * 5 + 10});
        post->AddComponent<kiln::CapsuleCollider>();
    }
    auto* zone = new kiln::Sceno("zone");
    auto* trigger = zone->AddComponent<kiln::SphereCollider>();
    trigger->SetRadius(3);
    trigger->SetIsTrigger(true);
    auto* rock = new kiln::Sceno("rock");
    rock->transform().SetPosition({10, 0.5f, 0});
    rock->AddComponent<kiln::BoxCollider>();
    rock->AddComponent<kiln::Rigidbody>();
    auto* walker = new kiln::Sceno("walker");
    walker->transform().SetPosition({0, 1.05f, 0});
    walker->AddComponent<kiln::CharacterController>();

    Frames(200);  // the body settles and sleeps; the contacts are known
    const long before = allocations.load();
    Frames(10);
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_TRUE(kiln::Physics::Raycast(kiln::Vector3(0, 5, 20), {0, -1, 0}));
}

}  // namespace
