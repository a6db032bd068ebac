// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/Rooms.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rom/TableLimits.h"
#include "support/CaseName.h"

namespace quelmo {
namespace {

// Checks where the cells of rooms lie in a ROM and the answers built on that: which blocks a room
// uses, where a block occurs and which rooms cover a byte. The basic walk, ReadRoom, is tested
// against positions worked out by hand. Block counts and covering rooms are then compared with
// plain loops over each cell, and stepping through uses is compared with the full list. The
// layouts include overlapping, backward and partly outside rooms, and the last tests cover lines
// stored with gaps between them.
QUELMO_PRINT_CASES_BY_NAME()

using ::quelmo::testing::CaseName;

// Each byte holds its own position, so a room read shows where its cells lie.
std::vector<std::uint8_t> Positions(std::size_t size) {
    // The value equals the position only up to 255, after which it wraps; the tests here use 64
    // bytes.
    std::vector<std::uint8_t> rom(size);
    for (std::size_t i = 0; i < size; ++i)
        rom[i] = std::uint8_t(i);
    return rom;
}

RoomLayout Layout(std::int64_t location, int width, int height, std::int32_t count,
                  std::int64_t step, CellOrderKind order = CellOrderKind::Rows) {
    return {location, width, height, count, step, order};
}

// The expected cells are listed row by row for both cell orders, so a layout by columns shows up
// as jumps in the numbers.
struct WalkCase {
    std::string name;
    RoomLayout layout;
    std::int32_t room;
    std::vector<int> cells; // row by row; -1 outside the 64-byte file
};

class RoomWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(RoomWalkTest, ReadsTheCellsWhereTheLayoutPutsThem) {
    const WalkCase& c = GetParam();
    EXPECT_EQ(ReadRoom(Positions(64), c.layout, c.room), c.cells);
}

// With columns, the cell at row r and column c of the 3x2 room at 4 lies at 4 + c * 2 + r, so row
// 0 reads 4, 6, 8 and row 1 reads 5, 7, 9. A room starts at the location plus its number times the
// step: room 2 with step -20 from 40 starts at 0. Cells before or after the 64 bytes read as -1,
// and the rest of that room is still read.
INSTANTIATE_TEST_SUITE_P(
    Rooms, RoomWalkTest,
    ::testing::Values(
        WalkCase{"RowsFirstRoom", Layout(4, 3, 2, 2, 6), 0, {4, 5, 6, 7, 8, 9}},
        WalkCase{"RowsSecondRoomAfterTheFirst", Layout(4, 3, 2, 2, 6), 1, {10, 11, 12, 13, 14, 15}},
        WalkCase{"ColumnsTopToBottom",
                 Layout(4, 3, 2, 2, 6, CellOrderKind::Columns),
                 0,
                 {4, 6, 8, 5, 7, 9}},
        WalkCase{"ColumnsSecondRoom",
                 Layout(4, 3, 2, 2, 6, CellOrderKind::Columns),
                 1,
                 {10, 12, 14, 11, 13, 15}},
        WalkCase{"StepLeavesAGap", Layout(0, 2, 2, 3, 10), 2, {20, 21, 22, 23}},
        WalkCase{"StepZeroSharesTheBytes", Layout(8, 2, 1, 3, 0), 2, {8, 9}},
        WalkCase{"NegativeStepGoesBack", Layout(40, 2, 1, 3, -20), 2, {0, 1}},
        WalkCase{"PartlyOutsideTheFile", Layout(60, 3, 2, 1, 6), 0, {60, 61, 62, 63, -1, -1}},
        WalkCase{"BeforeTheFile", Layout(-2, 2, 2, 1, 4), 0, {-1, -1, 0, 1}}),
    CaseName());

TEST(Rooms, LayoutOfTheKeysDefaultsTheStepToWidthTimesHeight) {
    RoomKeys keys;
    // Keys that are all unset describe no rooms, and the answer is an empty optional rather than a
    // layout with zero sizes.
    EXPECT_FALSE(RoomLayoutOf(keys));
    keys.RoomLocation = 0x2C3A;
    keys.RoomWidth = 16;
    keys.RoomHeight = 15;
    keys.NumberOfRooms = 4;
    keys.RoomCellOrder = CellOrderKind::Columns;
    EXPECT_EQ(RoomLayoutOf(keys), Layout(0x2C3A, 16, 15, 4, 240, CellOrderKind::Columns));
    // A step that is given wins over the default of 16 * 15 = 240. Here it leaves 16 bytes unused
    // after each room.
    keys.RoomStep = 256;
    EXPECT_EQ(RoomLayoutOf(keys)->Step, 256);
}

// Counted the plain way: every cell of every room, by the walk.
BlockUsage CountedCellByCell(std::span<const std::uint8_t> rom, const RoomLayout& layout,
                             std::int32_t blocks) {
    // Both lists have one entry for each block number, all starting at 0.
    BlockUsage usage{std::vector<std::uint32_t>(std::size_t(blocks)),
                     std::vector<std::uint32_t>(std::size_t(blocks))};
    for (std::int32_t room = 0; room < layout.Count; ++room) {
        // Starts afresh for each room, so a block adds at most 1 to Rooms for a room, however
        // often it occurs there, while each of its cells adds to Uses.
        std::vector<bool> seen(static_cast<std::size_t>(blocks));
        for (int cell : ReadRoom(rom, layout, room)) {
            // Skips cells outside the file, which read as -1, and numbers with no block. The check
            // also keeps the indexes below within the lists.
            if (cell < 0 || cell >= blocks)
                continue;
            ++usage.Uses[std::size_t(cell)];
            if (!seen[std::size_t(cell)]) {
                seen[std::size_t(cell)] = true;
                ++usage.Rooms[std::size_t(cell)];
            }
        }
    }
    return usage;
}

struct UsageCase {
    std::string name;
    RoomLayout layout;
    std::int32_t blocks;
};

class BlockUsageTest : public ::testing::TestWithParam<UsageCase> {};

TEST_P(BlockUsageTest, CountsAsTheWalkDoes) {
    const UsageCase& c = GetParam();
    // 5000 bytes is small enough for some of the layouts to run past the end of the file.
    std::vector<std::uint8_t> rom(5000);
    std::uint32_t seed = 7;
    for (std::uint8_t& byte : rom) {
        // The fixed seed gives the same bytes on each run, and unsigned overflow wraps by
        // definition. The number is taken from the upper bits because the low bits of such a
        // generator repeat after a short period.
        seed = seed * 1103515245u + 12345u;
        byte = std::uint8_t((seed >> 16) % 24); // few numbers, so that rooms share them
    }
    EXPECT_EQ(CountBlockUsage(rom, c.layout, c.blocks), CountedCellByCell(rom, c.layout, c.blocks));
}

// Stepping from use to use meets the cells FindBlockInRooms lists, in its
// order, each knowing how many come before it.
TEST_P(BlockUsageTest, StepsThroughTheUsesFindListsInItsOrder) {
    const UsageCase& c = GetParam();
    std::vector<std::uint8_t> rom(5000);
    std::uint32_t seed = 11;
    for (std::uint8_t& byte : rom) {
        seed = seed * 1103515245u + 12345u;
        byte = std::uint8_t((seed >> 16) % 24);
    }
    // 23 is the highest number the data can hold. In the case with 10 blocks it is above the
    // count, yet it is still searched for, since the search is given no block count.
    for (const std::int32_t block : {3, 23}) {
        const std::vector<RoomCellPlace> listed = FindBlockInRooms(rom, c.layout, block);
        std::vector<RoomCellPlace> stepped;
        // The search starts from no place at all, and each place found is handed back to get the
        // next one. It has to move strictly forward and end with an empty optional, or this loop
        // would not finish.
        for (auto use = NextBlockInRooms(rom, c.layout, block, std::nullopt); use;
             use = NextBlockInRooms(rom, c.layout, block, *use)) {
            // The size is read before the new place is added, so it is the number of uses met
            // earlier.
            EXPECT_EQ(BlockUsesBefore(rom, c.layout, block, *use), stepped.size());
            stepped.push_back(*use);
        }
        EXPECT_EQ(stepped, listed) << "block " << block;
    }
}

// Overlapping rooms of 64 cells start 5 bytes apart, so neighbours share 59 bytes, and each shared
// byte counts once for each room. From 4000, room 0 loses its last 200 cells to the end of the
// file and the other two lie wholly beyond it. From -1300, room 0 lies wholly before the file,
// room 1 starts at -100 and room 2 is complete.
INSTANTIATE_TEST_SUITE_P(
    Rooms, BlockUsageTest,
    ::testing::Values(
        UsageCase{"SmallRooms", Layout(16, 4, 3, 20, 12), 24},
        UsageCase{"ColumnsCountAlike", Layout(16, 4, 3, 20, 12, CellOrderKind::Columns), 24},
        UsageCase{"LongRooms", Layout(0, 40, 30, 4, 1200), 24},
        UsageCase{"NumbersAtOrAboveTheCountAreNotCounted", Layout(0, 40, 30, 4, 1200), 10},
        UsageCase{"OverlappingRooms", Layout(100, 8, 8, 30, 5), 24},
        UsageCase{"RoomsPastTheEndOfTheFile", Layout(4000, 40, 30, 3, 1200), 24},
        UsageCase{"RoomsBeforeTheFile", Layout(-1300, 40, 30, 3, 1200), 24},
        UsageCase{"NoRooms", Layout(0, 4, 4, 0, 16), 24}),
    CaseName());

TEST(Rooms, UsageOfHandMadeRooms) {
    // Two rooms of 2x2: [1 1 / 2 0] and [2 2 / 2 5]; block 5 is beyond 4 blocks.
    const std::vector<std::uint8_t> rom = {9, 1, 1, 2, 0, 2, 2, 2, 5};
    const BlockUsage usage = CountBlockUsage(rom, Layout(1, 2, 2, 2, 4), 4);
    // Block 2 occurs once in the first room and three times in the second, which gives 4 uses in 2
    // rooms. Block 1 has 2 uses in a single room.
    EXPECT_EQ(usage.Uses, (std::vector<std::uint32_t>{1, 2, 4, 0}));
    EXPECT_EQ(usage.Rooms, (std::vector<std::uint32_t>{1, 1, 2, 0}));
}

TEST(Rooms, TakingARoomOutAndPuttingItBackFollowsAChange) {
    std::vector<std::uint8_t> rom = {1, 1, 2, 0, 2, 2, 2, 3};
    const RoomLayout layout = Layout(0, 2, 2, 2, 4);
    BlockUsage usage = CountBlockUsage(rom, layout, 4);
    // The room must be taken out while its old bytes are still in the ROM, because the same bytes
    // decide what is subtracted. After the change, blocks 3 and 3 would be taken off instead of 1
    // and 1.
    AddRoomUsage(rom, layout, 0, -1, usage);
    rom[0] = 3;
    rom[1] = 3;
    // Adding the changed room gives uses of 1, 0, 4 and 3 for blocks 0 to 3, the same as a full
    // count.
    AddRoomUsage(rom, layout, 0, +1, usage);
    EXPECT_EQ(usage, CountBlockUsage(rom, layout, 4));
}

TEST(Rooms, FindsEveryCellOfABlockRoomByRoomRowByRow) {
    // Columns: room 0 holds 7 at (0, 1) and (1, 0); room 1 at (1, 1).
    const std::vector<std::uint8_t> rom = {0, 7, 7, 0, 0, 0, 0, 7};
    const auto places = FindBlockInRooms(rom, Layout(0, 2, 2, 2, 4, CellOrderKind::Columns), 7);
    // Each place is room, row, column. In room 0 the cell at row 1 is stored first, at byte 1, but
    // row 0 is listed first: the order follows the picture and not the bytes.
    EXPECT_EQ(places, (std::vector<RoomCellPlace>{{0, 0, 1}, {0, 1, 0}, {1, 1, 1}}));
}

struct RoomsAtCase {
    std::string name;
    RoomLayout layout;
};

class RoomsAtTest : public ::testing::TestWithParam<RoomsAtCase> {};

// The rooms covering each position are those whose cells the walk puts there.
TEST_P(RoomsAtTest, NamesTheRoomsWhoseCellsLieThere) {
    const RoomLayout& layout = GetParam().layout;
    // The range begins before the first room and ends after the last one in each layout, so
    // positions that no room covers are tested on both sides.
    for (std::int64_t position = -40; position < 120; ++position) {
        std::vector<std::int32_t> expected;
        for (std::int32_t room = 0; room < layout.Count; ++room)
            for (int row = 0; row < layout.Height; ++row)
                for (int column = 0; column < layout.Width; ++column)
                    if (RoomCellPosition(layout, room, row, column) == position &&
                        (expected.empty() || expected.back() != room))
                        expected.push_back(room);
        std::vector<std::int32_t> found;
        // The answer is one run of room numbers with both ends included, or nothing where no room
        // lies. With a constant step, the rooms covering a byte are always neighbours in number,
        // even when the step is negative.
        if (const auto range = RoomsAt(layout, position))
            for (std::int32_t room = range->first; room <= range->last; ++room)
                found.push_back(room);
        EXPECT_EQ(found, expected) << "at " << position;
    }
}

// In Backwards, room 0 covers 80 to 85 and room 1 covers 73 to 78, so 79 belongs to none. In
// BackwardsOverlapping, rooms 0, 1 and 2 start at 80, 77 and 74 with 8 cells each, so all three
// cover 80. With step 0 each covered byte belongs to all three rooms.
INSTANTIATE_TEST_SUITE_P(Rooms, RoomsAtTest,
                         ::testing::Values(RoomsAtCase{"Apart", Layout(3, 3, 2, 5, 9)},
                                           RoomsAtCase{"Overlapping", Layout(3, 3, 2, 6, 4)},
                                           RoomsAtCase{"SameBytes", Layout(10, 2, 2, 3, 0)},
                                           RoomsAtCase{"Backwards", Layout(80, 3, 2, 5, -7)},
                                           RoomsAtCase{"BackwardsOverlapping",
                                                       Layout(80, 4, 2, 5, -3)}),
                         CaseName());

struct RoomLimitCase {
    std::string name;
    std::int64_t rooms;
    int height;
    int width;
    std::string text; // "" within the limits
};

class RoomLimitTest : public ::testing::TestWithParam<RoomLimitCase> {};

TEST_P(RoomLimitTest, SharesTheBlockTablesLimits) {
    const RoomLimitCase& c = GetParam();
    // No text means the size is accepted, which the cases write as an empty string.
    EXPECT_EQ(RoomLimitText(c.rooms, c.height, c.width).value_or(""), c.text);
}

// 4096 rooms of 64 * 64 cells make exactly 16777216 and still pass. 1000 rooms of 255 * 255 make
// 65025000 and are refused for their cells. 1048577 rooms of a single cell stay far below the cell
// limit but are one above the room limit.
INSTANTIATE_TEST_SUITE_P(
    Rooms, RoomLimitTest,
    ::testing::Values(
        RoomLimitCase{"AtTheCellLimit", 4096, 64, 64, ""},
        RoomLimitCase{"OverTheCellLimit", 1000, 255, 255,
                      "NumberOfRooms is $3E8 with rooms of 255\u00D7255 cells; Quelmo handles at "
                      "most 16777216 cells."},
        RoomLimitCase{"OverTheCountLimit", 1048577, 1, 1,
                      "NumberOfRooms is $100001; Quelmo handles at most 1048576 rooms."}),
    CaseName());

} // namespace
} // namespace quelmo

namespace quelmo {
namespace {

// Rooms whose stored rows (columns) lie RoomLineStep bytes apart: the cells
// are read from each line, the bytes between lines belong to no room.
struct LineStepCase {
    std::string name;
    CellOrderKind order;
    std::vector<int> cells; // row by row
};

class RoomLineStepTest : public ::testing::TestWithParam<LineStepCase> {};

TEST_P(RoomLineStepTest, ReadsEachLineWhereItIsStored) {
    RoomKeys keys;
    keys.RoomLocation = 2;
    keys.RoomWidth = 3;
    keys.RoomHeight = 2;
    keys.NumberOfRooms = 2;
    keys.RoomCellOrder = GetParam().order;
    keys.RoomLineStep = 5;
    const RoomLayout layout = *RoomLayoutOf(keys);
    const std::vector<std::uint8_t> rom = Positions(64);
    EXPECT_EQ(ReadRoom(rom, layout, 0), GetParam().cells);
    // The next room follows the last line: lines x line step later.
    const std::int64_t lines = GetParam().order == CellOrderKind::Rows ? 2 : 3;
    // A room has as many lines as it has rows or columns, depending on the order: 2 * 5 = 10 bytes
    // for rows and 3 * 5 = 15 for columns. Room 1 therefore starts at 12 or 17.
    EXPECT_EQ(layout.Step, lines * 5);
    EXPECT_EQ(RoomCellPosition(layout, 1, 0, 0), 2 + lines * 5);

    // Only the cells count: a gap byte names no block in any room.
    const BlockUsage usage = CountBlockUsage(rom, layout, 256);
    // With 256 entries any byte value is a valid index. The highest cell read is 28, well inside
    // the 64 bytes, so no -1 can reach the index below.
    std::vector<std::uint32_t> uses(256, 0);
    for (std::int32_t room = 0; room < 2; ++room)
        for (int cell : ReadRoom(rom, layout, room))
            ++uses[std::size_t(cell)];
    EXPECT_EQ(usage.Uses, uses);
    // The first byte after the first line: rows fill 2 to 4 and leave 5, columns fill 2 and 3 and
    // leave 4. As each byte holds its own position, that number would be counted only if the gap
    // itself were read.
    const std::uint8_t gap = std::uint8_t(GetParam().order == CellOrderKind::Rows ? 5 : 4);
    EXPECT_EQ(usage.Uses[gap], 0u);
    EXPECT_EQ(FindBlockInRooms(rom, layout, gap).size(), 0u);
    EXPECT_FALSE(NextBlockInRooms(rom, layout, gap, std::nullopt));
}

INSTANTIATE_TEST_SUITE_P(Orders, RoomLineStepTest,
                         ::testing::Values(
                             // Rows of 3 at 2 and 7.
                             LineStepCase{"Rows", CellOrderKind::Rows, {2, 3, 4, 7, 8, 9}},
                             // Columns of 2 at 2, 7 and 12.
                             LineStepCase{"Columns", CellOrderKind::Columns, {2, 7, 12, 3, 8, 13}}),
                         CaseName());

// Location, width and height are enough for a layout. Row 1 begins right after the 16 cells of row
// 0, and the step is again 16 * 15.
TEST(RoomLineStep, AbsentKeepsTheRoomsPacked) {
    RoomKeys keys;
    keys.RoomLocation = 0;
    keys.RoomWidth = 16;
    keys.RoomHeight = 15;
    const RoomLayout layout = *RoomLayoutOf(keys);
    EXPECT_TRUE(layout.Packed());
    EXPECT_EQ(layout.Step, 240);
    EXPECT_EQ(RoomCellPosition(layout, 0, 1, 0), 16);
}

} // namespace
} // namespace quelmo
