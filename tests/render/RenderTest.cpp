// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>

#include <gtest/gtest.h>

#include "render/BlockImage.h"
#include "render/Captions.h"
#include "render/PatternTableImage.h"
#include "render/QtImage.h"
#include "render/Swatch.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Composes small pictures from a hand-made strip and compares chosen pixels, then checks the
// lookups that turn a view pixel back into a tile or cell, the conversion to QImage and the
// caption texts. The strip stores each slot's number in its colour, so a drawn pixel tells which
// tile it came from. The lookups return an empty optional outside the picture.
QUELMO_PRINT_CASES_BY_NAME()

// A strip whose slot s is filled with colour 0xFF000000 | s.
Bitmap32 NumberedStrip() {
    Bitmap32 strip(2048, 8);
    for (int s = 0; s < 256; ++s)
        strip.FillRect(8 * s, 0, 8 * s + 8, 8, 0xFF000000u | TColor32(s));
    return strip;
}

TEST(ComposeBlock, EachCellShowsItsTileRowByRow) {
    BlockTable table(1, 2, 3);
    TSADataStr block = table[0];
    // The six numbers all differ, so swapped rows and columns would show, and 0 and 0xFF reach
    // both ends of the strip.
    const std::uint8_t tiles[2][3] = {{1, 2, 3}, {0xFE, 0xFF, 0}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            block[r][c] = tiles[r][c];
    const Bitmap32 strip = NumberedStrip();
    const Bitmap32 image = ComposeBlock(block, &strip);
    ASSERT_EQ(image.Width(), 24);
    ASSERT_EQ(image.Height(), 16);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{7, 7}})
                EXPECT_EQ(image.Pixel(8 * c + dx, 8 * r + dy), 0xFF000000u | tiles[r][c])
                    << "cell " << r << "," << c;
    EXPECT_EQ(ComposeBlock(block, nullptr).Pixel(5, 5), 0u) << "no strip: blank";
}

TEST(ComposePatternTable, TilesSixteenToARowWithTheFrameOnTheEdge) {
    const Bitmap32 strip = NumberedStrip();
    // The frame's position is in pixels: 16 / 8 is column 2 and 24 / 8 is row 3, so tile 3 * 16 +
    // 2 = 50.
    const Bitmap32 table = ComposePatternTable(&strip, 8 * 2, 8 * 3); // frame on tile $32
    ASSERT_EQ(table.Width(), 128);
    EXPECT_EQ(table.Pixel(4, 4), 0xFF000000u);
    EXPECT_EQ(table.Pixel(8 * 15 + 4, 8 * 15 + 4), 0xFF0000FFu);
    EXPECT_EQ(table.Pixel(8 * 1 + 4, 8 * 2 + 4), 0xFF000021u);
    // The frame's corners are the tile's own first and last pixels, so it covers no neighbour.
    EXPECT_EQ(table.Pixel(16, 24), kOpaqueRed);
    EXPECT_EQ(table.Pixel(23, 31), kOpaqueRed);
    EXPECT_EQ(table.Pixel(20, 28), 0xFF000032u) << "inside the frame shows the tile";
    // The frame is drawn even without a strip; the tiles stay 0.
    const Bitmap32 none = ComposePatternTable(nullptr, 0, 0);
    EXPECT_EQ(none.Pixel(64, 64), 0u);
    EXPECT_EQ(none.Pixel(0, 0), kOpaqueRed);
}

struct HitCase {
    const char* name;
    int x, y;
    std::optional<int> tile;
};

class TileAtViewPixelTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(TileAtViewPixelTest, FindsTheTileUnderTheDoubledView) {
    const HitCase& c = GetParam();
    EXPECT_EQ(TileAtViewPixel(c.x, c.y), c.tile);
}

// A tile is 16 view pixels a side: x = 15 is still tile 0, x = 16 is tile 1, and y = 16 starts the
// second row at tile 16. LeftOfView is there because -1 / 16 is 0 in C++ and would pass for tile
// 0.
INSTANTIATE_TEST_SUITE_P(Corners, TileAtViewPixelTest,
                         ::testing::Values(HitCase{"TopLeft", 0, 0, 0},
                                           HitCase{"EndOfTileZero", 15, 15, 0},
                                           HitCase{"SecondTile", 16, 0, 1},
                                           HitCase{"SecondRow", 0, 16, 16},
                                           HitCase{"BottomRight", 255, 255, 255},
                                           HitCase{"LeftOfView", -1, 0, std::nullopt},
                                           HitCase{"RightOfView", 256, 0, std::nullopt},
                                           HitCase{"BelowView", 0, 256, std::nullopt}),
                         CaseName());

struct CellCase {
    const char* name;
    int x, y, columns, rows, zoom;
    std::optional<std::pair<int, int>> cell; // row, column
};

class CellAtViewPixelTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellAtViewPixelTest, FindsTheCellUnderTheZoomedBlock) {
    const CellCase& c = GetParam();
    const auto cell = CellAtViewPixel(c.x, c.y, c.columns, c.rows, c.zoom);
    ASSERT_EQ(cell.has_value(), c.cell.has_value());
    if (cell) {
        EXPECT_EQ(cell->row, c.cell->first);
        EXPECT_EQ(cell->column, c.cell->second);
    }
}

// A cell is 8 * zoom pixels a side: at zoom 4, x = 31 is in column 0 and x = 63 in column 1. At
// zoom 1, x = 32 gives column 4, one past a block of four. Zoom 0 must give no cell rather than
// divide by a size of zero.
INSTANTIATE_TEST_SUITE_P(
    Corners, CellAtViewPixelTest,
    ::testing::Values(CellCase{"TopLeft", 0, 0, 2, 2, 4, std::pair{0, 0}},
                      CellCase{"LastPixelOfFirstCell", 31, 31, 2, 2, 4, std::pair{0, 0}},
                      CellCase{"BottomRight", 63, 63, 2, 2, 4, std::pair{1, 1}},
                      CellCase{"WideBlock", 31, 7, 4, 1, 1, std::pair{0, 3}},
                      CellCase{"PastTheWideBlock", 32, 0, 4, 1, 1, std::nullopt},
                      CellCase{"PastTheRight", 64, 0, 2, 2, 4, std::nullopt},
                      CellCase{"Negative", -1, 0, 2, 2, 4, std::nullopt},
                      CellCase{"ZoomZero", 0, 0, 2, 2, 0, std::nullopt}),
    CaseName());

TEST(Swatch, FilledWithABlackOutlineAndAHexHint) {
    const Bitmap32 swatch = ComposeSwatch(0xFF123456u);
    ASSERT_EQ(swatch.Width(), kSwatchSize);
    EXPECT_EQ(swatch.Pixel(0, 0), kOpaqueBlack);
    EXPECT_EQ(swatch.Pixel(24, 24), kOpaqueBlack);
    EXPECT_EQ(swatch.Pixel(12, 12), 0xFF123456u);
    EXPECT_EQ(PaletteHint(0x0F), "$0F");
    // The hint keeps all eight bits, so $D6 is not cut to the six that a NES colour number has.
    EXPECT_EQ(PaletteHint(0xD6), "$D6");
}

// The colour bits pass through unscaled: alpha 0x80 does not halve 010203.
TEST(ToQImage, PixelsBecomeOpaqueWhateverTheirAlpha) {
    Bitmap32 bitmap(2, 1);
    bitmap.SetPixel(0, 0, 0x00ABCDEFu);
    bitmap.SetPixel(1, 0, 0x80010203u);
    const QImage image = ToQImage(bitmap);
    EXPECT_EQ(image.pixel(0, 0), 0xFFABCDEFu);
    EXPECT_EQ(image.pixel(1, 0), 0xFF010203u);
}

TEST(Captions, BlockNumbersAndNames) {
    EXPECT_EQ(BlockNumberText(10), "0A");
    EXPECT_EQ(BlockNumberText(0x1234), "1234");
    EXPECT_EQ(DecodeName("Caf\xC3\xA9"), QString::fromUtf8("Caf\u00e9"));
    // A lone 0xE9 is not valid UTF-8, so the bytes are read one by one as Windows-1252, where 0x80
    // is the euro sign.
    EXPECT_EQ(DecodeName("Caf\xE9 \x80"), QString::fromUtf8("Caf\u00e9 \u20ac"));
}

TEST(Captions, LongNamesAreCutWithAnEllipsis) {
    const struct {
        const char* name;
        QString in;
        // Counted in UTF-16 units, the ellipsis included: "Quests" at 5 keeps four letters. The
        // emoji takes two units, so a cut after four would split it; it goes whole, and the result
        // is one unit shorter.
        int max;
        QString out;
    } cases[] = {
        {"Short", "Quest", 5, "Quest"},
        {"OneOver", "Quests", 5, QString::fromUtf8("Ques\u2026")},
        // The cut never splits a character outside the BMP.
        {"Surrogates", QString::fromUtf8("abc\U0001F600def"), 5, QString::fromUtf8("abc\u2026")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ElideName(c.in, c.max), c.out) << c.name;
}

} // namespace
} // namespace quelmo::testing
