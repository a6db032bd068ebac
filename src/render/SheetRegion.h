// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "nes/Bitmap32.h"
#include "render/BlockImage.h"
#include "render/BlockSheet.h"
#include "rom/BlockTable.h"

namespace quelmo {

// Where the blocks of a sheet go, as ComposeBlockSheet places them: `columns`
// blocks to a row, each blockWidth x blockHeight pixels, no gaps. A view of a
// large table uses it to draw only the blocks that show.
struct SheetLayout {
    std::int64_t blocks = 0;
    int columns = kDefaultSheetColumns;
    int blockWidth = 0; // pixels
    int blockHeight = 0;

    // Nothing to draw: no blocks, or blocks without cells.
    bool IsEmpty() const {
        return blocks <= 0 || blockWidth <= 0 || blockHeight <= 0 || columns < 1;
    }
    std::int64_t Rows() const { return IsEmpty() ? 0 : (blocks + columns - 1) / columns; }
    std::int64_t Width() const { return IsEmpty() ? 0 : std::int64_t(columns) * blockWidth; }
    std::int64_t Height() const { return Rows() * blockHeight; }
};

// The layout of every block of `blocks`, `columns` to a row.
[[nodiscard]] SheetLayout SheetLayoutOf(const BlockTable& blocks,
                                        int columns = kDefaultSheetColumns);

// A rectangle of the sheet, in its pixels.
struct SheetRegion {
    std::int64_t left = 0;
    std::int64_t top = 0;
    int width = 0;
    int height = 0;
};

// The place of block `block` (it must be one of the layout's).
[[nodiscard]] SheetRegion BlockPlace(const SheetLayout& layout, std::int64_t block);

// The block whose place holds sheet pixel (x, y), or nothing: outside the
// sheet, or in the places after the last block.
[[nodiscard]] std::optional<std::int32_t> BlockAtSheetPixel(const SheetLayout& layout,
                                                            std::int64_t x, std::int64_t y);

// The part `region` of the sheet: the very pixels ComposeBlockSheet draws
// there (each block by ComposeBlock, made opaque; 0 where no block is),
// composing only the blocks that show, with the `framed` block outlined one
// pixel wide in opaque red, as the pattern table frames the picked tile.
// A framed block outside the table has no frame. The layout must be the
// table's.
[[nodiscard]] Bitmap32 ComposeSheetRegion(const BlockTable& blocks, const Bitmap32* strip,
                                          const SheetLayout& layout, const SheetRegion& region,
                                          std::optional<std::int32_t> framed);
// The same, each block's cells in their palettes: `palettesOf(b)` gives block
// b's, drawn from the strip of that palette. When `uses` is given (one count
// per block: how many room cells hold it), each block whose count is 0 is
// marked unused: its top-right corner is cut off by a small opaque magenta
// triangle (UnusedMarkWidth pixels along each edge), under the frame.
[[nodiscard]] Bitmap32
ComposeSheetRegion(const BlockTable& blocks, const PaletteStrips& strips,
                   const std::function<CellPalettes(std::size_t)>& palettesOf,
                   const SheetLayout& layout, const SheetRegion& region,
                   std::optional<std::int32_t> framed, std::span<const std::uint32_t> uses = {});

// Outlines `place` (in the pixels of a sheet or a room) one pixel wide in
// `colour` on `part`, which shows `region` of it; only what falls on the part
// is drawn.
void FramePlace(Bitmap32& part, const SheetRegion& region, const SheetRegion& place,
                TColor32 colour);

inline constexpr TColor32 kUnusedMark = 0xFFFF00FFu;
// The edge of the unused mark of a block w x h pixels: a quarter of the
// shorter side, at least 2.
[[nodiscard]] int UnusedMarkWidth(int w, int h);
// Marks the w x h picture whose corner is (left, top) on `image` unused: its
// top-right corner is cut off by the magenta triangle. Only what falls on the
// image is drawn.
void DrawUnusedMark(Bitmap32& image, int left, int top, int w, int h);

} // namespace quelmo
