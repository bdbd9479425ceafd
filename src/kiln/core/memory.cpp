/*
 * Reads the C allocator's statistics and formats byte counts as text.
 */
#include "kiln/core/memory.h"

#include <malloc.h>

namespace kiln::memory {

Heap HeapFigures() {
    const struct mallinfo2 info = mallinfo2();
    Heap heap;
    heap.allocated = info.uordblks + info.hblkhd;
    heap.reserved = info.arena + info.hblkhd;
    heap.unused = info.fordblks;
    return heap;
}

std::uint64_t Allocated() {
    return HeapFigures().allocated;
}

std::string SizeText(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " ";
    const std::uint64_t kilobytes = bytes / 1024;
    // Division drops the remainder: 1536 bytes give "1 KB", exactly 1 MB gives "1024 KB", and 1.5
    // MB gives "1 MB".
    if (kilobytes <= 1024) return std::to_string(kilobytes) + " KB";
    return std::to_string(kilobytes / 1024) + " MB";
}

}  // namespace kiln::memory
