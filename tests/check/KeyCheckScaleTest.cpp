// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/CheckSupport.h"
#include "definitions/Definition.h"
#include "ReferenceKeyCheck.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

// A definition drawn at random from sections and keys that hit every branch
// of the check: repeated sections in other letter cases, levels inside and
// beyond NumberOfLevels, misspelt and repeated keys, numbered keys inside and
// beyond their counts, and values the reader cannot use.
std::string RandomDefinition(std::mt19937& random, int lines) {
    const std::vector<std::string> sections = {"General", "GENERAL", "general", "Level0", "level0",
                                               "Level1",  "LEVEL1",  "Level2",  "Level7", "Levle1",
                                               "Generl",  "S3",      "",        "Level01"};
    const std::vector<std::string> keys = {"GameName",
                                           "TSADataHeight",
                                           "TSADataWidth",
                                           "tsadatawidth",
                                           "NumberOfLevels",
                                           "NumberOfBlocksToLoad",
                                           "ManuallySpecifyBlockLocations",
                                           "ManualBlock0",
                                           "ManualBlock1",
                                           "ManualBlock9",
                                           "manualblock2",
                                           "PatternTableLocation",
                                           "PatternTableLocation1",
                                           "PatternTableLocation3",
                                           "NumberOfPatternTableLocations",
                                           "PatternTableNumberOfTiles2",
                                           "LevelPatternTableNumberOfTiles1",
                                           "LevelName",
                                           "TSADataLocation",
                                           "TSADataLocaton",
                                           "CellOrder",
                                           "LoadColumnsFirst",
                                           "Format",
                                           "DisableLightBulb",
                                           "SkipBytesAfterTSA",
                                           "Colour",
                                           "",
                                           "PaletteByte1"};
    const std::vector<std::string> values = {"0", "1", "2",    "3",       "10", "$20",
                                             "x", "",  "Rows", "Columns", "zz", "4010"};
    auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    std::string text = "[General]\nNumberOfLevels=" + pick({"0", "2", "3", "-1"}) + "\n";
    for (int i = 0; i < lines; ++i) {
        if (random() % 6 == 0)
            text += "[" + pick(sections) + "]\n";
        else
            text += pick(keys) + "=" + pick(values) + "\n";
    }
    return text;
}

std::vector<Finding> Findings(const MemIniFile& ini, const TSADataFileStr& def, bool reference) {
    FindingList out;
    if (reference)
        reference::CheckKeysAndSections(ini, def, out);
    else
        CheckKeysAndSections(ini, def, out);
    return out.Take();
}

struct SameCase {
    const char* name;
    int lines;
    int seeds;
};

class KeyCheckSameAsBeforeTest : public ::testing::TestWithParam<SameCase> {};

// The check that scales finds what the earlier one found, in the same order,
// with the same texts and places, up to and past the cap of each code.
TEST_P(KeyCheckSameAsBeforeTest, OnGeneratedDefinitions) {
    const SameCase& c = GetParam();
    TempDir dir;
    for (int seed = 0; seed < c.seeds; ++seed) {
        std::mt19937 random{unsigned(seed)};
        const std::string text = RandomDefinition(random, c.lines);
        const MemIniFile ini = MemIniFile::FromBytes(text);
        TSADataFileStr def;
        try {
            LoadDefinitionFile(dir.Write("d.ini", text), def);
        } catch (const std::exception&) {
            // A value that stops the load: the record keeps what was read.
        }
        const std::vector<Finding> expected = Findings(ini, def, true);
        ASSERT_EQ(Findings(ini, def, false), expected) << "seed " << seed << ":\n" << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, KeyCheckSameAsBeforeTest,
                         ::testing::Values(SameCase{"Small", 12, 300}, SameCase{"Medium", 80, 100},
                                           SameCase{"PastTheCaps", 2000, 10}),
                         CaseName());

// Each section used to be compared with every later one: 100,000 sections
// took minutes.
TEST(KeyCheckScale, ManySectionsAreCheckedQuickly) {
    std::string text = "[General]\n";
    for (int n = 0; n < 100000; ++n)
        text += "[S" + std::to_string(n) + "]\n";
    const MemIniFile ini = MemIniFile::FromBytes(text);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Finding> findings = Findings(ini, TSADataFileStr{}, false);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0);
    ASSERT_FALSE(findings.empty());
    EXPECT_EQ(findings.back().message, "99900 more unknown-section findings are not listed.");
}

} // namespace
} // namespace quelmo::testing
