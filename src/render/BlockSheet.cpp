// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/BlockSheet.h"

#include <algorithm>

#include "definitions/Error.h"
#include "render/BlockImage.h"
#include "render/Png.h"

namespace quelmo {

Bitmap32 ComposeBlockSheet(const BlockTable& blocks, const Bitmap32* strip, int columns) {
    // One strip for every palette and the default CellPalettes for every block make the general
    // overload draw the plain view.
    return ComposeBlockSheet(
        blocks, PaletteStrips{strip, strip, strip, strip},
        [](std::size_t) { return CellPalettes{}; }, columns);
}

Bitmap32 ComposeBlockSheet(const BlockTable& blocks, const PaletteStrips& strips,
                           const std::function<CellPalettes(std::size_t block)>& palettesOf,
                           int columns) {
    // Checked first because the row count and the block positions below divide by `columns`.
    if (columns < 1)
        throw QuelmoError("There must be 1 or more blocks to a row, not " +
                          std::to_string(columns) + ".");
    if (blocks.empty())
        throw QuelmoError("The table has no blocks to draw.");
    // The sizes are worked out in 64 bits, so the products reach CheckImageSize without wrapping
    // at the int range.
    const std::int64_t blockWidth = std::int64_t(blocks.Columns()) * 8;
    const std::int64_t blockHeight = std::int64_t(blocks.Rows()) * 8;
    if (blockWidth <= 0 || blockHeight <= 0)
        throw QuelmoError("The blocks have no cells to draw.");
    const std::int64_t count = std::int64_t(blocks.size());
    // Rounds up, so a last row that is only partly filled counts as a row: 33 blocks at 16 to a
    // row need 3.
    const std::int64_t rows = (count + columns - 1) / columns;
    // Must come before the bitmap is made, as the casts to int below rely on sizes that have
    // passed.
    CheckImageSize(blockWidth * columns, blockHeight * rows);

    Bitmap32 sheet(static_cast<int>(blockWidth * columns), static_cast<int>(blockHeight * rows));
    for (std::int64_t b = 0; b < count; ++b) {
        // With 16 blocks to a row and blocks of 2 x 2 cells, block 18 is in column 2 of row 1, so
        // its corner is at (32, 16).
        const int left = int((b % columns) * blockWidth);
        const int top = int((b / columns) * blockHeight);
        DrawBlock(sheet, left, top, blocks[std::size_t(b)], strips, palettesOf(std::size_t(b)));
        // The view ignores alpha; a pixel of a block is shown, so it is opaque.
        for (int y = 0; y < int(blockHeight); ++y) {
            // Has to follow DrawBlock, whose copies would overwrite the alpha. Cells without a
            // strip turn from 0 to opaque black, while the places after the last block are not
            // visited and stay transparent.
            TColor32* line = sheet.ScanLine(top + y) + left;
            for (int x = 0; x < int(blockWidth); ++x)
                line[x] |= 0xFF000000u;
        }
    }
    return sheet;
}

} // namespace quelmo
