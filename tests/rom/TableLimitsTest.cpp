// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/TableLimits.h"

#include <string>

#include <gtest/gtest.h>

#include "definitions/Error.h"
#include "rom/BlockTable.h"
#include "support/CaseName.h"

namespace quelmo {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

using ::quelmo::testing::CaseName;

struct LimitCase {
    const char* name;
    std::int32_t count;
    int height;
    int width;
    bool inLevel;      // the count is level 1's rather than the general one
    const char* error; // "" when the table loads
};

TSADataFileStr Definition(const LimitCase& c) {
    TSADataFileStr def;
    def.TSADataHeight = std::uint8_t(c.height);
    def.TSADataWidth = std::uint8_t(c.width);
    def.NumberOfBlocksToLoad = c.inLevel ? 2 : c.count;
    if (c.inLevel) {
        def.NumberOfLevels = 2;
        def.Levels.Resize(2);
        def.Levels.Edit(0).NumberOfBlocksToLoad = 2;
        def.Levels.Edit(1).NumberOfBlocksToLoad = c.count;
    }
    return def;
}

class TableLimits : public ::testing::TestWithParam<LimitCase> {};

// A table at a limit loads whole; one beyond it is refused with a text that
// names the key, its value and the limit, and the old table stays.
TEST_P(TableLimits, LoadsUpToTheLimitsAndRefusesBeyond) {
    const LimitCase& c = GetParam();
    const RomImage rom(64, 0x5A);
    const BlockTable previous(3, 1, 2);
    BlockTable blocks = previous;
    std::string error;
    try {
        LoadTSABlocks(Definition(c), c.inLevel ? 1 : 0, rom, blocks);
    } catch (const QuelmoError& e) {
        error = e.what();
    }

    EXPECT_EQ(error, c.error);
    if (error.empty()) {
        ASSERT_EQ(blocks.size(), std::size_t(c.count));
        EXPECT_EQ(blocks[blocks.size() - 1].Rows(), c.height);
        EXPECT_EQ(blocks[blocks.size() - 1].Columns(), c.width);
    } else {
        EXPECT_EQ(blocks, previous);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableLimits,
    ::testing::Values(
        LimitCase{"BlocksAtTheLimit", 1048576, 1, 1, false, ""},
        LimitCase{"BlocksOneOver", 1048577, 1, 1, false,
                  "NumberOfBlocksToLoad is $100001; Quelmo handles at most 1048576 blocks."},
        LimitCase{"BlocksFarOver", 0xFFFFFF, 4, 4, false,
                  "NumberOfBlocksToLoad is $FFFFFF; Quelmo handles at most 1048576 blocks."},
        // Blocks cost memory even when they have no cells.
        LimitCase{"EmptyBlocksOneOver", 1048577, 0, 0, false,
                  "NumberOfBlocksToLoad is $100001; Quelmo handles at most 1048576 blocks."},
        LimitCase{"CellsAtTheLimit", 65536, 16, 16, false, ""},
        LimitCase{"CellsOneBlockOver", 65537, 16, 16, false,
                  "NumberOfBlocksToLoad is $10001 with blocks of 16\u00D716 cells; Quelmo handles "
                  "at most 16777216 cells."},
        // The shape is given as height×width.
        LimitCase{"TallBlocksAtTheLimit", 8192, 64, 32, false, ""},
        LimitCase{"TallBlocksOver", 8193, 64, 32, false,
                  "NumberOfBlocksToLoad is $2001 with blocks of 64\u00D732 cells; Quelmo handles "
                  "at most 16777216 cells."},
        LimitCase{"LargestBlocksFarOver", 30000, 255, 255, false,
                  "NumberOfBlocksToLoad is $7530 with blocks of 255\u00D7255 cells; Quelmo handles "
                  "at most 16777216 cells."},
        LimitCase{"LevelOver", 0xFFFFFF, 2, 2, true,
                  "NumberOfBlocksToLoad is $FFFFFF; Quelmo handles at most 1048576 blocks."},
        LimitCase{"NegativeCount", -1, 2, 2, false, "Range check error"},
        LimitCase{"NegativeLevelCount", -5, 2, 2, true, "Range check error"}),
    CaseName());

// The text for a caller that reports rather than raises, such as a check of
// the whole definition.
TEST(TableLimitText, IsEmptyWithinTheLimitsAndForNegativeCounts) {
    EXPECT_FALSE(TableLimitText(kMaxTableBlocks, 4, 4).has_value());
    EXPECT_FALSE(TableLimitText(-1, 255, 255).has_value());
    EXPECT_EQ(TableLimitText(kMaxTableBlocks + 1, 0, 0).value_or(""),
              "NumberOfBlocksToLoad is $100001; Quelmo handles at most 1048576 blocks.");
}

} // namespace
} // namespace quelmo
