#pragma once
// The process heap as the C allocator sees it: what is handed out and what it holds from the system.
// Figures in bytes; under a sanitizer's allocator they may read 0.

#include <cstdint>
#include <string>

namespace kiln::memory {

struct Heap {
    std::uint64_t allocated = 0;  ///< Handed out and not freed, large blocks mapped on their own included.
    std::uint64_t reserved = 0;   ///< Taken from the system: the arenas and the mapped blocks.
    std::uint64_t unused = 0;     ///< Of the reserved bytes, those free for the next allocations.
};

Heap HeapFigures();
/// HeapFigures().allocated.
std::uint64_t Allocated();

/// A byte count for a memory profile: whole bytes below 1 KB (followed by a blank), whole KB up to
/// 1024 KB, whole MB above.
std::string SizeText(std::uint64_t bytes);

}  // namespace kiln::memory
