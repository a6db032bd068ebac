// SPDX-License-Identifier: GPL-3.0-or-later
#include <climits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "rom/BlockTable.h"
#include "rom/ReferenceWalk.h"
#include "support/CaseName.h"

namespace quelmo {
namespace {

// Compares the block table reader and writer with a plain reference walk over randomly generated
// definitions. Each family sets the ranges that sizes, skips, starts and manual locations are
// drawn from. For each round a definition and a random image are made, both readers load the
// table, some cells are edited, and both writers store the result into copies of the same image.
// Tables and images must then be equal.
QUELMO_PRINT_CASES_BY_NAME()

using ::quelmo::testing::CaseName;

// Ranges a family of generated tables is drawn from.
struct Family {
    const char* name;
    // Largest height and width of a block in cells. Above 1, sides are drawn from 1 upwards; with
    // 0 both sides are 0 and the blocks are empty.
    int maxSide = 4;
    // In this and the following pairs both ends can be drawn, and a pair left at 0 and 0 turns
    // that skip off.
    std::int32_t stepLow = 0, stepHigh = 0;
    std::int32_t beforeLow = 0, beforeHigh = 0;
    std::int32_t afterLow = 0, afterHigh = 0;
    // Start (or manual locations) from this far before the image to this far past it.
    std::int32_t margin = 0;
    // Takes each block's location from a generated list.
    bool manual = false;
    // Puts the table in level 1 of two levels instead of in the general fields.
    bool levels = false;
    std::int32_t maxCount = 40;
};

// Small on purpose: 40 blocks of 4 by 4 cells cover 640 bytes, so large tables run past the end
// even from an inside start.
constexpr int kRomSize = 300;

// Both ends are included, and low must not be above high. Each call advances the shared generator.
std::int32_t Draw(std::mt19937& random, std::int32_t low, std::int32_t high) {
    return std::uniform_int_distribution<std::int32_t>(low, high)(random);
}

// All values come from one generator, so adding, removing or moving a draw changes every
// definition and image after it for the same seed.
TSADataFileStr Generate(const Family& f, std::mt19937& random) {
    TSADataFileStr def;
    def.TSADataHeight = std::uint8_t(Draw(random, f.maxSide > 1 ? 1 : 0, f.maxSide));
    def.TSADataWidth = std::uint8_t(Draw(random, f.maxSide > 1 ? 1 : 0, f.maxSide));
    def.SkipBytesBetweenEachTSAByte = Draw(random, f.stepLow, f.stepHigh);
    def.SkipBytesBeforeTSA = Draw(random, f.beforeLow, f.beforeHigh);
    def.SkipBytesAfterTSA = Draw(random, f.afterLow, f.afterHigh);
    def.CellOrder = Draw(random, 0, 1) ? CellOrderKind::Columns : CellOrderKind::Rows;
    const std::int32_t count = Draw(random, 0, f.maxCount);
    // Drawn for manual families too, where it fills the start field beside the list.
    const std::int32_t start = Draw(random, -f.margin, kRomSize + f.margin);
    NumberedList<std::int32_t> list;
    if (f.manual) {
        // Sometimes fewer entries than blocks; repeats overlap whole blocks.
        list.Resize(std::size_t(Draw(random, 0, count)));
        // From the second entry on, about one in four repeats the entry before it, so two blocks
        // share all their bytes and the order of writing shows.
        for (std::size_t i = 0; i < list.size(); ++i)
            list.Set(i, Draw(random, 0, 3) == 0 && i > 0
                            ? list[i - 1]
                            : Draw(random, -f.margin, kRomSize + f.margin));
    }
    if (!f.levels) {
        def.TSADataLocation = start;
        def.NumberOfBlocksToLoad = count;
        def.ManuallySpecifyBlockLocations = f.manual;
        def.ManualBlocks = list;
        return def;
    }
    def.NumberOfLevels = 2;
    def.Levels.Resize(2);
    // Level 0 gets a start and count of its own, so a reader that takes the wrong level gives a
    // different table.
    def.Levels.Edit(0).TSADataLocation = 7;
    def.Levels.Edit(0).NumberOfBlocksToLoad = 3;
    LevelsStr& level = def.Levels.Edit(1);
    level.TSADataLocation = start;
    level.NumberOfBlocksToLoad = count;
    level.ManuallySpecifyBlockLocations = f.manual;
    level.ManualBlocks = list;
    return def;
}

// Turns the table into one plain list of cells for each block, the form the reference walk returns
// and accepts, so that the two can be compared directly.
reference::Blocks Plain(const BlockTable& table) {
    reference::Blocks blocks;
    for (std::size_t b = 0; b < table.size(); ++b) {
        const std::span<const std::uint8_t> cells = table[b].Cells();
        blocks.emplace_back(cells.begin(), cells.end());
    }
    return blocks;
}

class BlockTableAgainstReference : public ::testing::TestWithParam<Family> {};

// Reading gives the plain walk's cells; writing edited cells back gives the
// plain walk's image byte for byte, overlaps and positions outside the image
// included.
TEST_P(BlockTableAgainstReference, ReadAndWriteBackMatchThePlainWalk) {
    const Family& f = GetParam();
    // A fixed seed makes a failure repeatable with the same standard library; another library may
    // draw other values, since the standard does not fix how its distributions work. Each family
    // starts again from this seed.
    std::mt19937 random(20240611u);
    for (int round = 0; round < 400; ++round) {
        const TSADataFileStr def = Generate(f, random);
        const std::int32_t level = f.levels ? 1 : 0;
        RomImage rom(kRomSize);
        for (std::uint8_t& byte : rom)
            byte = std::uint8_t(Draw(random, 0, 255));
        // Adds the round to any failure message, as the cases are generated and have no names of
        // their own.
        SCOPED_TRACE("round " + std::to_string(round));

        BlockTable table;
        LoadTSABlocks(def, level, rom, table);
        reference::Blocks expected = reference::Load(def, level, rom);
        ASSERT_EQ(Plain(table), expected);
        // The shape is compared only when there are blocks to have one.
        if (!table.empty()) {
            ASSERT_EQ(table.Rows(), def.TSADataHeight);
            ASSERT_EQ(table.Columns(), def.TSADataWidth);
        }

        for (std::size_t b = 0; b < table.size(); ++b) {
            for (std::uint8_t& cell : table[b].Cells()) {
                // About a third of the cells get a new value. Cells outside the image are among
                // them, so write-back must drop edits that have nowhere to go.
                if (Draw(random, 0, 2) == 0)
                    cell = std::uint8_t(Draw(random, 0, 255));
            }
        }
        // Both copies are taken before either write, so each writer starts from the image that was
        // read.
        RomImage written = rom;
        RomImage expectedRom = rom;
        StoreTSABlocks(def, level, table, written);
        reference::Store(def, level, Plain(table), expectedRom);
        // The whole image is compared, so a stray write between or beside the blocks fails too.
        ASSERT_EQ(written, expectedRom);
    }
}

// Fields a family leaves out keep their defaults. SkipsThatCancel can draw 2 before and -2 after:
// 2 by 2 blocks from 10 then read 12 to 15, 16 to 19 and so on, without gaps although both skips
// are set. EmptyBlocks still has a count but no cells, so nothing may be written.
INSTANTIATE_TEST_SUITE_P(
    Generated, BlockTableAgainstReference,
    ::testing::Values(Family{.name = "Consecutive", .margin = 0},
                      Family{.name = "OneRunInsideAndAcrossTheEdges", .maxSide = 3, .margin = 60},
                      Family{.name = "SkipsThatCancel",
                             .beforeLow = -3,
                             .beforeHigh = 3,
                             .afterLow = -3,
                             .afterHigh = 3,
                             .margin = 20},
                      Family{.name = "StepsAndSkips",
                             .stepLow = -2,
                             .stepHigh = 5,
                             .beforeLow = -8,
                             .beforeHigh = 8,
                             .afterLow = -8,
                             .afterHigh = 30,
                             .margin = 40},
                      Family{.name = "NegativeAfterSkipsOverlap",
                             .stepLow = 0,
                             .stepHigh = 3,
                             .afterLow = -40,
                             .afterHigh = -1,
                             .margin = 30},
                      Family{.name = "ManualLocations",
                             .stepLow = 0,
                             .stepHigh = 3,
                             .beforeLow = -4,
                             .beforeHigh = 4,
                             .margin = 30,
                             .manual = true},
                      Family{.name = "LevelsTable",
                             .stepLow = 0,
                             .stepHigh = 2,
                             .afterLow = -10,
                             .afterHigh = 10,
                             .margin = 30,
                             .levels = true},
                      Family{.name = "LevelsManual",
                             .stepLow = 0,
                             .stepHigh = 2,
                             .margin = 30,
                             .manual = true,
                             .levels = true},
                      Family{.name = "EmptyBlocks", .maxSide = 0, .margin = 10},
                      // Sums beyond the signed 32-bit range wrap around into the image.
                      Family{.name = "WrappingSkips",
                             .stepLow = 0,
                             .stepHigh = 2,
                             .beforeLow = INT32_MAX - 5,
                             .beforeHigh = INT32_MAX,
                             .afterLow = INT32_MIN,
                             .afterHigh = INT32_MIN + 8,
                             .margin = 20}),
    CaseName());

} // namespace
} // namespace quelmo
