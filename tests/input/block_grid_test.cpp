// The block grid: truncating block coordinates, packed keys and the lists under them.

#include "input/block_grid.h"

#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

using Grid = hbr::LGrid2d<std::string>;

TEST(BlockGrid, BlocksTruncateTowardsZeroSoBlockZeroIsTwiceAsWide) {
    const struct {
        float x, y;
        int bx, by;
    } cases[] = {{19.99f, -19.99f, 0, 0}, {-20.5f, 20, -1, 1}, {45, -45, 2, -2}, {-0.5f, 39.9f, 0, 1}};
    Grid grid;
    for (const auto& c : cases) {
        int bx = 7, by = 7;
        grid.GetBlock(c.x, c.y, bx, by);
        EXPECT_EQ(bx, c.bx) << c.x;
        EXPECT_EQ(by, c.by) << c.y;
    }
    // No block size puts everything in block 0; coordinates past the int range or not numbers stay
    // well defined.
    grid.blockSize = 0;
    int bx = 7, by = 7;
    grid.GetBlock(1234, -99, bx, by);
    EXPECT_EQ(bx, 0);
    EXPECT_EQ(by, 0);
    grid.blockSize = 1;
    grid.GetBlock(std::numeric_limits<float>::quiet_NaN(), 1e20f, bx, by);
    EXPECT_EQ(bx, 0);
    EXPECT_EQ(by, std::numeric_limits<int>::max());
    grid.blockSize = -1;
    grid.GetBlock(-1e20f, 3, bx, by);
    EXPECT_EQ(bx, std::numeric_limits<int>::min());  // the quotient wraps
    EXPECT_EQ(by, -3);
}

TEST(BlockGrid, KeysPackTheLowSixteenBitsOfEachCoordinate) {
    const struct {
        int bx, by, key;
        const char* text;
    } cases[] = {{1, 2, 131073, "(1,2)"},   {-1, 0, 65535, "(-1,0)"},
                 {0, -1, -65536, "(0,-1)"}, {-1, -1, -1, "(-1,-1)"},
                 {65536, 0, 0, "(0,0)"},    {32768, -32769, 2147450880, "(-32768,32767)"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Grid::GetKeyByBlock(c.bx, c.by), c.key) << c.bx << "," << c.by;
        EXPECT_EQ(Grid::GetDebugKeyInfor(c.key), c.text);
    }
}

TEST(BlockGrid, ObjectsOfOneBlockShareAListInTheOrderAdded) {
    Grid grid;
    grid.Add("east", 19.9f, 0);
    grid.Add("west", -19.9f, 0);
    grid.Add("far", 45, -45);
    grid.AddByKey("by key", 0);
    ASSERT_EQ(grid.cells.size(), 2u);
    EXPECT_EQ(grid.cells.at(0), (std::vector<std::string>{"east", "west", "by key"}));
    EXPECT_EQ(grid.cells.at(Grid::GetKeyByBlock(2, -2)), std::vector<std::string>{"far"});
}

}  // namespace
