// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "nes/Bitmap32.h"
#include "render/BlockImage.h"
#include "render/SheetRegion.h"
#include "rom/BlockTable.h"
#include "rom/Rooms.h"

namespace quelmo {

inline constexpr int kDefaultRoomSheetColumns = 4;

// The colours of a cell that draws no block: hatched in diagonal stripes and
// outlined, red for a number at or above the block count, grey for a cell
// outside the file.
inline constexpr TColor32 kBadCellGround = 0xFF202020u;
inline constexpr TColor32 kOutOfRangeMark = 0xFFFF0000u;
inline constexpr TColor32 kOutsideFileMark = 0xFF909090u;
// The cell grid, when it is on: each cell's top and left pixel lines.
inline constexpr TColor32 kRoomGridColour = 0xFF606060u;

// What a room is drawn from: the block table as it is now, in the strips of
// the block sheet, each block's cells in the palettes `palettesOf` gives.
struct RoomPainter {
    const BlockTable& blocks;
    PaletteStrips strips;
    std::function<CellPalettes(std::size_t block)> palettesOf;
    bool grid = false;
};

// The pixel size of one room cell: the shape of a block, 8 pixels a tile.
[[nodiscard]] int RoomCellPixelWidth(const BlockTable& blocks);
[[nodiscard]] int RoomCellPixelHeight(const BlockTable& blocks);

// The part `region` of one room's picture, whose cells (ReadRoom's: row by
// row, -1 outside the file) are `width` x `height`: each cell the block it
// names as DrawBlock draws it, made opaque, or the hatched mark; the grid
// over them when asked for; 0 beyond the room. Only the cells that show are
// drawn; fewer cells than width x height (a room the table lacks) draw nothing.
[[nodiscard]] Bitmap32 ComposeRoomRegion(std::span<const int> cells, int width, int height,
                                         const RoomPainter& painter, const SheetRegion& region);

// One room whole. Raises "The blocks have no cells to draw." or
// CheckImageSize's text before anything is allocated.
[[nodiscard]] Bitmap32 ComposeRoom(std::span<const int> cells, int width, int height,
                                   const RoomPainter& painter);

// Every room of the layout, `columns` rooms to a row, left to right then top
// to bottom, with no gaps; the places after the last room are transparent
// (every byte 0). Raises "There are no rooms to draw.", "There must be 1 or
// more rooms to a row, not <columns>.", "The blocks have no cells to draw."
// or CheckImageSize's text, each before anything is allocated.
[[nodiscard]] Bitmap32 ComposeRoomSheet(std::span<const std::uint8_t> rom, const RoomLayout& layout,
                                        const RoomPainter& painter, int columns);

// The part `region` of ComposeRoomSheet's picture, pixel for pixel; only
// the rooms it reaches are read and drawn, and nothing is checked: a layout
// that draws nothing gives a blank region.
[[nodiscard]] Bitmap32 ComposeRoomSheetRegion(std::span<const std::uint8_t> rom,
                                              const RoomLayout& layout, const RoomPainter& painter,
                                              int columns, const SheetRegion& region);

} // namespace quelmo
