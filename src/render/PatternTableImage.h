// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bitset>
#include <optional>

#include "nes/Bitmap32.h"

namespace quelmo {

inline constexpr int kPatternGridSize = 128; // 16 x 16 tiles of 8 x 8 pixels
inline constexpr int kPatternViewScale = 2;

// The 16 x 16 grid of the strip's 256 tiles (tile s at row s / 16, column
// s % 16), without a selection frame. Without a strip every pixel is 0.
[[nodiscard]] Bitmap32 ComposePatternGrid(const Bitmap32* strip);

// ComposePatternGrid with the red selection frame over the edge pixels of the
// tile whose corner is (highlightX, highlightY), or of the rectangle of
// `columns` x `rows` tiles from there: what the view shows. The `unused`
// tiles carry the unused mark (DrawUnusedMark), under the frame.
[[nodiscard]] Bitmap32 ComposePatternTable(const Bitmap32* strip, int highlightX, int highlightY,
                                           int columns = 1, int rows = 1,
                                           const std::bitset<256>& unused = {});

// A pixel of the 128 x 128 grid.
struct PatternPixel {
    int x = 0;
    int y = 0;
};

// The pixel corner of tile 0..255 in the grid, where the selection frame of
// picked tiles with that tile at their top left begins.
[[nodiscard]] constexpr PatternPixel TileCorner(int tile) {
    return {8 * (tile % 16), 8 * (tile / 16)};
}

// The tile under a view pixel of the x2 pattern table view, or nothing for a
// pixel outside the 256 x 256 view.
[[nodiscard]] std::optional<int> TileAtViewPixel(int x, int y);

} // namespace quelmo
