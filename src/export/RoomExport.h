// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "definitions/Definition.h"
#include "export/JsonTable.h"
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
// Held once at its length: the text is measured before it is made.
[[nodiscard]] std::string RoomsText(TableFormat format, const TSADataFileStr& def,
                                    std::int32_t level, const RoomLayout& layout,
                                    const RomImage& rom);

// Where text goes as it is made.
using TextSink = std::function<void(std::string_view)>;

// The text of RoomsText handed to `sink` as it is made, a room or more at a
// time, so that it is never held whole.
void WriteRoomsText(const TextSink& sink, TableFormat format, const TSADataFileStr& def,
                    std::int32_t level, const RoomLayout& layout, const RomImage& rom);

// Which of the members "blocks" and "rooms" a JSON table has.
struct TableJsonParts {
    bool blocks = false;
    bool rooms = false;
};
[[nodiscard]] TableJsonParts TableJsonHolds(const TableJson& table);

// The "cells" of every entry of "rooms", as RoomsText writes them; the
// table must hold exactly the layout's count of rooms of its shape, and a
// "roomWidth" or "roomHeight" that is present must match. So must a "width"
// or "height" in a table of rooms alone; beside "blocks" those are the
// blocks' (ReadTableJson), and the rooms' shape is that of their cells.
// Raises a QuelmoError that says what differs, for example
//   "The table holds 5 rooms; the definition has 16."
//   "Room 3 has 3 rows; the definition's rooms have 15."
//   "Room 3, row 1, column 0 is 300; a cell holds a number from 0 to 255."
[[nodiscard]] std::vector<RoomCellValues> ReadRoomsJson(const TableJson& table,
                                                        const RoomLayout& layout);

// ReadRoomsJson's checks of the list, the stated shape and the count alone,
// which decode nothing: a table with the wrong number of rooms is refused
// before anything else in it is read.
void CheckRoomsJsonCount(const TableJson& table, const RoomLayout& layout);

// The rooms of one level that use each block: entry b for block b.
struct LevelRoomsUsing {
    std::int32_t level = 0;
    std::vector<std::vector<std::int32_t>> roomsOf;
};

// What `usage` prints: one line per block of the table, "$07: used 37
// times in 6 rooms: 0, 1, 4, 5, 8, 9" or "$08: unused"; or, as JSON,
// {"level":..,"blocks":[{"block":7,"uses":37,"rooms":[0,1,4,5,8,9]},..]},
// one block to a line. `roomsOf[b]` lists the rooms of `level` that use
// block b. With `otherLevels` (levels whose table is the same bytes, counted
// in `usage` too), a line names the levels: "$07: used 37 times in 6 rooms
// of 2 levels: level 0 rooms 0, 1; level 2 rooms 4, 5", and each JSON block
// gains "levels":[{"level":0,"rooms":[0,1]},{"level":2,"rooms":[4,5]}].
[[nodiscard]] std::string UsageText(bool json, const TSADataFileStr& def, std::int32_t level,
                                    const BlockUsage& usage,
                                    const std::vector<std::vector<std::int32_t>>& roomsOf,
                                    const std::vector<LevelRoomsUsing>& otherLevels = {});

} // namespace quelmo
