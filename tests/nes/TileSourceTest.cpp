// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "definitions/Definition.h"
#include "nes/PatternStrip.h"
#include "support/CaseName.h"
#include "support/ReadDefinition.h"

namespace quelmo::testing {
namespace {

// Checks which ROM position supplies a given tile slot of a level, for a single pattern table and
// for tables put together from pieces. Each case reads a small definition text, asks
// TileSourcePosition for one slot and compares the answer, where no value means that nothing
// supplies the slot.
QUELMO_PRINT_CASES_BY_NAME()

struct SourceCase {
    const char* name;
    const char* definition;
    std::int32_t level;
    int slot;
    std::optional<std::int32_t> position;
};

class TileSourcePositionTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(TileSourcePositionTest, FollowsThePieceRules) {
    const SourceCase& c = GetParam();
    const TSADataFileStr def = ReadDefinition(c.definition);
    EXPECT_EQ(TileSourcePosition(def, c.level, c.slot), c.position);
}

const char* const kOneTable = "[General]\nPatternTableLocation=4010\n";
// Here the counts are hexadecimal: A is 10 tiles, slots 0 to 9, and 10 is 16 tiles, slots 10 to
// 25.
const char* const kPieces = "[General]\nNumberOfPatternTableLocations=2\n"
                            "PatternTableLocation1=100\nPatternTableNumberOfTiles1=A\n"
                            "PatternTableLocation2=400\nPatternTableNumberOfTiles2=10\n";
// The expected position for slot 200 takes the level's 128 as a decimal count, unlike the counts
// in the general section above.
const char* const kLevel =
    "[General]\nNumberOfLevels=2\n[Level1]\nNumberOfPatternTableLocations=2\n"
    "PatternTableLocation1=2000\nPatternTableNumberOfTiles1=128\n"
    "PatternTableLocation2=3000\nPatternTableNumberOfTiles2=128\n";

// Slots sit at both sides of each border. Slot 25 is tile 25 - 10 = 15 of the second piece, and 26
// is past the last.
INSTANTIATE_TEST_SUITE_P(
    Pieces, TileSourcePositionTest,
    ::testing::Values(SourceCase{"OneTableFirstTile", kOneTable, 0, 0, 0x4010},
                      SourceCase{"OneTableLastTile", kOneTable, 0, 255, 0x4010 + 255 * 16},
                      SourceCase{"FirstPieceEnd", kPieces, 0, 9, 0x100 + 9 * 16},
                      SourceCase{"SecondPieceStart", kPieces, 0, 10, 0x400},
                      SourceCase{"SecondPieceEnd", kPieces, 0, 25, 0x400 + 15 * 16},
                      SourceCase{"NoPieceSupplies", kPieces, 0, 26, std::nullopt},
                      SourceCase{"LevelSecondPiece", kLevel, 1, 200, 0x3000 + 72 * 16},
                      SourceCase{"NoSuchLevel", kLevel, 5, 0, std::nullopt},
                      SourceCase{"SlotOutOfRange", kOneTable, 0, 256, std::nullopt}),
    CaseName());

} // namespace
} // namespace quelmo::testing
