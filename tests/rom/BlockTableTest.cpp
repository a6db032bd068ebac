// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/BlockTable.h"

#include <climits>
#include <string>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include "definitions/Error.h"
#include "support/CaseName.h"

namespace quelmo {
namespace {

// Checks by hand-written positions how a block table is read from an image and written back. The
// image holds a different value at every position, so a cell's value shows where it was read. Each
// layout is turned into a definition twice, once in the general fields and once as a level among
// misleading values, and both must give the same cells. The remaining tests cover shared bytes,
// reuse of a table, missing levels, refused counts, and tables whose shape differs from the
// definition.
QUELMO_PRINT_CASES_BY_NAME()

using ::quelmo::testing::CaseName;

// Only a writable block of a writable table writes: a const table gives
// read-only blocks, and a const block read-only rows and cells.
static_assert(std::is_same_v<decltype(std::declval<const BlockTable&>()[0]), ConstTSADataStr>);
static_assert(std::is_same_v<decltype(std::declval<const TSADataStr&>()[0]), const std::uint8_t*>);
static_assert(std::is_same_v<decltype(std::declval<const TSADataStr&>().Cells()),
                             std::span<const std::uint8_t>>);
// The writable counterpart: without it, a change that made all access read-only would still pass
// the checks above.
static_assert(std::is_same_v<decltype(std::declval<TSADataStr&>()[0]), std::uint8_t*>);

// A 200-byte image whose byte at position p is p + 1, so a cell's value names
// the position it came from and 0 means "outside the image".
constexpr int kRomSize = 200;

// Values run from 1 to 200, so they fit in a byte and 0 is never one of them.
RomImage NumberedRom() {
    RomImage rom(kRomSize);
    for (int p = 0; p < kRomSize; ++p)
        rom[std::size_t(p)] = std::uint8_t(p + 1);
    return rom;
}

// Takes 64 bits so that positions near the ends of the 32-bit range can be checked against the
// image without overflow.
std::uint8_t ValueAt(std::int64_t pos) {
    return pos >= 0 && pos < kRomSize ? std::uint8_t(pos + 1) : 0;
}

// Describes a table in short form; cases name only what differs from a 2 by 2 block without skips.
// Designated initialisers must follow the order of declaration, so moving a field here breaks the
// cases that set it.
struct Layout {
    int height = 2;
    int width = 2;
    // Added ahead of each block's first cell, for manual locations as well as for consecutive
    // blocks.
    std::int32_t before = 0;
    // Distance from one cell to the next, also applied after a block's last cell; 0 and negative
    // values count as 1.
    std::int32_t between = 0;
    // Added after each block to reach the next one. It may be negative, which makes blocks overlap
    // or interleave, and it has no effect on manual locations.
    std::int32_t after = 0;
    std::int32_t start = 0;
    std::int32_t count = 0;
    bool manual = false;
    // May be shorter than the count. A missing entry counts as location 0, so with 3 before it the
    // block starts at position 3.
    std::vector<std::int32_t> list = {};
    // Has no effect on the order of cells, unlike cellOrder below; one case sets it just to show
    // that.
    bool columnsFirst = false;
    CellOrderKind cellOrder = CellOrderKind::Rows;
};

NumberedList<std::int32_t> ListOf(const std::vector<std::int32_t>& entries) {
    NumberedList<std::int32_t> list;
    list.Resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        list.Set(i, entries[i]);
    return list;
}

// Height and width are stored as bytes, so a layout can ask for at most 255 each way. The tests
// load this definition as level 0.
TSADataFileStr GeneralDefinition(const Layout& l) {
    TSADataFileStr def;
    def.TSADataHeight = std::uint8_t(l.height);
    def.TSADataWidth = std::uint8_t(l.width);
    def.SkipBytesBeforeTSA = l.before;
    def.SkipBytesBetweenEachTSAByte = l.between;
    def.SkipBytesAfterTSA = l.after;
    def.TSADataLocation = l.start;
    def.NumberOfBlocksToLoad = l.count;
    def.ManuallySpecifyBlockLocations = l.manual;
    def.ManualBlocks = ListOf(l.list);
    def.LoadColumnsFirst = l.columnsFirst;
    def.CellOrder = l.cellOrder;
    return def;
}

// The same table as level 1 of a two-level definition whose general values
// and level 0 point somewhere else entirely.
TSADataFileStr LevelDefinition(const Layout& l) {
    // Starts from the general form so that shape, skips and cell order carry over; only the fields
    // that a level has of its own are replaced.
    TSADataFileStr def = GeneralDefinition(l);
    def.TSADataLocation = 150;
    def.NumberOfBlocksToLoad = 7;
    // Reversed, so that taking this flag from the general fields instead of the level switches
    // between list and start and gives wrong positions.
    def.ManuallySpecifyBlockLocations = !l.manual;
    def.ManualBlocks = {190, 190, 190, 190, 190, 190, 190};
    def.NumberOfLevels = 2;
    def.Levels.Resize(2);
    // Another wrong start and count, to catch a reader that uses the first level instead of the
    // one asked for.
    def.Levels.Edit(0).TSADataLocation = 170;
    def.Levels.Edit(0).NumberOfBlocksToLoad = 3;
    LevelsStr& level = def.Levels.Edit(1);
    level.TSADataLocation = l.start;
    level.NumberOfBlocksToLoad = l.count;
    level.ManuallySpecifyBlockLocations = l.manual;
    level.ManualBlocks = ListOf(l.list);
    return def;
}

struct WalkCase {
    const char* name;
    Layout layout;
    // The ROM position of every cell, block by block, row by row.
    std::vector<std::vector<std::int64_t>> positions;
};

// Each layout runs through four tests: reading in general form, reading as a level, writing back
// unchanged and writing back edited.
class BlockWalk : public ::testing::TestWithParam<WalkCase> {};

// A failed ASSERT leaves only this helper, not the calling test, so the call is the last step of
// each test that uses it.
void ExpectCellsAt(const BlockTable& blocks, const WalkCase& c) {
    ASSERT_EQ(blocks.size(), c.positions.size());
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        // The read-only form of a block, which also runs the const row access checked at the top.
        const ConstTSADataStr grid = blocks[b];
        ASSERT_EQ(grid.Rows(), c.layout.height);
        ASSERT_EQ(grid.Columns(), c.layout.width);
        // The expected positions are listed row by row even when the image stores columns first.
        // In a block of 2 rows and 3 columns, row 1, column 2 is entry 1 x 3 + 2 = 5.
        for (int r = 0; r < grid.Rows(); ++r)
            for (int col = 0; col < grid.Columns(); ++col)
                EXPECT_EQ(grid[r][col],
                          ValueAt(c.positions[b][std::size_t(r * grid.Columns() + col)]))
                    << "block " << b << " row " << r << " column " << col;
    }
}

TEST_P(BlockWalk, ReadsEachCellFromItsPosition) {
    const RomImage rom = NumberedRom();
    // Starts with three blocks of one cell, which the load has to replace, even where the layout
    // has no blocks.
    BlockTable blocks(3, 1, 1);
    LoadTSABlocks(GeneralDefinition(GetParam().layout), 0, rom, blocks);
    ExpectCellsAt(blocks, GetParam());
}

// With levels, start, count and manual locations are the current level's;
// shape and spacing stay general.
TEST_P(BlockWalk, ReadsTheCurrentLevelsTable) {
    const RomImage rom = NumberedRom();
    BlockTable blocks;
    LoadTSABlocks(LevelDefinition(GetParam().layout), 1, rom, blocks);
    ExpectCellsAt(blocks, GetParam());
}

// Holds for overlapping blocks too, because cells that share a byte were read with the same value.
// Cells outside the image were read as 0 and must not be written anywhere.
TEST_P(BlockWalk, WriteBackWithoutEditsLeavesTheImageUnchanged) {
    const TSADataFileStr def = GeneralDefinition(GetParam().layout);
    RomImage rom = NumberedRom();
    BlockTable blocks;
    LoadTSABlocks(def, 0, rom, blocks);
    StoreTSABlocks(def, 0, blocks, rom);
    EXPECT_EQ(rom, NumberedRom());
}

// Every cell goes back to exactly its position, blocks in increasing order so
// that a later block wins a shared byte; other bytes keep their values.
TEST_P(BlockWalk, WriteBackStoresEachCellAtItsPosition) {
    const WalkCase& c = GetParam();
    const TSADataFileStr def = LevelDefinition(c.layout);
    RomImage rom = NumberedRom();
    BlockTable blocks;
    LoadTSABlocks(def, 1, rom, blocks);
    // Copied before the edits, so every byte that no cell covers is expected to keep its value.
    RomImage expected = rom;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const std::span<std::uint8_t> cells = blocks[b].Cells();
        for (std::size_t k = 0; k < cells.size(); ++k) {
            // Block 1, cell 2 gets 0xA0 + 8 + 2 = 0xAA. The values are distinct as long as a block
            // has at most 8 cells, and the largest here has 6, so a swapped cell or block shows.
            cells[k] = std::uint8_t(0xA0 + b * 8 + k);
            const std::int64_t pos = c.positions[b][k];
            // Blocks are visited in rising order, so for a shared byte the last assignment is the
            // later block's, just as write-back must do it.
            if (pos >= 0 && pos < kRomSize)
                expected[std::size_t(pos)] = cells[k];
        }
    }
    StoreTSABlocks(def, 1, blocks, rom);
    EXPECT_EQ(rom, expected);
}

// Positions are written out by hand from the layout, not computed by formula.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BlockWalk,
    ::testing::Values(
        WalkCase{"ContiguousStepZero",
                 {.between = 0, .start = 20, .count = 3},
                 {{20, 21, 22, 23}, {24, 25, 26, 27}, {28, 29, 30, 31}}},
        WalkCase{"NegativeStepMeansOne",
                 {.between = -7, .start = 20, .count = 2},
                 {{20, 21, 22, 23}, {24, 25, 26, 27}}},
        WalkCase{"StepOfThreeAlsoAfterTheLastByte",
                 {.between = 3, .start = 10, .count = 2},
                 {{10, 13, 16, 19}, {22, 25, 28, 31}}},
        WalkCase{"RowsThenColumnsOfANonSquareBlock",
                 {.height = 2, .width = 3, .start = 5, .count = 2},
                 {{5, 6, 7, 8, 9, 10}, {11, 12, 13, 14, 15, 16}}},
        WalkCase{"ColumnsFirstChangesNothing",
                 {.height = 2, .width = 3, .start = 5, .count = 2, .columnsFirst = true},
                 {{5, 6, 7, 8, 9, 10}, {11, 12, 13, 14, 15, 16}}},
        // Column by column: each column top to bottom, the step after every cell.
        WalkCase{
            "ColumnsOfANonSquareBlock",
            {.height = 2, .width = 3, .start = 5, .count = 2, .cellOrder = CellOrderKind::Columns},
            {{5, 7, 9, 6, 8, 10}, {11, 13, 15, 12, 14, 16}}},
        WalkCase{"ColumnsWithStepAndSkips",
                 {.before = 1,
                  .between = 3,
                  .after = 2,
                  .start = 10,
                  .count = 2,
                  .cellOrder = CellOrderKind::Columns},
                 {{11, 17, 14, 20}, {26, 32, 29, 35}}},
        WalkCase{"ColumnsFromManualLocations",
                 {.before = 1,
                  .count = 2,
                  .manual = true,
                  .list = {50, 10},
                  .cellOrder = CellOrderKind::Columns},
                 {{51, 53, 52, 54}, {11, 13, 12, 14}}},
        WalkCase{"SkipsBeforeAndAfter",
                 {.before = 2, .after = 3, .start = 40, .count = 3},
                 {{42, 43, 44, 45}, {51, 52, 53, 54}, {60, 61, 62, 63}}},
        // Per-corner runs of N = 5: step N, after 1 - 4N.
        WalkCase{"InterleavedCornerRuns",
                 {.between = 5, .after = 1 - 4 * 5, .start = 100, .count = 5},
                 {{100, 105, 110, 115},
                  {101, 106, 111, 116},
                  {102, 107, 112, 117},
                  {103, 108, 113, 118},
                  {104, 109, 114, 119}}},
        // A negative after-skip: each block's bottom row is the previous one's top row.
        WalkCase{"Overlapping",
                 {.before = 0, .after = -6, .start = 60, .count = 3},
                 {{60, 61, 62, 63}, {58, 59, 60, 61}, {56, 57, 58, 59}}},
        WalkCase{"ManualInAnyOrderWithRepeats",
                 {.before = 1,
                  .between = 2,
                  .after = 77,
                  .start = 9,
                  .count = 4,
                  .manual = true,
                  .list = {50, 10, 50, 0}},
                 {{51, 53, 55, 57}, {11, 13, 15, 17}, {51, 53, 55, 57}, {1, 3, 5, 7}}},
        WalkCase{"ManualListShorterThanCount",
                 {.before = 3, .start = 9, .count = 2, .manual = true, .list = {30}},
                 {{33, 34, 35, 36}, {3, 4, 5, 6}}},
        WalkCase{"CountZero", {.start = 10, .count = 0}, {}},
        WalkCase{"WidthZeroGivesEmptyBlocks",
                 {.height = 2, .width = 0, .before = 1, .start = 10, .count = 2},
                 {{}, {}}},
        WalkCase{"RunsPastTheEnd",
                 {.start = 196, .count = 2},
                 {{196, 197, 198, 199}, {200, 201, 202, 203}}},
        WalkCase{"NegativeStart", {.start = -2, .count = 1}, {{-2, -1, 0, 1}}},
        WalkCase{"ManualPastTheEnd",
                 {.count = 2, .manual = true, .list = {1000, -3}},
                 {{1000, 1001, 1002, 1003}, {-3, -2, -1, 0}}},
        // Position sums wrap like 32-bit integers, into negative positions.
        WalkCase{"WrapsAroundTheTopOfTheRange",
                 {.after = INT32_MIN, .start = INT32_MAX - 1, .count = 2},
                 {{INT32_MAX - 1, INT32_MAX, INT32_MIN, INT32_MIN + 1}, {2, 3, 4, 5}}}),
    CaseName());

TEST(BlockTable, SharedByteKeepsTheHigherBlocksValue) {
    // Block 0 covers positions 30 to 33 and block 1 covers 32 to 35, so they share 32 and 33.
    const TSADataFileStr def = GeneralDefinition({.count = 2, .manual = true, .list = {30, 32}});
    RomImage rom = NumberedRom();
    BlockTable blocks;
    LoadTSABlocks(def, 0, rom, blocks);
    // Block 0's bottom row is block 1's top row; only block 0 is edited.
    blocks[0][1][0] = 0xEE;
    blocks[0][1][1] = 0xEF;
    // The one edited cell that block 1 does not cover.
    blocks[0][0][0] = 0xE0;
    StoreTSABlocks(def, 0, blocks, rom);
    RomImage expected = NumberedRom();
    // Block 1 still holds the values first read at 32 and 33 and is written second, so 0xEE and
    // 0xEF are lost and only this byte changes.
    expected[30] = 0xE0;
    EXPECT_EQ(rom, expected);
}

TEST(BlockTable, ReadDiscardsTheEarlierTable) {
    const RomImage rom = NumberedRom();
    BlockTable blocks;
    // The first table has 45 cells and the second 4, so leftovers of the larger one would show in
    // the size, the shape or the cells.
    LoadTSABlocks(GeneralDefinition({.height = 3, .width = 3, .count = 5}), 0, rom, blocks);
    LoadTSABlocks(GeneralDefinition({.height = 1, .width = 2, .start = 50, .count = 2}), 0, rom,
                  blocks);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks.Rows(), 1);
    EXPECT_EQ(blocks.Columns(), 2);
    // The cells of all blocks form one run, block after block: positions 50 to 53, each holding
    // its position plus 1.
    EXPECT_EQ(std::vector<std::uint8_t>(blocks.Cells().begin(), blocks.Cells().end()),
              (std::vector<std::uint8_t>{51, 52, 53, 54}));
}

// Pairs of level count and current level for which there is no table to read.
struct NoTableCase {
    const char* name;
    std::int32_t numberOfLevels;
    std::int32_t currentLevel;
};

class BlockTableAbsent : public ::testing::TestWithParam<NoTableCase> {};

TEST_P(BlockTableAbsent, ReadEmptiesTheTableAndWriteBackWritesNothing) {
    TSADataFileStr def = LevelDefinition({.start = 10, .count = 4});
    // Changes only the count; the definition still holds two level records.
    def.NumberOfLevels = GetParam().numberOfLevels;
    RomImage rom = NumberedRom();
    // Has the shape and count the level describes, so a write that was not held back would have
    // cells for positions 10 to 25.
    BlockTable blocks(4, 2, 2);
    // Write-back goes first because the read empties the table, and an empty table could not show
    // that writing was held back.
    StoreTSABlocks(def, GetParam().currentLevel, blocks, rom);
    EXPECT_EQ(rom, NumberedRom());
    LoadTSABlocks(def, GetParam().currentLevel, rom, blocks);
    EXPECT_TRUE(blocks.empty());
}

// A level is usable only if it is at least 0, below the number of levels, and among the records.
// In the last case level 3 is below the stated 5, but there are only two records.
INSTANTIATE_TEST_SUITE_P(Cases, BlockTableAbsent,
                         ::testing::Values(NoTableCase{"NegativeNumberOfLevels", -1, 1},
                                           NoTableCase{"LevelPastTheEnd", 2, 2},
                                           NoTableCase{"NegativeLevel", 2, -1},
                                           NoTableCase{"LevelMissingFromTheRecord", 5, 3}),
                         CaseName());

struct BadCountCase {
    const char* name;
    Layout layout;
    const char* text;
};

class BlockTableBadCount : public ::testing::TestWithParam<BadCountCase> {};

// The table, and the image on write-back, stay exactly as they were.
TEST_P(BlockTableBadCount, ReadRaisesAndWriteBackWritesNothing) {
    const TSADataFileStr def = GeneralDefinition(GetParam().layout);
    RomImage rom = NumberedRom();
    // One block with a marked cell, so that clearing or resizing the table before the error would
    // be noticed.
    BlockTable blocks(1, 2, 2);
    blocks[0][1][1] = 0x77;
    const BlockTable before = blocks;
    try {
        LoadTSABlocks(def, 0, rom, blocks);
        // Records the failure without leaving the test, so the checks after the try block still
        // run.
        ADD_FAILURE() << "no error raised";
    } catch (const QuelmoError& error) {
        EXPECT_STREQ(error.what(), GetParam().text);
    }
    // The count has to be checked before the table is touched, as a failed read must leave the
    // earlier contents whole.
    EXPECT_EQ(blocks, before);
    // Write-back is tried only for the negative counts, where it is expected to do nothing and
    // raise no error.
    if (GetParam().layout.count < 0) {
        StoreTSABlocks(def, 0, blocks, rom);
        EXPECT_EQ(rom, NumberedRom());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockTableBadCount,
    ::testing::Values(BadCountCase{"Negative", {.count = -1}, "Range check error"},
                      BadCountCase{"MostNegative", {.count = INT32_MIN}, "Range check error"},
                      BadCountCase{"TooManyBlocks",
                                   {.count = INT32_MAX},
                                   "NumberOfBlocksToLoad is $7FFFFFFF; Quelmo handles at most "
                                   "1048576 blocks."},
                      BadCountCase{"TooManyCells",
                                   {.height = 255, .width = 255, .count = 40000},
                                   "NumberOfBlocksToLoad is $9C40 with blocks of 255\u00D7255 "
                                   "cells; Quelmo handles at most 16777216 cells."}),
    CaseName());

// Records built by hand may hold fewer blocks, or other shapes, than the
// definition describes; write-back stores what there is and nothing else.
TEST(BlockTable, WriteBackOfAShortOrMisshapenTableStaysInside) {
    // Describes three blocks of 2 by 2 cells from position 10, while the table below has one block
    // of 1 row and 3 columns.
    const TSADataFileStr def = GeneralDefinition({.start = 10, .count = 3});
    RomImage rom = NumberedRom();
    BlockTable blocks(1, 1, 3);
    blocks[0][0][0] = 0xC0;
    blocks[0][0][1] = 0xC1;
    // The definition's blocks have only two columns, so this cell has no position and its value
    // must not reach the image.
    blocks[0][0][2] = 0xC2;
    StoreTSABlocks(def, 0, blocks, rom);
    RomImage expected = NumberedRom();
    // Only row 0, columns 0 and 1 exist in both shapes. Positions 12 and 13 belong to a second row
    // that the table lacks, and 14 onwards to blocks it lacks, so they keep their values.
    expected[10] = 0xC0;
    expected[11] = 0xC1;
    EXPECT_EQ(rom, expected);
}

} // namespace
} // namespace quelmo
