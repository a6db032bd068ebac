// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "definitions/Definition.h"
#include "export/TableExport.h"
#include "rom/RomImage.h"
#include "rom/Rooms.h"

namespace quelmo {

// The rooms of `def`'s table for `level` (ignored without levels), in the
// forms of the block export:
//   Json: {"level":..,"width":W,"height":H,"rooms":[{"cells":[[row 0],[row
//         1],..],"position":P},..]}, one room to a line; a cell outside the
//         file is null; P is the file position of the room's first cell;
//         "level" is null without levels.
//   Asm:  a comment line, then one ".byte" line per room row.
//   C:    a comment, then "const unsigned char rooms[N][H*W]", each room's
//         rows on lines of their own.
//   Bin:  the cells, room after room, row by row.
// Outside the file a cell is $00 in asm, C and bin.
[[nodiscard]] std::string RoomsText(TableFormat format, const TSADataFileStr& def,
                                    std::int32_t level, const RoomLayout& layout,
                                    const RomImage& rom);

// Which of the members "blocks" and "rooms" a JSON table has. Raises
// ReadTableJson's text for a text that is not JSON.
struct TableJsonParts {
    bool blocks = false;
    bool rooms = false;
};
[[nodiscard]] TableJsonParts TableJsonHolds(std::string_view bytes);

// The "cells" of every entry of "rooms", as RoomsText writes them; the
// table must hold exactly the layout's count of rooms of its shape, and a
// "width" or "height" that is present must match. Raises a QuelmoError that
// says what differs, for example
//   "The table holds 5 rooms; the definition has 16."
//   "Room 3 has 3 rows; the definition's rooms have 15."
//   "Room 3, row 1, column 0 is 300; a cell holds a number from 0 to 255."
[[nodiscard]] std::vector<RoomCellValues> ReadRoomsJson(std::string_view bytes,
                                                        const RoomLayout& layout);

// What `usage` prints: one line per block of the table, "$07: used 37
// times in 6 rooms: 0, 1, 4, 5, 8, 9" or "$08: unused"; or, as JSON,
// {"level":..,"blocks":[{"block":7,"uses":37,"rooms":[0,1,4,5,8,9]},..]},
// one block to a line. `roomsOf[b]` lists the rooms that use block b.
[[nodiscard]] std::string UsageText(bool json, const TSADataFileStr& def, std::int32_t level,
                                    const BlockUsage& usage,
                                    const std::vector<std::vector<std::int32_t>>& roomsOf);

} // namespace quelmo
