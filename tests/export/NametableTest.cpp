// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>

#include "definitions/Error.h"
#include "export/Nametable.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

// `count` blocks whose cells count up from 0, block after block.
BlockTable Counting(std::size_t count, int rows, int columns) {
    BlockTable blocks(count, rows, columns);
    // Wraps after 255, so with cells of 2 x 2 the values repeat every 64 blocks: block 64 starts
    // at 0 again.
    std::uint8_t next = 0;
    for (std::uint8_t& cell : blocks.Cells())
        cell = next++;
    return blocks;
}

// Goes through unsigned char, as a plain char of $80 or more may be negative and would not equal
// the expected number. at() throws on an index past the end.
std::uint8_t At(const std::string& nametable, std::size_t index) {
    return static_cast<unsigned char>(nametable.at(index));
}

// For 2 x 2 blocks, with row = block / 16 and column = block % 16, firstTile is 64 * row + 2 *
// column. The attribute byte is 960 + 8 * (row / 2) + column / 2, and the shift is 4 * (row % 2) +
// 2 * (column % 2).
struct PlaceCase {
    const char* name;
    std::size_t block;
    std::size_t firstTile; // index of the block's top-left tile
    std::size_t attribute; // index of its attribute byte in the file
    int shift;             // of its quarter's pair of bits
};

class BlockPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

// Block k of 2 x 2 lies at place k, 16 to a row; its palette lands in the
// quarter of the attribute byte that covers it.
TEST_P(BlockPlaceTest, PutsCellsAndPaletteWhereThePpuReadsThem) {
    const PlaceCase& c = GetParam();
    // 64 blocks of 4 cells use each byte value once, so a tile from a wrong block cannot pass for
    // the right one.
    const BlockTable blocks = Counting(64, 2, 2);
    // $FC is palette 0 with the six other bits set. If those bits leaked into the nametable, the
    // neighbouring quarters would not be zero.
    BlockAttributes attributes{AttributeFormatKind::Palette, std::vector<std::uint8_t>(64, 0xFC)};
    attributes.bytes[c.block] = 0xFE; // palette 2; bits 7-2 are not the palette's
    const std::string nametable = BlocksNametable(blocks, &attributes);
    ASSERT_EQ(nametable.size(), kNametableBytes);
    const std::uint8_t first = std::uint8_t(4 * c.block);
    EXPECT_EQ(At(nametable, c.firstTile), first);
    EXPECT_EQ(At(nametable, c.firstTile + 1), first + 1);
    // A nametable row is 32 tiles, so the block's second row of cells lies 32 further on.
    EXPECT_EQ(At(nametable, c.firstTile + 32), first + 2);
    EXPECT_EQ(At(nametable, c.firstTile + 33), first + 3);
    // Compares the whole byte: the other three quarters must be 0, as their blocks have palette 0.
    EXPECT_EQ(At(nametable, c.attribute), 2 << c.shift);
}

// Block 33 is row 2, column 1: first tile 64 * 2 + 2 = 130, attribute byte 960 + 8 = 968, shift 2.
// Blocks 0, 1, 16 and 17 share byte 960 and take its four pairs of bits in turn.
INSTANTIATE_TEST_SUITE_P(Places, BlockPlaceTest,
                         ::testing::Values(PlaceCase{"TopLeft", 0, 0, 960, 0},
                                           PlaceCase{"TopRight", 1, 2, 960, 2},
                                           PlaceCase{"BottomLeft", 16, 64, 960, 4},
                                           PlaceCase{"BottomRight", 17, 66, 960, 6},
                                           PlaceCase{"NextByte", 2, 4, 961, 0},
                                           PlaceCase{"EndOfTheFirstRow", 15, 30, 967, 2},
                                           PlaceCase{"NextRowOfBytes", 33, 130, 968, 2}),
                         CaseName());

// A block of 4 x 4 with a palette to each quarter is one attribute byte, as is.
TEST(NametableTest, QuadrantsOfABlockOfFourByFourAreItsAttributeByte) {
    const BlockTable blocks = Counting(9, 4, 4);
    BlockAttributes attributes{AttributeFormatKind::Quadrants, std::vector<std::uint8_t>(9, 0)};
    // In bits this is 11 10 01 00; the lowest pair belongs to the top-left quarter and the highest
    // to the bottom-right one.
    attributes.bytes[8] = 0xE4; // palettes 0, 1, 2, 3
    const std::string nametable = BlocksNametable(blocks, &attributes);
    // Eight blocks to a row: block 8 starts the second, at tile row 4.
    EXPECT_EQ(At(nametable, 4 * 32), 8 * 16);
    EXPECT_EQ(At(nametable, 960 + 8), 0xE4);

    // Starts from zeros, so everything compared below has to come out of the nametable.
    BlockTable back(9, 4, 4);
    BlockAttributes read{AttributeFormatKind::Quadrants, std::vector<std::uint8_t>(9, 0)};
    // The count is that of the blocks read, here the whole table, and not the number of places on
    // the screen.
    EXPECT_EQ(ReadNametableBlocks(nametable, back, &read), 9u);
    EXPECT_EQ(back, blocks);
    EXPECT_EQ(read.bytes, attributes.bytes);
}

// Reading sets the palette's bits alone, so a round trip changes no bit.
TEST(NametableTest, ReadingBackKeepsTheBitsThatAreNotPalettes) {
    const BlockTable blocks = Counting(20, 2, 2);
    BlockAttributes attributes{AttributeFormatKind::Palette, {}};
    // The multiples of 37 fill the upper six bits as well as the palette's two: block 17 gets 629
    // - 512 = 117, or $75.
    for (std::uint8_t b = 0; b < 20; ++b)
        attributes.bytes.push_back(std::uint8_t(b * 37));
    std::string nametable = BlocksNametable(blocks, &attributes);
    // Byte 960 covers four blocks, two to a row, so this one write changes the palettes of blocks
    // 0, 1, 16 and 17.
    nametable[960] = char(0x03); // block 0 to palette 3, blocks 1, 16 and 17 to 0

    BlockTable back(20, 2, 2);
    // Starts as a copy, since the bits that are not palettes are absent from the nametable and can
    // only be kept from here.
    BlockAttributes read = attributes;
    ReadNametableBlocks(nametable, back, &read);
    EXPECT_EQ(back, blocks);
    std::vector<std::uint8_t> expected = attributes.bytes;
    expected[0] = 0x03;
    // Palette 0 clears the two low bits and leaves the rest: block 1 goes from $25 to $24.
    expected[1] &= 0xFC;
    expected[16] &= 0xFC;
    expected[17] &= 0xFC;
    EXPECT_EQ(read.bytes, expected);
}

TEST(NametableTest, TilesAloneLeaveThePalettes) {
    // 960 bytes hold the tiles without the 64 attribute bytes. The attributes are passed all the
    // same and must stay untouched.
    std::string nametable(kNametableTileBytes, '\x07');
    BlockTable blocks(3, 2, 2);
    BlockAttributes attributes{AttributeFormatKind::Palette, {1, 2, 3}};
    EXPECT_EQ(ReadNametableBlocks(nametable, blocks, &attributes), 3u);
    for (std::uint8_t cell : blocks.Cells())
        EXPECT_EQ(cell, 7);
    EXPECT_EQ(attributes.bytes, (std::vector<std::uint8_t>{1, 2, 3}));
}

// 256 blocks of 2 x 2 are more than the 240 places: the rest stay as they are.
TEST(NametableTest, BlocksBeyondThePlacesAreNeitherWrittenNorRead) {
    const BlockTable blocks = Counting(256, 2, 2);
    const std::string nametable = BlocksNametable(blocks, nullptr);
    // The bottom-right tile of the screen is the last cell of block 239: 4 * 239 + 3 = 959, which
    // the cast wraps to $BF as Counting does.
    EXPECT_EQ(At(nametable, 29 * 32 + 31), std::uint8_t(4 * 239 + 3));

    BlockTable back(256, 2, 2);
    // A mark that a read past the 240 places would overwrite.
    back[255][0][0] = 0x55;
    EXPECT_EQ(ReadNametableBlocks(nametable, back, nullptr), 240u);
    EXPECT_EQ(back[239][1][1], blocks[239][1][1]);
    // Still the zero of a new table; block 240 starts with 960 % 256 = 192 in the source, so a
    // read would show.
    EXPECT_EQ(back[240][0][0], 0);
    EXPECT_EQ(back[255][0][0], 0x55);
}

// Height comes before width, as CheckNametableShape takes them, while the message names the width
// first.
struct ShapeCase {
    const char* name;
    int height;
    int width;
    bool fits;
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, FitsWhenItCoversWholeQuartersOnTheScreen) {
    const ShapeCase& c = GetParam();
    if (c.fits) {
        EXPECT_NO_THROW(CheckNametableShape(c.height, c.width));
        return;
    }
    try {
        CheckNametableShape(c.height, c.width);
        // Reached when nothing was thrown. An exception of another type is not caught here and
        // fails the test too.
        ADD_FAILURE() << "accepted";
    } catch (const QuelmoError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Blocks of " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                      " tiles do not fit a nametable: its palettes are given to 2 x 2 tiles, so "
                      "a block must be an even number of tiles wide (up to 32) and high (up to "
                      "30), such as 2 x 2 or 4 x 4.");
    }
}

// 32 high and 34 wide are even, so they fail on the limits of 30 and 32 alone; the shapes with a
// side of 1 or 3 fail on evenness.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(ShapeCase{"TwoByTwo", 2, 2, true}, ShapeCase{"FourByFour", 4, 4, true},
                      ShapeCase{"TwoHighFourWide", 2, 4, true},
                      ShapeCase{"WholeScreen", 30, 32, true}, ShapeCase{"OneByOne", 1, 1, false},
                      ShapeCase{"ThreeWide", 2, 3, false}, ShapeCase{"ThreeHigh", 3, 2, false},
                      ShapeCase{"TallerThanTheScreen", 32, 2, false},
                      ShapeCase{"WiderThanTheScreen", 2, 34, false}),
    CaseName());

// Each size is one that must be refused, and error is the full message expected for it.
struct SizeCase {
    const char* name;
    std::size_t size;
    bool nametable; // else a palette file
    const char* error;
};

class FileSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FileSizeTest, IsRefusedWithTheSizesThatAreRead) {
    const SizeCase& c = GetParam();
    const std::string bytes(c.size, '\0');
    try {
        if (c.nametable) {
            // The smallest table of a shape that fits, so that the size of the bytes is what gets
            // refused.
            BlockTable blocks(1, 2, 2);
            ReadNametableBlocks(bytes, blocks, nullptr);
        } else {
            static_cast<void>(ReadPaletteFile(bytes));
        }
        ADD_FAILURE() << "accepted";
    } catch (const QuelmoError& e) {
        EXPECT_EQ(std::string(e.what()), c.error);
    }
}

// The sizes lie next to the accepted ones, plus an empty nametable. 24 bytes lie between 16 and
// 32, so a palette file must match one of the two exactly and not just reach 16.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FileSizeTest,
    ::testing::Values(
        SizeCase{"EmptyNametable", 0, true,
                 "The nametable has 0 bytes; a .nam file has 1,024 (or 960, without attributes)."},
        SizeCase{"NametableOneShort", 1023, true,
                 "The nametable has 1023 bytes; a .nam file has 1,024 (or 960, without "
                 "attributes)."},
        SizeCase{"NametableOneOver", 1025, true,
                 "The nametable has 1025 bytes; a .nam file has 1,024 (or 960, without "
                 "attributes)."},
        SizeCase{"TilesOneShort", 959, true,
                 "The nametable has 959 bytes; a .nam file has 1,024 (or 960, without "
                 "attributes)."},
        SizeCase{"PaletteOneShort", 15, false,
                 "The palette file has 15 bytes; a .pal file has 16 (or 32, with the sprites' "
                 "palettes)."},
        SizeCase{"PaletteOfThree", 24, false,
                 "The palette file has 24 bytes; a .pal file has 16 (or 32, with the sprites' "
                 "palettes)."},
        SizeCase{"WholePaletteOneOver", 33, false,
                 "The palette file has 33 bytes; a .pal file has 16 (or 32, with the sprites' "
                 "palettes)."}),
    CaseName());

TEST(PaletteFileTest, HoldsTheFourBackgroundPalettesInOrder) {
    BackgroundPalettes palettes{};
    // Colour i % 4 of palette i / 4 is byte i: palettes[2][1] is $29, at byte 9. Counting from $20
    // keeps zero bytes out, which would cut the literal below short in the comparison.
    for (std::size_t i = 0; i < 16; ++i)
        palettes[i / 4][i % 4] = std::uint8_t(0x20 + i);
    const std::string bytes = PaletteFileBytes(palettes);
    EXPECT_EQ(bytes, "\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2D\x2E\x2F");
    EXPECT_EQ(ReadPaletteFile(bytes), palettes);
    // The whole palette memory: the sprites' half is not the background's.
    EXPECT_EQ(ReadPaletteFile(bytes + std::string(16, '\x3F')), palettes);
}

// A room of 16 x 15 blocks of 2 x 2 fills the screen as the game draws it.
TEST(RoomNametableTest, DrawsEachCellsBlockInItsPalette) {
    const BlockTable blocks = Counting(4, 2, 2);
    BlockAttributes attributes{AttributeFormatKind::Palette, {0, 1, 2, 3}};
    // The cells go row by row, 16 to a row; a cell not set below stays block 0 with palette 0.
    std::vector<int> cells(16 * 15, 0);
    cells[1] = 3;            // row 0, column 1
    cells[14 * 16 + 15] = 2; // the bottom-right corner
    cells[2] = 9;            // no such block
    cells[3] = -1;           // outside the file
    // Starts at a wrong number to show that the call sets the count and does not add to it.
    std::size_t unnamed = 99;
    const std::string nametable = RoomNametable(cells, 16, 15, blocks, &attributes, unnamed);
    EXPECT_EQ(unnamed, 2u);
    // Column 1 starts at tile 2 with the first cell of block 3, 4 * 3 = 12. Its last cell, 15,
    // lies one row down and one tile right, at 32 + 3.
    EXPECT_EQ(At(nametable, 2), 12);
    EXPECT_EQ(At(nametable, 35), 15);
    // The cell that names block 9 gets tile 0 in place of a block.
    EXPECT_EQ(At(nametable, 4), 0);
    // The last cell of block 2, 4 * 2 + 3, in the bottom-right tile of the screen.
    EXPECT_EQ(At(nametable, 29 * 32 + 31), 11);
    // Cell 1 is the top-right quarter of the first attribute byte; the other three quarters are
    // block 0, palette 0.
    EXPECT_EQ(At(nametable, 960), 3 << 2);
    // Tile rows 28-29 are the top half of the last row of attribute bytes.
    EXPECT_EQ(At(nametable, 1023), 2 << 2);
}

// 17 blocks are two tiles too wide while 15 rows fit exactly, so one side over the limit is
// enough. The count of cells agrees with the stated size.
TEST(RoomNametableTest, RefusesARoomLargerThanTheScreen) {
    const BlockTable blocks = Counting(1, 2, 2);
    std::size_t unnamed = 0;
    try {
        static_cast<void>(
            RoomNametable(std::vector<int>(17 * 15, 0), 17, 15, blocks, nullptr, unnamed));
        ADD_FAILURE() << "accepted";
    } catch (const QuelmoError& e) {
        EXPECT_EQ(std::string(e.what()), "A room of 17 x 15 blocks of 2 x 2 tiles is 34 x 30 "
                                         "tiles; a nametable is 32 x 30.");
    }
}

} // namespace
} // namespace quelmo::testing
