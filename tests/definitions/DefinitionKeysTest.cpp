// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/DefinitionKeys.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace quelmo {
namespace {

// Holds the written guide and the key table in the code to each other, and checks the lookup of a
// key by name and place. For each place, the guide's marked table and the rows of kDefinitionKeys
// read there are both turned into sorted lines of one form (name, notation, default), and the two
// lists must be equal. A key added, renamed or given another default on one side alone fails here
// until the other side follows. The lookup cases compare the row found and its number.
QUELMO_PRINT_CASES_BY_NAME()

// One key as a guide row or a table row gives it: "ManualBlock<0..>
// | integer | 0" for a numbered key, "TSADataHeight | integer, 8 bits | 1".
using KeyLines = std::vector<std::string>;

std::string Unmarked(std::string text) {
    for (const std::string mark : {"**", "`"}) {
        // Every pass erases one mark and searches again from the front, so the loop ends when none
        // is left: " **`1`** " becomes " 1 " and, trimmed, "1".
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.erase(at, mark.size());
    }
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::stringstream stream(row.substr(1)); // after the leading |
    // The last | of a row ends its last cell and nothing follows it, so "| a | b | c |" gives
    // three cells and no empty fourth one.
    for (std::string cell; std::getline(stream, cell, '|');)
        cells.push_back(cell);
    return cells;
}

// The key cell names a key, or a numbered key as "`ManualBlock0`,
// `ManualBlock1`, …".
std::string KeyName(const std::string& cell) {
    const auto open = cell.find('`');
    const auto close = cell.find('`', open + 1);
    std::string name = cell.substr(open + 1, close - open - 1);
    if (cell.find("…") == std::string::npos)
        return name;
    // Index of the first trailing digit: in "ManualBlock0" the last non-digit is at 10, so the
    // name splits at 11 into "ManualBlock<0..>", the form TableKeys builds from firstNumber.
    const auto digits = name.find_last_not_of("0123456789") + 1;
    return name.substr(0, digits) + "<" + name.substr(digits) + "..>";
}

// The rows of the guide's table marked <!-- keys: PLACE -->.
KeyLines GuideKeys(const std::string& place) {
    std::ifstream guide(QUELMO_DEFINITION_GUIDE);
    KeyLines keys;
    bool inTable = false;
    bool found = false;
    for (std::string line; std::getline(guide, line);) {
        if (line == "<!-- keys: " + place + " -->") {
            inTable = found = true;
            continue;
        }
        if (!inTable)
            continue;
        // A line that does not start with | ends the table, so the marker must stand directly
        // above the heading row, without a blank line between.
        if (line.empty() || line[0] != '|') {
            inTable = false;
            continue;
        }
        const std::vector<std::string> cells = Cells(line);
        if (cells.size() < 3 || cells[0].find('`') == std::string::npos)
            continue; // the heading and the rule under it
        keys.push_back(KeyName(cells[0]) + " | " + Unmarked(cells[1]) + " | " + Unmarked(cells[2]));
    }
    // A mistyped marker is reported as such here, and not just as an empty list that differs from
    // the table.
    EXPECT_TRUE(found) << "no table marked <!-- keys: " << place << " -->";
    // Sorting makes the order of rows irrelevant; a key listed twice still counts twice and fails
    // the comparison.
    std::sort(keys.begin(), keys.end());
    return keys;
}

KeyLines TableKeys(KeyPlace place) {
    KeyLines keys;
    for (const DefinitionKey* key : kDefinitionKeys) {
        if (!ReadIn(key->sections, place))
            continue;
        std::string name(key->name);
        if (key->Numbered())
            name += "<" + std::to_string(key->firstNumber) + "..>";
        keys.push_back(name + " | " + NotationText(*key) + " | " + DefaultText(*key));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

struct PlaceCase {
    std::string name;
    std::string marker;
    KeyPlace place;
};

class GuideKeyTableTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(GuideKeyTableTest, ListsTheKeysOfTheTable) {
    EXPECT_EQ(GuideKeys(GetParam().marker), TableKeys(GetParam().place));
}

INSTANTIATE_TEST_SUITE_P(DefinitionKeys, GuideKeyTableTest,
                         ::testing::Values(PlaceCase{"General", "general", KeyPlace::General},
                                           PlaceCase{"OneTable", "one-table", KeyPlace::OneTable},
                                           PlaceCase{"Level", "level", KeyPlace::Level}),
                         quelmo::testing::CaseName());

struct FindCase {
    std::string name;
    std::string key;
    KeyPlace place;
    // Compared by address, which tells apart the two rows that share the name
    // PatternTableNumberOfTiles2 but belong to different places.
    const DefinitionKey* expected; // nullptr: not read there
    std::int64_t number;
};

class FindDefinitionKeyTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindDefinitionKeyTest, FindsTheRowOfThePlace) {
    const FindCase& c = GetParam();
    const auto found = FindDefinitionKey(c.key, c.place);
    if (!c.expected) {
        EXPECT_FALSE(found);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->key, c.expected);
    EXPECT_EQ(found->number, c.number);
}

INSTANTIATE_TEST_SUITE_P(
    DefinitionKeys, FindDefinitionKeyTest,
    ::testing::Values(
        FindCase{"AnyLetterCase", "tsadataheight", KeyPlace::General, &key::TSADataHeight, 0},
        FindCase{"PlainBeforeNumbered", "PatternTableLocation", KeyPlace::OneTable,
                 &key::PatternTableLocation, 0},
        FindCase{"Numbered", "PatternTableLocation12", KeyPlace::Level, &key::PatternTableLocationN,
                 12},
        FindCase{"TileCountsHexInGeneral", "PatternTableNumberOfTiles2", KeyPlace::OneTable,
                 &key::PatternTableNumberOfTilesN, 2},
        FindCase{"TileCountsIntegerInLevels", "PatternTableNumberOfTiles2", KeyPlace::Level,
                 &key::LevelPatternTableNumberOfTilesN, 2},
        FindCase{"LeadingZeroIsNoNumber", "ManualBlock07", KeyPlace::Level, nullptr, 0},
        FindCase{"BarePrefixIsNoKey", "ManualBlock", KeyPlace::OneTable, nullptr, 0},
        FindCase{"LevelKeyNotInGeneral", "LevelName", KeyPlace::General, nullptr, 0},
        FindCase{"GeneralKeyNotInLevels", "CellOrder", KeyPlace::Level, nullptr, 0},
        FindCase{"BlockCountInBoth", "NumberOfBlocksToLoad", KeyPlace::Level,
                 &key::NumberOfBlocksToLoad, 0}),
    quelmo::testing::CaseName());

} // namespace
} // namespace quelmo
