// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>

#include "definitions/Definition.h"
#include "rom/BlockTable.h"
#include "rom/INesHeader.h"
#include "support/CaseName.h"
#include "support/ReadDefinition.h"

namespace quelmo::testing {
namespace {

// Checks the arithmetic that ties table cells and iNES areas to file positions. Cell positions are
// tested against the table loader: a byte is marked at the computed position, the table is loaded,
// and the mark must turn up in that cell. Header tests build the 16 bytes by hand, read them, and
// compare the sizes, the mapper and the area in which a position falls. They need no PRG or CHR
// data, since all of this follows from the header.
QUELMO_PRINT_CASES_BY_NAME()

struct LayoutCase {
    const char* name;
    const char* definition;
};

class CellPositionTest : public ::testing::TestWithParam<LayoutCase> {};

// Every cell's position is where the block walk reads it from: marking that
// one byte shows up in that cell.
TEST_P(CellPositionTest, AgreesWithTheWalkForEveryCell) {
    const TSADataFileStr def = ReadDefinition(GetParam().definition);
    // A definition with levels is tested at level 1, whose values stand in its own section; the
    // others use level 0.
    const std::int32_t level = def.NumberOfLevels > 0 ? 1 : 0;
    const std::int32_t blocks = CurrentBlockCount(def, level);
    // Without any blocks the loops below would check nothing and the test would pass.
    ASSERT_GT(blocks, 0);
    for (std::int32_t b = 0; b < blocks; ++b) {
        for (int r = 0; r < def.TSADataHeight; ++r) {
            for (int c = 0; c < def.TSADataWidth; ++c) {
                const auto pos = CellPosition(def, level, b, r, c);
                ASSERT_TRUE(pos.has_value());
                // The position indexes the 256-byte image below, so it must be proved in range
                // first. A new layout case has to fit in those 256 bytes.
                ASSERT_GE(*pos, 0);
                ASSERT_LT(*pos, 256);
                // A fresh zeroed image for each cell, so 0xAA can only come from the one byte
                // marked.
                RomImage rom(256, 0);
                rom[std::size_t(*pos)] = 0xAA;
                BlockTable table;
                LoadTSABlocks(def, level, rom, table);
                EXPECT_EQ(table[std::size_t(b)][r][c], 0xAA)
                    << "block " << b << " row " << r << " column " << c;
            }
        }
    }
    // One past the last block, one past the last row and a negative block must give no position,
    // not one worked out beyond the table.
    EXPECT_FALSE(CellPosition(def, level, blocks, 0, 0).has_value());
    EXPECT_FALSE(CellPosition(def, level, 0, def.TSADataHeight, 0).has_value());
    EXPECT_FALSE(CellPosition(def, level, -1, 0, 0).has_value());
}

// In PerCornerArrays four steps of 8 less 31 move on by 1, so each block starts one byte after the
// one before and its cells lie 8 bytes apart. The Manual blocks are deliberately out of order, at
// 40, 16 and 7, so no position follows from the block before it.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CellPositionTest,
    ::testing::Values(
        LayoutCase{"Interleaved", "[General]\nTSADataHeight=2\nTSADataWidth=2\n"
                                  "TSADataLocation=10\nNumberOfBlocksToLoad=5\n"},
        LayoutCase{"BeforeStepAndAfter", "[General]\nTSADataHeight=2\nTSADataWidth=3\n"
                                         "SkipBytesBeforeTSA=2\nSkipBytesBetweenEachTSAByte=3\n"
                                         "SkipBytesAfterTSA=1\nTSADataLocation=4\n"
                                         "NumberOfBlocksToLoad=4\n"},
        LayoutCase{"PerCornerArrays", "[General]\nTSADataHeight=2\nTSADataWidth=2\n"
                                      "SkipBytesBetweenEachTSAByte=8\nSkipBytesAfterTSA=-31\n"
                                      "TSADataLocation=20\nNumberOfBlocksToLoad=8\n"},
        LayoutCase{"ColumnsWithSkips", "[General]\nTSADataHeight=3\nTSADataWidth=2\n"
                                       "CellOrder=Columns\nSkipBytesBeforeTSA=1\n"
                                       "SkipBytesBetweenEachTSAByte=2\nSkipBytesAfterTSA=-3\n"
                                       "TSADataLocation=8\nNumberOfBlocksToLoad=5\n"},
        LayoutCase{"Manual", "[General]\nTSADataHeight=1\nTSADataWidth=2\n"
                             "ManuallySpecifyBlockLocations=1\nNumberOfBlocksToLoad=3\n"
                             "ManualBlock0=40\nManualBlock1=$10\nManualBlock2=7\n"},
        LayoutCase{"Level", "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=2\n"
                            "[Level1]\nTSADataLocation=30\nNumberOfBlocksToLoad=6\n"}),
    CaseName());

TEST(CellPositionTest, NoTableNoPosition) {
    // Even block 0, row 0, column 0 has no position with this level count.
    const TSADataFileStr def = ReadDefinition("[General]\nNumberOfLevels=-1\n");
    EXPECT_FALSE(CellPosition(def, 0, 0, 0, 0).has_value());
}

struct HeaderCase {
    const char* name;
    // Header byte 6; the value 4 sets the bit for a 512-byte trainer between header and PRG.
    std::uint8_t flags6;
    std::int64_t position;
    // Area and offset within it, or no value for a position in neither PRG nor CHR.
    std::optional<std::pair<INesOffset::Area, std::int64_t>> expected;
};

class INesHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

// Two 16 KiB PRG banks and one 8 KiB CHR bank, with or without a trainer.
TEST_P(INesHeaderTest, LocatesPositionsInPrgAndChr) {
    const HeaderCase& c = GetParam();
    RomImage rom = {'N', 'E', 'S', 0x1A, 2, 1, c.flags6, 0x30};
    rom.resize(16);
    const auto header = ReadINesHeader(rom);
    ASSERT_TRUE(header.has_value());
    const auto where = LocateInINes(*header, c.position);
    // Stops the test when only one side has a value, so the block below can read both.
    ASSERT_EQ(where.has_value(), c.expected.has_value());
    if (where) {
        EXPECT_EQ(where->area, c.expected->first);
        EXPECT_EQ(where->offset, c.expected->second);
    }
}

// PRG is 2 * 0x4000 = 0x8000 bytes from position 16, and CHR follows with 0x2000, so 16 + 0xA000
// is the first position past both. A trainer moves the start of PRG to 16 + 512, and its own bytes
// belong to neither area.
INSTANTIATE_TEST_SUITE_P(
    Positions, INesHeaderTest,
    ::testing::Values(
        HeaderCase{"InTheHeader", 0, 15, std::nullopt},
        HeaderCase{"FirstPrgByte", 0, 16, std::pair{INesOffset::Area::Prg, 0}},
        HeaderCase{"LastPrgByte", 0, 16 + 0x7FFF, std::pair{INesOffset::Area::Prg, 0x7FFF}},
        HeaderCase{"FirstChrByte", 0, 16 + 0x8000, std::pair{INesOffset::Area::Chr, 0}},
        HeaderCase{"LastChrByte", 0, 16 + 0x9FFF, std::pair{INesOffset::Area::Chr, 0x1FFF}},
        HeaderCase{"PastChr", 0, 16 + 0xA000, std::nullopt},
        HeaderCase{"TrainerIsNotPrg", 4, 16 + 511, std::nullopt},
        HeaderCase{"PrgAfterTrainer", 4, 16 + 512, std::pair{INesOffset::Area::Prg, 0}}),
    CaseName());

struct SizeCase {
    const char* name;
    std::uint8_t prg, chr, flags7, sizeMsb; // header bytes 4, 5, 7 and 9
    std::int64_t prgBytes, chrBytes;
};

class INesSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Byte 9 widens the sizes only in a NES 2.0 header (byte 7 bits 3-2 = 2),
// where an MSB nibble of $F makes the size byte an exponent and a multiplier.
TEST_P(INesSizeTest, ReadsPrgAndChrSizes) {
    const SizeCase& c = GetParam();
    // Byte 6 is 0, so there is no trainer and PRG starts at 16, as the sums below expect.
    RomImage rom = {'N', 'E', 'S', 0x1A, c.prg, c.chr, 0, c.flags7, 0, c.sizeMsb};
    rom.resize(16);
    const auto header = ReadINesHeader(rom);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->prgBytes, c.prgBytes);
    EXPECT_EQ(header->chrBytes, c.chrBytes);
    EXPECT_EQ(header->chrStart, 16 + c.prgBytes);
    // The capped sizes go through this sum too, so the limit must leave room for two areas and the
    // header in 64 bits.
    EXPECT_EQ(header->ImpliedFileSize(), 16 + c.prgBytes + c.chrBytes);
    // The first CHR position can be looked up only if CHR holds a byte.
    if (c.prgBytes > 0 && c.chrBytes > 0) {
        const auto firstChr = LocateInINes(*header, 16 + c.prgBytes);
        ASSERT_TRUE(firstChr.has_value());
        EXPECT_EQ(firstChr->area, INesOffset::Area::Chr);
        EXPECT_EQ(firstChr->offset, 0);
    }
}

// Byte 9 holds the high bits of PRG in its low nibble and of CHR in its high one: $21 with sizes 2
// and 1 gives $102 and $201 banks. Flags $04 have bits 3-2 = 1, so byte 9 is ignored there. In
// Nes2ExponentBoth, $03 is 2^0 * 7 = 7 bytes and $07 is 2^1 * 7 = 14.
INSTANTIATE_TEST_SUITE_P(
    Headers, INesSizeTest,
    ::testing::Values(SizeCase{"INes", 2, 1, 0x00, 0x00, 0x8000, 0x2000},
                      SizeCase{"INesIgnoresByte9", 2, 1, 0x00, 0x21, 0x8000, 0x2000},
                      SizeCase{"ArchaicIgnoresByte9", 2, 1, 0x04, 0x21, 0x8000, 0x2000},
                      SizeCase{"Nes2WithoutMsb", 2, 1, 0x08, 0x00, 0x8000, 0x2000},
                      SizeCase{"Nes2Msb", 2, 1, 0x08, 0x21, 0x102 * 0x4000, 0x201 * 0x2000},
                      SizeCase{"Nes2MsbAndMapperBits", 0, 0, 0xF8, 0x10, 0, 0x100 * 0x2000},
                      // $29 = exponent 10, multiplier 2 * 1 + 1; $34 = 2^13 * 1.
                      SizeCase{"Nes2ExponentPrg", 0x29, 1, 0x08, 0x0F, 3 * 1024, 0x2000},
                      SizeCase{"Nes2ExponentChr", 2, 0x34, 0x08, 0xF0, 0x8000, 8192},
                      SizeCase{"Nes2ExponentBoth", 0x03, 0x07, 0x08, 0xFF, 7, 14},
                      // 2^63 * 7 is no file size; such sizes stop at kMaxINesAreaBytes.
                      SizeCase{"Nes2ExponentBeyondAnyFile", 0xFF, 0xFF, 0x08, 0xFF,
                               kMaxINesAreaBytes, kMaxINesAreaBytes}),
    CaseName());

TEST(INesHeaderTest, FieldsAndImages) {
    // Byte 6 is $14: the mapper's low nibble 1 and the trainer bit. Byte 7 gives the high nibble
    // 3, which makes mapper $31.
    RomImage rom = {'N', 'E', 'S', 0x1A, 2, 1, 0x14, 0x30};
    rom.resize(16);
    const auto header = ReadINesHeader(rom);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->mapper, 0x31);
    EXPECT_TRUE(header->trainer);
    EXPECT_EQ(header->ImpliedFileSize(), 16 + 512 + 0x8000 + 0x2000);
    // One wrong byte in the four-byte signature means there is no header.
    rom[3] = 0x1B;
    EXPECT_FALSE(ReadINesHeader(rom).has_value());
    EXPECT_FALSE(ReadINesHeader(RomImage{'N', 'E', 'S', 0x1A}).has_value()) << "too short";
}

struct SignatureCase {
    const char* name;
    const char* bytes7To15;
    int mapper;
};

class INesSignatureTest : public ::testing::TestWithParam<SignatureCase> {};

// "DiskDude!" over bytes 7-15 leaves byte 7 out; anything else there is read.
TEST_P(INesSignatureTest, ByteSevenIsReadUnlessItIsTheSignature) {
    const SignatureCase& c = GetParam();
    // The $10 gives the mapper a low nibble of 1, which is all that remains when byte 7 is left
    // out.
    RomImage rom = {'N', 'E', 'S', 0x1A, 2, 1, 0x10};
    rom.resize(16);
    // Nine characters fill bytes 7 to 15; the terminating zero is not copied.
    for (std::size_t i = 0; i < 9; ++i)
        rom[7 + i] = std::uint8_t(c.bytes7To15[i]);
    const auto header = ReadINesHeader(rom);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->mapper, c.mapper);
    // 'D' is $44, whose bits 3-2 are 1 and not 2. The header is therefore not NES 2.0, and the
    // letter in byte 9 must not widen the sizes.
    EXPECT_EQ(header->ImpliedFileSize(), 16 + 0x8000 + 0x2000);
}

// The two texts differ only in byte 15. With the '?' byte 7 counts, and the high nibble of 'D'
// makes the mapper $41.
INSTANTIATE_TEST_SUITE_P(Headers, INesSignatureTest,
                         ::testing::Values(SignatureCase{"DiskDude", "DiskDude!", 1},
                                           SignatureCase{"OtherText", "DiskDude?", 0x41}),
                         CaseName());

} // namespace
} // namespace quelmo::testing
