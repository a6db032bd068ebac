// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "definitions/Definition.h"
#include "rom/RomImage.h"

namespace quelmo {

// The game's four background palettes: [palette][colour], colour numbers as
// stored in the ROM image.
using BackgroundPalettes = std::array<std::array<std::uint8_t, 4>, 4>;

// The ROM position of the current table's 16 colour numbers, or nothing
// when the definition gives no game palettes. It may lie outside the image.
[[nodiscard]] std::optional<std::int64_t> BackgroundPalettePosition(const TSADataFileStr& def,
                                                                    std::int32_t currentLevel);

// The four palettes read from the image at `position`; bytes outside the
// image read as 0, as cells do.
[[nodiscard]] BackgroundPalettes ReadBackgroundPalettes(const RomImage& rom, std::int64_t position);

// The ROM position of block `block`'s attribute byte in the current table:
// AttributeLocation + block * AttributeStep. Nothing when the table has no
// attributes. It may lie outside the image.
[[nodiscard]] std::optional<std::int64_t>
AttributePosition(const TSADataFileStr& def, std::int32_t currentLevel, std::int64_t block);

// The byte at `position`, or 0 outside the image.
[[nodiscard]] std::uint8_t ReadRomByte(const RomImage& rom, std::int64_t position);

// Whether `position` names a byte of the image.
[[nodiscard]] inline bool InImage(const RomImage& rom, std::int64_t position) {
    return position >= 0 && position < std::int64_t(rom.size());
}

// The palette (0..3) of cell (row, column) given its block's attribute byte.
// Palette: bits 1-0 for every cell. Quadrants: the NES layout, two bits per
// 2x2 quarter, bits 1-0 for rows 0-1 and columns 0-1, then 3-2 (columns 2-3),
// 5-4 (rows 2-3) and 7-6; rows and columns beyond 3 count modulo 4.
[[nodiscard]] int CellPalette(AttributeFormatKind format, std::uint8_t attribute, int row,
                              int column);

// The attribute byte with cell (row, column)'s palette set to `palette`
// (0..3): with Palette bits 1-0, with Quadrants the pair of the cell's
// quarter; every other bit stays.
[[nodiscard]] std::uint8_t WithCellPalette(AttributeFormatKind format, std::uint8_t attribute,
                                           int row, int column, int palette);

} // namespace quelmo
