#pragma once

#include <optional>

#include "nes/Bitmap32.h"
#include "rom/BlockTable.h"

namespace quelmo {

// The block's cells as tiles copied from the strip: W*8 x H*8 pixels, row r
// of the block at the top, column c at the left.
[[nodiscard]] Bitmap32 ComposeBlock(ConstTSADataStr block, const Bitmap32* strip);

struct BlockCell {
    int row = 0;
    int column = 0;
};

// The cell under a view pixel for a block of `columns` x `rows` cells shown
// `zoom` times enlarged, or nothing when the pixel lies outside the block.
[[nodiscard]] std::optional<BlockCell> CellAtViewPixel(int x, int y, int columns, int rows,
                                                       int zoom);

} // namespace quelmo
