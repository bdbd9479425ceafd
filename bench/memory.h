#pragma once
// How much memory a stretch of code takes at its peak: the growth of the process's resident set, which
// counts the pages actually touched (a parser's buffers that are reserved but never filled cost
// nothing). Linux only: it resets the kernel's high-water mark through /proc/self/clear_refs.

#include <cstddef>

namespace hbr::bench {

/// The process's resident bytes now, and at their highest since the last PeakMeter was made.
std::size_t ResidentBytes();
std::size_t PeakResidentBytes();
/// Bytes of the heap handed out and not yet freed.
std::size_t HeapBytes();

/// While one lives, the peak of resident bytes above the level at its start is followed.
class PeakMeter {
public:
    /// Hands freed heap back to the system first, so that reused pages do not hide growth. Throws
    /// std::runtime_error when the high-water mark cannot be reset.
    PeakMeter();
    /// Resident bytes above the start at the highest point so far.
    std::size_t Peak() const;

private:
    std::size_t start = 0;
};

}  // namespace hbr::bench
