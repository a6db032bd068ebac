// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "nes/NesPalette.h"
#include "render/BlockImage.h"
#include "render/BlockSheet.h"
#include "render/HoverText.h"
#include "rom/Attributes.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Checks how a game's background palettes colour blocks, from attribute byte to drawn pixel, and
// how hover texts report them. The drawing tests build palette strips from a 64-byte ROM and look
// up the drawn pixels in the NES colour table. Their expected colours follow from kPalettes and
// SmallRom's tile row, so these and the case tables have to change together. WithCellPalette is
// checked on bare bytes, and the hover tests run on a zero-filled ROM whose length decides what is
// outside the file.
QUELMO_PRINT_CASES_BY_NAME()

// A small image: tile 0 at 0, whose top row has pixel values 0 1 2 3 0 1 2 3;
// the game's 16 colours at $10; attribute bytes from $20, one per block.
constexpr std::int32_t kColours = 0x10;
constexpr std::int32_t kAttributes = 0x20;
// Palette 0's colour 0 is the backdrop; the other colour-0 bytes ($30, $3F,
// $05) colour no pixel. $7A is drawn as $3A.
constexpr std::uint8_t kPalettes[16] = {0x0F, 0x01, 0x02, 0x03, 0x30, 0x11, 0x12, 0x13,
                                        0x3F, 0x21, 0x22, 0x23, 0x05, 0x31, 0x32, 0x7A};

RomImage SmallRom(std::uint8_t attribute) {
    RomImage rom(0x40, 0);
    // A pixel's value is its bit in plane 0 plus twice its bit in plane 1, leftmost pixel in bit
    // 7: pixel 2 has 0 and 1, giving 2. Rows 1 to 7 stay zero, so the tests look at a cell's top
    // row.
    rom[0] = 0x55; // plane 0 of row 0: 0101 0101
    rom[8] = 0x33; // plane 1 of row 0: 0011 0011
    for (int i = 0; i < 16; ++i)
        rom[std::size_t(kColours + i)] = kPalettes[i];
    rom[kAttributes] = attribute;
    return rom;
}

TSADataFileStr Definition(AttributeFormatKind format) {
    TSADataFileStr def;
    def.TSADataHeight = 2;
    def.TSADataWidth = 2;
    def.NumberOfBlocksToLoad = 1;
    SizeList(def.PatternTableLocations, 1);
    SizeList(def.PatternTableTileCounts, 1);
    def.PatternTableLocations.Set(0, 0);
    def.PatternTableTileCounts.Set(0, 255);
    def.GamePalettes.BackgroundPaletteLocation = kColours;
    def.GamePalettes.AttributeLocation = kAttributes;
    def.GamePalettes.AttributeFormat = format;
    return def;
}

// The block as the view draws it: block 0, its cells all tile 0.
Bitmap32 Draw(const TSADataFileStr& def, const RomImage& rom, int rows, int columns) {
    NESPaletteTable nes{};
    BuildNESPalette(nes);
    const GameStrips strips = BuildGameStrips(def, 0, rom, nes);
    // The table's size comes from the caller, not from def, which stays 2 x 2 even for the 4 x 4
    // test.
    const BlockTable table(1, rows, columns);
    // With no plain strip to fall back on, the colours can come only from the game's palettes.
    return ComposeBlock(table[0], StripsFor(strips, nullptr), BlockCellPalettes(def, 0, rom, 0));
}

struct PaletteCase {
    std::string name;
    std::uint8_t attribute;
    // The colour numbers of pixel values 0..3.
    std::array<std::uint8_t, 4> colours;
};

class GamePaletteBlockTest : public ::testing::TestWithParam<PaletteCase> {};

// Looks at the cells on the block's diagonal, (0, 0) and (1, 1), since one palette must colour the
// whole block. The tile row repeats after four pixels, hence x % 4.
TEST_P(GamePaletteBlockTest, EachPixelValueShowsItsPalettesColour) {
    const PaletteCase& c = GetParam();
    const Bitmap32 image =
        Draw(Definition(AttributeFormatKind::Palette), SmallRom(c.attribute), 2, 2);
    NESPaletteTable nes{};
    BuildNESPalette(nes);
    for (int cell = 0; cell < 2; ++cell)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(image.Pixel(8 * cell + x, 8 * cell), nes[c.colours[std::size_t(x % 4)]])
                << "cell " << cell << ", pixel " << x;
}

// The low two bits of the attribute choose the palette: 0xFE ends in 10, so palette 2, bytes 8 to
// 11 of kPalettes.
INSTANTIATE_TEST_SUITE_P(
    GamePalettes, GamePaletteBlockTest,
    ::testing::Values(PaletteCase{"Palette0", 0x00, {0x0F, 0x01, 0x02, 0x03}},
                      PaletteCase{"Palette1", 0x01, {0x0F, 0x11, 0x12, 0x13}},
                      PaletteCase{"Palette2KeepsUpperBitsOutOfIt", 0xFE, {0x0F, 0x21, 0x22, 0x23}},
                      PaletteCase{"Palette3DrawsLowSixBits", 0x03, {0x0F, 0x31, 0x32, 0x3A}}),
    CaseName());

TEST(GamePalettes, QuartersOfAFourByFourBlock) {
    // Quarters: top left 0, top right 1, bottom left 2, bottom right 3.
    const Bitmap32 image =
        Draw(Definition(AttributeFormatKind::Quadrants), SmallRom(0b11'10'01'00), 4, 4);
    NESPaletteTable nes{};
    BuildNESPalette(nes);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Quarters are two cells a side: row 2, column 1 gives 2 * 1 + 0 = 2, bottom left.
            const int palette = 2 * (r / 2) + c / 2;
            // Pixel 1 of the tile row has value 1, so it takes the palette's second byte: for
            // palette 2, kPalettes[9], which is 0x21.
            EXPECT_EQ(image.Pixel(8 * c + 1, 8 * r), nes[kPalettes[4 * palette + 1] & 0x3F])
                << r << "," << c;
            EXPECT_EQ(image.Pixel(8 * c, 8 * r), nes[0x0F]) << "backdrop at " << r << "," << c;
        }
}

TEST(GamePalettes, WithoutColoursTheOneStripColoursEveryCell) {
    TSADataFileStr def = Definition(AttributeFormatKind::Palette);
    def.GamePalettes.BackgroundPaletteLocation.reset();
    const Bitmap32 plain(2048, 8);
    NESPaletteTable nes{};
    const GameStrips strips = BuildGameStrips(def, 0, SmallRom(3), nes);
    // Only addresses are compared and no pixel is read, so the colour table above may stay zero.
    EXPECT_EQ(StripsFor(strips, &plain), (PaletteStrips{&plain, &plain, &plain, &plain}));
}

struct QuarterCase {
    std::string name;
    AttributeFormatKind format;
    int row;
    int column;
    std::uint8_t before;
    int palette;
    std::uint8_t after;
};

class WithCellPaletteTest : public ::testing::TestWithParam<QuarterCase> {};

// Writes a palette into an attribute byte and reads it back, so writer and reader must pick the
// same two bits.
TEST_P(WithCellPaletteTest, ChangesOnlyItsPair) {
    const QuarterCase& c = GetParam();
    const std::uint8_t after = WithCellPalette(c.format, c.before, c.row, c.column, c.palette);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(CellPalette(c.format, after, c.row, c.column), c.palette);
}

// In the quadrant format the quarter gives the shift: 0 top left, 2 top right, 4 bottom left, 6
// bottom right. Palette 3 at top right is 3 << 2 = 0x0C. Row 6, column 5 reduces to row 2, column
// 1, bottom left, so 3 << 4 = 0x30.
INSTANTIATE_TEST_SUITE_P(
    Attributes, WithCellPaletteTest,
    ::testing::Values(
        QuarterCase{"PaletteKeepsBits7To2", AttributeFormatKind::Palette, 3, 3, 0xFC, 2, 0xFE},
        QuarterCase{"PaletteClearsToZero", AttributeFormatKind::Palette, 0, 0, 0x83, 0, 0x80},
        QuarterCase{"TopLeft", AttributeFormatKind::Quadrants, 1, 1, 0xFF, 0, 0xFC},
        QuarterCase{"TopRight", AttributeFormatKind::Quadrants, 0, 2, 0x00, 3, 0x0C},
        QuarterCase{"BottomLeft", AttributeFormatKind::Quadrants, 3, 0, 0x00, 2, 0x20},
        QuarterCase{"BottomRight", AttributeFormatKind::Quadrants, 2, 3, 0x00, 1, 0x40},
        QuarterCase{"RowsAndColumnsModuloFour", AttributeFormatKind::Quadrants, 6, 5, 0x00, 3,
                    0x30}),
    CaseName());

TEST(GamePalettes, SheetDrawsEachBlockInItsOwnPalettes) {
    TSADataFileStr def = Definition(AttributeFormatKind::Palette);
    def.NumberOfBlocksToLoad = 2;
    RomImage rom = SmallRom(1);
    rom[kAttributes + 1] = 2;
    NESPaletteTable nes{};
    BuildNESPalette(nes);
    const GameStrips strips = BuildGameStrips(def, 0, rom, nes);
    const BlockTable table(2, 2, 2);
    const Bitmap32 sheet = ComposeBlockSheet(
        table, StripsFor(strips, nullptr),
        [&](std::size_t b) { return BlockCellPalettes(def, 0, rom, std::int64_t(b)); }, 2);
    // Both coloured pixels have value 1: block 0 takes it from palette 1, and block 1, which
    // starts 16 pixels to the right, from palette 2.
    EXPECT_EQ(sheet.Pixel(1, 0), nes[0x11]);
    EXPECT_EQ(sheet.Pixel(16 + 1, 0), nes[0x21]);
    EXPECT_EQ(sheet.Pixel(16, 0), nes[0x0F]);
}

} // namespace
} // namespace quelmo::testing

namespace quelmo::testing {
namespace {

TEST(GamePalettes, HoverNamesTheCellsPaletteAndItsAttributeByte) {
    // The file ends at $2FFF, so $2B65 can be named while $4000 cannot.
    const RomImage rom(0x3000, 0);
    EXPECT_EQ(
        BlockCellHoverText(3, 1, 1, 0x16, 0x2B63, rom, CellPaletteHover{2, 0x2B65}).toStdString(),
        "Block $03, row 1, column 1: tile $16 at ROM $2B63, palette 2 (attribute at ROM "
        "$2B65)");
    EXPECT_EQ(
        BlockCellHoverText(3, 0, 0, 0x16, 0x2B63, rom, CellPaletteHover{0, 0x4000}).toStdString(),
        "Block $03, row 0, column 0: tile $16 at ROM $2B63, palette 0 (attribute outside "
        "the file)");
    EXPECT_EQ(BlockCellHoverText(3, 0, 0, 0x16, 0x2B63, rom).toStdString(),
              "Block $03, row 0, column 0: tile $16 at ROM $2B63")
        << "without game palettes, as before";
}

TEST(GamePalettes, SheetHoverNamesTheBlocksPaletteAndAttributeByte) {
    const RomImage rom(0x3000, 0);
    // The ROM holds 0 at $2B65, so the $06 in the text comes from the value handed in, not from a
    // read.
    EXPECT_EQ(BlockSheetHoverText(3, 0x2B63, rom, SheetPaletteHover{2, 0x06, 0x2B65}).toStdString(),
              "Block $03, palette 2 (attribute $06 at ROM $2B65): first cell at ROM $2B63");
    EXPECT_EQ(BlockSheetHoverText(3, 0x2B63, rom, SheetPaletteHover{0, 0, 0x4000}).toStdString(),
              "Block $03, palette 0 (attribute outside the file): first cell at ROM $2B63");
    EXPECT_EQ(BlockSheetHoverText(3, 0x2B63, rom).toStdString(),
              "Block $03: first cell at ROM $2B63")
        << "without attributes, as before";
}

} // namespace
} // namespace quelmo::testing
