#include "render/BlockImage.h"

namespace quelmo {

Bitmap32 ComposeBlock(ConstTSADataStr block, const Bitmap32* strip) {
    const int rows = block.Rows();
    const int columns = block.Columns();
    Bitmap32 bitmap(columns * 8, rows * 8);
    if (!strip)
        return bitmap;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            bitmap.CopyRect(c * 8, r * 8, *strip, block[r][c] * 8, 0, 8, 8);
    return bitmap;
}

std::optional<BlockCell> CellAtViewPixel(int x, int y, int columns, int rows, int zoom) {
    const int cellPixels = 8 * zoom;
    if (cellPixels <= 0 || x < 0 || y < 0)
        return std::nullopt;
    const BlockCell cell{y / cellPixels, x / cellPixels};
    if (cell.row >= rows || cell.column >= columns)
        return std::nullopt;
    return cell;
}

} // namespace quelmo
