// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/RoomImage.h"

#include <vector>

#include <gtest/gtest.h>

#include "definitions/Error.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Draws a 3 x 2 room, regions of it and a sheet of rooms from hand-made strips, and compares them
// pixel by pixel. Expected works out a room's pixels apart from the drawing code; the grid, region
// and sheet tests compare with pictures from ComposeRoom, so they rest on the first test. The
// Fixture owns the strips its painters draw from. Layouts that cannot be drawn must throw a
// QuelmoError with a fixed message.
QUELMO_PRINT_CASES_BY_NAME()

// Hand-made strips: in palette p, pixel (x, y) of tile t is opaque with red
// t, green p and blue 8 * y + x, so every pixel tells where it came from.
Bitmap32 Strip(int palette) {
    Bitmap32 strip(2048, 8);
    for (int t = 0; t < 256; ++t)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                strip.SetPixel(8 * t + x, y,
                               0xFF000000u | TColor32(t) << 16 | TColor32(palette) << 8 |
                                   TColor32(8 * y + x));
    return strip;
}

// Packs the colour just as Strip does; the two must stay alike.
TColor32 TilePixel(int tile, int palette, int x, int y) {
    return 0xFF000000u | TColor32(tile) << 16 | TColor32(palette) << 8 | TColor32(8 * y + x);
}

// Three blocks of 1 x 2 tiles: block b holds tiles 10b and 10b + 1; block 1
// is drawn in palette 2, the others in palette 0.
struct Fixture {
    Bitmap32 strips[4] = {Strip(0), Strip(1), Strip(2), Strip(3)};
    BlockTable blocks{3, 1, 2};
    Fixture() {
        for (std::size_t b = 0; b < 3; ++b) {
            blocks[b][0][0] = std::uint8_t(10 * b);
            blocks[b][0][1] = std::uint8_t(10 * b + 1);
        }
    }
    // The painter holds pointers to this fixture's strips, so the fixture must outlive it.
    RoomPainter Painter(bool grid = false) const {
        return {blocks,
                {&strips[0], &strips[1], &strips[2], &strips[3]},
                [](std::size_t b) {
                    // In this format the low two bits are the palette of the whole block, so the
                    // byte 2 means palette 2.
                    return CellPalettes{AttributeFormatKind::Palette, std::uint8_t(b == 1 ? 2 : 0)};
                },
                grid};
    }
};

// A room of 3 x 2 cells: blocks 0, 1, 2 / 7 (no such block), outside the file, 1.
const std::vector<int> kRoom = {0, 1, 2, 7, -1, 1};

// What the pixel at (x, y) of a cell of `cell` must be, 16 x 8 pixels a cell.
TColor32 Expected(int cell, int x, int y) {
    if (cell < 0 || cell >= 3) {
        // A bad cell shows an outline and diagonals four pixels apart: (5, 3) adds up to 8 and is
        // marked, (5, 4) gives 9 and is ground. Both kinds of bad cell have this shape and differ
        // only in the mark's colour.
        const bool mark = x == 0 || y == 0 || x == 15 || y == 7 || (x + y) % 4 == 0;
        return mark ? (cell < 0 ? kOutsideFileMark : kOutOfRangeMark) : kBadCellGround;
    }
    // Block 2 at x = 11 is in its second tile: 20 + 1 = 21, pixel 3. Blocks are one tile high, so
    // y needs no reduction.
    return TilePixel(10 * cell + x / 8, cell == 1 ? 2 : 0, x % 8, y);
}

TEST(RoomImage, EachCellIsItsBlockInItsPalettesOrAHatchedMark) {
    const Fixture f;
    const Bitmap32 image = ComposeRoom(kRoom, 3, 2, f.Painter());
    ASSERT_EQ(image.Width(), 48);
    ASSERT_EQ(image.Height(), 16);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 16; ++x)
                    ASSERT_EQ(image.Pixel(16 * column + x, 8 * row + y),
                              Expected(kRoom[std::size_t(3 * row + column)], x, y))
                        << "row " << row << ", column " << column << ", pixel " << x << "," << y;
}

// Lines replace pixels and move nothing: cells keep their 16 x 8 size, and the room's right and
// bottom edges get no line of their own.
TEST(RoomImage, TheGridTakesEachCellsTopAndLeftLines) {
    const Fixture f;
    const Bitmap32 plain = ComposeRoom(kRoom, 3, 2, f.Painter());
    const Bitmap32 grid = ComposeRoom(kRoom, 3, 2, f.Painter(true));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(grid.Pixel(x, y),
                      x % 16 == 0 || y % 8 == 0 ? kRoomGridColour : plain.Pixel(x, y))
                << x << "," << y;
}

struct RegionCase {
    std::string name;
    SheetRegion region;
};

class RoomRegionTest : public ::testing::TestWithParam<RegionCase> {};

// A region is the very pixels of the whole picture there, 0 beyond it.
TEST_P(RoomRegionTest, IsTheWholePictureCut) {
    const Fixture f;
    const SheetRegion& r = GetParam().region;
    const Bitmap32 whole = ComposeRoom(kRoom, 3, 2, f.Painter(true));
    const Bitmap32 part = ComposeRoomRegion(kRoom, 3, 2, f.Painter(true), r);
    // The part keeps the size asked for even where it reaches past the picture.
    ASSERT_EQ(part.Width(), r.width);
    ASSERT_EQ(part.Height(), r.height);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const std::int64_t wx = r.left + x, wy = r.top + y;
            const bool inside = wx >= 0 && wy >= 0 && wx < 48 && wy < 16;
            ASSERT_EQ(part.Pixel(x, y), inside ? whole.Pixel(int(wx), int(wy)) : 0u)
                << x << "," << y;
        }
}

// BeforeAndAfter runs from -5 to 54 across and from -3 to 18 down, which leaves a margin of zeros
// on all four sides of the 48 x 16 picture. InsideACell touches no grid line; AcrossCells meets
// those at x = 16, x = 32 and y = 8.
INSTANTIATE_TEST_SUITE_P(RoomImage, RoomRegionTest,
                         ::testing::Values(RegionCase{"Whole", {0, 0, 48, 16}},
                                           RegionCase{"InsideACell", {3, 2, 5, 4}},
                                           RegionCase{"AcrossCells", {13, 5, 20, 7}},
                                           RegionCase{"BeforeAndAfter", {-5, -3, 60, 22}},
                                           RegionCase{"Beyond", {50, 0, 8, 8}}),
                         CaseName());

TEST(RoomImage, SheetPlacesRoomsLeftToRightWithoutGaps) {
    const Fixture f;
    // Two rooms of 2 x 1 cells, the second half outside a 3-byte file.
    const std::vector<std::uint8_t> rom = {0, 1, 2};
    const RoomLayout layout{0, 2, 1, 3, 2, CellOrderKind::Rows};
    const Bitmap32 sheet = ComposeRoomSheet(rom, layout, f.Painter(), 2);
    ASSERT_EQ(sheet.Width(), 64);
    ASSERT_EQ(sheet.Height(), 16);
    // Room n takes bytes 2n and 2n + 1: room 1 gets byte 2 and then runs past the end. Room 2 lies
    // wholly outside, yet keeps its place on the sheet as two marked cells.
    const std::vector<int> rooms[3] = {{0, 1}, {2, -1}, {-1, -1}};
    for (int room = 0; room < 3; ++room) {
        const Bitmap32 alone = ComposeRoom(rooms[room], 2, 1, f.Painter());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(sheet.Pixel(32 * (room % 2) + x, 8 * (room / 2) + y), alone.Pixel(x, y))
                    << "room " << room;
    }
    EXPECT_EQ(sheet.Pixel(40, 10), 0u); // after the last room
}

class RoomSheetRegionTest : public ::testing::TestWithParam<RegionCase> {};

// A part of the sheet, as the room view asks for one, is the whole sheet
// cut, wherever it starts and ends among the rooms.
TEST_P(RoomSheetRegionTest, IsTheWholeSheetCut) {
    const Fixture f;
    // Five rooms of 2 x 1 cells, three to a row: 96 x 16 pixels, the last
    // place empty.
    const std::vector<std::uint8_t> rom = {0, 1, 2, 3, 1, 0, 2, 2, 3, 1};
    const RoomLayout layout{0, 2, 1, 5, 2, CellOrderKind::Rows};
    const Bitmap32 whole = ComposeRoomSheet(rom, layout, f.Painter(true), 3);
    ASSERT_EQ(whole.Width(), 96);
    const SheetRegion& r = GetParam().region;
    const Bitmap32 part = ComposeRoomSheetRegion(rom, layout, f.Painter(true), 3, r);
    ASSERT_EQ(part.Width(), r.width);
    ASSERT_EQ(part.Height(), r.height);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const std::int64_t wx = r.left + x, wy = r.top + y;
            const bool inside = wx >= 0 && wy >= 0 && wx < 96 && wy < 16;
            ASSERT_EQ(part.Pixel(x, y), inside ? whole.Pixel(int(wx), int(wy)) : 0u)
                << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(RoomImage, RoomSheetRegionTest,
                         ::testing::Values(RegionCase{"Whole", {0, 0, 96, 16}},
                                           RegionCase{"InsideARoom", {35, 1, 20, 6}},
                                           RegionCase{"AcrossRoomsAndRows", {20, 5, 60, 8}},
                                           RegionCase{"TheEmptyPlace", {60, 8, 36, 8}},
                                           RegionCase{"BeforeAndAfter", {-7, -3, 110, 22}}),
                         CaseName());

struct RefusalCase {
    std::string name;
    std::int32_t count;
    int columns;
    std::string error;
};

class RoomSheetRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RoomSheetRefusalTest, SaysWhy) {
    const Fixture f;
    const std::vector<std::uint8_t> rom(16);
    const RefusalCase& c = GetParam();
    try {
        (void)ComposeRoomSheet(rom, RoomLayout{0, 255, 255, c.count, 0, CellOrderKind::Rows},
                               f.Painter(), c.columns);
        // Reached only when nothing was thrown; a refusal goes to the catch below.
        FAIL() << "drawn";
    } catch (const QuelmoError& e) {
        EXPECT_EQ(std::string(e.what()), c.error);
    }
}

// In TooLarge a room is 255 * 16 = 4080 pixels wide, and 64 in one row make 261120, above the
// limit of 65535, while the height of 255 * 8 = 2040 is within it. NoColumns has three rooms, so
// that only the column count is refused.
INSTANTIATE_TEST_SUITE_P(
    RoomImage, RoomSheetRefusalTest,
    ::testing::Values(RefusalCase{"NoRooms", 0, 4, "There are no rooms to draw."},
                      RefusalCase{"NoColumns", 3, 0,
                                  "There must be 1 or more rooms to a row, not 0."},
                      RefusalCase{"TooLarge", 64, 64,
                                  "The image would be 261120\u00D72040 pixels; Quelmo draws "
                                  "images of at most 65535 pixels a side and 67108864 pixels in "
                                  "all."}),
    CaseName());

} // namespace
} // namespace quelmo::testing
