// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "definitions/Definition.h"
#include "rom/RomImage.h"

namespace quelmo::reference {

// The block walk in its plainest form, one cell at a time, kept to check the
// editor's fast table against. Cells of each block are row by row.
using Blocks = std::vector<std::vector<std::uint8_t>>;

// Reads and writes a ROM's block table by visiting the byte position of each cell in turn.
// CurrentWalk picks the start, count and manual list that apply to a level, ForEachCell turns them
// into positions, and Load and Store supply the visitor that copies a byte out of or into the
// image, so both use the same positions. An absent walk or a count of zero or less gives no blocks
// and no writes.
struct Walk {
    bool present = false;
    std::int32_t start = 0;
    std::int32_t count = 0;
    bool manual = false;
    NumberedList<std::int32_t> list;
};

inline Walk CurrentWalk(const TSADataFileStr& def, std::int32_t level) {
    Walk w;
    if (def.NumberOfLevels < 0)
        return w;
    if (def.NumberOfLevels == 0) {
        w = {true, def.TSADataLocation, def.NumberOfBlocksToLoad, def.ManuallySpecifyBlockLocations,
             def.ManualBlocks};
    } else if (const LevelsStr* l = CurrentLevelOf(def, level)) {
        w = {true, l->TSADataLocation, l->NumberOfBlocksToLoad, l->ManuallySpecifyBlockLocations,
             l->ManualBlocks};
    }
    return w;
}

// Calls visit(block, cellIndex, position) for every cell in walk order.
template <typename Visit>
void ForEachCell(const TSADataFileStr& def, const Walk& w, std::int32_t blocks, Visit visit) {
    const std::int64_t step =
        def.SkipBytesBetweenEachTSAByte > 1 ? def.SkipBytesBetweenEachTSAByte : 1;
    const int h = def.TSADataHeight;
    const int wd = def.TSADataWidth;
    // Positions wrap like signed 32-bit sums.
    auto wrap = [](std::int64_t v) { return std::int32_t(std::uint32_t(std::uint64_t(v))); };
    std::int32_t pos = w.start;
    for (std::int32_t b = 0; b < blocks; ++b) {
        // A manual block starts afresh from its own entry, or from 0 past the end of the list;
        // otherwise pos runs on from the previous block.
        if (w.manual)
            pos = std::size_t(b) < w.list.size() ? w.list[std::size_t(b)] : 0;
        pos = wrap(std::int64_t(pos) + def.SkipBytesBeforeTSA);
        for (int outer = 0; outer < (def.CellOrder == CellOrderKind::Columns ? wd : h); ++outer) {
            for (int inner = 0; inner < (def.CellOrder == CellOrderKind::Columns ? h : wd);
                 ++inner) {
                const int r = def.CellOrder == CellOrderKind::Columns ? inner : outer;
                const int c = def.CellOrder == CellOrderKind::Columns ? outer : inner;
                // The index is row by row in either order: with 3 rows and 2 columns, Columns
                // visits 0, 2, 4, 1, 3, 5.
                visit(b, r * wd + c, pos);
                // The step is taken after a block's last cell too, so SkipBytesAfterTSA counts
                // from one step beyond it. Four cells at step 8 with -31 after them advance a
                // block by 1.
                pos = wrap(std::int64_t(pos) + step);
            }
        }
        pos = wrap(std::int64_t(pos) + def.SkipBytesAfterTSA);
    }
}

inline bool Inside(const RomImage& rom, std::int32_t pos) {
    return pos >= 0 && std::size_t(pos) < rom.size();
}

inline Blocks Load(const TSADataFileStr& def, std::int32_t level, const RomImage& rom) {
    const Walk w = CurrentWalk(def, level);
    if (!w.present || w.count <= 0)
        return {};
    Blocks blocks(std::size_t(w.count),
                  std::vector<std::uint8_t>(std::size_t(def.TSADataHeight) * def.TSADataWidth));
    ForEachCell(def, w, w.count, [&](std::int32_t b, int k, std::int32_t pos) {
        // Positions outside the image read as 0.
        blocks[std::size_t(b)][std::size_t(k)] = Inside(rom, pos) ? rom[std::size_t(pos)] : 0;
    });
    return blocks;
}

inline void Store(const TSADataFileStr& def, std::int32_t level, const Blocks& blocks,
                  RomImage& rom) {
    const Walk w = CurrentWalk(def, level);
    if (!w.present || w.count <= 0)
        return;
    const std::int32_t n = std::min<std::int32_t>(w.count, std::int32_t(blocks.size()));
    ForEachCell(def, w, n, [&](std::int32_t b, int k, std::int32_t pos) {
        // Cells outside the image are dropped, so it never grows. Where blocks share a byte, the
        // later one in walk order wins.
        if (Inside(rom, pos))
            rom[std::size_t(pos)] = blocks[std::size_t(b)][std::size_t(k)];
    });
}

} // namespace quelmo::reference
