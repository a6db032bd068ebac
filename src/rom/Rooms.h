// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "definitions/Definition.h"

namespace quelmo {

// Where the rooms of one table lie: room r's first cell at Location + r *
// Step, its Width x Height cells one byte each, stored row by row or column
// by column, each stored row (column) LineStep bytes after the one before.
struct RoomLayout {
    std::int64_t Location = 0;
    int Width = 0;
    int Height = 0;
    std::int32_t Count = 0;
    std::int64_t Step = 0;
    CellOrderKind Order = CellOrderKind::Rows;
    std::int64_t LineStep = 0; // 0: the line's length, the rows (columns) follow at once

    std::int64_t CellsPerRoom() const { return std::int64_t(Width) * Height; }
    // The cells of one stored row (column), and how many of them a room has.
    std::int64_t LineLength() const { return Order == CellOrderKind::Rows ? Width : Height; }
    std::int64_t Lines() const { return Order == CellOrderKind::Rows ? Height : Width; }
    std::int64_t LineStride() const { return LineStep > 0 ? LineStep : LineLength(); }
    // Whether each room's cells are one run of bytes.
    bool Packed() const { return LineStride() == LineLength(); }
    // The bytes from a room's first cell to just past its last.
    std::int64_t Span() const {
        return Packed() || Lines() <= 0 ? CellsPerRoom()
                                        : (Lines() - 1) * LineStride() + LineLength();
    }
    bool operator==(const RoomLayout&) const = default;
};

// The layout the keys describe, the step defaulting to width x height;
// nothing without RoomLocation.
[[nodiscard]] std::optional<RoomLayout> RoomLayoutOf(const RoomKeys& keys);

// Raises RoomLimitText's text (rom/TableLimits.h) for rooms beyond the
// limits of a block table; nothing otherwise.
void CheckRoomLayoutLimits(const RoomLayout& layout);

// The file position of cell (row, column) of room `room`. It may lie outside
// the file.
[[nodiscard]] std::int64_t RoomCellPosition(const RoomLayout& layout, std::int32_t room, int row,
                                            int column);

// The cells of one room, row by row (index row * Width + column): the block
// number each holds, or -1 where the cell lies outside the file.
[[nodiscard]] std::vector<int> ReadRoom(std::span<const std::uint8_t> rom, const RoomLayout& layout,
                                        std::int32_t room);

// How often each block is named by a room cell inside the file (Uses) and by
// how many rooms (Rooms), entry b for block b of `blockCount`. Cells naming
// a block at or above the count are not counted.
struct BlockUsage {
    std::vector<std::uint32_t> Uses;
    std::vector<std::uint32_t> Rooms;
    bool operator==(const BlockUsage&) const = default;
};
[[nodiscard]] BlockUsage CountBlockUsage(std::span<const std::uint8_t> rom,
                                         const RoomLayout& layout, std::int32_t blockCount);

// The same for the rooms of several layouts together (levels that share a
// table): the uses and rooms of each added up.
[[nodiscard]] BlockUsage CountBlockUsage(std::span<const std::uint8_t> rom,
                                         std::span<const RoomLayout> layouts,
                                         std::int32_t blockCount);

// The rooms using each block: entry b lists, in order, the rooms with a cell
// inside the file naming block b of `blockCount`.
[[nodiscard]] std::vector<std::vector<std::int32_t>>
RoomsUsingBlocks(std::span<const std::uint8_t> rom, const RoomLayout& layout,
                 std::int32_t blockCount);

// One room's cells as an imported table gives them, row by row; nothing for
// a cell to leave as it is (one outside the file).
using RoomCellValues = std::vector<std::optional<std::uint8_t>>;

// One cell of one room.
struct RoomCellPlace {
    std::int32_t room = 0;
    int row = 0;
    int column = 0;
    bool operator==(const RoomCellPlace&) const = default;
};

// Every cell inside the file that holds `block`, room by room, each row by
// row.
[[nodiscard]] std::vector<RoomCellPlace>
FindBlockInRooms(std::span<const std::uint8_t> rom, const RoomLayout& layout, std::int32_t block);

// Steps through the cells that FindBlockInRooms lists without making the
// list: the first cell holding `block` after `after` in that order (from
// the start without it), not wrapping; nothing when there is none.
[[nodiscard]] std::optional<RoomCellPlace> NextBlockInRooms(std::span<const std::uint8_t> rom,
                                                            const RoomLayout& layout,
                                                            std::int32_t block,
                                                            std::optional<RoomCellPlace> after);

// How many of the cells FindBlockInRooms lists come before `place`.
[[nodiscard]] std::size_t BlockUsesBefore(std::span<const std::uint8_t> rom,
                                          const RoomLayout& layout, std::int32_t block,
                                          const RoomCellPlace& place);

// The rooms whose cells cover `position`, as a range [first, last]; nothing
// when none does.
struct RoomRange {
    std::int32_t first = 0;
    std::int32_t last = 0;
};
[[nodiscard]] std::optional<RoomRange> RoomsAt(const RoomLayout& layout, std::int64_t position);

// How often each block is named in room `room` alone, added to `usage`
// (`sign` +1) or taken from it (-1): a change to one room's bytes is then
// counted by taking the room out before and putting it back after. `usage`
// must be sized for the block count.
void AddRoomUsage(std::span<const std::uint8_t> rom, const RoomLayout& layout, std::int32_t room,
                  int sign, BlockUsage& usage);

// Whether `position` lies within the span of file positions the rooms cover,
// from room 0's first cell to the last room's last; a quick test of whether
// a write may have changed a room.
[[nodiscard]] bool InRoomSpan(const RoomLayout& layout, std::int64_t position);

} // namespace quelmo
