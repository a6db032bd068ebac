// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "definitions/Definition.h"
#include "rom/BlockTable.h"
#include "rom/RomImage.h"

namespace quelmo {

// The forms a block table is written in:
//   Json: {"game":..,"level":..,"height":H,"width":W,"blocks":[{"cells":[[row
//         0],[row 1],..],"positions":[[..],..]},..]}, one block to a line; a
//         position is the cell's ROM file position, or null outside the file;
//         "level" is null without levels.
//   Asm:  a comment line, then one ".byte $05,$06,$15,$16 ; block $03" line
//         per block, cells row by row.
//   C:    a comment, then "const unsigned char tsa_blocks[N][H*W]", one
//         block to a line, cells row by row.
//   Bin:  the cells, block after block, row by row.
enum class TableFormat { Json, Asm, C, Bin };

// How the asm, C and bin forms are written.
//   asStored: the table's span of bytes as the ROM holds it, from the lowest
//             to the highest position inside the image that a cell or an
//             attribute byte of the table takes, in the image's order.
//             Bytes of the span that are neither (skipped bytes, other data)
//             are written as the image holds them, and counted in the
//             comment; positions outside the image are left out. Asm and C
//             write one line per block when each block's bytes lie in a run
//             of their own of one length, else 16 bytes to a line; the C
//             array is "const unsigned char tsa_stored[N]".
//   decimal:  C numbers in decimal ("5, 16") rather than hex ("0x05, 0x10").
struct TableTextOptions {
    bool asStored = false;
    bool decimal = false;
};

// The format called `name` ("json", "asm", "c" or "bin", in any letter case),
// or nothing.
[[nodiscard]] std::optional<TableFormat> TableFormatNamed(std::string_view name);

// The blocks of `def`'s table for `level` (ignored without levels) in the
// given form. `blocks` are the cells to write (as LoadTSABlocks gives them,
// edits included); the positions for Json come from TableCellPositions and
// are checked against `rom`'s size. Raises what TableCellPositions raises.
// Json takes no options.
[[nodiscard]] std::string TableText(TableFormat format, const TSADataFileStr& def,
                                    std::int32_t level, const BlockTable& blocks,
                                    const RomImage& rom, TableTextOptions options = {});

// The text as a JSON string: in quotes, with quotes, backslashes and control
// characters escaped; other bytes pass unchanged (UTF-8 stays UTF-8).
[[nodiscard]] std::string JsonQuoted(std::string_view text);

} // namespace quelmo
