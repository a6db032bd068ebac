#include "rom/BlockTable.h"

#include <algorithm>
#include <new>
#include <optional>

#include "definitions/Error.h"
#include "rom/TableLimits.h"

namespace quelmo {

namespace {

// Positions are signed 32-bit and wrap like the original arithmetic did;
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

    // Build the new table aside so that an error leaves the old one intact.
    BlockTable blocks;
    SizeArray(blocks, table->count);
    const std::uint64_t cells =
        std::uint64_t(table->count) * std::uint64_t(table->height) * std::uint64_t(table->width);
    if (cells >= kMaxArrayBytes)
        RaiseOutOfMemory();
    try {
        for (TSADataStr& block : blocks)
            block.Data = ByteGrid(table->height, table->width);
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory();
    }

    WalkTable(*table, table->count, [&](std::int32_t b, int r, int c, std::int32_t pos) {
        blocks[std::size_t(b)].Data[r][c] = InImage(RomData, pos) ? RomData[std::size_t(pos)] : 0;
    });
    TSABlocks.swap(blocks);
}

void StoreTSABlocks(const TSADataFileStr& def, std::int32_t CurrentLevel,
                    const BlockTable& TSABlocks, RomImage& RomData) {
    const std::optional<TableLayout> table = SelectTable(def, CurrentLevel);
    if (!table || table->count <= 0)
        return;

    // Blocks the table does not hold (or cells outside a hand-made grid) have
    // nothing to write, so the walk stops at the last block there is.
    const std::int32_t blocks =
        std::int32_t(std::min<std::uint64_t>(std::uint64_t(table->count), TSABlocks.size()));
    WalkTable(*table, blocks, [&](std::int32_t b, int r, int c, std::int32_t pos) {
        const ByteGrid& grid = TSABlocks[std::size_t(b)].Data;
        if (r < grid.Rows() && c < grid.Columns() && InImage(RomData, pos))
            RomData[std::size_t(pos)] = grid[r][c];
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

} // namespace quelmo
