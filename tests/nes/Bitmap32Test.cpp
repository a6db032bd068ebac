// SPDX-License-Identifier: GPL-3.0-or-later
#include "nes/Bitmap32.h"

#include <climits>
#include <string>

#include "support/CaseName.h"
#include <gtest/gtest.h>

namespace quelmo {
namespace {

// Checks the drawing operations of a 32-bit pixel bitmap against an expectation worked out pixel
// by pixel. A bitmap starts with numbered pixels, one operation runs on it, and the pixels are
// compared with the painted or copied colour or with a snapshot taken beforehand, so a stray write
// shows as well as a missing one. Tables of named cases feed the rectangle and copy tests, whose
// expected region comes from plain half-open range checks in 64-bit arithmetic.
QUELMO_PRINT_CASES_BY_NAME()

using ::quelmo::testing::CaseName;

constexpr TColor32 kInk = 0xFF123456u;

// Every pixel holds a value of its own, so any misplaced pixel shows.
Bitmap32 Numbered(int width, int height, TColor32 base) {
    Bitmap32 bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, base + TColor32(y * width + x));
    return bitmap;
}

// The lower bounds belong to the rectangle and the upper bounds do not, so x2 <= x1 or y2 <= y1
// contains nothing. The 64-bit parameters let callers pass the sum of two ints without overflow.
bool Inside(std::int64_t x, std::int64_t y, std::int64_t x1, std::int64_t y1, std::int64_t x2,
            std::int64_t y2) {
    return x >= x1 && x < x2 && y >= y1 && y < y2;
}

TEST(Bitmap32, SettingTheSameSizeKeepsThePixels) {
    Bitmap32 bitmap = Numbered(5, 3, 1);
    const Bitmap32 before = bitmap;
    bitmap.SetSize(5, 3);
    EXPECT_EQ(bitmap, before);
}

TEST(Bitmap32, SettingAnotherSizeClearsEveryPixel) {
    // Numbering from 1 leaves no pixel at 0, so a kept pixel cannot pass for a cleared one. Both
    // sizes hold 15 pixels, so a resize that compared only the pixel count would fail here.
    Bitmap32 bitmap = Numbered(5, 3, 1);
    bitmap.SetSize(3, 5);
    ASSERT_EQ(bitmap.Width(), 3);
    ASSERT_EQ(bitmap.Height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(bitmap.Pixel(x, y), 0u);
}

struct RectCase {
    const char* name;
    int x1, y1, x2, y2;
};

// Rectangles inside, across each edge, beyond the bitmap, reversed, and at
// the ends of the int range.
const RectCase kRects[] = {
    {"Inside", 1, 1, 4, 3},
    {"WholeBitmap", 0, 0, 6, 4},
    {"AcrossTopLeft", -2, -3, 2, 2},
    {"AcrossBottomRight", 3, 2, 10, 9},
    {"Enclosing", -5, -5, 50, 50},
    {"OnePixel", 5, 3, 6, 4},
    {"Empty", 2, 2, 2, 3},
    {"Reversed", 4, 3, 1, 1},
    {"Beyond", 7, 0, 9, 4},
    {"ExtremeEnclosing", INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    {"ExtremeLeftOf", INT_MIN, 0, -1, 4},
};

class Bitmap32Rect : public ::testing::TestWithParam<RectCase> {};

TEST_P(Bitmap32Rect, FillRectPaintsExactlyTheClippedRectangle) {
    const RectCase& c = GetParam();
    Bitmap32 bitmap = Numbered(6, 4, 1);
    const Bitmap32 before = bitmap;
    bitmap.FillRect(c.x1, c.y1, c.x2, c.y2, kInk);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(bitmap.Pixel(x, y),
                      Inside(x, y, c.x1, c.y1, c.x2, c.y2) ? kInk : before.Pixel(x, y))
                << x << "," << y;
}

TEST_P(Bitmap32Rect, FrameRectPaintsOnlyTheOutline) {
    const RectCase& c = GetParam();
    Bitmap32 bitmap = Numbered(6, 4, 1);
    const Bitmap32 before = bitmap;
    bitmap.FrameRect(c.x1, c.y1, c.x2, c.y2, kInk);
    // Widened so that x2 - 1 and y2 - 1 below cannot overflow, even for INT_MIN.
    const std::int64_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // The outline is that of the unclipped rectangle. AcrossBottomRight (3, 2, 10, 9)
            // paints only column 3 and row 2, because its last column 9 and last row 8 lie beyond
            // the 6 x 4 bitmap; Enclosing paints nothing at all.
            const bool onOutline =
                Inside(x, y, x1, y1, x2, y2) && (x == x1 || x == x2 - 1 || y == y1 || y == y2 - 1);
            EXPECT_EQ(bitmap.Pixel(x, y), onOutline ? kInk : before.Pixel(x, y)) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Rects, Bitmap32Rect, ::testing::ValuesIn(kRects), CaseName());

struct CopyCase {
    const char* name;
    int dx, dy, sx, sy, w, h;
};

// Source 5 x 4, target 6 x 3: rectangles clipped by either bitmap on either
// side.
const CopyCase kCopies[] = {
    {"Inside", 1, 1, 2, 1, 3, 2},
    {"SourceBeforeItsStart", 1, 0, -2, -1, 4, 3},
    {"TargetBeforeItsStart", -2, -1, 0, 0, 5, 4},
    {"PastBothEnds", 4, 1, 3, 2, 9, 9},
    {"Huge", INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    {"NegativeSize", 0, 0, 0, 0, -3, 2},
    {"FarOutside", 100, 0, 0, 0, 5, 4},
};

class Bitmap32Copy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(Bitmap32Copy, CopiesTheClippedRectangleUnchanged) {
    const CopyCase& c = GetParam();
    // The top bytes 0xAA and 0x11 keep the two numberings apart, so a wrong pixel tells which
    // bitmap it came from.
    const Bitmap32 source = Numbered(5, 4, 0xAA000000u);
    Bitmap32 target = Numbered(6, 3, 0x11000000u);
    const Bitmap32 before = target;
    target.CopyRect(c.dx, c.dy, source, c.sx, c.sy, c.w, c.h);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            // Maps a target pixel back to the source pixel that should land on it. In
            // SourceBeforeItsStart, target (3, 0) gives fx = 3 - 1 - 2 = 0 and fy = 0 - 0 - 1 =
            // -1, outside the source, so it stays; target (3, 1) gives (0, 0) and is copied.
            const std::int64_t fx = std::int64_t(x) - c.dx + c.sx;
            const std::int64_t fy = std::int64_t(y) - c.dy + c.sy;
            // The far edge is added in 64 bits. For Huge it is INT_MIN + INT_MAX = -1, so the
            // rectangle ends before the target and nothing may change.
            const bool copied =
                Inside(x, y, c.dx, c.dy, std::int64_t(c.dx) + c.w, std::int64_t(c.dy) + c.h) &&
                Inside(fx, fy, 0, 0, 5, 4);
            EXPECT_EQ(target.Pixel(x, y),
                      copied ? source.Pixel(int(fx), int(fy)) : before.Pixel(x, y))
                << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Copies, Bitmap32Copy, ::testing::ValuesIn(kCopies), CaseName());

// A copy within one bitmap whose rectangles overlap takes the pixels as they
// were before the copy, in every direction.
TEST(Bitmap32, OverlappingCopyWithinOneBitmap) {
    // The block covers columns 1..4 and rows 1..3. Some moves push part of it out: {2, -1} lands
    // on columns 3..6 of a bitmap 6 wide, and the range check below skips column 6.
    const int moves[][2] = {{1, 1}, {-1, -1}, {2, -1}, {-2, 1}, {0, 2}};
    for (const auto& move : moves) {
        Bitmap32 bitmap = Numbered(6, 5, 1);
        const Bitmap32 before = bitmap;
        bitmap.CopyRect(1 + move[0], 1 + move[1], bitmap, 1, 1, 4, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const int tx = 1 + move[0] + x, ty = 1 + move[1] + y;
                if (Inside(tx, ty, 0, 0, 6, 5)) {
                    EXPECT_EQ(bitmap.Pixel(tx, ty), before.Pixel(1 + x, 1 + y))
                        << "move " << move[0] << "," << move[1];
                }
            }
    }
}

} // namespace
} // namespace quelmo
