/*
 * Replaces the global operator new and delete for the whole program with versions over malloc and
 * free that count requests while counting is switched on. StartCounting and StopCounting work the
 * switch, and both values are atomic because any thread may allocate. Forms for over-aligned types
 * are not replaced, so their allocations are not counted.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> made{0};

void* Allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) made.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure here, while operator new must
    // give a non-null pointer even for size 0.
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
// The non-throwing forms too, as they are freed by the deletes below (the GL driver's compiler uses them).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace hbr::allocations {

void StartCounting() {
    // Reset before the switch opens, so that no allocation already counted is wiped out.
    made.store(0);
    counting.store(true);
}

long StopCounting() {
    counting.store(false);
    return made.load();
}

}  // namespace hbr::allocations
