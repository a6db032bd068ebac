// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/PatternPieces.h"

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace quelmo {
namespace {

// Checks PatternPieces, which turns a count and two tables into the pieces that fill 256 slots.
// Each result goes through SharedSlots into a source for every slot and must equal what
// ReferenceSlots builds from the same input. Hand-made cases also pin the numbers of the pieces
// read, and 2000 generated tables widen the input. Both sides call PatternTileOffset, so the
// comparison covers which piece feeds which slot, not that function's arithmetic.
QUELMO_PRINT_CASES_BY_NAME()

using Ints = NumberedList<std::int32_t>;

// The piece walk as the strip build wrote it before it was shared: the
// source of every slot, or nothing for sources no piece reaches.
using SlotSources = std::array<std::optional<std::int32_t>, 256>;

SlotSources ReferenceSlots(std::int32_t count, const Ints& locations, const Ints& tileCounts) {
    SlotSources sources;
    // A count of 0 means one piece that fills all 256 slots from the first location; tileCounts is
    // not read.
    if (count == 0) {
        if (locations.empty())
            return sources;
        for (int s = 0; s < 256; ++s)
            sources[std::size_t(s)] = PatternTileOffset(locations[0], s);
        return sources;
    }
    const std::size_t pieces =
        std::min({std::size_t(std::max(count, 0)), locations.size(), tileCounts.size()});
    std::int64_t slot = 0;
    for (std::size_t i = 0; i < pieces; ++i) {
        const std::int64_t n = std::max(tileCounts[i], 0);
        if (n == 0) {
            // Jumps to the last entry of the run of equal counts, so the loop's ++i lands just
            // past it. Without the jump, millions of empty pieces would be stepped through one by
            // one.
            i = std::min(tileCounts.RunEnd(i), pieces) - 1;
            continue;
        }
        // slot is below 256 here, so take is at least 1. With counts 200 and 100 the second piece
        // takes 56 tiles, slot becomes 300 and the walk ends.
        const std::int64_t take = std::min(n, 256 - slot);
        for (std::int64_t k = 0; k < take; ++k)
            sources[std::size_t(slot + k)] = PatternTileOffset(locations[i], k);
        slot += n;
        if (slot >= 256)
            break;
    }
    return sources;
}

// The same, from the shared walk.
SlotSources SharedSlots(const std::vector<PatternPiece>& pieces) {
    SlotSources sources;
    for (const PatternPiece& piece : pieces) {
        // Relies on pieces that are already cut at the last slot.
        for (std::int64_t k = 0; k < piece.tiles; ++k)
            sources[std::size_t(piece.firstSlot + k)] = PatternTileOffset(piece.start, k);
    }
    return sources;
}

// Pieces of a counted record are numbered from 1; the single piece of a count of 0 has number 0.
struct WalkCase {
    std::string name;
    std::int32_t count;
    Ints locations;
    Ints tileCounts;
    std::vector<std::int64_t> numbers; // the pieces read, by number
};

class PatternPiecesTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(PatternPiecesTest, ReadsThePiecesThatFillSlots) {
    const WalkCase& c = GetParam();
    const std::vector<PatternPiece> pieces = PatternPieces(c.count, c.locations, c.tileCounts);
    std::vector<std::int64_t> numbers;
    for (const PatternPiece& piece : pieces)
        numbers.push_back(piece.number);
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_EQ(SharedSlots(pieces), ReferenceSlots(c.count, c.locations, c.tileCounts));
}

Ints Huge(std::size_t size, std::int32_t value) {
    return Ints(size, value);
}

INSTANTIATE_TEST_SUITE_P(
    PatternPieces, PatternPiecesTest,
    ::testing::Values(
        WalkCase{"OnePieceIgnoresItsTileCount", 0, {0x4010}, {3}, {0}},
        WalkCase{"NoLocationNoPiece", 0, {}, {}, {}},
        WalkCase{"NegativeCountNoPiece", -1, {1, 2}, {10, 10}, {}},
        WalkCase{"PiecesFillInTurn", 2, {0x100, 0x400}, {10, 16}, {1, 2}},
        WalkCase{"NegativeAndZeroCountsSkipped", 3, {0x100, 0x200, 0x300}, {-4, 0, 5}, {3}},
        WalkCase{"CutAtTheLastSlot", 3, {0x100, 0x200, 0x300}, {200, 100, 5}, {1, 2}},
        WalkCase{"ShortRecordEndsAtItsLastEntry", 5, {0x100, 0x200}, {1, 1, 1}, {1, 2}},
        WalkCase{"EntriesWrapPastTheTop", 1, {0x7FFFFFF0}, {4}, {1}},
        WalkCase{"MillionsOfEmptyPiecesThenOne",
                 5000001,
                 Huge(5000001, 7),
                 [] {
                     // Only the last entry, index 5000000, is non-zero, so the one piece read has
                     // number 5000001.
                     Ints counts = Huge(5000001, 0);
                     counts.Set(5000000, 3);
                     return counts;
                 }(),
                 {5000001}}),
    quelmo::testing::CaseName());

// Generated tables, every slot against the earlier walk.
TEST(PatternPiecesGenerated, GiveTheEarlierSlots) {
    std::mt19937 random(7);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 2000; ++round) {
        // The count and both lengths are drawn separately, so the count may be negative, zero or
        // larger than either table.
        const std::int32_t count = pick(-2, 8);
        Ints locations, tileCounts;
        locations.Resize(std::size_t(pick(0, 8)));
        tileCounts.Resize(std::size_t(pick(0, 8)));
        for (std::size_t i = 0; i < locations.size(); ++i)
            locations.Set(i, pick(-64, 0x8000));
        // About a quarter of the entries are drawn from zero and below, to exercise the skipping.
        for (std::size_t i = 0; i < tileCounts.size(); ++i)
            tileCounts.Set(i, pick(0, 3) == 0 ? pick(-300, 0) : pick(0, 300));
        const std::vector<PatternPiece> pieces = PatternPieces(count, locations, tileCounts);
        ASSERT_EQ(SharedSlots(pieces), ReferenceSlots(count, locations, tileCounts))
            << "round " << round;
    }
}

} // namespace
} // namespace quelmo
