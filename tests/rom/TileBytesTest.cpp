// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rom/PatternPieces.h"
#include "rom/TileBytes.h"
#include "support/CaseName.h"
#include "support/ReadDefinition.h"

namespace quelmo::testing {
namespace {

// Checks tile coding from single pixels up to a whole pattern table. The pixel and tile tests
// compare bytes worked out by hand with what the coding functions give, in both directions. The
// map tests turn a short definition text into pattern pieces and then into a `PatternTileMap`, and
// ask it where each slot's bytes lie. The last tests read bytes through those positions, including
// positions outside the file.
QUELMO_PRINT_CASES_BY_NAME()

// One pixel set on a tile whose other pixels have `background`; the bytes
// are worked out by hand from the bit-plane layout.
struct PixelCase {
    const char* name;
    int x;
    int y;
    int value;
    std::uint8_t background; // every byte before the write
    // Bytes 0 to 7 are plane 0, one byte a row from the top, and bytes 8 to 15 are plane 1. Pixel
    // x is bit 7 - x, and the value's low bit goes to plane 0, its high bit to plane 1: value 2 at
    // (7, 0) sets only byte 8, to 0x01.
    TileBytes expected;
};

class TilePixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(TilePixelTest, WritesBothPlanesAndReadsBack) {
    const PixelCase& c = GetParam();
    TileBytes tile;
    tile.fill(c.background);
    SetTilePixel(tile, c.x, c.y, c.value);
    // The whole tile is compared, so a write that disturbs a neighbouring pixel or the other plane
    // fails too.
    EXPECT_EQ(tile, c.expected);
    EXPECT_EQ(TilePixel(tile, c.x, c.y), c.value);
}

constexpr std::uint8_t F = 0xFF;

// A pixel of value 0 is written on a tile of value 3, so both of its bits
// have to be cleared; values 1..3 on a tile of value 0.
INSTANTIATE_TEST_SUITE_P(
    Corners, TilePixelTest,
    ::testing::Values(
        PixelCase{"TopLeft0", 0, 0, 0, F, {0x7F, F, F, F, F, F, F, F, 0x7F, F, F, F, F, F, F, F}},
        PixelCase{"TopLeft1", 0, 0, 1, 0, {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        PixelCase{"TopLeft2", 0, 0, 2, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        PixelCase{"TopLeft3", 0, 0, 3, 0, {0x80, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        PixelCase{"TopRight0", 7, 0, 0, F, {0xFE, F, F, F, F, F, F, F, 0xFE, F, F, F, F, F, F, F}},
        PixelCase{"TopRight1", 7, 0, 1, 0, {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        PixelCase{"TopRight2", 7, 0, 2, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0}},
        PixelCase{"TopRight3", 7, 0, 3, 0, {0x01, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0}},
        PixelCase{
            "BottomLeft0", 0, 7, 0, F, {F, F, F, F, F, F, F, 0x7F, F, F, F, F, F, F, F, 0x7F}},
        PixelCase{"BottomLeft1", 0, 7, 1, 0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}},
        PixelCase{"BottomLeft2", 0, 7, 2, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
        PixelCase{
            "BottomLeft3", 0, 7, 3, 0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0x80}},
        PixelCase{
            "BottomRight0", 7, 7, 0, F, {F, F, F, F, F, F, F, 0xFE, F, F, F, F, F, F, F, 0xFE}},
        PixelCase{"BottomRight1", 7, 7, 1, 0, {0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}},
        PixelCase{"BottomRight2", 7, 7, 2, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}},
        PixelCase{
            "BottomRight3", 7, 7, 3, 0, {0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x01}}),
    CaseName());

TEST(TileCodingTest, WholeTileRoundTrips) {
    TileIndices pixels{};
    // The `i / 8` term shifts the pattern by one value a row, so row 0 starts 0,3,2,1 and row 1
    // starts 1,0,3,2. Swapped rows would then show in the result.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t((i * 7 + i / 8) & 3);
    // A round trip alone would pass if both directions shared the same mistake, so row 0 is also
    // checked byte by byte in each plane.
    const TileBytes bytes = EncodeTile(pixels);
    EXPECT_EQ(DecodeTile(bytes), pixels);
    // Row 0 holds values 0,3,2,1,0,3,2,1: plane 0 is 01010101, plane 1 01100110.
    EXPECT_EQ(bytes[0], 0x55);
    EXPECT_EQ(bytes[8], 0x66);
}

// The map of a definition's current table over a file of `size` bytes.
PatternTileMap MapOf(const std::string& ini, std::int64_t size, std::int32_t level = 0) {
    // The map gets only the file's length, not its contents, so these tests need no file data.
    return PatternTileMap(CurrentPatternPieces(ReadDefinition(ini), level), size);
}

TEST(PatternTileMapTest, FindsTheBytesOfATilePlacedTwiceFromEitherSlot) {
    // Slots 0-1 and 2-3 read the same two tiles.
    const PatternTileMap map = MapOf("[General]\nNumberOfPatternTableLocations=2\n"
                                     "PatternTableLocation1=100\nPatternTableNumberOfTiles1=2\n"
                                     "PatternTableLocation2=100\nPatternTableNumberOfTiles2=2\n",
                                     0x1000);
    EXPECT_EQ(map.SlotCount(), 4);
    EXPECT_EQ(map.PositionOf(0), 0x100);
    EXPECT_EQ(map.PositionOf(2), 0x100);
    // The list includes the slot asked about and runs in ascending order, whichever of the sharing
    // slots is asked.
    EXPECT_EQ(map.SlotsSharingBytes(0), (std::vector<int>{0, 2}));
    EXPECT_EQ(map.SlotsSharingBytes(2), (std::vector<int>{0, 2}));
    EXPECT_EQ(map.SlotsSharingBytes(3), (std::vector<int>{1, 3}));
}

TEST(PatternTileMapTest, APieceHalfATileOnSharesBytesWithTwoTiles) {
    const PatternTileMap map = MapOf("[General]\nNumberOfPatternTableLocations=2\n"
                                     "PatternTableLocation1=100\nPatternTableNumberOfTiles1=2\n"
                                     "PatternTableLocation2=108\nPatternTableNumberOfTiles2=1\n",
                                     0x1000);
    // Slot 2 covers $108 to $117: the second half of slot 0 ($100 to $10F) and the first half of
    // slot 1 ($110 to $11F).
    EXPECT_EQ(map.SlotsSharingBytes(2), (std::vector<int>{0, 1, 2}));
    // Sharing does not carry over: slots 0 and 1 both overlap slot 2 but not each other.
    EXPECT_EQ(map.SlotsSharingBytes(1), (std::vector<int>{1, 2}));
}

TEST(PatternTileMapTest, TellsTilesOutsideTheFileAndMissingSlots) {
    const std::string ini = "[General]\nNumberOfPatternTableLocations=1\n"
                            "PatternTableLocation1=100\nPatternTableNumberOfTiles1=3\n";
    // Tile 0 is whole, tile 1 is cut by the end of the file, tile 2 is past it.
    const PatternTileMap map = MapOf(ini, 0x118);
    EXPECT_EQ(map.StateOf(0), SlotBytes::InFile);
    EXPECT_EQ(map.StateOf(1), SlotBytes::OutsideFile);
    EXPECT_EQ(map.StateOf(2), SlotBytes::OutsideFile);
    // A slot outside the file still has a position; only a slot the table lacks has none.
    EXPECT_EQ(map.PositionOf(2), 0x120);
    EXPECT_EQ(map.StateOf(3), SlotBytes::Missing);
    EXPECT_EQ(map.PositionOf(3), std::nullopt);
    EXPECT_TRUE(map.SlotsSharingBytes(3).empty());
    // Tile 2 fills $120 to $12F, so a file of exactly 0x130 bytes is just long enough.
    EXPECT_EQ(MapOf(ini, 0x130).StateOf(2), SlotBytes::InFile);
}

TEST(PatternTileMapTest, FollowsTheCurrentLevel) {
    const std::string ini = "[General]\nNumberOfLevels=2\n"
                            "[Level0]\nPatternTableLocation=0\n"
                            "[Level1]\nPatternTableLocation=2000\n";
    // Slot 1 lies one tile of 16 bytes after the level's location: $2000 + $10.
    EXPECT_EQ(MapOf(ini, 0x4000, 1).PositionOf(1), 0x2010);
    EXPECT_EQ(MapOf(ini, 0x4000, 0).SlotCount(), 256);
    // A level the definition lacks gives an empty map, not another level's table.
    EXPECT_EQ(MapOf(ini, 0x4000, 7).SlotCount(), 0);
}

TEST(PatternTableBytesTest, AreTheTilesOfTheSlotsInOrder) {
    std::vector<std::uint8_t> file(0x130);
    // The factor 7 is odd, so byte values repeat only after 256 bytes, and a tile read from a
    // slightly wrong position differs from the right one.
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = std::uint8_t(i * 7 + 1);
    // Two tiles at $100, then three from $118: the last ends 8 bytes past the file.
    const std::string ini = "[General]\nNumberOfPatternTableLocations=2\n"
                            "PatternTableLocation1=100\nPatternTableNumberOfTiles1=2\n"
                            "PatternTableLocation2=118\nPatternTableNumberOfTiles2=3\n";
    const std::vector<PatternPiece> pieces = CurrentPatternPieces(ReadDefinition(ini), 0);
    const std::string bytes = PatternTableBytes(file, pieces);
    const PatternTileMap map(pieces, std::int64_t(file.size()));
    ASSERT_EQ(bytes.size(), std::size_t(map.SlotCount()) * 16);
    for (int slot = 0; slot < map.SlotCount(); ++slot) {
        // Dereferencing is valid here because every slot below `SlotCount()` has a position, even
        // past the end of the file.
        const TileBytes tile = ReadTileBytes(file, *map.PositionOf(slot));
        EXPECT_EQ(bytes.substr(std::size_t(slot) * 16, 16), std::string(tile.begin(), tile.end()))
            << slot;
    }
    // The last slot ends beyond the file, and its missing bytes are filled with zeros rather than
    // left out, which keeps 16 bytes for each slot.
    EXPECT_EQ(bytes.back(), '\0');
}

TEST(ReadTileBytesTest, ReadsBytesOutsideTheFileAsZero) {
    const std::vector<std::uint8_t> file(20, 0xAA);
    const TileBytes tile = ReadTileBytes(file, 8);
    // From position 8 a file of 20 bytes has 20 - 8 = 12 bytes left; the other four of the tile
    // are zero.
    for (std::size_t i = 0; i < tile.size(); ++i)
        EXPECT_EQ(tile[i], i < 12 ? 0xAA : 0) << i;
    // Index 3 of a read from -4 is position -1, the last one before the file begins.
    EXPECT_EQ(ReadTileBytes(file, -4)[3], 0);
}

} // namespace
} // namespace quelmo::testing
