// SPDX-License-Identifier: GPL-3.0-or-later
// The reader that reads through the key table against the reader as it was
// (ReferenceReader.h), side by side on generated definitions: the same
// record, or the same error text with the same fields changed.

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "definitions/Definition.h"
#include "definitions/Error.h"
#include "definitions/ReferenceReader.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo {
namespace {

// Generates definition texts from seeds and loads them with two readers, which must agree on both
// the error text and the record left behind. A Family sets the counts a text may state and whether
// malformed values occur; a Generator turns one family and one seed into a text, its helpers
// appending to a single string. The test writes that text to a file and loads it with both
// readers, once into an empty record and once into one already filled in. Adding or reordering a
// random draw changes the texts that the seeds give.
QUELMO_PRINT_CASES_BY_NAME()

using quelmo::testing::TempDir;

// What a generated definition may hold.
struct Family {
    std::string name;
    std::vector<std::string> levelCounts; // values of NumberOfLevels ("" leaves it out)
    std::vector<std::string> pieceCounts; // values of NumberOfPatternTableLocations
    std::vector<std::string> blockCounts; // values of NumberOfBlocksToLoad
    bool badValues = false;               // malformed values, which may fail the load
};

// Within one build a seed gives the same text again, so a failing definition can be reproduced.
// Entries are drawn independently of the counts stated, so a text may promise more than it lists
// or list more than it promises.
class Generator {
  public:
    Generator(const Family& family, unsigned seed) : family_(family), random_(seed) {}

    std::string Definition() {
        std::string text;
        const std::string levels = Pick(family_.levelCounts);
        text += Section("General");
        Line(text, "GameName", Pick({"Game", "", "  spaced  ", "Ünïcode"}));
        for (const char* key :
             {"TSADataHeight", "TSADataWidth", "SkipBytesBeforeTSA", "SkipBytesAfterTSA",
              "SkipBytesBetweenEachTSAByte", "TSABlockSizeMultiplier", "NumberOfBlocksToLoad"})
            Line(text, key, Integer());
        for (const char* key : {"PaletteByte1", "PaletteByte2", "PaletteByte3", "PaletteByte4"})
            Line(text, key, Hex());
        for (const char* key : {"LoadColumnsFirst", "DisableLightBulb"})
            Line(text, key, Integer());
        Line(text, "Format", Pick({"Plain", ""}));
        Line(text, "CellOrder",
             family_.badValues ? Pick({"Rows", "columns", "ROWS", "Diagonal", ""})
                               : Pick({"Rows", "columns", "COLUMNS"}));
        // An empty pick leaves the key out; any other is written for certain, since 1.0 replaces
        // Line's usual 0.7.
        if (!levels.empty())
            Line(text, "NumberOfLevels", levels, 1.0);
        Table(text, /*level=*/false);
        // The number is drawn afresh for each section, so a level may appear twice, perhaps in
        // another letter case, or lie beyond the stated count.
        for (int n = 0; n < 5; ++n) {
            if (Chance(0.7)) {
                text += Section(Pick({"Level", "level", "LEVEL"}) +
                                Pick({"0", "1", "2", "3", "4", "01"}));
                Line(text, "LevelName", Pick({"Day", "", "Night"}));
                Table(text, /*level=*/true);
            }
        }
        // This comes last, so "general" or "GENERAL" opens that section a second time, after the
        // levels, with a block count that may differ from the first.
        if (Chance(0.2))
            text += Section(Pick({"general", "GENERAL", "Other"})) +
                    "NumberOfBlocksToLoad=" + Pick(family_.blockCounts) + "\n";
        return text;
    }

  private:
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }

    // The distribution includes both bounds, hence size() - 1. An empty list would wrap that to
    // the largest size_t, so callers must give at least one option.
    std::string Pick(const std::vector<std::string>& options) {
        return options[std::uniform_int_distribution<std::size_t>(0, options.size() - 1)(random_)];
    }

    std::string Section(const std::string& name) { return "\n[" + name + "]\n"; }

    // Sometimes absent, sometimes twice, sometimes in another letter case.
    void Line(std::string& text, std::string key, const std::string& value, double p = 0.7) {
        if (!Chance(p))
            return;
        // Only a to z change, so PaletteByte1 becomes PALETTEBYTE1. This happens before the
        // doubled entry below, so both entries share one spelling.
        if (Chance(0.2))
            for (char& c : key)
                c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        if (Chance(0.1))
            text += key + "=" + Hex() + "\n"; // an earlier entry the later one replaces
        text += key + (Chance(0.5) ? "=" : " = ") + value + "\n";
    }

    std::string Integer() {
        // These mix malformed values with ones from the list below, such as 2 and $10. 2147483648
        // is one more than a signed 32-bit integer can hold.
        if (family_.badValues)
            return Pick({"2", "-1", "$10", "0x1F", "X8", "40h", "", "258", "2147483648", "-7"});
        return Pick({"0", "1", "2", "3", "4", "$10", "0x1F", "258", "-1", "-16"});
    }

    std::string Hex() {
        if (family_.badValues)
            return Pick({"0F", "1FF", "0", "FFFFFFFF", "0x10", "$0F", "", "0F ; black", "G"});
        // Even the well-formed values test widths: 1FF is 511, too large for a byte, and FFFFFFFF
        // fills 32 bits.
        return Pick({"0F", "1FF", "0", "10", "FFFFFFFF", "00000027", "8010"});
    }

    void Table(std::string& text, bool level) {
        Line(text, "TSADataLocation", Hex());
        Line(text, "NumberOfBlocksToLoad", Pick(family_.blockCounts));
        Line(text, "NumberOfPatternTableLocations", Pick(family_.pieceCounts));
        Line(text, "PatternTableLocation", Hex());
        // Locations and tile counts are drawn separately, so gaps occur, and a stated count of 1
        // may come with entries 0, 3 and 5.
        for (int n = 0; n < 6; ++n) {
            if (Chance(0.5))
                Line(text, "PatternTableLocation" + std::to_string(n), Hex(), 1.0);
            // Tile counts are written differently by section: bare hex digits such as 1FF in
            // General, but Integer's forms such as $10 or 258 in a level.
            if (Chance(0.5))
                Line(text, "PatternTableNumberOfTiles" + std::to_string(n),
                     level ? Integer() : Hex(), 1.0);
        }
        Line(text, "ManuallySpecifyBlockLocations", Pick({"1", "0", "-1", "on"}));
        for (int n = 0; n < 6; ++n) {
            if (Chance(0.5))
                Line(text, "ManualBlock" + std::to_string(n), Integer(), 1.0);
        }
        // A number with leading zeros, outside the 0 to 5 written above.
        if (Chance(0.1))
            Line(text, "ManualBlock007", Integer(), 1.0);
        if (!level && Chance(0.3))
            Line(text, "LevelName", "in General", 1.0);
    }

    // Held by reference, so the family must outlive the generator; a temporary passed to the
    // constructor would dangle.
    const Family& family_;
    std::mt19937 random_;
};

// A record as an earlier definition may have left it, so that fields the
// readers leave alone show.
TSADataFileStr EarlierRecord() {
    TSADataFileStr def;
    def.GameName = "earlier";
    def.PaletteByte1 = 0x11;
    def.NumberOfLevels = 3;
    def.TSADataHeight = 9;
    def.CellOrder = CellOrderKind::Columns;
    // The counts here match the lengths of the lists below, and the hundreds differ by field (101
    // for locations, 201 for tile counts), so a value that lands in the wrong field shows.
    def.NumberOfPatternTableLocations = 2;
    def.PatternTableLocations = {101, 102};
    def.PatternTableTileCounts = {201, 202};
    def.TSADataLocation = 301;
    def.NumberOfBlocksToLoad = 2;
    def.ManuallySpecifyBlockLocations = true;
    def.ManualBlocks = {401, 402};
    LevelsStr level;
    level.LevelName = "earlier level";
    level.NumberOfPatternTableLocations = 1;
    level.PatternTableLocations = {501};
    level.PatternTableTileCounts = {601};
    level.ManualBlocks = {801};
    def.Levels = {level, level, level};
    return def;
}

// Returns the error text, or an empty string when the load succeeds. After an error def keeps
// whatever the reader had changed by then, which the test compares too. Exceptions of other types
// pass through.
template <typename Load> std::string Loaded(Load load, const QString& path, TSADataFileStr& def) {
    try {
        load(path, def);
    } catch (const QuelmoError& e) {
        return e.what();
    }
    return {};
}

class KeyTableReaderTest : public ::testing::TestWithParam<Family> {};

TEST_P(KeyTableReaderTest, ReadsAsTheEarlierReader) {
    const TempDir dir;
    int failures = 0;
    for (unsigned seed = 0; seed < 400; ++seed) {
        Generator generator(GetParam(), seed);
        const std::string text = generator.Definition();
        const QString path = dir.Write("def.ini", text);
        for (const TSADataFileStr& start : {TSADataFileStr{}, EarlierRecord()}) {
            // Both readers start from their own copy of the same record, so neither sees what the
            // other wrote.
            TSADataFileStr expected = start;
            TSADataFileStr actual = start;
            const std::string expectedError = Loaded(reference::LoadDefinitionFile, path, expected);
            const std::string actualError =
                Loaded([](const QString& p, TSADataFileStr& d) { LoadDefinitionFile(p, d); }, path,
                       actual);
            // Adds one for a failed load, so a seed that fails from both starting records counts
            // twice.
            failures += !expectedError.empty();
            ASSERT_EQ(actualError, expectedError) << text;
            ASSERT_TRUE(actual == expected) << text;
        }
    }
    // The family with bad values must reach the errors it is there for.
    if (GetParam().badValues) {
        EXPECT_GT(failures, 0);
    }
}

// OddCounts states negative and enormous counts, such as 600000000 blocks beside a handful of
// ManualBlock entries. Its flag stays false, so errors there are compared but not required; only
// BadValues must produce some.
INSTANTIATE_TEST_SUITE_P(
    Generated, KeyTableReaderTest,
    ::testing::Values(
        Family{"OneTable", {"", "0"}, {"", "0", "1", "2", "A"}, {"0", "1", "4", "6"}, false},
        Family{"Levels", {"1", "2", "3", "$4"}, {"", "0", "1", "3"}, {"0", "1", "5"}, false},
        Family{"OddCounts",
               {"-1", "0", "2", "1000000", "20000000"},
               {"-1", "FFFFFFFF", "1000000", "20000000", "2"},
               {"-1", "-5", "100000000", "600000000", "3"},
               false},
        Family{"BadValues", {"", "0", "2", "x"}, {"", "1", "2", "0x2"}, {"1", "3", "4h"}, true}),
    quelmo::testing::CaseName());

} // namespace
} // namespace quelmo
