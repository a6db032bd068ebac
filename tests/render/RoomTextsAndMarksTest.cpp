// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/HoverText.h"
#include "render/SheetRegion.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Pins down the texts shown for room cells, sheet blocks and found uses, the corner marks on
// unused blocks, and the CPU address printed beside a ROM position. The text cases compare whole
// strings, so a change in wording, number base or plural fails them. The mark test draws one sheet
// with and without use counts and works out where the two may differ. ROM images are zero-filled,
// and the CPU address cases write an iNES header into theirs.
QUELMO_PRINT_CASES_BY_NAME()

struct RoomHoverCase {
    const char* name;
    // The cases pair -1 with a position outside the file, and the text then gives neither number.
    int block;
    std::int64_t position;
    const char* text;
};

class RoomHoverText : public ::testing::TestWithParam<RoomHoverCase> {};

TEST_P(RoomHoverText, NamesTheCellItsBlockAndWhereItIs) {
    const RoomHoverCase& c = GetParam();
    // At 0x3000 bytes, $2FFF is the last position in the file and $3000 the first past it; the
    // cases use both.
    const RomImage rom(0x3000, 0); // no iNES header: positions alone
    // The last argument is the table's block count: block 63 is the last of 64, and block 64 gets
    // the "beyond the table's" ending.
    EXPECT_EQ(RoomCellHoverText(2, 3, 5, c.block, c.position, rom, 64).toStdString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, RoomHoverText,
    ::testing::Values(
        RoomHoverCase{"Block", 7, 0x2C3A, "Room 2, row 3, column 5: block $07 at ROM $2C3A"},
        RoomHoverCase{"LastBlock", 63, 0x2FFF, "Room 2, row 3, column 5: block $3F at ROM $2FFF"},
        RoomHoverCase{"BeyondTheTable", 64, 0x2C3A,
                      "Room 2, row 3, column 5: block $40 at ROM $2C3A, beyond the table's 64 "
                      "blocks"},
        RoomHoverCase{"PastTheEnd", -1, 0x3000, "Room 2, row 3, column 5: outside the file"},
        RoomHoverCase{"BeforeTheStart", -1, -4, "Room 2, row 3, column 5: outside the file"}),
    CaseName());

struct UsageCase {
    const char* name;
    std::uint32_t uses;
    std::uint32_t rooms;
    // Holds the leading comma too, because the test joins it straight onto the fixed start of the
    // text.
    const char* ending;
};

class SheetUsageText : public ::testing::TestWithParam<UsageCase> {};

TEST_P(SheetUsageText, EndsTheSheetHover) {
    const UsageCase& c = GetParam();
    const RomImage rom(0x3000, 0);
    EXPECT_EQ(BlockSheetHoverText(3, 0x2B63, rom, std::nullopt, BlockUsageHover{c.uses, c.rooms})
                  .toStdString(),
              std::string("Block $03: first cell at ROM $2B63") + c.ending);
}

// Uses and rooms take their plurals separately: 4 uses in 1 room reads "4 times in 1 room". Zero
// uses replaces both counts with one word.
INSTANTIATE_TEST_SUITE_P(Counts, SheetUsageText,
                         ::testing::Values(UsageCase{"Many", 37, 6, ", used 37 times in 6 rooms"},
                                           UsageCase{"Once", 1, 1, ", used 1 time in 1 room"},
                                           UsageCase{"OneRoom", 4, 1, ", used 4 times in 1 room"},
                                           UsageCase{"Unused", 0, 0, ", unused"}),
                         CaseName());

TEST(FindUsesText, SaysWhichUseOfHowMany) {
    EXPECT_EQ(BlockUseText(7, 3, 37, 2, 3, 5).toStdString(),
              "Block $07: use 3 of 37, room 2, row 3, column 5");
    // A total of 0 selects another sentence, in which only the block number appears.
    EXPECT_EQ(BlockUseText(7, 0, 0, 0, 0, 0).toStdString(), "Block $07 is used in no room");
    // The optional last argument is the level, although the text puts it before the room.
    EXPECT_EQ(BlockUseText(7, 3, 37, 2, 3, 5, 1).toStdString(),
              "Block $07: use 3 of 37, level 1, room 2, row 3, column 5");
}

// With the rooms of several levels counted, the levels are named too.
TEST(SheetUsageText, NamesTheLevelsWhenSeveralAreCounted) {
    const RomImage rom(0x3000, 0);
    EXPECT_EQ(
        BlockSheetHoverText(3, 0x2B63, rom, std::nullopt, BlockUsageHover{37, 6, 2}).toStdString(),
        "Block $03: first cell at ROM $2B63, used 37 times in 6 rooms of 2 levels");
    // A level count of 1 is still written out when it is passed; zero uses, below, drops the level
    // count as well.
    EXPECT_EQ(BlockUsageText(1, 1, 1).toStdString(), "used 1 time in 1 room of 1 level");
    EXPECT_EQ(BlockUsageText(0, 0, 2).toStdString(), "unused");
}

// Blocks no room uses carry a magenta corner under the frame; the others,
// and every block when no counts are given, are drawn as before.
TEST(UnusedMarks, CutTheTopRightCornerOfUnusedBlocksOnly) {
    Bitmap32 strip(2048, 8);
    for (int s = 0; s < 256; ++s)
        strip.FillRect(8 * s, 0, 8 * s + 8, 8, 0xFF000000u | TColor32(s) * 0x010101u);
    BlockTable blocks(4, 2, 2); // 16 x 16 pixels each: a mark of 4
    // Block b is filled with tile b + 1, so the four blocks are plain greys and a mark cannot be
    // mistaken for tile pixels.
    for (std::size_t b = 0; b < 4; ++b)
        blocks[b][0][0] = blocks[b][0][1] = blocks[b][1][0] = blocks[b][1][1] = std::uint8_t(b + 1);
    const SheetLayout layout = SheetLayoutOf(blocks, 2);
    // All four palettes share one strip, so the palette choice cannot change a pixel here.
    const PaletteStrips strips{&strip, &strip, &strip, &strip};
    const auto palettes = [](std::size_t) { return CellPalettes{}; };
    const SheetRegion whole{0, 0, 32, 32};
    // Blocks 1 and 3 are unused. Block 3 is also the framed one, so one mark is drawn bare and the
    // other under a frame.
    const std::vector<std::uint32_t> uses = {3, 0, 1, 0};
    const Bitmap32 plain = ComposeSheetRegion(blocks, strips, palettes, layout, whole, 3);
    const Bitmap32 marked = ComposeSheetRegion(blocks, strips, palettes, layout, whole, 3, uses);
    ASSERT_EQ(UnusedMarkWidth(16, 16), 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int block = (y / 16) * 2 + x / 16;
            const int bx = x % 16, by = y % 16;
            const bool frame = block == 3 && (bx == 0 || bx == 15 || by == 0 || by == 15);
            // The mark is a triangle: row 0 covers columns 12 to 15 and row 3 only column 15.
            // Where the frame crosses it, the frame's colour must win.
            const bool mark = uses[std::size_t(block)] == 0 && by < 4 && bx >= 12 + by && !frame;
            ASSERT_EQ(marked.Pixel(x, y), mark ? kUnusedMark : plain.Pixel(x, y))
                << "pixel " << x << "," << y;
        }
    }
    // A part that cuts through a mark draws just that part of it.
    const Bitmap32 part =
        ComposeSheetRegion(blocks, strips, palettes, layout, {26, 1, 4, 4}, std::nullopt, uses);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int sx = 26 + x, sy = 1 + y; // in block 1
            // The part starts at column 10 of block 1. On sheet row 1 the mark starts at x = 29,
            // the part's last column; on row 2 it starts at 30, outside. Only part pixel (3, 0) is
            // therefore marked.
            EXPECT_EQ(part.Pixel(x, y) == kUnusedMark, sy < 4 && sx - 16 >= 12 + sy)
                << "part pixel " << x << "," << y;
        }
    }
}

} // namespace
} // namespace quelmo::testing

namespace quelmo::testing {
namespace {

// The CPU address follows the PRG offset where one address shows the byte.
struct CpuHoverCase {
    std::string name;
    int prgBanks; // of 16 KiB
    int mapper;
    std::int64_t position;
    std::string text;
};

class CpuHoverText : public ::testing::TestWithParam<CpuHoverCase> {};

TEST_P(CpuHoverText, GivesTheCpuAddressBesideThePrgOffset) {
    const CpuHoverCase& c = GetParam();
    RomImage rom(std::size_t(16 + c.prgBanks * 16384 + 8192), 0);
    // The array also holds a terminating zero, so exactly four bytes are copied.
    const char header[] = "NES\x1A";
    std::copy(header, header + 4, rom.begin());
    rom[4] = std::uint8_t(c.prgBanks);
    rom[5] = 1;
    // Only the mapper's low four bits are written and byte 7 stays 0, so a case can use mappers 0
    // to 15. The low bits of byte 6 stay clear: no trainer, and PRG starts at 16.
    rom[6] = std::uint8_t((c.mapper & 0x0F) << 4);
    EXPECT_EQ(RomPositionText(c.position, rom).toStdString(), c.text);
}

// Positions count the 16 header bytes. Mmc1Switchable is 3 * 0x4000 + 0x2B46 = $EB46 into PRG, so
// it shows as bank 3 at $8000 + $2B46 = $AB46. The last bank is fixed at $C000 and needs no bank
// number.
INSTANTIATE_TEST_SUITE_P(
    Mappers, CpuHoverText,
    ::testing::Values(CpuHoverCase{"Nrom128", 1, 0, 0x2B56, "ROM $2B56 (PRG $2B46, CPU $AB46)"},
                      CpuHoverCase{"Nrom256", 2, 0, 0x6B56, "ROM $6B56 (PRG $6B46, CPU $EB46)"},
                      CpuHoverCase{"Mmc1Switchable", 8, 1, 16 + 3 * 0x4000 + 0x2B46,
                                   "ROM $EB56 (PRG $EB46, CPU 3:$AB46)"},
                      CpuHoverCase{"Mmc1FixedLast", 8, 1, 16 + 7 * 0x4000 + 0x10,
                                   "ROM $1C020 (PRG $1C010, CPU $C010)"},
                      // $8000 and $A000 both switch: no one address.
                      CpuHoverCase{"Mmc3TwoWindows", 8, 4, 0x20, "ROM $0020 (PRG $0010)"},
                      CpuHoverCase{"UnknownMapper", 8, 5, 0x20, "ROM $0020 (PRG $0010)"},
                      CpuHoverCase{"Chr", 1, 0, 16 + 16384 + 0x10, "ROM $4020 (CHR $0010)"}),
    CaseName());

} // namespace
} // namespace quelmo::testing
