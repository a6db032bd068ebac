// SPDX-License-Identifier: GPL-3.0-or-later
#include "nes/PatternStrip.h"

#include <climits>
#include <random>
#include <string>

#include "ReferenceTile.h"

#include "support/CaseName.h"
#include <gtest/gtest.h>

namespace quelmo {
namespace {

// Checks tile decoding, colour lookup and the building of a strip of 256 tiles from ROM bytes.
// Single tiles are compared with digit patterns written by hand and, for random input, with the
// plain decoder in ReferenceTile.h. The slot tests mostly use a synthetic ROM whose tiles spell
// out their own number, so a finished slot can be read back as a tile number and compared with the
// expected runs. That reading works only while the palette bytes set by Pieces, the entries set by
// TestPalette and kValueColours agree.
QUELMO_PRINT_CASES_BY_NAME()

using ::quelmo::testing::CaseName;

// Distinct colours for the four pixel values, so a pixel names its value.
constexpr std::array<TColor32, 4> kValueColours = {0xFF000010u, 0xFF000011u, 0xFF000012u,
                                                   0xFF000013u};

// The pixel values of an 8x8 tile drawn at x, one text of eight digits per row.
std::vector<std::string> Values(const Bitmap32& bitmap, int x) {
    std::vector<std::string> rows;
    for (int r = 0; r < 8; ++r) {
        std::string row;
        for (int c = 0; c < 8; ++c) {
            const TColor32 pixel = bitmap.Pixel(x + c, r);
            // The four colours are consecutive numbers, so subtracting the first gives the digit:
            // 0xFF000012 becomes '2'. Any other colour becomes '?', which matches no expected
            // text.
            row += pixel >= kValueColours[0] && pixel <= kValueColours[3]
                       ? char('0' + (pixel - kValueColours[0]))
                       : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> Filled(char value) {
    return std::vector<std::string>(8, std::string(8, value));
}

// The first eight bytes are plane 0, the low bit of each pixel value, and the last eight are plane
// 1, the high bit. A case may list fewer than sixteen bytes; the rest are then zero.
struct TileCase {
    const char* name;
    std::array<std::uint8_t, 16> bytes;
    std::vector<std::string> values;
};

class TileDecoding : public ::testing::TestWithParam<TileCase> {};

TEST_P(TileDecoding, GivesTheExpectedPixelValues) {
    const RomImage rom(GetParam().bytes.begin(), GetParam().bytes.end());
    Bitmap32 target(8, 8);
    DrawTile(rom, 0, target, 0, kValueColours);
    EXPECT_EQ(Values(target, 0), GetParam().values);
}

// In row 0 of AllFourValues, plane 0 is 0x55 = 01010101 and plane 1 is 0x33 = 00110011. Taking
// plane 1 as the high bit gives 01230123.
INSTANTIATE_TEST_SUITE_P(
    Tiles, TileDecoding,
    ::testing::Values(
        TileCase{"AllZero", {}, Filled('0')},
        TileCase{"PlaneZeroSet", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Filled('1')},
        TileCase{"PlaneOneSet",
                 {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                 Filled('2')},
        TileCase{"BothPlanesSet",
                 {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                  0xFF, 0xFF, 0xFF},
                 Filled('3')},
        // Bit 7 is the leftmost pixel; byte r is row r.
        TileCase{"LeftmostPixelIsBitSeven",
                 {0x80},
                 {"10000000", "00000000", "00000000", "00000000", "00000000", "00000000",
                  "00000000", "00000000"}},
        // Worked out by hand, bit by bit.
        TileCase{"AllFourValues",
                 {0x55, 0x0F, 0x00, 0x81, 0x00, 0x00, 0xF0, 0x01, 0x33, 0x3C, 0x80, 0x81, 0x00,
                  0x00, 0x00, 0xFE},
                 {"01230123", "00223311", "20000000", "30000003", "00000000", "00000000",
                  "11110000", "22222221"}}),
    CaseName());

// Bytes outside the image read as 0; pixels outside the target are not
// written.
struct RandomTileCase {
    const char* name;
    // Tiles are drawn from row 0 down, so a height below 8 cuts off the lower rows.
    int targetWidth, targetHeight;
    // Tiles start anywhere from offsetLow to offsetHigh, drawn at xLow..xHigh.
    std::int32_t offsetLow, offsetHigh;
    int xLow, xHigh;
};

class TileAgainstReference : public ::testing::TestWithParam<RandomTileCase> {};

// Random tiles in random colours give exactly the plain decoder's pixels,
// clipped and partly outside the image included; pixels not drawn keep theirs.
TEST_P(TileAgainstReference, DrawsThePlainDecodersPixels) {
    const RandomTileCase& c = GetParam();
    // The fixed seed repeats the same sequence on each run with a given standard library, so a
    // failing round can be reproduced.
    std::mt19937 random(7919u);
    // Both bounds are included. Drawing in 64 bits covers UINT32_MAX for colours as well as
    // negative offsets, and the standard distribution is not defined for 8-bit types, so bytes are
    // drawn wide and narrowed.
    auto draw = [&](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    RomImage rom(64);
    for (int round = 0; round < 500; ++round) {
        for (std::uint8_t& byte : rom)
            byte = std::uint8_t(draw(0, 255));
        // Elements of a braced list are evaluated from left to right, which keeps the order of the
        // draws fixed.
        const std::array<TColor32, 4> colours = {
            TColor32(draw(0, UINT32_MAX)), TColor32(draw(0, UINT32_MAX)),
            TColor32(draw(0, UINT32_MAX)), TColor32(draw(0, UINT32_MAX))};
        const std::int32_t offset = std::int32_t(draw(c.offsetLow, c.offsetHigh));
        const int x = int(draw(c.xLow, c.xHigh));
        Bitmap32 fast(c.targetWidth, c.targetHeight);
        // Both bitmaps start from the same fill, so the whole-bitmap comparison also covers pixels
        // that neither decoder should touch.
        fast.FillRect(0, 0, c.targetWidth, c.targetHeight, 0x12345678u);
        Bitmap32 plain = fast;
        DrawTile(rom, offset, fast, x, colours);
        reference::DrawTile(rom, offset, plain, x, colours);
        ASSERT_EQ(fast, plain) << "round " << round << " offset " << offset << " x " << x;
    }
}

// The image has 64 bytes, so the last whole tile starts at 48. The range -20..70 adds tiles that
// straddle an edge and tiles wholly outside: one at -20 ends at -5. FarOffsets includes starts
// where offset + 15 no longer fits in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Generated, TileAgainstReference,
    ::testing::Values(RandomTileCase{"InsideImageAndTarget", 32, 8, 0, 48, 0, 24},
                      RandomTileCase{"AcrossTheImageEdges", 32, 8, -20, 70, 0, 24},
                      RandomTileCase{"ClippedAtBothSides", 12, 8, 0, 48, -9, 13},
                      RandomTileCase{"ShortTarget", 16, 3, 0, 48, 0, 8},
                      RandomTileCase{"FarOffsets", 16, 8, INT32_MAX - 20, INT32_MAX, 0, 8}),
    CaseName());

TEST(DrawTile, TileHalfOutsideTheRom) {
    const RomImage rom(16, 0xFF);
    Bitmap32 target(8, 8);
    DrawTile(rom, 8, target, 0, kValueColours); // plane 1 lies past the end
    EXPECT_EQ(Values(target, 0), Filled('1'));
    DrawTile(rom, -8, target, 0, kValueColours); // plane 0 lies before the start
    EXPECT_EQ(Values(target, 0), Filled('2'));
    // From the fifth byte on, the position exceeds INT32_MAX and must not wrap round into the
    // image. Value 0 is painted like the others, so it has to replace the 2s left by the previous
    // call.
    DrawTile(rom, INT32_MAX - 3, target, 0, kValueColours);
    EXPECT_EQ(Values(target, 0), Filled('0'));
}

TEST(DrawTile, ClipsToTheTarget) {
    const RomImage rom(16, 0xFF);
    Bitmap32 target(12, 4);
    target.FillRect(0, 0, 12, 4, 0xFFABCDEFu);
    // The tile at -5 shows its last three columns at x = 0..2, and the one at 9 shows its first
    // three at x = 9..11. The height of 4 drops the lower half of both.
    DrawTile(rom, 0, target, -5, kValueColours);
    DrawTile(rom, 0, target, 9, kValueColours);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(target.Pixel(x, y), x < 3 || x >= 9 ? kValueColours[3] : 0xFFABCDEFu)
                << x << "," << y;
}

// Four palette bytes as a definition holds them, and the number of the table entry that each must
// select.
struct ColourCase {
    std::array<std::uint8_t, 4> paletteBytes;
    std::array<std::uint8_t, 4> entries;
};
void PrintTo(const ColourCase& c, std::ostream* os) {
    for (std::uint8_t b : c.paletteBytes)
        *os << int(b) << ' ';
}

class TileColourLookup : public ::testing::TestWithParam<ColourCase> {};

// Palette bytes above $3F take the entry of their low six bits.
TEST_P(TileColourLookup, UsesTheEntryOfEachPaletteByte) {
    NESPaletteTable palette{};
    BuildNESPalette(palette);
    TSADataFileStr def;
    def.PaletteByte1 = GetParam().paletteBytes[0];
    def.PaletteByte2 = GetParam().paletteBytes[1];
    def.PaletteByte3 = GetParam().paletteBytes[2];
    def.PaletteByte4 = GetParam().paletteBytes[3];
    const std::array<TColor32, 4> colours = TileColours(def, palette);
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(colours[std::size_t(v)], palette[GetParam().entries[std::size_t(v)]])
            << "value " << v;
}

// The second case needs the wrap: 0x56 & 0x3F = 0x16 and 0xA7 & 0x3F = 0x27.
INSTANTIATE_TEST_SUITE_P(
    Bytes, TileColourLookup,
    ::testing::Values(ColourCase{{0x0F, 0x16, 0x27, 0x30}, {0x0F, 0x16, 0x27, 0x30}},
                      ColourCase{{0x40, 0x56, 0xA7, 0xFF}, {0x00, 0x16, 0x27, 0x3F}}));

// A ROM in which every tile says which one it is: plane 0 rows 0 and 1 hold
// the tile's number (offset / 16), low byte first.
constexpr int kRomTiles = 0x1000;

// Only bytes 0 and 1 of a tile carry data. Plane 1 has to stay zero, because a set bit there would
// turn a pixel into value 2 or 3, which TileInSlot does not count as a 1. The highest number,
// 0xFFF, fits in the two bytes.
RomImage NumberedTiles() {
    RomImage rom(std::size_t(kRomTiles) * 16);
    for (int t = 0; t < kRomTiles; ++t) {
        rom[std::size_t(t) * 16] = std::uint8_t(t & 0xFF);
        rom[std::size_t(t) * 16 + 1] = std::uint8_t(t >> 8);
    }
    return rom;
}

// Differs from all of kValueColours, so a slot that was left alone cannot be taken for a drawn
// one.
constexpr TColor32 kUntouched = 0xFF777777u;
constexpr int kNotDrawn = -1;

// The tile number drawn in a slot, or kNotDrawn if the slot kept its pixels.
int TileInSlot(const Bitmap32& strip, int slot) {
    // Row 7 holds no number bits, so a drawn tile shows the colour of value 0 there. One pixel is
    // therefore enough to tell whether the slot was drawn.
    if (strip.Pixel(slot * 8, 7) == kUntouched)
        return kNotDrawn;
    // Row 1 is the high byte and is read first, each row starting at its leftmost pixel, bit 7.
    // For tile 0x108, row 1 gives 1, then the eight pixels of row 0 shift it up and add 8: 1 * 256
    // + 8 = 264.
    int number = 0;
    for (int row = 1; row >= 0; --row)
        for (int c = 0; c < 8; ++c)
            number = number * 2 + (strip.Pixel(slot * 8 + c, row) == kValueColours[1] ? 1 : 0);
    return number;
}

// Palette entries $10..$13 are fixed here so that the strip's colours match
// kValueColours.
NESPaletteTable TestPalette() {
    NESPaletteTable palette{};
    for (int v = 0; v < 4; ++v)
        palette[std::size_t(0x10 + v)] = kValueColours[std::size_t(v)];
    return palette;
}

// The count n is separate from the lists so that a case can make them disagree. With n = 0 the
// definition describes a single table, which fills the strip whatever its tile count says.
TSADataFileStr Pieces(std::int32_t n, NumberedList<std::int32_t> locations,
                      NumberedList<std::int32_t> counts) {
    TSADataFileStr def;
    def.PaletteByte1 = 0x10;
    def.PaletteByte2 = 0x11;
    def.PaletteByte3 = 0x12;
    def.PaletteByte4 = 0x13;
    def.NumberOfPatternTableLocations = n;
    def.PatternTableLocations = std::move(locations);
    def.PatternTableTileCounts = std::move(counts);
    return def;
}

// Slots first..first+count-1 hold tiles tile..tile+count-1.
struct SlotRun {
    int first;
    int count;
    int tile;
};

// A definition and level to build, with the runs of slots that must then be drawn. Slots in no run
// must keep the fill colour, so an empty list means that the build draws nothing.
struct StripCase {
    const char* name;
    TSADataFileStr def;
    std::int32_t currentLevel;
    std::vector<SlotRun> runs;
};

// Puts the pieces into the second level, index 1. The definition itself points at tile 0x800 and
// the first level at 0x900, so a build that reads the wrong place draws tile numbers that no case
// expects. The number of levels is passed in so that it can contradict the two stored ones.
TSADataFileStr AsLevel(TSADataFileStr pieces, std::int32_t numberOfLevels) {
    TSADataFileStr def = Pieces(1, {0x800 * 16}, {256});
    def.NumberOfLevels = numberOfLevels;
    LevelsStr first;
    first.NumberOfPatternTableLocations = 0;
    first.PatternTableLocations = {0x900 * 16};
    first.PatternTableTileCounts = {256};
    LevelsStr second;
    second.NumberOfPatternTableLocations = pieces.NumberOfPatternTableLocations;
    second.PatternTableLocations = pieces.PatternTableLocations;
    second.PatternTableTileCounts = pieces.PatternTableTileCounts;
    def.Levels = {first, second};
    return def;
}

// Half a billion pieces, as a definition may state them, of which two hold
// tiles; the long runs of empty pieces around them must cost nothing per piece.
TSADataFileStr SparsePieces() {
    // Stored one by one, the entries of each list would take about 2 GiB. The first piece with
    // tiles supplies 16, the next has a count of -7 that must add nothing, and the last offers 300
    // tiles, of which 256 - 16 = 240 fit.
    const std::size_t n = 0x1FFFFFFF;
    NumberedList<std::int32_t> locations(n, 0);
    NumberedList<std::int32_t> counts(n, 0);
    locations.Set(0x1000000, 0x30 * 16);
    counts.Set(0x1000000, 16);
    counts.Set(0x1000001, -7);
    locations.Set(n - 1, 0x400 * 16);
    counts.Set(n - 1, 300);
    return Pieces(std::int32_t(n), std::move(locations), std::move(counts));
}

class PatternStripPieces : public ::testing::TestWithParam<StripCase> {};

// The strip already exists, so slots the build does not reach keep their
// pixels.
TEST_P(PatternStripPieces, FillsTheExpectedSlots) {
    const StripCase& c = GetParam();
    auto strip = std::make_unique<Bitmap32>(kStripWidth, kStripHeight);
    strip->FillRect(0, 0, kStripWidth, kStripHeight, kUntouched);
    // Remembered to prove that the build draws into the strip it is given. A replacement would
    // lose the fill colour that marks untouched slots.
    const Bitmap32* const existing = strip.get();
    BuildPatternStrip(strip, c.def, c.currentLevel, NumberedTiles(), TestPalette());
    ASSERT_EQ(strip.get(), existing);

    // Every slot starts as not drawn, then each run writes consecutive numbers: {4, 3, 0x200} sets
    // slots 4, 5 and 6 to 0x200, 0x201 and 0x202.
    std::vector<int> expected(256, kNotDrawn);
    for (const SlotRun& run : c.runs)
        for (int k = 0; k < run.count; ++k)
            expected[std::size_t(run.first + k)] = run.tile + k;
    for (int slot = 0; slot < 256; ++slot)
        EXPECT_EQ(TileInSlot(*strip, slot), expected[std::size_t(slot)]) << "slot " << slot;
}

// Each piece starts at the slot where the one before it ended, and filling stops at 256: after 200
// tiles, a piece of 100 gets only 56 slots. Pieces with no list entry add nothing. A negative
// number of levels, or a level index equal to that number, leaves the strip as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatternStripPieces,
    ::testing::Values(
        StripCase{"OneTableIgnoresItsCount", Pieces(0, {0x10 * 16}, {16}), 0, {{0, 256, 0x10}}},
        StripCase{"OnePieceOfSixteen", Pieces(1, {0x20 * 16}, {16}), 0, {{0, 16, 0x20}}},
        StripCase{"SecondPieceCutAtTheEnd",
                  Pieces(2, {0, 0x400 * 16}, {200, 100}),
                  0,
                  {{0, 200, 0}, {200, 56, 0x400}}},
        StripCase{"FirstPieceTooLong",
                  Pieces(2, {0x30 * 16, 0x400 * 16}, {300, 10}),
                  0,
                  {{0, 256, 0x30}}},
        StripCase{"FirstPieceExactlyFills",
                  Pieces(2, {0x30 * 16, 0x400 * 16}, {256, 10}),
                  0,
                  {{0, 256, 0x30}}},
        StripCase{"EmptyPieceMovesNothing",
                  Pieces(2, {0x30 * 16, 0x400 * 16}, {0, 10}),
                  0,
                  {{0, 10, 0x400}}},
        StripCase{"NegativeCountCountsAsZero",
                  Pieces(3, {0x30 * 16, 0x400 * 16, 0x500 * 16}, {5, -100, 10}),
                  0,
                  {{0, 5, 0x30}, {5, 10, 0x500}}},
        StripCase{"EachPieceFromItsOwnStart",
                  Pieces(3, {0x100 * 16 + 8 * 16, 0x200 * 16, 0x100 * 16}, {4, 3, 2}),
                  0,
                  {{0, 4, 0x108}, {4, 3, 0x200}, {7, 2, 0x100}}},
        StripCase{
            "MillionsOfPiecesMostlyEmpty", SparsePieces(), 0, {{0, 16, 0x30}, {16, 240, 0x400}}},
        StripCase{"FewerEntriesThanLocations", Pieces(4, {0x40 * 16}, {5}), 0, {{0, 5, 0x40}}},
        StripCase{"CurrentLevelsPieces",
                  AsLevel(Pieces(2, {0x600 * 16, 0x700 * 16}, {2, 3}), 2),
                  1,
                  {{0, 2, 0x600}, {2, 3, 0x700}}},
        StripCase{"NegativeNumberOfLevels", AsLevel(Pieces(1, {0}, {16}), -1), 1, {}},
        StripCase{"NoSuchLevel", AsLevel(Pieces(1, {0}, {16}), 2), 2, {}},
        StripCase{"NoLocationAtAll", Pieces(0, {}, {}), 0, {}}),
    CaseName());

TEST(PatternStrip, FirstBuildCreatesABlackStrip) {
    std::unique_ptr<Bitmap32> strip;
    BuildPatternStrip(strip, Pieces(1, {0}, {1}), 0, NumberedTiles(), TestPalette());
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->Width(), kStripWidth);
    ASSERT_EQ(strip->Height(), kStripHeight);
    // Tile 0 has number 0, so all its pixels have value 0. Their colour still differs from the
    // plain 0 of a new strip, which proves that the tile was drawn.
    EXPECT_EQ(strip->Pixel(0, 0), kValueColours[0]);
    for (int y = 0; y < kStripHeight; ++y)
        for (int x = 8; x < kStripWidth; ++x)
            ASSERT_EQ(strip->Pixel(x, y), 0u) << x << "," << y;
}

// A level whose pieces cover fewer slots leaves the rest showing the earlier
// level's tiles.
TEST(PatternStrip, SecondBuildOverFewerSlotsKeepsTheRest) {
    const RomImage rom = NumberedTiles();
    std::unique_ptr<Bitmap32> strip;
    // The tile count of 0 has no effect here, since a single table fills all 256 slots. After the
    // second build slot 127 shows 0x37F, while slot 128 still shows 0x180.
    BuildPatternStrip(strip, Pieces(0, {0x100 * 16}, {0}), 0, rom, TestPalette());
    BuildPatternStrip(strip, Pieces(1, {0x300 * 16}, {128}), 0, rom, TestPalette());
    for (int slot = 0; slot < 256; ++slot)
        EXPECT_EQ(TileInSlot(*strip, slot), slot < 128 ? 0x300 + slot : 0x100 + slot)
            << "slot " << slot;
}

// Changing a palette byte and building again recolours every slot.
TEST(PatternStrip, PaletteChangeRecoloursEverySlot) {
    // 4096 bytes are exactly 256 tiles of 16, so no slot reads past the image, where bytes would
    // count as 0.
    const RomImage rom(4096, 0xFF); // every pixel has value 3
    NESPaletteTable palette{};
    BuildNESPalette(palette);
    TSADataFileStr def = Pieces(0, {0}, {0});
    std::unique_ptr<Bitmap32> strip;
    BuildPatternStrip(strip, def, 0, rom, palette);
    // Value 3 takes its colour from the fourth palette byte, so this one change must reach every
    // pixel. One row across the full width then covers all the slots.
    def.PaletteByte4 = 0x21;
    BuildPatternStrip(strip, def, 0, rom, palette);
    for (int x = 0; x < kStripWidth; ++x)
        ASSERT_EQ(strip->Pixel(x, 3), palette[0x21]) << x;
}

} // namespace
} // namespace quelmo
