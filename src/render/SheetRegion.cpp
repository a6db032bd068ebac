// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/SheetRegion.h"

#include <algorithm>

#include "render/BlockImage.h"

namespace quelmo {

namespace {

// Works out where the blocks of a sheet lie, finds the block under a pixel, and draws a chosen
// rectangle of the sheet. Drawing turns the rectangle into a range of rows and columns, composes
// just those blocks and copies them clipped. An unused mark goes on right after its block and the
// frame comes last, so the frame stays on top. Positions are 64-bit sheet pixels and become int
// only relative to the part being drawn. The division here rounds down for negative positions and
// needs a positive divisor.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

SheetLayout SheetLayoutOf(const BlockTable& blocks, int columns) {
    return {std::int64_t(blocks.size()), columns, blocks.Columns() * 8, blocks.Rows() * 8};
}

// Divides by `columns`, so the layout must not be empty. With 16 blocks to a row, each 16 x 16
// pixels, block 35 is column 3 of row 2 and its corner is (48, 32).
SheetRegion BlockPlace(const SheetLayout& layout, std::int64_t block) {
    return {(block % layout.columns) * layout.blockWidth,
            (block / layout.columns) * layout.blockHeight, layout.blockWidth, layout.blockHeight};
}

std::optional<std::int32_t> BlockAtSheetPixel(const SheetLayout& layout, std::int64_t x,
                                              std::int64_t y) {
    if (layout.IsEmpty() || x < 0 || y < 0 || x >= layout.Width() || y >= layout.Height())
        return std::nullopt;
    const std::int64_t block = (y / layout.blockHeight) * layout.columns + x / layout.blockWidth;
    // A short last row leaves places without a block: with 20 blocks at 16 to a row, place 25 is
    // inside the sheet but empty.
    if (block >= layout.blocks)
        return std::nullopt;
    return std::int32_t(block);
}

Bitmap32 ComposeSheetRegion(const BlockTable& blocks, const Bitmap32* strip,
                            const SheetLayout& layout, const SheetRegion& region,
                            std::optional<std::int32_t> framed) {
    // The same strip serves all four palettes, so the default cell palettes select nothing
    // different. No use counts are passed, so no block is marked.
    return ComposeSheetRegion(
        blocks, PaletteStrips{strip, strip, strip, strip},
        [](std::size_t) { return CellPalettes{}; }, layout, region, framed);
}

// A 16 x 32 block gets 16 / 4 = 4, and an 8 x 8 tile gets 2.
int UnusedMarkWidth(int w, int h) {
    return std::max(2, std::min(w, h) / 4);
}

void DrawUnusedMark(Bitmap32& image, int left, int top, int w, int h) {
    // Row y of the mark covers its last `mark - y` pixels.
    const int mark = UnusedMarkWidth(w, h);
    const int y0 = std::max(0, -top);
    const int y1 = std::min(mark, image.Height() - top);
    const int x1 = std::min(w, image.Width() - left);
    for (int y = y0; y < y1; ++y) {
        TColor32* line = image.ScanLine(top + y);
        // Each row starts one pixel further right, down to a single pixel. With w = 16 and a mark
        // of 4, row 0 covers x 12 to 15 and row 3 only x 15. The -left bound drops pixels before
        // the image's left edge.
        for (int x = std::max(-left, w - mark + y); x < x1; ++x)
            line[left + x] = kUnusedMark;
    }
}

Bitmap32 ComposeSheetRegion(const BlockTable& blocks, const PaletteStrips& strips,
                            const std::function<CellPalettes(std::size_t)>& palettesOf,
                            const SheetLayout& layout, const SheetRegion& region,
                            std::optional<std::int32_t> framed,
                            std::span<const std::uint32_t> uses) {
    Bitmap32 part(std::max(region.width, 0), std::max(region.height, 0));
    if (layout.IsEmpty() || part.Width() == 0 || part.Height() == 0)
        return part;
    // A region may begin before the sheet. With top = -10, a height of 30 and blocks 16 high, the
    // first row is -1 raised to 0 and the end is 19 / 16 + 1 = 2.
    const std::int64_t firstRow =
        std::max<std::int64_t>(0, FloorDiv(region.top, layout.blockHeight));
    const std::int64_t endRow =
        std::min(layout.Rows(), FloorDiv(region.top + part.Height() - 1, layout.blockHeight) + 1);
    const std::int64_t firstColumn =
        std::max<std::int64_t>(0, FloorDiv(region.left, layout.blockWidth));
    const std::int64_t endColumn = std::min<std::int64_t>(
        layout.columns, FloorDiv(region.left + part.Width() - 1, layout.blockWidth) + 1);
    for (std::int64_t row = firstRow; row < endRow; ++row) {
        for (std::int64_t column = firstColumn; column < endColumn; ++column) {
            const std::int64_t b = row * layout.columns + column;
            if (b >= layout.blocks)
                break;
            const Bitmap32 block =
                ComposeBlock(blocks[std::size_t(b)], strips, palettesOf(std::size_t(b)));
            const SheetRegion place = BlockPlace(layout, b);
            // Clipped to the part; the sheet shows every block pixel opaque.
            const int dx = int(place.left - region.left);
            const int dy = int(place.top - region.top);
            // These bounds count in the block's pixels. A block 16 wide at dx = -6 starts at x0 =
            // 6, so its columns 6 to 15 land on columns 0 to 9 of the part.
            const int x0 = std::max(0, -dx);
            const int y0 = std::max(0, -dy);
            // The layout's size is a bound as well, so a block picture larger than its place
            // cannot spill over its neighbours.
            const int x1 = std::min({block.Width(), layout.blockWidth, part.Width() - dx});
            const int y1 = std::min({block.Height(), layout.blockHeight, part.Height() - dy});
            for (int y = y0; y < y1; ++y) {
                TColor32* line = part.ScanLine(dy + y);
                for (int x = x0; x < x1; ++x)
                    line[dx + x] = block.Pixel(x, y) | 0xFF000000u;
            }
            // A block beyond the end of `uses`, as every block is with the empty default, stays
            // unmarked.
            if (std::size_t(b) < uses.size() && uses[std::size_t(b)] == 0)
                DrawUnusedMark(part, dx, dy, layout.blockWidth, layout.blockHeight);
        }
    }
    if (framed && *framed >= 0 && *framed < layout.blocks)
        FramePlace(part, region, BlockPlace(layout, *framed), kOpaqueRed);
    return part;
}

void FramePlace(Bitmap32& part, const SheetRegion& region, const SheetRegion& place,
                TColor32 colour) {
    // The place relative to the part; negative when the frame begins before it.
    const std::int64_t left = place.left - region.left;
    const std::int64_t top = place.top - region.top;
    // Only a frame that reaches the part is drawn; its ends then fit an int.
    if (left < part.Width() && top < part.Height() && left + place.width > 0 &&
        top + place.height > 0)
        part.FrameRect(int(left), int(top), int(left + place.width), int(top + place.height),
                       colour);
}

} // namespace quelmo
