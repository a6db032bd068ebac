// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/CheckFixtures.h"
#include "check/DefinitionCheck.h"
#include "definitions/Definition.h"
#include "definitions/Error.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo::testing {
namespace {

// Runs the definition checks on small texts and compares the findings' codes, places and messages
// with fixed expectations. The two parameterized suites look up the first finding of one code, so
// further findings do not fail them, while two other tests pin the whole list. Texts reach the
// check through the Check helper or as a file in a TempDir, which has to live until the check has
// read the file by its path. CheckDefinitionFile also takes the record filled by an earlier load,
// whereas CheckUnloadableDefinitionFile works from the file alone.
QUELMO_PRINT_CASES_BY_NAME()

struct PlaceCase {
    const char* name;
    std::string definition;
    const char* code;
    // The section name as the finding reports it, which can differ in letter case from the text.
    std::string section;
    // Counted from 1 in the definition text, comment and blank lines included.
    int line;
    // No value means the finding has no place in the ROM; 0 is a real position and must not stand
    // for that.
    std::optional<std::int64_t> romPosition;
};

class FindingPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

// A finding points at the entry that counts, else at its section.
TEST_P(FindingPlaceTest, PointsAtTheLine) {
    const PlaceCase& c = GetParam();
    const std::vector<Finding> findings = Check(c.definition, {}, Rom::Good);
    const auto found = std::find_if(findings.begin(), findings.end(),
                                    [&](const Finding& f) { return f.code == c.code; });
    // Has to stop the test here, since the lines below dereference the iterator.
    ASSERT_NE(found, findings.end()) << c.code;
    EXPECT_EQ(found->place.section, c.section);
    EXPECT_EQ(found->place.line, c.line);
    EXPECT_EQ(found->place.romPosition, c.romPosition);
}

INSTANTIATE_TEST_SUITE_P(
    Places, FindingPlaceTest,
    ::testing::Values(
        PlaceCase{"MisspelledKey", Changed("", "; a comment\n\nTSADataLocaton=10\n"), "unknown-key",
                  "General", 10, std::nullopt},
        PlaceCase{"Section", Changed("", "[Genral]\n"), "unknown-section", "Genral", 8,
                  std::nullopt},
        PlaceCase{"Value", Changed("TSADataHeight=2", "TSADataHeight=two"), "malformed-value",
                  "General", 3, std::nullopt},
        PlaceCase{"TableKey", Changed("TSADataLocation=10", "TSADataLocation=600C"),
                  "cell-outside-file", "General", 5, 0x6010},
        PlaceCase{"PieceKey", Changed("PatternTableLocation=4010", "PatternTableLocation=10"),
                  "pattern-not-in-chr", "General", 7, 0x10},
        PlaceCase{"KeyOfALevelLeftOut",
                  "[General]\nNumberOfLevels=1\n\n[level0]\nTSADataLocation=10\n",
                  "pattern-not-in-chr", "Level0", 4, 0},
        PlaceCase{"CountOfALaterSection",
                  "[General]\nNumberOfLevels=1\n[Level0]\n[Level0]\nNumberOfBlocksToLoad=-1\n",
                  "cap-exceeded", "Level0", 5, std::nullopt}),
    CaseName());

// A definition that does not load is still checked from its text: every
// malformed value, in every section, with its line, key and fix.
TEST(UnloadableDefinition, FindsEveryMalformedValueWithItsPlaceAndFix) {
    const std::string text = "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=2\n"
                             "CellOrder=Diagonal\n"
                             "[Level0]\nTSADataLocation=$2B51\nPatternTableLocation=4010\n"
                             "[Level1]\nTSADataLocation=2B51h\nPatternTableLocation=0x4010\n"
                             "RoomLocation=100\nRoomCellOrder=Up\nTSADataLocaton=1\n";
    TempDir dir;
    const QString file = dir.Write("d.ini", text);
    TSADataFileStr def;
    // Proves the premise of the test: if this text ever loaded, the findings below would no longer
    // be about an unloadable definition.
    EXPECT_THROW(LoadDefinitionFile(file, def), QuelmoError);

    // A flat copy of a finding that can be compared in one step. It leaves out severity and ROM
    // position, so a change in those does not fail this test.
    struct Place {
        std::string code;
        std::optional<std::int32_t> level;
        std::string section, key;
        int line;
        std::string message;
        bool operator==(const Place&) const = default;
    };
    // An image without a header adds one finding of its own, which shows that the ROM is examined
    // even though the definition does not load.
    const RomImage rom = RomFor(Rom::NoHeader);
    std::vector<Place> got;
    for (const Finding& f : CheckUnloadableDefinitionFile(file, &rom))
        got.push_back({f.code, f.level, f.place.section, f.place.key, f.place.line, f.message});
    const std::string tail = " The definition cannot be loaded.";
    const std::vector<Place> expected = {
        {"malformed-value", kNoLevel, "General", "CellOrder", 5,
         "CellOrder is 'Diagonal', but it must be Rows or Columns." + tail},
        {"malformed-value", 0, "Level0", "TSADataLocation", 7,
         "TSADataLocation is '$2B51': write 2B51: positions are hexadecimal without a prefix." +
             tail},
        {"malformed-value", 1, "Level1", "TSADataLocation", 10,
         "TSADataLocation is '2B51h': write 2B51: positions are hexadecimal without a prefix." +
             tail},
        {"malformed-value", 1, "Level1", "PatternTableLocation", 11,
         "PatternTableLocation is '0x4010': write 4010: positions are hexadecimal without a "
         "prefix." +
             tail},
        {"malformed-value", 1, "Level1", "RoomCellOrder", 13,
         "RoomCellOrder is 'Up', but it must be Rows or Columns." + tail},
        {"unknown-key", 1, "Level1", "TSADataLocaton", 14,
         "TSADataLocaton is not a key Quelmo reads in a level section; did you mean "
         "TSADataLocation?"},
        {"no-ines-header", kNoLevel, "", "", 0,
         "The ROM image does not start with an iNES header (\"NES\" 1Ah), so its PRG and CHR "
         "ROM areas are unknown."},
    };
    // Not an ASSERT, so that on a wrong count the loop still shows which entries differ; the min
    // keeps it inside both lists.
    EXPECT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < std::min(got.size(), expected.size()); ++i)
        EXPECT_TRUE(got[i] == expected[i]) << i << ": " << got[i].code << " " << got[i].key
                                           << " line " << got[i].line << ": " << got[i].message;

    // Without a ROM, the file's own findings alone.
    EXPECT_EQ(CheckUnloadableDefinitionFile(file, nullptr).size(), expected.size() - 1);
}

TEST(DefinitionCheck, CountsAndPlacesReadForPeople) {
    EXPECT_EQ(FindingCountText({2, 1}), "2 errors, 1 warning");
    EXPECT_EQ(FindingCountText({1, 0}), "1 error");
    EXPECT_EQ(FindingCountText({0, 3}), "3 warnings");
    // A count of zero is left out of the text, and two zeros get wording of their own.
    EXPECT_EQ(FindingCountText({0, 0}), "no findings");
    EXPECT_EQ(PlaceText({"Level1", "TSADataLocation", 7, std::nullopt}), "[Level1] line 7");
    EXPECT_EQ(PlaceText({"General", "", 3, 0x8010}), "[General] line 3, ROM $8010");
    EXPECT_EQ(PlaceText({"General", "TSADataLocation", 0, 0x10}), "ROM $10");
    EXPECT_EQ(PlaceText({}), "");
}

// Positions written as CPU addresses or labels that do not resolve are found
// with their line, whether the definition loads or not.
struct PositionCase {
    std::string name;
    std::string general; // after [General], each line numbered from 2
    // Has to fit in four bits, since the test writes it only to the upper half of header byte 6.
    int mapper;
    const char* code;
    int line;
    const char* part; // of the message
};

class PositionFindingTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PositionFindingTest, FindsTheValueWithItsLine) {
    const PositionCase& c = GetParam();
    const TempDir dir;
    dir.Write("labels.txt", "al 00C010 ._metatiles1\nbroken line\n");
    const QString file = dir.Write("def.ini", "[General]\nLabels=labels.txt\n" + c.general);
    // A 16-byte header and four PRG banks of 16 KB, matching the count of 4 in the header; the CHR
    // count is 0.
    RomImage rom(16 + 4 * 16384, 0);
    const char header[] = "NES\x1A\x04\x00";
    // Copies six bytes, leaving out the terminating null of the string literal.
    std::copy(header, header + 6, rom.begin());
    rom[6] = std::uint8_t(c.mapper << 4);
    const std::vector<Finding> findings = CheckUnloadableDefinitionFile(file, &rom);
    const auto found = std::find_if(findings.begin(), findings.end(),
                                    [&](const Finding& f) { return f.code == c.code; });
    ASSERT_NE(found, findings.end()) << ::testing::PrintToString(findings);
    EXPECT_EQ(found->place.line, c.line);
    EXPECT_NE(found->message.find(c.part), std::string::npos) << found->message;
    EXPECT_EQ(found->severity, Severity::Error);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PositionFindingTest,
    ::testing::Values(PositionCase{"UnknownLabel", "TSADataLocation=label:metatile1\n", 0,
                                   "unknown-label", 3, "did you mean metatiles1?"},
                      PositionCase{"Ram", "RoomLocation=cpu:0300\n", 0, "address-outside-prg", 3,
                                   "$0300 is not in PRG ROM"},
                      PositionCase{"Ambiguous", "GameName=x\nTSADataLocation=cpu:8010\n", 2,
                                   "ambiguous-address", 4, "bank 0 (PRG $0010), 1 (PRG $4010)"},
                      PositionCase{"UnknownMapper", "TSADataLocation=cpu:8010\n", 9,
                                   "no-cpu-mapping", 3, "PrgBankSize"},
                      PositionCase{"MissingFile", "Labels=gone.txt\nTSADataLocation=label:x\n", 0,
                                   "labels-file", 4, "gone.txt"},
                      PositionCase{"MalformedNotation", "AttributeLocation=label:x+zz\n", 0,
                                   "malformed-value", 3, "is no position"}),
    CaseName());

TEST(PositionFindings, ALoadingDefinitionHasNoneButSkippedLabelLines) {
    const TempDir dir;
    // The second line is no label entry and causes the single finding expected below.
    dir.Write("labels.txt", "al 00C010 ._metatiles1\nbroken line\n");
    const QString file =
        dir.Write("def.ini", "[General]\nLabels=labels.txt\nTSADataLocation=label:metatiles1\n"
                             "NumberOfBlocksToLoad=1\nPatternTableLocation=4010\n");
    const RomImage rom = MakeRom();
    TSADataFileStr def;
    // The layout is needed to turn the label's CPU address into a file position: $C010 is $10 into
    // the 16 KB bank at $C000, and the 16 header bytes bring it to $20.
    LoadDefinitionFile(file, def, true, PrgLayout{16, 16384, 0});
    EXPECT_EQ(def.TSADataLocation, 0x20);
    const std::vector<Finding> findings = CheckDefinitionFile(file, def, rom);
    // Stops the test unless there is exactly one finding, so findings[0] exists below.
    ASSERT_EQ(findings.size(), 1u) << ::testing::PrintToString(findings);
    EXPECT_EQ(findings[0].code, "label-lines-skipped");
    // The message names the line in the label file, not one in the definition.
    EXPECT_NE(findings[0].message.find("labels.txt line 2"), std::string::npos);
}

} // namespace
} // namespace quelmo::testing
