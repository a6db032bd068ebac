// SPDX-License-Identifier: GPL-3.0-or-later
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "definitions/Definition.h"
#include "definitions/Error.h"
#include "rom/BlockTable.h"
#include "support/CaseName.h"
#include "support/ReadDefinition.h"

namespace quelmo::testing {
namespace {

// Checks that the positions computed for the cells of a block table are the ones the table loader
// reads. Each layout is given as definition text with positions worked out by hand. An image whose
// bytes hold their own positions then lets the loaded cells reveal where they came from. The same
// positions must also arrive block by block through the visitor, and bad definitions must fail
// with the loader's own words.
QUELMO_PRINT_CASES_BY_NAME()

struct LayoutCase {
    // The definition is the text of an INI file, and level picks the table within it, counted from
    // 0.
    const char* name;
    const char* definition;
    std::int32_t level;
    std::vector<std::int32_t> expected; // block by block, row by row
};

class TableCellPositionsTest : public ::testing::TestWithParam<LayoutCase> {};

// The positions by hand, and the walk agrees: in an image whose byte i holds
// i, every cell read holds its own position.
TEST_P(TableCellPositionsTest, AreWhereTheWalkReadsEachCell) {
    const LayoutCase& c = GetParam();
    const TSADataFileStr def = ReadDefinition(c.definition);
    const std::vector<std::int32_t> positions = TableCellPositions(def, c.level);
    EXPECT_EQ(positions, c.expected);

    // 256 bytes is the most for which each byte can hold its own position without repeating.
    RomImage rom(256);
    for (int i = 0; i < 256; ++i)
        rom[std::size_t(i)] = std::uint8_t(i);
    BlockTable blocks;
    LoadTSABlocks(def, c.level, rom, blocks);
    std::size_t i = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b)
        for (std::uint8_t cell : blocks[b].Cells()) {
            // Stops before reading past the end of the positions if the loader yields more cells
            // than were computed.
            ASSERT_LT(i, positions.size());
            const std::int32_t pos = positions[i++];
            // A position outside the image loads as 0. The index has already moved on, so the
            // message subtracts 1 to name the cell at fault.
            EXPECT_EQ(cell, pos >= 0 && pos < 256 ? pos : 0) << "cell " << i - 1;
        }
    // Catches the opposite mismatch, positions left over that the loader has no cell for.
    EXPECT_EQ(i, positions.size());

    // A block at a time, the same positions; a visit that says stop is the last.
    std::vector<std::int32_t> walked;
    std::int32_t visits = 0;
    ForEachBlockCellPositions(def, c.level,
                              [&](std::int32_t b, std::span<const std::int32_t> cells) {
                                  // Blocks have to arrive in order, counted from 0, with none left
                                  // out.
                                  EXPECT_EQ(b, visits++);
                                  walked.insert(walked.end(), cells.begin(), cells.end());
                                  return true;
                              });
    EXPECT_EQ(walked, positions);
    visits = 0;
    // This visitor says stop at once, so a table with blocks gives one visit and an empty one
    // gives none.
    ForEachBlockCellPositions(def, c.level, [&](std::int32_t, std::span<const std::int32_t>) {
        ++visits;
        return false;
    });
    EXPECT_EQ(visits, positions.empty() ? 0 : 1);
}

// Locations are read as hexadecimal, so 10 is position 16. In SkipsAndStep the first cell lies at
// 4 + 1 = 5 and the next 3 further at 8; two steps of 3, 2 bytes after and 1 before put the next
// block at 5 + 9 = 14. In PerCornerArrays two steps of 3 and a skip of -5 move each block by 1,
// from 32 to 33 to 34. The manual positions 256 and -1 are kept as they are, although they lie
// outside the image.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TableCellPositionsTest,
    ::testing::Values(
        LayoutCase{"RowByRow",
                   "[General]\nTSADataHeight=2\nTSADataWidth=2\nTSADataLocation=10\n"
                   "NumberOfBlocksToLoad=2\n",
                   0,
                   {16, 17, 18, 19, 20, 21, 22, 23}},
        LayoutCase{"SkipsAndStep",
                   "[General]\nTSADataHeight=1\nTSADataWidth=2\nSkipBytesBeforeTSA=1\n"
                   "SkipBytesBetweenEachTSAByte=3\nSkipBytesAfterTSA=2\nTSADataLocation=4\n"
                   "NumberOfBlocksToLoad=2\n",
                   0,
                   {5, 8, 14, 17}},
        LayoutCase{"PerCornerArrays",
                   "[General]\nTSADataHeight=1\nTSADataWidth=2\nSkipBytesBetweenEachTSAByte=3\n"
                   "SkipBytesAfterTSA=-5\nTSADataLocation=20\nNumberOfBlocksToLoad=3\n",
                   0,
                   {32, 35, 33, 36, 34, 37}},
        LayoutCase{"ManualOutsideAndNegative",
                   "[General]\nTSADataWidth=2\nManuallySpecifyBlockLocations=1\n"
                   "NumberOfBlocksToLoad=3\nManualBlock0=$FF\nManualBlock1=-1\nManualBlock2=7\n",
                   0,
                   {255, 256, -1, 0, 7, 8}},
        LayoutCase{"SecondLevel",
                   "[General]\nTSADataWidth=3\nNumberOfLevels=2\n[Level1]\nTSADataLocation=30\n"
                   "NumberOfBlocksToLoad=2\n",
                   1,
                   {48, 49, 50, 51, 52, 53}},
        LayoutCase{"NoTable", "[General]\nNumberOfLevels=-1\n", 0, {}}),
    CaseName());

// Whatever the load refuses, with its words, before anything is allocated.
TEST(TableCellPositions, RefusesWhatTheLoadRefuses) {
    // A negative count, a count of 1048577, and a much smaller count with very large blocks.
    for (const char* ini :
         {"[General]\nNumberOfBlocksToLoad=-2\n", "[General]\nNumberOfBlocksToLoad=$100001\n",
          "[General]\nTSADataHeight=255\nTSADataWidth=255\n"
          "NumberOfBlocksToLoad=300\n"}) {
        const TSADataFileStr def = ReadDefinition(ini);
        std::string loadText, positionsText;
        try {
            BlockTable blocks;
            // The image is empty, so the refusal must come from the definition alone.
            LoadTSABlocks(def, 0, RomImage(), blocks);
        } catch (const QuelmoError& e) {
            loadText = e.what();
        }
        try {
            static_cast<void>(TableCellPositions(def, 0));
        } catch (const QuelmoError& e) {
            positionsText = e.what();
        }
        // If neither call threw, both texts would be empty and the comparison below would pass, so
        // the loader must be seen to refuse first.
        EXPECT_FALSE(loadText.empty()) << ini;
        EXPECT_EQ(positionsText, loadText) << ini;
    }
}

} // namespace
} // namespace quelmo::testing
