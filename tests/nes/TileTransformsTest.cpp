// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nes/TileTransforms.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Draws small pixel grids as rows of digits and checks transforms, tile splitting and flood fill
// against pictures. Grid parses a picture into a PixelGrid, the code under test runs on it, and
// Text turns the result back so that a failure prints readable rows. The parameterized suites hold
// one picture pair per case. The plain tests cover what a picture pair does not show: a refused
// rotation, a tile round trip and padding.
QUELMO_PRINT_CASES_BY_NAME()

// A grid drawn as text, one line a row, a digit a pixel.
PixelGrid Grid(const std::vector<std::string>& rows) {
    // The first row sets the width, so the other rows must be as long as it. No rows give a 0 x 0
    // grid.
    PixelGrid grid(rows.empty() ? 0 : int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x)
            grid.At(x, y) = std::uint8_t(rows[std::size_t(y)][std::size_t(x)] - '0');
    return grid;
}

// Undoes Grid for pixel values 0 to 9.
std::vector<std::string> Text(const PixelGrid& grid) {
    std::vector<std::string> rows;
    for (int y = 0; y < grid.height; ++y) {
        // The reference holds only until the next emplace_back, which may move the rows, so each
        // row is finished before another is added.
        std::string& row = rows.emplace_back();
        for (int x = 0; x < grid.width; ++x)
            row += char('0' + grid.At(x, y));
    }
    return rows;
}

struct TransformCase {
    const char* name;
    // A std::function takes both a plain function such as FlippedVertically and a lambda that
    // fixes the extra arguments of Rotated or Shifted.
    std::function<PixelGrid(const PixelGrid&)> transform;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

class TileTransformTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(TileTransformTest, MovesEveryPixel) {
    const TransformCase& c = GetParam();
    EXPECT_EQ(Text(c.transform(Grid(c.before))), c.after);
}

// Three different values around one corner tell the turns apart: clockwise, the 2 at (1, 0) goes
// to (2, 1); anticlockwise, to (0, 1). A mere swap of x and y would give 130, 200, 000, which
// matches neither. The picture is square because the rotation cases dereference Rotated's optional
// unchecked.
const std::vector<std::string> kCorner = {"120", "300", "000"};

// The last shift wraps more than once on both axes: on a 2 x 3 grid, -5 across equals 1 to the
// right and 4 down equals 1 down. The negative step matters because -5 % 2 is -1 in C++, not a
// usable column.
INSTANTIATE_TEST_SUITE_P(
    Transforms, TileTransformTest,
    ::testing::Values(
        TransformCase{"FlipHorizontally", FlippedHorizontally, {"1203", "0001"}, {"3021", "1000"}},
        TransformCase{"FlipVertically", FlippedVertically, {"12", "30", "01"}, {"01", "30", "12"}},
        TransformCase{"RotateClockwise",
                      [](const PixelGrid& g) { return *Rotated(g, true); },
                      kCorner,
                      {"031", "002", "000"}},
        TransformCase{"RotateAnticlockwise",
                      [](const PixelGrid& g) { return *Rotated(g, false); },
                      kCorner,
                      {"000", "200", "130"}},
        TransformCase{"ShiftRightWraps",
                      [](const PixelGrid& g) { return Shifted(g, 1, 0); },
                      {"1203", "0001"},
                      {"3120", "1000"}},
        TransformCase{"ShiftUpWraps",
                      [](const PixelGrid& g) { return Shifted(g, 0, -1); },
                      {"12", "30", "01"},
                      {"30", "01", "12"}},
        TransformCase{"ShiftByMoreThanASide",
                      [](const PixelGrid& g) { return Shifted(g, -5, 4); },
                      {"12", "30", "01"},
                      {"10", "21", "03"}}),
    CaseName());

// The grid is 2 wide and 3 high, and the answer is an empty optional rather than a grid with its
// sides swapped.
TEST(TileTransformTest, RotatesOnlyASquare) {
    EXPECT_EQ(Rotated(Grid({"12", "30", "01"}), true), std::nullopt);
}

TEST(TileTransformTest, FourQuarterTurnsOfTilesGiveThemBack) {
    std::vector<TileIndices> tiles(4);
    // Each tile gets a different pattern of values 0 to 3, so tiles that change places or turn
    // wrongly show up. Tile 0 starts 0, 1, 2, 3, while tile 3 has rows of one value, since i * 4
    // adds nothing under the mask.
    for (std::size_t t = 0; t < tiles.size(); ++t)
        for (std::size_t i = 0; i < tiles[t].size(); ++i)
            tiles[t][i] = std::uint8_t((i * (t + 1) + i / 8) & 3);
    // Four tiles, two a row, make a 16 x 16 square, which Rotated needs.
    const PixelGrid start = GridOfTiles(tiles, 2);
    PixelGrid grid = start;
    for (int turn = 0; turn < 4; ++turn) {
        grid = *Rotated(grid, true);
        // Without this check a rotation that returned its input unchanged would pass.
        if (turn == 0) {
            EXPECT_NE(grid, start);
        }
    }
    EXPECT_EQ(TilesOfGrid(grid), tiles);
}

TEST(TileGridTest, PadsALastRowOfTiles) {
    std::vector<TileIndices> tiles(3);
    tiles[2].fill(2);
    // Three tiles at two a row need two rows of tiles. Tile 2 covers columns 0 to 7 of rows 8 to
    // 15, and the empty place beside it is filled with 0.
    const PixelGrid grid = GridOfTiles(tiles, 2);
    EXPECT_EQ(grid.width, 16);
    EXPECT_EQ(grid.height, 16);
    EXPECT_EQ(grid.At(7, 15), 2);
    EXPECT_EQ(grid.At(8, 15), 0);
    // The grid does not record which tiles were padding, so splitting it gives four tiles from
    // three.
    EXPECT_EQ(TilesOfGrid(grid).size(), 4u);
}

struct FillCase {
    const char* name;
    std::vector<std::string> before;
    int x;
    int y;
    FillArea area;
    std::vector<std::string> after;
    // The count of pixels that FloodFill must return.
    std::int64_t changed;
};

class FloodFillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FloodFillTest, FillsWhatItReaches) {
    const FillCase& c = GetParam();
    PixelGrid grid = Grid(c.before);
    // The fill works in place, so it must run before the picture is compared. Its value is 3 in
    // every case, which is why the case that changes nothing starts out full of 3s.
    EXPECT_EQ(FloodFill(grid, c.x, c.y, 3, c.area), c.changed);
    EXPECT_EQ(Text(grid), c.after);
}

// Two tiles side by side, 16 x 8, with a wall of 1s that leaves a gap at
// the bottom row of the left tile.
const std::vector<std::string> kTwoTiles = {
    "0001000000000000", "0001000000000000", "0001000000000000", "0001000000000000",
    "0001000000000000", "0001000000000000", "0001000000000000", "0000000000000000",
};

// The wall is seven pixels high, hence 64 - 7 and 128 - 7 changed pixels. Columns 4 and up are
// reached only through the gap in row 7. The outside case starts at x = 2 on a grid 2 wide, the
// first column past the edge.
INSTANTIATE_TEST_SUITE_P(
    Fills, FloodFillTest,
    ::testing::Values(
        // Within the tile the fill goes round the wall and stops at column 7, the
        // tile's right edge.
        FillCase{"StopsAtTheTileEdge",
                 kTwoTiles,
                 0,
                 0,
                 FillArea::Tile,
                 {"3331333300000000", "3331333300000000", "3331333300000000", "3331333300000000",
                  "3331333300000000", "3331333300000000", "3331333300000000", "3333333300000000"},
                 64 - 7},
        // Across the rectangle it goes on into the right tile.
        FillCase{"CrossesIntoTheNextTile",
                 kTwoTiles,
                 0,
                 0,
                 FillArea::Grid,
                 {"3331333333333333", "3331333333333333", "3331333333333333", "3331333333333333",
                  "3331333333333333", "3331333333333333", "3331333333333333", "3333333333333333"},
                 128 - 7},
        // Started in the right tile, it stays there: column 8 is its left edge.
        FillCase{"StartsInTheRightTile",
                 kTwoTiles,
                 15,
                 0,
                 FillArea::Tile,
                 {"0001000033333333", "0001000033333333", "0001000033333333", "0001000033333333",
                  "0001000033333333", "0001000033333333", "0001000033333333", "0000000033333333"},
                 64},
        // Not diagonally: the 0 at (0, 1) is reached only through a corner.
        FillCase{"FourConnected", {"10", "01"}, 1, 0, FillArea::Grid, {"13", "01"}, 1},
        FillCase{"SameValueChangesNothing", {"33", "33"}, 0, 0, FillArea::Grid, {"33", "33"}, 0},
        FillCase{"OutsideChangesNothing", {"00"}, 2, 0, FillArea::Grid, {"00"}, 0}),
    CaseName());

} // namespace
} // namespace quelmo::testing
