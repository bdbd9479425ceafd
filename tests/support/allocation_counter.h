#pragma once
// Counts the heap allocations of a stretch of code, for tests that a still frame allocates nothing.
// Replaces the global operator new of the test program: include it in one source file of a program
// only. Under AddressSanitizer its own allocator stays in place and nothing is counted.

#include <atomic>
#include <cstdlib>
#include <new>

namespace hbr::test {

inline std::atomic<bool> countingAllocations{false};
inline std::atomic<long> allocationCount{0};

/// While one lives, allocations are counted from zero.
class AllocationCounter {
public:
    AllocationCounter() {
        allocationCount = 0;
        countingAllocations = true;
    }
    ~AllocationCounter() { countingAllocations = false; }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
    long Count() const { return allocationCount.load(); }
};

}  // namespace hbr::test

#ifndef __SANITIZE_ADDRESS__
// The replacements pair malloc with free, which the compiler cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (hbr::test::countingAllocations.load(std::memory_order_relaxed))
        hbr::test::allocationCount.fetch_add(1, std::memory_order_relaxed);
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
