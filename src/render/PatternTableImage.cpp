// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/PatternTableImage.h"

#include "render/SheetRegion.h"

namespace quelmo {

// Lays the 256 tiles of a one-row strip out as a 16 x 16 grid, and maps view pixels back to tile
// numbers. The table composer starts from the plain grid, puts the unused marks on it and draws
// the frame last, so the frame covers a mark it meets.
Bitmap32 ComposePatternGrid(const Bitmap32* strip) {
    Bitmap32 grid(kPatternGridSize, kPatternGridSize);
    if (strip) {
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j)
                grid.CopyRect(8 * j, 8 * i, *strip, 8 * (16 * i + j), 0, 8, 8);
    }
    return grid;
}

Bitmap32 ComposePatternTable(const Bitmap32* strip, int highlightX, int highlightY, int columns,
                             int rows, const std::bitset<256>& unused) {
    Bitmap32 grid = ComposePatternGrid(strip);
    if (strip)
        for (int tile = 0; tile < 256; ++tile)
            if (unused.test(std::size_t(tile))) {
                const PatternPixel corner = TileCorner(tile);
                DrawUnusedMark(grid, corner.x, corner.y, 8, 8);
            }
    grid.FrameRect(highlightX, highlightY, highlightX + 8 * columns, highlightY + 8 * rows,
                   kOpaqueRed);
    return grid;
}

std::optional<int> TileAtViewPixel(int x, int y) {
    constexpr int viewSize = kPatternGridSize * kPatternViewScale;
    // Tested before dividing, because division rounds towards zero and x = -1 would land in tile
    // column 0.
    if (x < 0 || y < 0 || x >= viewSize || y >= viewSize)
        return std::nullopt;
    const int tilePixels = 8 * kPatternViewScale;
    // With 16 view pixels a tile, (40, 20) is column 2 of row 1: tile 18.
    return 16 * (y / tilePixels) + x / tilePixels;
}

} // namespace quelmo
