#pragma once
// A bucket grid of the ground plane: objects sorted into square blocks, one list per block, under a
// 32-bit key that packs the two block coordinates. The scene's mesh combiner groups scenery by block
// with it. Main thread only.
//
// Blocks come from truncation towards zero, not flooring: with blocks of 20, every x from -19.99 to
// 19.99 is in block 0, so block 0 spans 40 units and every other block 20; -20.5 is in block -1, 45 in
// block 2. The key holds the low 16 bits of each block coordinate, so coordinates outside -32768 to
// 32767 wrap: block 65536 has the key of block 0.

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace hbr {

template <class T>
class LGrid2d {
public:
    /// The block of world point (x, y), where y is the world z in the mesh combiner's use. A block size
    /// of 0 puts everything in block (0, 0).
    void GetBlock(float x, float y, int& bx, int& by) const {
        bx = BlockOf(x);
        by = BlockOf(y);
    }
    /// The low 16 bits of bx in the low half, those of by in the high half: (1, 2) is 131073, (-1, 0)
    /// is 65535, (0, -1) is -65536.
    static int GetKeyByBlock(int bx, int by) {
        const std::uint32_t low = static_cast<std::uint32_t>(bx) & 0xFFFFu;
        const std::uint32_t high = (static_cast<std::uint32_t>(by) & 0xFFFFu) << 16;
        return static_cast<int>(low | high);
    }
    void Add(T t, float x, float y) {
        int bx = 0, by = 0;
        GetBlock(x, y, bx, by);
        AddByKey(std::move(t), GetKeyByBlock(bx, by));
    }
    void AddByKey(T t, int key) { cells[key].push_back(std::move(t)); }
    /// "(bx,by)" of a key, both as signed 16-bit numbers: -65536 gives "(0,-1)".
    static std::string GetDebugKeyInfor(int key) {
        const auto bits = static_cast<std::uint32_t>(key);
        const auto low = static_cast<std::int16_t>(bits & 0xFFFFu);
        const auto high = static_cast<std::int16_t>(bits >> 16);
        return "(" + std::to_string(low) + "," + std::to_string(high) + ")";
    }

    /// The edge of a block in world units; set by the user before adding.
    int blockSize = 20;
    /// The objects of each block that received one, in the order added, by key.
    std::map<int, std::vector<T>> cells;

private:
    /// truncate(v) / blockSize, both truncating towards zero. A coordinate past the int range counts as
    /// the nearest int (one that is not a number as 0), and the quotient wraps to 32 bits.
    int BlockOf(float v) const {
        if (blockSize == 0) return 0;
        std::int64_t whole = 0;
        if (v >= 2147483647.0f)
            whole = std::numeric_limits<int>::max();
        else if (v <= -2147483648.0f)
            whole = std::numeric_limits<int>::min();
        else if (!std::isnan(v))
            whole = static_cast<std::int64_t>(v);
        return static_cast<int>(static_cast<std::uint32_t>(whole / blockSize));
    }
};

}  // namespace hbr
