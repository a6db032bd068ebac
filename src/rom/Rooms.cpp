// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/Rooms.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

#include "rom/TableLimits.h"

namespace quelmo {

// Turns a definition's room keys into a RoomLayout and answers questions about the block numbers
// the rooms hold in the ROM bytes. Two forms of position arithmetic have to agree:
// RoomCellPosition places a single cell, for answers that need a row and column, while ForEachRun
// gives a room's bytes as runs clipped to the file, for counting and for skipping rooms quickly.
// RoomsAt and InRoomSpan go the other way, from a position back to rooms, and need no bytes. Cells
// outside the file are left out of counts and searches, and ReadRoom gives them as -1.
std::optional<RoomLayout> RoomLayoutOf(const RoomKeys& keys) {
    if (!keys.RoomLocation)
        return std::nullopt;
    RoomLayout layout;
    layout.Location = *keys.RoomLocation;
    layout.Width = keys.RoomWidth;
    layout.Height = keys.RoomHeight;
    layout.Count = std::max<std::int32_t>(keys.NumberOfRooms, 0);
    layout.Order = keys.RoomCellOrder;
    layout.LineStep = keys.RoomLineStep.value_or(0);
    // Lines() and LineStride() read Width, Height, Order and LineStep, so those must be set first.
    // The default step counts the gap after the last line too: 12 rows of 16 cells with a LineStep
    // of 32 give 12 * 32 = 384, although Span() is only 11 * 32 + 16 = 368.
    layout.Step = keys.RoomStep.value_or(std::int32_t(layout.Lines() * layout.LineStride()));
    return layout;
}

void CheckRoomLayoutLimits(const RoomLayout& layout) {
    CheckRoomLimits(layout.Count, layout.Height, layout.Width);
}

std::int64_t RoomCellPosition(const RoomLayout& layout, std::int32_t room, int row, int column) {
    // Row and column swap roles with the cell order. With 12 cells to a packed column, row 2 of
    // column 3 lies 3 * 12 + 2 = 38 bytes into the room.
    const std::int64_t within = layout.Order == CellOrderKind::Rows
                                    ? std::int64_t(row) * layout.LineStride() + column
                                    : std::int64_t(column) * layout.LineStride() + row;
    return layout.Location + std::int64_t(room) * layout.Step + within;
}

std::vector<int> ReadRoom(std::span<const std::uint8_t> rom, const RoomLayout& layout,
                          std::int32_t room) {
    // Every cell starts as -1 and only those inside the file are overwritten. The clamp keeps a
    // negative product from becoming a huge size.
    std::vector<int> cells(std::size_t(std::max<std::int64_t>(layout.CellsPerRoom(), 0)), -1);
    const auto size = std::int64_t(rom.size());
    for (int row = 0; row < layout.Height; ++row)
        for (int column = 0; column < layout.Width; ++column) {
            const std::int64_t position = RoomCellPosition(layout, room, row, column);
            if (position >= 0 && position < size)
                cells[std::size_t(row) * std::size_t(layout.Width) + std::size_t(column)] =
                    rom[std::size_t(position)];
        }
    return cells;
}

namespace {

// Whatever the cell order, a room's cells are the Width x Height bytes from
// its first cell on (each stored line, with RoomLineStep), so counting needs
// no walk: each room is one run of bytes, clipped to the file.
struct Run {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// A room whose stored lines do not follow at once (RoomLineStep) is one run
// per line. `f` gets each run inside the file; the result says whether
// there was any.
template <typename F>
bool ForEachRun(const RoomLayout& layout, std::int32_t room, std::int64_t size, F&& f) {
    // Has to give the same bytes as RoomCellPosition over all cells of the room, only in stored
    // order rather than row by row.
    const std::int64_t first = layout.Location + std::int64_t(room) * layout.Step;
    const bool packed = layout.Packed();
    const std::int64_t lines = packed ? 1 : layout.Lines();
    const std::int64_t length = packed ? layout.CellsPerRoom() : layout.LineLength();
    bool any = false;
    for (std::int64_t line = 0; line < lines; ++line) {
        const std::int64_t start = first + line * layout.LineStride();
        // Clipping happens in signed numbers, before the cast to size_t. A line of 16 bytes
        // starting at -4 becomes the run [0, 12); one wholly outside ends up with begin >= end and
        // is not passed on.
        const std::int64_t begin = std::max<std::int64_t>(start, 0);
        const std::int64_t end = std::min(start + length, size);
        if (begin < end) {
            any = true;
            f(Run{std::size_t(begin), std::size_t(end)});
        }
    }
    return any;
}

bool AnyRun(const RoomLayout& layout, std::int32_t room, std::int64_t size) {
    return ForEachRun(layout, room, size, [](Run) {});
}

// Long runs: four histograms side by side, so that neighbouring equal bytes
// do not wait on one counter, then one pass over the 256 numbers.
void CountLongRun(const std::uint8_t* bytes, std::size_t length, int blocks, BlockUsage& usage) {
    std::array<std::array<std::uint32_t, 256>, 4> counts{};
    std::size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        ++counts[0][bytes[i]];
        ++counts[1][bytes[i + 1]];
        ++counts[2][bytes[i + 2]];
        ++counts[3][bytes[i + 3]];
    }
    // The up to three bytes left over go to the first histogram; the sum below makes no difference
    // between the four.
    for (; i < length; ++i)
        ++counts[0][bytes[i]];
    for (int b = 0; b < blocks; ++b) {
        const std::uint32_t uses = counts[0][std::size_t(b)] + counts[1][std::size_t(b)] +
                                   counts[2][std::size_t(b)] + counts[3][std::size_t(b)];
        if (uses) {
            usage.Uses[std::size_t(b)] += uses;
            // Adds one room per call, which is right only when the run holds all of a room's cells
            // inside the file.
            ++usage.Rooms[std::size_t(b)];
        }
    }
}

} // namespace

BlockUsage CountBlockUsage(std::span<const std::uint8_t> rom, const RoomLayout& layout,
                           std::int32_t blockCount) {
    BlockUsage usage;
    const std::size_t count = std::size_t(std::max<std::int32_t>(blockCount, 0));
    usage.Uses.assign(count, 0);
    usage.Rooms.assign(count, 0);
    // The vectors are already sized and zeroed here, so a layout without cells still gives a
    // usable result; the overload for several layouts relies on that.
    if (count == 0 || layout.CellsPerRoom() <= 0)
        return usage;
    // A cell is a byte: only blocks 0-255 can be named.
    const int named = int(std::min<std::size_t>(count, 256));
    // Short runs: the room each number was last seen in, rather than 256
    // counters to clear and sum for every room.
    std::array<std::int64_t, 256> lastRoom;
    // Room numbers start at 0, so -1 means not seen yet. The array is not cleared between rooms,
    // as a stale entry simply differs from the current room.
    lastRoom.fill(-1);
    const auto size = std::int64_t(rom.size());
    const bool packed = layout.Packed();
    for (std::int32_t room = 0; room < layout.Count; ++room) {
        ForEachRun(layout, room, size, [&](Run run) {
            const std::uint8_t* bytes = rom.data() + run.begin;
            const std::size_t length = run.end - run.begin;
            // A long run that is the whole room counts its rooms itself.
            if (packed && length >= 1024) {
                CountLongRun(bytes, length, named, usage);
                return;
            }
            for (std::size_t i = 0; i < length; ++i) {
                const std::uint8_t b = bytes[i];
                if (b >= named)
                    continue;
                ++usage.Uses[b];
                // Holds across the runs of one room as well. If room 5 has the bytes 7, 7 and 3,
                // Uses[7] grows by 2 but Rooms[7] by 1, even when the two 7s are on different
                // lines.
                if (lastRoom[b] != room) {
                    lastRoom[b] = room;
                    ++usage.Rooms[b];
                }
            }
        });
    }
    return usage;
}

BlockUsage CountBlockUsage(std::span<const std::uint8_t> rom, std::span<const RoomLayout> layouts,
                           std::int32_t blockCount) {
    // An empty layout has no cells, so this gives only zeros, sized for the full blockCount. The
    // results added below have at most 256 entries and never more than this one.
    BlockUsage total = CountBlockUsage(rom, RoomLayout{}, blockCount);
    for (const RoomLayout& layout : layouts) {
        // A cell is a byte: only blocks 0 to 255 can be used.
        const BlockUsage one = CountBlockUsage(rom, layout, std::min(blockCount, 256));
        for (std::size_t b = 0; b < one.Uses.size(); ++b) {
            total.Uses[b] += one.Uses[b];
            total.Rooms[b] += one.Rooms[b];
        }
    }
    return total;
}

std::vector<std::vector<std::int32_t>> RoomsUsingBlocks(std::span<const std::uint8_t> rom,
                                                        const RoomLayout& layout,
                                                        std::int32_t blockCount) {
    std::vector<std::vector<std::int32_t>> rooms(
        std::size_t(std::max<std::int32_t>(blockCount, 0)));
    const std::size_t named = std::min<std::size_t>(rooms.size(), 256);
    const auto size = std::int64_t(rom.size());
    for (std::int32_t room = 0; room < layout.Count; ++room) {
        // Starts afresh for each room, so a room is listed once for a block however many of its
        // cells name it. Rooms are visited in rising order, which keeps each list sorted.
        std::array<bool, 256> seen{};
        if (!ForEachRun(layout, room, size, [&](Run run) {
                for (std::size_t i = run.begin; i < run.end; ++i)
                    seen[rom[i]] = true;
            }))
            continue;
        for (std::size_t b = 0; b < named; ++b)
            if (seen[b])
                rooms[b].push_back(room);
    }
    return rooms;
}

std::vector<RoomCellPlace> FindBlockInRooms(std::span<const std::uint8_t> rom,
                                            const RoomLayout& layout, std::int32_t block) {
    std::vector<RoomCellPlace> places;
    if (block < 0 || block > 255)
        return places;
    const auto size = std::int64_t(rom.size());
    for (std::int32_t room = 0; room < layout.Count; ++room) {
        if (!AnyRun(layout, room, size))
            continue;
        // Walks by row and column instead of by run, because the places must come row by row even
        // when the cells are stored by columns.
        for (int row = 0; row < layout.Height; ++row)
            for (int column = 0; column < layout.Width; ++column) {
                const std::int64_t position = RoomCellPosition(layout, room, row, column);
                if (position >= 0 && position < size && rom[std::size_t(position)] == block)
                    places.push_back({room, row, column});
            }
    }
    return places;
}

std::optional<RoomCellPlace> NextBlockInRooms(std::span<const std::uint8_t> rom,
                                              const RoomLayout& layout, std::int32_t block,
                                              std::optional<RoomCellPlace> after) {
    if (block < 0 || block > 255 || layout.Width <= 0 || layout.Height <= 0)
        return std::nullopt;
    const auto size = std::int64_t(rom.size());
    // Strictly later in the order room, row, column: after {2, 3, 4} come {2, 3, 5}, {2, 4, 0} and
    // {3, 0, 0}, but not the place itself. Passing each result back as `after` therefore moves on
    // every time.
    const auto later = [&](std::int32_t room, int row, int column) {
        return !after ||
               std::tie(room, row, column) > std::tie(after->room, after->row, after->column);
    };
    // Starts in the room of `after`, since later cells of that room may still hold the block. If
    // only earlier ones do, the walk below finds nothing there and goes on to the next room.
    for (std::int32_t room = after ? std::max(after->room, 0) : 0; room < layout.Count; ++room) {
        // Most rooms lack the block: one scan of their bytes says so.
        bool holds = false;
        ForEachRun(layout, room, size, [&](Run run) {
            // Once a line has the block, the remaining lines of the room are no longer scanned.
            holds = holds || std::memchr(rom.data() + run.begin, block, run.end - run.begin);
        });
        if (!holds)
            continue;
        for (int row = 0; row < layout.Height; ++row)
            for (int column = 0; column < layout.Width; ++column) {
                const std::int64_t position = RoomCellPosition(layout, room, row, column);
                if (position >= 0 && position < size && rom[std::size_t(position)] == block &&
                    later(room, row, column))
                    return RoomCellPlace{room, row, column};
            }
    }
    return std::nullopt;
}

std::size_t BlockUsesBefore(std::span<const std::uint8_t> rom, const RoomLayout& layout,
                            std::int32_t block, const RoomCellPlace& place) {
    if (block < 0 || block > 255)
        return 0;
    const auto size = std::int64_t(rom.size());
    const auto value = std::uint8_t(block);
    std::size_t uses = 0;
    // Rooms before the place count in full, so the order of their cells does not matter and their
    // runs can be counted directly.
    for (std::int32_t room = 0; room < place.room && room < layout.Count; ++room)
        ForEachRun(layout, room, size, [&](Run run) {
            uses += std::size_t(std::count(rom.begin() + std::ptrdiff_t(run.begin),
                                           rom.begin() + std::ptrdiff_t(run.end), value));
        });
    // A room number past the end gives the uses in all rooms, a negative one gives 0.
    if (place.room < 0 || place.room >= layout.Count)
        return uses;
    // Earlier rows count whole, the place's own row only up to the column before it. For row 2,
    // column 3 that is rows 0 and 1 and then columns 0 to 2, so the place itself is not counted.
    for (int row = 0; row <= place.row && row < layout.Height; ++row)
        for (int column = 0; column < (row < place.row ? layout.Width : place.column); ++column) {
            const std::int64_t position = RoomCellPosition(layout, place.room, row, column);
            if (position >= 0 && position < size && rom[std::size_t(position)] == value)
                ++uses;
        }
    return uses;
}

std::optional<RoomRange> RoomsAt(const RoomLayout& layout, std::int64_t position) {
    // Rooms whose lines lie apart are taken whole, gaps and all.
    const std::int64_t cells = layout.Span();
    if (layout.Count <= 0 || cells <= 0)
        return std::nullopt;
    const std::int64_t offset = position - layout.Location;
    std::int64_t first = 0;
    std::int64_t last = 0;
    // All rooms lie on the same bytes, so a position is in all of them or in none. This case also
    // keeps the divisions below from dividing by zero.
    if (layout.Step == 0) {
        if (offset < 0 || offset >= cells)
            return std::nullopt;
        last = layout.Count - 1;
    } else {
        // Room r covers offsets [r * step, r * step + cells): offset - cells <
        // r * step <= offset.
        const std::int64_t step = layout.Step;
        // C++ division rounds toward zero, which is wrong for negative offsets. With cells and
        // step 192 and offset 5, first is floorDiv(-187, 192) + 1 = 0; plain division would give 1
        // and lose room 0.
        const auto floorDiv = [](std::int64_t x, std::int64_t y) {
            const std::int64_t q = x / y;
            return (x % y != 0 && (x < 0) != (y < 0)) ? q - 1 : q;
        };
        const auto ceilDiv = [&](std::int64_t x, std::int64_t y) { return -floorDiv(-x, y); };
        if (step > 0) {
            // Rooms may overlap or leave gaps. With 192 cells, step 100 and offset 250, first is 0
            // + 1 = 1 and last is 2. With step 256 and offset 200, first is 1 and last 0: a gap,
            // and no room.
            first = floorDiv(offset - cells, step) + 1;
            last = floorDiv(offset, step);
        } else {
            // Rooms run downward, so the bounds are solved for -step. With 192 cells, step -192
            // and offset -100, first is ceil(100 / 192) = 1 and last is ceil(292 / 192) - 1 = 1:
            // room 1 covers [-192, 0).
            first = ceilDiv(-offset, -step);
            last = ceilDiv(cells - offset, -step) - 1;
        }
        // Positions before or after all rooms leave first > last here. Clamping to existing rooms
        // also makes the casts to 32 bits below lossless.
        first = std::max<std::int64_t>(first, 0);
        last = std::min<std::int64_t>(last, layout.Count - 1);
        if (first > last)
            return std::nullopt;
    }
    return RoomRange{std::int32_t(first), std::int32_t(last)};
}

void AddRoomUsage(std::span<const std::uint8_t> rom, const RoomLayout& layout, std::int32_t room,
                  int sign, BlockUsage& usage) {
    std::array<std::uint32_t, 256> counts{};
    if (!ForEachRun(layout, room, std::int64_t(rom.size()), [&](Run run) {
            for (std::size_t i = run.begin; i < run.end; ++i)
                ++counts[rom[i]];
        }))
        return;
    const std::size_t named = std::min<std::size_t>(usage.Uses.size(), 256);
    for (std::size_t b = 0; b < named; ++b) {
        if (!counts[b])
            continue;
        // Subtraction works by unsigned wraparound: adding std::uint32_t(-1) to 5 gives 4. The
        // room must be taken out while the ROM still holds the bytes it was counted with, or the
        // counts drift.
        usage.Uses[b] += sign > 0 ? counts[b] : -counts[b];
        usage.Rooms[b] += sign > 0 ? 1u : std::uint32_t(-1);
    }
}

bool InRoomSpan(const RoomLayout& layout, std::int64_t position) {
    if (layout.Count <= 0 || layout.CellsPerRoom() <= 0)
        return false;
    // A negative Step puts the last room lowest, hence min and max. With Location 1000, three
    // rooms of 192 cells and Step -192, the last starts at 616 and the span is [616, 1192). Gaps
    // between rooms count as inside, so true does not mean that a room covers the position;
    // RoomsAt tells that more closely.
    const std::int64_t last = layout.Location + std::int64_t(layout.Count - 1) * layout.Step;
    const std::int64_t low = std::min(layout.Location, last);
    const std::int64_t high = std::max(layout.Location, last) + layout.Span();
    return position >= low && position < high;
}

} // namespace quelmo
