// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include <QString>

#include "rom/RomImage.h"

namespace quelmo {

// "ROM $2B63", and when the image starts with an iNES header and the
// position lies in PRG or CHR ROM, also its offset there: "ROM $81B0
// (CHR $01A0)". In PRG, the CPU address follows where the mapper's default
// banks show the byte at one address: "ROM $2B56 (PRG $2B46, CPU $AB46)",
// with the bank in a switchable window, "CPU 3:$AB46". "outside the file"
// for a position outside the image.
QString RomPositionText(std::int64_t position, const RomImage& rom);

// What the status bar says over tile `tile` of the pattern table:
// "Tile $1A, ROM $81B0", or that no pattern-table piece supplies it.
QString PatternTableHoverText(int tile, std::optional<std::int32_t> position, const RomImage& rom);

// What the status bar says while a rectangle of tiles is being picked:
// "Tiles $00 to $11, 2×2" (columns x rows).
QString TileRectangleHoverText(int firstTile, int columns, int rows);

// What the status bar says over a cell of the block view:
// "Block $03, row 1, column 1: tile $16 at ROM $2B63". Rows and columns
// count from 0, like blocks and tiles.
// With game palettes or attributes, it goes on with the cell's palette and
// where its attribute byte is: ", palette 2 (attribute at ROM $2B65)".
struct CellPaletteHover {
    int palette = 0;
    std::optional<std::int64_t> attributePosition; // nothing: the table has no attributes
};
QString BlockCellHoverText(std::int32_t block, int row, int column, std::uint8_t tile,
                           std::optional<std::int32_t> position, const RomImage& rom,
                           std::optional<CellPaletteHover> palette = std::nullopt);

// What the status bar says over a block of the block sheet: the block and
// where its first cell (row 0, column 0) lies, "Block $03: first cell at ROM
// $2B63", or "Block $03: first cell outside the file". With attributes, the
// block's palette (that of its rows 0-1 and columns 0-1), its attribute byte
// and where it lies come first: "Block $03, palette 2 (attribute $06 at ROM
// $2B65): first cell at ROM $2B63". When the table has rooms, how often
// they use the block ends it (BlockUsageText): ", used 37 times in 6 rooms",
// ", unused".
struct SheetPaletteHover {
    int palette = 0;
    std::uint8_t attribute = 0;
    std::int64_t attributePosition = 0;
};
struct BlockUsageHover {
    std::uint32_t uses = 0;   // room cells that hold the block
    std::uint32_t rooms = 0;  // rooms with at least one of them
    std::uint32_t levels = 0; // levels with those rooms; 0: one level's rooms alone are counted
};
QString BlockSheetHoverText(std::int32_t block, std::optional<std::int32_t> firstCellPosition,
                            const RomImage& rom,
                            std::optional<SheetPaletteHover> palette = std::nullopt,
                            std::optional<BlockUsageHover> usage = std::nullopt);

// What the status bar says over a cell of the room view: "Room 2, row 3,
// column 5: block $07 at ROM $2C3A". A cell outside the file has no block:
// "Room 2, row 3, column 5: outside the file". A block number at or above
// the table's `blockCount` says so: "...: block $F0 at ROM $2C3A, beyond the
// table's 64 blocks". Rooms, rows and columns count from 0.
QString RoomCellHoverText(std::int32_t room, int row, int column, int block, std::int64_t position,
                          const RomImage& rom, std::int32_t blockCount);

// What the status bar says as Find Uses of Block shows a use: "Block $07:
// use 3 of 37, room 2, row 3, column 5", or, for a block no room uses,
// "Block $07 is used in no room". With `level` (the uses of several levels
// counted), the room's level comes before it: "..., level 1, room 2, ...".
QString BlockUseText(std::int32_t block, std::size_t use, std::size_t uses, std::int32_t room,
                     int row, int column, std::optional<std::int32_t> level = std::nullopt);

// How the rooms use a block: "used 37 times in 6 rooms", "used 1 time in 1
// room", or "unused"; with `levels` (the rooms of several levels counted),
// "used 37 times in 6 rooms of 2 levels".
QString BlockUsageText(std::uint32_t uses, std::uint32_t rooms, std::uint32_t levels = 0);

} // namespace quelmo
