#pragma once
// Counts the heap allocations of a stretch of code (on any thread), for tests that a still frame or a
// warm queue allocates nothing. A program that counts links the `allocation_counter` objects, which
// replace its global operator new.

#include <atomic>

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
