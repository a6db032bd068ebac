// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/BlockTable.h"

#include <algorithm>
#include <new>
#include <optional>
#include <type_traits>

#include "definitions/Error.h"
#include "rom/TableLimits.h"

namespace quelmo {

namespace {

// Positions are signed 32-bit and wrap around at 2^32 by design;
// doing the sum in unsigned keeps the wrap free of undefined behaviour.
inline std::int32_t AddWrapped(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Where the current table lies and how its bytes are spaced.
struct TableLayout {
    std::int32_t start = 0;
    std::int32_t count = 0;
    bool manual = false;
    const NumberedList<std::int32_t>* list = nullptr;
    bool columnsFirst = false;
    int height = 0;
    int width = 0;
    std::int32_t before = 0;
    std::int32_t after = 0;
    std::int32_t step = 1;
};

// Start, count and manual locations come from the current level when levels
// are in use, otherwise from the general section; shape and spacing are
// always general. No table when NumberOfLevels is negative or the current
// level does not exist.
std::optional<TableLayout> SelectTable(const TSADataFileStr& def, std::int32_t currentLevel) {
    TableLayout t;
    if (def.NumberOfLevels < 0)
        return std::nullopt;
    if (def.NumberOfLevels == 0) {
        t.start = def.TSADataLocation;
        t.count = def.NumberOfBlocksToLoad;
        t.manual = def.ManuallySpecifyBlockLocations;
        t.list = &def.ManualBlocks;
    } else {
        const LevelsStr* level = CurrentLevelOf(def, currentLevel);
        if (!level)
            return std::nullopt;
        t.start = level->TSADataLocation;
        t.count = level->NumberOfBlocksToLoad;
        t.manual = level->ManuallySpecifyBlockLocations;
        t.list = &level->ManualBlocks;
    }
    t.columnsFirst = def.CellOrder == CellOrderKind::Columns;
    t.height = def.TSADataHeight;
    t.width = def.TSADataWidth;
    t.before = def.SkipBytesBeforeTSA;
    t.after = def.SkipBytesAfterTSA;
    t.step = def.SkipBytesBetweenEachTSAByte > 1 ? def.SkipBytesBetweenEachTSAByte : 1;
    return t;
}

// The one walk that maps cells to ROM positions, shared by reading and
// writing back so that the two can never disagree. Calls
// visit(block, row, column, position) for the first `blocks` blocks in order.
template <typename Visit> void WalkTable(const TableLayout& t, std::int32_t blocks, Visit&& visit) {
    const NumberedList<std::int32_t>& list = *t.list;
    std::int32_t pos = t.start;
    for (std::int32_t b = 0; b < blocks; ++b) {
        if (t.manual) {
            // A hand-built record may have fewer entries than blocks.
            pos = std::size_t(b) < list.size() ? list[std::size_t(b)] : 0;
        }
        pos = AddWrapped(pos, t.before);
        if (t.columnsFirst) {
            for (int c = 0; c < t.width; ++c) {
                for (int r = 0; r < t.height; ++r) {
                    visit(b, r, c, pos);
                    pos = AddWrapped(pos, t.step);
                }
            }
        } else {
            for (int r = 0; r < t.height; ++r) {
                for (int c = 0; c < t.width; ++c) {
                    visit(b, r, c, pos);
                    pos = AddWrapped(pos, t.step);
                }
            }
        }
        pos = AddWrapped(pos, t.after);
    }
}

inline bool InImage(const RomImage& rom, std::int32_t pos) {
    return pos >= 0 && std::uint64_t(pos) < rom.size();
}

// The walk block by block: calls visit(block, first) with the position of
// each block's first cell; cell k of the walk then lies at first + k * step.
// Gives the same positions as WalkTable, wrap included. A visit that returns
// false ends the walk.
template <typename Visit>
void WalkBlocks(const TableLayout& t, std::int32_t blocks, Visit&& visit) {
    const auto going = [&](std::int32_t b, std::int32_t first) {
        if constexpr (std::is_same_v<decltype(visit(b, first)), bool>)
            return visit(b, first);
        visit(b, first);
        return true;
    };
    const std::uint32_t cells = std::uint32_t(t.height) * std::uint32_t(t.width);
    const std::uint32_t before = std::uint32_t(t.before);
    if (!t.manual) {
        const std::uint32_t stride =
            before + cells * std::uint32_t(t.step) + std::uint32_t(t.after);
        std::uint32_t first = std::uint32_t(t.start) + before;
        for (std::int32_t b = 0; b < blocks; ++b, first += stride)
            if (!going(b, std::int32_t(first)))
                return;
        return;
    }
    // Manual lists are stored as runs; look each run up once, not each block.
    const NumberedList<std::int32_t>& list = *t.list;
    std::size_t runEnd = 0;
    std::int32_t runValue = 0;
    for (std::int32_t b = 0; b < blocks; ++b) {
        std::int32_t base = 0; // a hand-built record may have fewer entries than blocks
        if (std::size_t(b) < list.size()) {
            if (std::size_t(b) >= runEnd) {
                runValue = list[std::size_t(b)];
                runEnd = list.RunEnd(std::size_t(b));
            }
            base = runValue;
        }
        if (!going(b, AddWrapped(base, t.before)))
            return;
    }
}

// How one block's walk order maps onto its cells (row by row in the table).
struct BlockCopy {
    int height = 0;
    int width = 0;
    std::int32_t step = 1;
    // Walk order equals cell order: rows first, or a single row or column.
    bool linear = true;

    std::uint32_t Cells() const { return std::uint32_t(height) * std::uint32_t(width); }

    // Whether every position of the block starting at `first` lies inside an
    // image of `size` bytes (then no sum along the block wraps either).
    bool Inside(std::int32_t first, std::size_t size) const {
        const std::int64_t last = std::int64_t(first) + std::int64_t(Cells() - 1) * step;
        return first >= 0 && last < std::int64_t(size);
    }

    // Calls move(cell, position) for each cell of the block, in walk order.
    template <typename Move> void EachCell(std::int32_t first, Move&& move) const {
        std::int32_t pos = first;
        if (linear) {
            for (std::uint32_t k = 0; k < Cells(); ++k, pos = AddWrapped(pos, step))
                move(std::size_t(k), pos);
            return;
        }
        for (int c = 0; c < width; ++c)
            for (int r = 0; r < height; ++r, pos = AddWrapped(pos, step))
                move(std::size_t(r) * std::size_t(width) + std::size_t(c), pos);
    }
};

BlockCopy CopyOf(const TableLayout& t) {
    return {t.height, t.width, t.step, !t.columnsFirst || t.height == 1 || t.width == 1};
}

// Whether the whole table is one run of consecutive bytes in cell order.
bool IsOneRun(const TableLayout& t, const BlockCopy& copy) {
    return !t.manual && copy.linear && t.step == 1 &&
           std::uint32_t(t.before) + std::uint32_t(t.after) == 0;
}

} // namespace

void LoadTSABlocks(const TSADataFileStr& def, std::int32_t CurrentLevel, const RomImage& RomData,
                   BlockTable& TSABlocks) {
    const std::optional<TableLayout> table = SelectTable(def, CurrentLevel);
    if (!table) {
        TSABlocks.clear();
        return;
    }

    // A few bytes of definition must not make the editor allocate gigabytes:
    // an oversized table is refused before anything is allocated.
    CheckTableLimits(table->count, table->height, table->width);
    if (table->count < 0)
        RaiseRangeCheckError();
    const std::uint64_t cells =
        std::uint64_t(table->count) * std::uint64_t(table->height) * std::uint64_t(table->width);
    if (cells >= kMaxArrayBytes)
        RaiseOutOfMemory();

    // Build the new table aside so that an error leaves the old one intact.
    BlockTable blocks;
    try {
        blocks = BlockTable(std::size_t(table->count), table->height, table->width);
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory();
    }

    const BlockCopy copy = CopyOf(*table);
    const std::uint32_t n = copy.Cells();
    std::uint8_t* const out = blocks.Cells().data();
    const std::uint8_t* const rom = RomData.data();
    const std::int32_t first = AddWrapped(table->start, table->before);
    if (n > 0 && IsOneRun(*table, copy) && first >= 0 &&
        std::int64_t(first) + std::int64_t(cells) <= std::int64_t(RomData.size())) {
        std::copy_n(rom + first, cells, out);
        TSABlocks.swap(blocks);
        return;
    }
    if (n == 0) {
        TSABlocks.swap(blocks);
        return;
    }
    WalkBlocks(*table, table->count, [&](std::int32_t b, std::int32_t start) {
        std::uint8_t* const cell = out + std::size_t(b) * n;
        if (copy.Inside(start, RomData.size())) {
            const std::uint8_t* const from = rom + start;
            if (copy.linear && copy.step == 1) {
                std::copy_n(from, n, cell);
            } else if (copy.linear) {
                for (std::uint32_t k = 0; k < n; ++k)
                    cell[k] = from[std::size_t(k) * std::size_t(copy.step)];
            } else {
                copy.EachCell(start, [&](std::size_t k, std::int32_t pos) { cell[k] = rom[pos]; });
            }
            return;
        }
        // A cell whose position lies outside the image reads as 0.
        copy.EachCell(start, [&](std::size_t k, std::int32_t pos) {
            cell[k] = InImage(RomData, pos) ? rom[pos] : 0;
        });
    });
    TSABlocks.swap(blocks);
}

void StoreTSABlocks(const TSADataFileStr& def, std::int32_t CurrentLevel,
                    const BlockTable& TSABlocks, RomImage& RomData) {
    const std::optional<TableLayout> table = SelectTable(def, CurrentLevel);
    if (!table || table->count <= 0)
        return;

    // Blocks the table does not hold have nothing to write, so the walk stops
    // at the last block there is.
    const std::int32_t blocks =
        std::int32_t(std::min<std::uint64_t>(std::uint64_t(table->count), TSABlocks.size()));
    if (TSABlocks.Rows() != table->height || TSABlocks.Columns() != table->width) {
        // A table of another shape (built by hand): only the cells it has.
        WalkTable(*table, blocks, [&](std::int32_t b, int r, int c, std::int32_t pos) {
            const ConstTSADataStr block = TSABlocks[std::size_t(b)];
            if (r < block.Rows() && c < block.Columns() && InImage(RomData, pos))
                RomData[std::size_t(pos)] = block[r][c];
        });
        return;
    }

    const BlockCopy copy = CopyOf(*table);
    const std::uint32_t n = copy.Cells();
    if (n == 0)
        return;
    const std::uint8_t* const in = TSABlocks.Cells().data();
    std::uint8_t* const rom = RomData.data();
    const std::uint64_t cells = std::uint64_t(blocks) * n;
    const std::int32_t first = AddWrapped(table->start, table->before);
    if (IsOneRun(*table, copy) && first >= 0 &&
        std::int64_t(first) + std::int64_t(cells) <= std::int64_t(RomData.size())) {
        std::copy_n(in, cells, rom + first);
        return;
    }
    // Blocks in increasing order, so a later block wins a shared byte.
    WalkBlocks(*table, blocks, [&](std::int32_t b, std::int32_t start) {
        const std::uint8_t* const cell = in + std::size_t(b) * n;
        if (copy.Inside(start, RomData.size())) {
            std::uint8_t* const to = rom + start;
            if (copy.linear && copy.step == 1) {
                std::copy_n(cell, n, to);
            } else if (copy.linear) {
                for (std::uint32_t k = 0; k < n; ++k)
                    to[std::size_t(k) * std::size_t(copy.step)] = cell[k];
            } else {
                copy.EachCell(start, [&](std::size_t k, std::int32_t pos) { rom[pos] = cell[k]; });
            }
            return;
        }
        copy.EachCell(start, [&](std::size_t k, std::int32_t pos) {
            if (InImage(RomData, pos))
                rom[pos] = cell[k];
        });
    });
}

std::optional<std::int32_t> CellPosition(const TSADataFileStr& def, std::int32_t CurrentLevel,
                                         std::int32_t block, int row, int column) {
    const std::optional<TableLayout> t = SelectTable(def, CurrentLevel);
    if (!t || block < 0 || block >= t->count || row < 0 || column < 0 || row >= t->height ||
        column >= t->width)
        return std::nullopt;
    // The walk in closed form, in the same wrapping arithmetic.
    const std::uint32_t step = std::uint32_t(t->step);
    std::uint32_t base;
    if (t->manual) {
        base = std::size_t(block) < t->list->size() ? std::uint32_t((*t->list)[std::size_t(block)])
                                                    : 0u;
    } else {
        const std::uint32_t cells = std::uint32_t(t->height) * std::uint32_t(t->width);
        const std::uint32_t stride =
            std::uint32_t(t->before) + cells * step + std::uint32_t(t->after);
        base = std::uint32_t(t->start) + std::uint32_t(block) * stride;
    }
    const std::uint32_t index =
        t->columnsFirst ? std::uint32_t(column) * std::uint32_t(t->height) + std::uint32_t(row)
                        : std::uint32_t(row) * std::uint32_t(t->width) + std::uint32_t(column);
    return std::int32_t(base + std::uint32_t(t->before) + index * step);
}

std::vector<std::int32_t> TableCellPositions(const TSADataFileStr& def, std::int32_t CurrentLevel) {
    const std::optional<TableLayout> table = SelectTable(def, CurrentLevel);
    if (!table)
        return {};
    if (table->count < 0)
        RaiseRangeCheckError();
    CheckTableLimits(table->count, table->height, table->width);
    const std::uint64_t cells =
        std::uint64_t(table->count) * std::uint64_t(table->height) * std::uint64_t(table->width);
    std::vector<std::int32_t> positions;
    SizeArray(positions, std::int64_t(cells));
    const std::size_t height = std::size_t(table->height);
    const std::size_t width = std::size_t(table->width);
    WalkTable(*table, table->count, [&](std::int32_t b, int r, int c, std::int32_t pos) {
        positions[(std::size_t(b) * height + std::size_t(r)) * width + std::size_t(c)] = pos;
    });
    return positions;
}

void ForEachBlockCellPositions(const TSADataFileStr& def, std::int32_t CurrentLevel,
                               const BlockPositionsVisit& visit) {
    const std::optional<TableLayout> table = SelectTable(def, CurrentLevel);
    if (!table)
        return;
    if (table->count < 0)
        RaiseRangeCheckError();
    CheckTableLimits(table->count, table->height, table->width);
    const BlockCopy copy = CopyOf(*table);
    std::vector<std::int32_t> positions(copy.Cells());
    if (positions.empty())
        return;
    WalkBlocks(*table, table->count, [&](std::int32_t b, std::int32_t first) {
        copy.EachCell(first, [&](std::size_t k, std::int32_t pos) { positions[k] = pos; });
        return visit(b, positions);
    });
}

bool LevelsShareTable(const TSADataFileStr& def, std::int32_t a, std::int32_t b) {
    const LevelsStr* first = CurrentLevelOf(def, a);
    const LevelsStr* second = CurrentLevelOf(def, b);
    if (!first || !second)
        return false;
    if (first->NumberOfBlocksToLoad != second->NumberOfBlocksToLoad ||
        first->ManuallySpecifyBlockLocations != second->ManuallySpecifyBlockLocations)
        return false;
    return first->ManuallySpecifyBlockLocations ? first->ManualBlocks == second->ManualBlocks
                                                : first->TSADataLocation == second->TSADataLocation;
}

} // namespace quelmo
