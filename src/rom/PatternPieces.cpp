// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/PatternPieces.h"

#include <algorithm>

namespace quelmo {

// Turns a pattern table's count, locations and tile counts into the pieces that fill its 256
// slots. CurrentPatternPieces picks the definition's own table or the current level's and hands it
// through PatternPiecesOf to PatternPieces, which does the walk. Nothing is kept between calls.
std::vector<PatternPiece> PatternPieces(std::int32_t count,
                                        const NumberedList<std::int32_t>& locations,
                                        const NumberedList<std::int32_t>& tileCounts) {
    std::vector<PatternPiece> pieces;
    if (count == 0) {
        if (!locations.empty())
            pieces.push_back({0, locations[0], 0, kPatternSlots});
        return pieces;
    }
    const std::size_t stated =
        std::min({std::size_t(std::max(count, 0)), locations.size(), tileCounts.size()});
    std::int64_t slot = 0;
    for (std::size_t i = 0; i < stated && slot < kPatternSlots; ++i) {
        const std::int64_t tiles = std::max(tileCounts[i], 0);
        if (tiles == 0) {
            // Millions of pieces may be stated and a few given: a run of
            // empty ones is passed at once.
            i = std::min(tileCounts.RunEnd(i), stated) - 1;
            continue;
        }
        // With tile counts 200 and 100, the second piece starts at slot 200 and is cut to 56
        // tiles; slot then reaches 300, which ends the loop.
        pieces.push_back(
            {std::int64_t(i) + 1, locations[i], slot, std::min(tiles, kPatternSlots - slot)});
        slot += tiles;
    }
    return pieces;
}

std::vector<PatternPiece> CurrentPatternPieces(const TSADataFileStr& def,
                                               std::int32_t currentLevel) {
    if (def.NumberOfLevels < 0)
        return {};
    if (def.NumberOfLevels == 0)
        return PatternPiecesOf(def);
    const LevelsStr* level = CurrentLevelOf(def, currentLevel);
    return level ? PatternPiecesOf(*level) : std::vector<PatternPiece>{};
}

} // namespace quelmo
