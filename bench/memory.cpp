/*
 * Reads the process's memory figures from the kernel and the C library's heap; a PeakMeter resets
 * the high-water mark, then notes the level Peak subtracts.
 */
#include "memory.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include <malloc.h>

namespace hbr::bench {
namespace {

/// A "Vm...:  N kB" line of /proc/self/status, in bytes.
std::size_t Status(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The number parse skips the padding and stops at the unit: "VmRSS:  2048 kB" gives 2048 *
    // 1024 = 2,097,152.
    while (std::getline(status, line))
        if (line.starts_with(field + ":")) return std::stoull(line.substr(field.size() + 1)) * 1024;
    throw std::runtime_error("/proc/self/status has no " + field);
}

}  // namespace

std::size_t ResidentBytes() {
    return Status("VmRSS");
}

std::size_t PeakResidentBytes() {
    return Status("VmHWM");
}

std::size_t HeapBytes() {
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

PeakMeter::PeakMeter() {
    malloc_trim(0);
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";
    // The write is buffered until here, so a refusal by the kernel shows only after closing.
    reset.close();
    if (!reset) throw std::runtime_error("the peak of the resident set cannot be reset");
    start = ResidentBytes();
}

std::size_t PeakMeter::Peak() const {
    const std::size_t high = PeakResidentBytes();
    // The sizes are unsigned: a peak below the start would wrap to a huge number.
    return high > start ? high - start : 0;
}

}  // namespace hbr::bench
