// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "definitions/Definition.h"

namespace quelmo {

inline constexpr std::int64_t kPatternSlots = 256;

// One pattern-table piece as the tiles are read from it: tiles
// [firstSlot, firstSlot + tiles) of the current pattern table are the tiles
// at start, start + 16, ... Tile positions are signed 32-bit and wrap like
// them.
struct PatternPiece {
    std::int64_t number = 0; // from 1; 0 for the one piece of a table without a count
    std::int32_t start = 0;
    std::int64_t firstSlot = 0;
    std::int64_t tiles = 0; // at least 1
};

// The one walk over a pattern table's pieces, shared by the tile decoder, the
// hover and the check so that they always agree: the pieces that fill the
// 256 slots, in slot order. Without a count (NumberOfPatternTableLocations
// 0) one piece gives all 256 slots from the first location, whatever its
// tile count says. Numbered pieces fill slots in turn until 256 are filled;
// a negative tile count counts as 0, a piece past slot 255 is cut there, and
// a record with fewer entries than its count ends at its last entry. Slots
// that no piece reaches are missing. A negative count gives no pieces.
[[nodiscard]] std::vector<PatternPiece> PatternPieces(std::int32_t count,
                                                      const NumberedList<std::int32_t>& locations,
                                                      const NumberedList<std::int32_t>& tileCounts);

// The pieces of the one table or of a level.
template <typename Table>
[[nodiscard]] std::vector<PatternPiece> PatternPiecesOf(const Table& table) {
    return PatternPieces(table.NumberOfPatternTableLocations, table.PatternTableLocations,
                         table.PatternTableTileCounts);
}

// The pieces of the current pattern table (the current level's when levels
// are in use); none when there is no table (a negative NumberOfLevels, or a
// level that does not exist).
[[nodiscard]] std::vector<PatternPiece> CurrentPatternPieces(const TSADataFileStr& def,
                                                             std::int32_t currentLevel);

// The position of tile k of a piece.
inline std::int32_t PatternTileOffset(std::int32_t start, std::int64_t tile) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(start) +
                                     static_cast<std::uint32_t>(tile * 16));
}

} // namespace quelmo
