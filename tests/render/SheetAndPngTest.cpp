// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImage>

#include "definitions/Error.h"
#include "render/BlockImage.h"
#include "render/BlockSheet.h"
#include "render/PatternTableImage.h"
#include "render/Png.h"
#include "render/SheetRegion.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Checks block sheets, parts cut from them, hit testing, image size limits, PNG encoding and the
// pattern grid, all on small pictures built in memory. Expected pixels come either from another
// drawing function, such as a single block's view or the whole sheet, or from arithmetic on the
// layout. The grey strip and the numbered block cells feed most of the drawing tests. PNG output
// is decoded again with Qt, so the tests judge the resulting pixels and not the encoded bytes.
QUELMO_PRINT_CASES_BY_NAME()

// Slot s is filled with 0x00RRGGBB = s * 0x010101: no alpha, as a strip
// slot that was never built, so the sheet must make it opaque itself.
Bitmap32 GreyStrip() {
    // 256 slots of 8 x 8 pixels side by side. Each slot has its own grey, so drawing the wrong
    // tile changes the colour.
    Bitmap32 strip(2048, 8);
    for (int s = 0; s < 256; ++s)
        strip.FillRect(8 * s, 0, 8 * s + 8, 8, TColor32(s) * 0x010101u);
    return strip;
}

// Cell (r, c) of block b is 16 * b + 4 * r + c: block 2, row 1, column 2 holds 38. Values differ
// within a table while rows and columns stay at 4 or fewer and blocks at 16 or fewer; past 255
// they wrap. A count of 0 gives a table without blocks or cells, as the refusal cases need.
BlockTable Blocks(int count, int rows, int columns) {
    BlockTable blocks(std::size_t(count), rows, columns);
    for (int b = 0; b < count; ++b)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                blocks[std::size_t(b)][r][c] = std::uint8_t(16 * b + 4 * r + c);
    return blocks;
}

TEST(BlockSheet, BlocksLeftToRightThenDownEachAsTheViewDrawsIt) {
    const Bitmap32 strip = GreyStrip();
    const BlockTable blocks = Blocks(5, 2, 3); // 24 x 16 pixels each
    const Bitmap32 sheet = ComposeBlockSheet(blocks, &strip, 2);
    // Five blocks at two to a row take three rows, the last one half filled: 2 * 24 by 3 * 16.
    ASSERT_EQ(sheet.Width(), 48);
    ASSERT_EQ(sheet.Height(), 48);
    for (int b = 0; b < 5; ++b) {
        // The strip has no alpha, so it is set on the view's pixel before comparing; the sheet
        // must have set it on its own.
        const Bitmap32 view = ComposeBlock(blocks[std::size_t(b)], &strip);
        const int left = 24 * (b % 2), top = 16 * (b / 2);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(sheet.Pixel(left + x, top + y), view.Pixel(x, y) | 0xFF000000u)
                    << "block " << b << " pixel " << x << "," << y;
    }
    // The sixth place, at column 1 of row 2, stays 0. Its zero alpha tells it apart from a block
    // drawn in black.
    for (int y = 32; y < 48; ++y)
        for (int x = 24; x < 48; ++x)
            ASSERT_EQ(sheet.Pixel(x, y), 0u) << "the place after the last block";
}

TEST(BlockSheet, KeepsItsWidthWhenThereAreFewerBlocksThanColumns) {
    // The width comes from the 16 places to a row, 16 * 8 = 128, and not from the three blocks
    // present. A null strip is accepted.
    const Bitmap32 sheet = ComposeBlockSheet(Blocks(3, 1, 1), nullptr, 16);
    EXPECT_EQ(sheet.Width(), 128);
    EXPECT_EQ(sheet.Height(), 8);
    // Column 23 is the last of block 2, and column 24 is the first of the empty places.
    EXPECT_EQ(sheet.Pixel(23, 7), 0xFF000000u) << "no strip: opaque black, as the view";
    EXPECT_EQ(sheet.Pixel(24, 0), 0u);
}

struct RefusalCase {
    const char* name;
    int blocks, rows, columns, perRow;
    const char* text;
};

class BlockSheetRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BlockSheetRefusalTest, SaysWhy) {
    const RefusalCase& c = GetParam();
    try {
        static_cast<void>(
            ComposeBlockSheet(Blocks(c.blocks, c.rows, c.columns), nullptr, c.perRow));
        // FAIL() records a failure and leaves the test, so a sheet that is drawn after all cannot
        // pass.
        FAIL() << "no error";
    } catch (const QuelmoError& e) {
        EXPECT_STREQ(e.what(), c.text);
    }
}

// TooTall is 8193 * 8 = 65544 pixels high, over the side limit though far below the total. Its
// text is split after \x97 because a hex escape takes in every hex digit that follows, and the 6
// of 65544 would become part of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockSheetRefusalTest,
    ::testing::Values(RefusalCase{"NoBlocks", 0, 2, 2, 16, "The table has no blocks to draw."},
                      RefusalCase{"NoCells", 4, 0, 2, 16, "The blocks have no cells to draw."},
                      RefusalCase{"NoColumns", 4, 2, 2, 0,
                                  "There must be 1 or more blocks to a row, not 0."},
                      RefusalCase{"TooTall", 8193, 1, 1, 1,
                                  "The image would be 8\xC3\x97"
                                  "65544 pixels; Quelmo draws images of at most "
                                  "65535 pixels a side and 67108864 pixels in all."}),
    CaseName());

// Any part of the sheet, drawn alone, is that part of the whole sheet, with
// the framed block's outline where it falls inside.
struct RegionCase {
    const char* name;
    // In sheet pixels; a part may start at negative positions or past the sheet's end.
    std::int64_t left, top;
    int width, height;
    // Index of the block to outline. No value means no outline, and so does an index outside the
    // table.
    std::optional<std::int32_t> framed;
};

class SheetRegionTest : public ::testing::TestWithParam<RegionCase> {};

TEST_P(SheetRegionTest, IsThatPartOfTheWholeSheet) {
    const RegionCase& c = GetParam();
    const Bitmap32 strip = GreyStrip();
    const BlockTable blocks = Blocks(7, 2, 3); // 24 x 16 pixels each, 3 to a row
    const Bitmap32 sheet = ComposeBlockSheet(blocks, &strip, 3);
    const SheetLayout layout = SheetLayoutOf(blocks, 3);
    // The layout is computed without drawing, so its size is first held against the sheet that was
    // drawn.
    ASSERT_EQ(layout.Width(), sheet.Width());
    ASSERT_EQ(layout.Height(), sheet.Height());
    const Bitmap32 part =
        ComposeSheetRegion(blocks, &strip, layout, {c.left, c.top, c.width, c.height}, c.framed);
    ASSERT_EQ(part.Width(), c.width);
    ASSERT_EQ(part.Height(), c.height);
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const std::int64_t sx = c.left + x, sy = c.top + y;
            const bool inside = sx >= 0 && sy >= 0 && sx < sheet.Width() && sy < sheet.Height();
            // Places outside the sheet are 0, as are those after the last block, which the whole
            // sheet already leaves at 0.
            TColor32 expected = inside ? sheet.Pixel(int(sx), int(sy)) : 0;
            if (inside && c.framed && *c.framed >= 0 && *c.framed < 7) {
                // Block 4 at three to a row is column 1, row 1, so its outline starts at (24, 16)
                // and ends at (47, 31).
                const std::int64_t fx = 24 * (*c.framed % 3), fy = 16 * (*c.framed / 3);
                const bool within = sx >= fx && sx < fx + 24 && sy >= fy && sy < fy + 16;
                // The outline is one pixel wide and lies on the block's own edge pixels, so it
                // does not touch its neighbours.
                if (within && (sx == fx || sx == fx + 23 || sy == fy || sy == fy + 15))
                    expected = kOpaqueRed;
            }
            ASSERT_EQ(part.Pixel(x, y), expected) << "part pixel " << x << "," << y;
        }
    }
}

// AcrossBlocksFramed covers x 13 to 42 and y 9 to 28, so of block 4 it shows the left and top
// lines but not the right and bottom ones. AfterTheLastBlock shows the last four columns of block
// 6, then empty places. OverTheTopLeftCorner puts sheet pixel (0, 0) at part pixel (5, 7). Empty
// has no pixels, so only its size is checked.
INSTANTIATE_TEST_SUITE_P(Parts, SheetRegionTest,
                         ::testing::Values(RegionCase{"Whole", 0, 0, 72, 48, std::nullopt},
                                           RegionCase{"AcrossBlocksFramed", 13, 9, 30, 20, 4},
                                           RegionCase{"FrameCutByTheEdges", 30, 20, 10, 6, 4},
                                           RegionCase{"FrameOutsideThePart", 0, 0, 20, 10, 8},
                                           RegionCase{"FramedBlockBeyondTheTable", 0, 0, 72, 48, 7},
                                           RegionCase{"AfterTheLastBlock", 20, 40, 52, 8, 6},
                                           RegionCase{"OverTheTopLeftCorner", -5, -7, 12, 12, 0},
                                           RegionCase{"BeyondTheSheet", 1000, 1000, 4, 4,
                                                      std::nullopt},
                                           RegionCase{"Empty", 10, 10, 0, 0, 0}),
                         CaseName());

struct HitCase {
    const char* name;
    std::int64_t x, y;
    // No value where the pixel belongs to no block.
    std::optional<std::int32_t> block;
};

class SheetHitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(SheetHitTest, FindsTheBlockUnderASheetPixel) {
    const HitCase& c = GetParam();
    const SheetLayout layout = SheetLayoutOf(Blocks(7, 2, 3), 3); // 24 x 16, 3 to a row
    EXPECT_EQ(BlockAtSheetPixel(layout, c.x, c.y), c.block);
}

// Pixel (24, 32) is column 1, row 2, which gives 2 * 3 + 1 = 7, one past the last block. An x of
// 72 must be refused before the index is formed, or column 3 of row 0 would read as block 3. An x
// of -1 needs its own check because -1 / 24 is 0 in C++.
INSTANTIATE_TEST_SUITE_P(Pixels, SheetHitTest,
                         ::testing::Values(HitCase{"FirstPixel", 0, 0, 0},
                                           HitCase{"LastPixelOfBlockZero", 23, 15, 0},
                                           HitCase{"NextRow", 0, 16, 3},
                                           HitCase{"LastBlock", 0, 47, 6},
                                           HitCase{"AfterTheLastBlock", 24, 32, std::nullopt},
                                           HitCase{"RightOfTheSheet", 72, 0, std::nullopt},
                                           HitCase{"BelowTheSheet", 0, 48, std::nullopt},
                                           HitCase{"LeftOfTheSheet", -1, 0, std::nullopt}),
                         CaseName());

struct SizeCase {
    const char* name;
    std::int64_t width, height;
    bool fits;
};

class ImageSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ImageSizeTest, BoundsOnEachSideAndInAll) {
    const SizeCase& c = GetParam();
    if (c.fits)
        EXPECT_NO_THROW(CheckImageSize(c.width, c.height));
    else
        EXPECT_THROW(CheckImageSize(c.width, c.height), QuelmoError);
}

// Both limits are inclusive: 8192 * 8192 is exactly 67108864 pixels, while 8193 * 8192 is over it
// with both sides well within 65535.
INSTANTIATE_TEST_SUITE_P(Bounds, ImageSizeTest,
                         ::testing::Values(SizeCase{"WidestLine", 65535, 1, true},
                                           SizeCase{"TooWide", 65536, 1, false},
                                           SizeCase{"TooTall", 1, 65536, false},
                                           SizeCase{"LargestSquare", 8192, 8192, true},
                                           SizeCase{"TooMany", 8193, 8192, false}),
                         CaseName());

QImage Decode(const QByteArray& png) {
    QImage image;
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failed load the caller gets a null image.
    EXPECT_TRUE(image.loadFromData(png, "PNG"));
    return image;
}

TEST(EncodePng, IgnoredAlphaIsOpaqueAndKeptAlphaStays) {
    Bitmap32 bitmap(2, 1);
    // Has a colour but zero alpha, so the two modes must treat it differently; the other pixel is
    // opaque and comes out the same in both.
    bitmap.SetPixel(0, 0, 0x00ABCDEFu);
    bitmap.SetPixel(1, 0, 0xFF123456u);

    const QImage opaque = Decode(EncodePng(bitmap, PngAlpha::Ignored));
    EXPECT_FALSE(opaque.hasAlphaChannel());
    EXPECT_EQ(opaque.pixel(0, 0), 0xFFABCDEFu);
    EXPECT_EQ(opaque.pixel(1, 0), 0xFF123456u);

    const QImage kept = Decode(EncodePng(bitmap, PngAlpha::Kept));
    EXPECT_TRUE(kept.hasAlphaChannel());
    // Only the alpha is compared; the colour under a fully transparent pixel is left open.
    EXPECT_EQ(qAlpha(kept.pixel(0, 0)), 0);
    EXPECT_EQ(kept.pixel(1, 0), 0xFF123456u);

    // A bitmap without pixels is refused and not written as an empty PNG.
    EXPECT_THROW(EncodePng(Bitmap32(), PngAlpha::Ignored), QuelmoError);
}

// Rows are enlarged as they are written: each pixel a square, in both row
// layouts, and the bounds are those of the enlarged image.
TEST(EncodePng, EachPixelBecomesASquareOfTheScale) {
    Bitmap32 small(2, 2);
    const TColor32 colours[] = {0xFF111111u, 0xFF223344u, 0xFF556677u, 0xFFFFFFFFu};
    for (int i = 0; i < 4; ++i)
        small.SetPixel(i % 2, i / 2, colours[i]);
    for (const PngAlpha alpha : {PngAlpha::Ignored, PngAlpha::Kept}) {
        const QImage large = Decode(EncodePng(small, alpha, 3));
        ASSERT_EQ(large.width(), 6);
        ASSERT_EQ(large.height(), 6);
        // Integer division maps each square back to its source: (4, 5) gives 1 * 2 + 1 = 3, the
        // bottom right colour.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(large.pixel(x, y), colours[(y / 3) * 2 + x / 3]) << x << "," << y;
    }
    EXPECT_THROW(EncodePng(small, PngAlpha::Ignored, 0), QuelmoError);
    // The bitmap is within the limits by itself, but 8192 * 9 = 73728 is over 65535.
    EXPECT_THROW(EncodePng(Bitmap32(8192, 1), PngAlpha::Ignored, 9), QuelmoError);
}

TEST(ComposePatternGrid, IsTheViewWithoutTheFrame) {
    const Bitmap32 strip = GreyStrip();
    const Bitmap32 grid = ComposePatternGrid(&strip);
    const Bitmap32 view = ComposePatternTable(&strip, 40, 16);
    // The same table with its frame at another tile, to supply the pixels that the first frame
    // hides.
    const Bitmap32 elsewhere = ComposePatternTable(&strip, 0, 0);
    ASSERT_EQ(grid.Width(), view.Width());
    // No tile of the strip is red, and the two frames do not meet.
    for (int y = 0; y < grid.Height(); ++y)
        for (int x = 0; x < grid.Width(); ++x) {
            // Red can only be the frame here, so these pixels are taken from the second view and
            // the others from the first.
            const bool onFrame = view.Pixel(x, y) == kOpaqueRed;
            ASSERT_EQ(grid.Pixel(x, y), onFrame ? elsewhere.Pixel(x, y) : view.Pixel(x, y))
                << x << "," << y;
        }
}

} // namespace
} // namespace quelmo::testing
