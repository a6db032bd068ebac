// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/Definition.h"

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <QDir>

#include "definitions/DefinitionFixtures.h"
#include "definitions/Error.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo {
namespace {

// Feeds faulty definition texts to the reader and checks both the error message and the state in
// which the record is left. LoadText writes each case's text to a temporary file, loads it over
// the filled record from OldRecord and hands back the message. The case's check then inspects that
// record. Values are stored as they are read, so fields before the bad one hold new values or
// defaults, while later ones keep the old numbers. The cases therefore pin down the reading order,
// and reordering reads in the loader breaks them. The last test covers a path that exists but
// cannot be opened as a file.
QUELMO_PRINT_CASES_BY_NAME()

using quelmo::testing::EntriesOf;
using quelmo::testing::Ints;
using quelmo::testing::LoadText;
using quelmo::testing::OldRecord;
using quelmo::testing::TempDir;

struct FailureCase {
    // Becomes the last part of the test's name, so it may hold letters and digits but no spaces,
    // and must be unique within the table.
    std::string name;
    std::string text;
    std::string error;
    std::function<void(const TSADataFileStr&)> check; // what is new, what is old
};

class DefinitionFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DefinitionFailureTest, StopsWithEarlierFieldsNewAndLaterOld) {
    TSADataFileStr def = OldRecord();
    // LoadText returns an empty text when the load finishes, so a case that unexpectedly succeeds
    // fails here. EXPECT rather than ASSERT lets the check below run as well and show how far the
    // reader came.
    EXPECT_EQ(LoadText(GetParam().text, def), GetParam().error);
    GetParam().check(def);
}

// Hexadecimal fields are reported with a "$" in front of the text from the file, so callers pass
// it along: the value 0x0F is expected as '$0x0F', and an empty value as '$'.
std::string NotAnInteger(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

// Both keys are read before the palette bytes and differ from the old record, which has the name
// "old" and the multiplier 9. A case can thus prove that reading had begun before it stopped.
const std::string kHead = "[General]\nGameName=new\nTSABlockSizeMultiplier=4\n";

// A negative room count, a room width of 0 and a room height of 256 give the same range error as a
// list too large to hold. Where the check is an empty lambda, the error text alone is tested and
// the record's state is left open.
INSTANTIATE_TEST_SUITE_P(
    Definition, DefinitionFailureTest,
    ::testing::Values(
        FailureCase{"EmptyPaletteByte", kHead + "PaletteByte1=\n", NotAnInteger("$"),
                    [](const auto& d) {
                        // The name and the multiplier come from kHead, so they were stored before
                        // the palette failed.
                        EXPECT_EQ(d.GameName, "new");
                        EXPECT_EQ(d.TSABlockSizeMultiplier, 4);
                        EXPECT_EQ(d.PaletteByte1, 0x11);
                        // PaletteByte2 has no key in the text. Had it been read, it would hold its
                        // default 0x27, so 0x11 shows that reading stopped at the first byte.
                        EXPECT_EQ(d.PaletteByte2, 0x11);
                        EXPECT_EQ(d.NumberOfLevels, 7);
                    }},
        FailureCase{"PrefixedPaletteByte", kHead + "PaletteByte1=0x0F\n", NotAnInteger("$0x0F"),
                    [](const auto& d) { EXPECT_EQ(d.PaletteByte1, 0x11); }},
        FailureCase{"TrailingComment", kHead + "PaletteByte1=0F ; black\n",
                    NotAnInteger("$0F ; black"),
                    [](const auto& d) { EXPECT_EQ(d.PaletteByte1, 0x11); }},
        FailureCase{"SignedThirdByte", kHead + "PaletteByte2=20\nPaletteByte3=-1\n",
                    NotAnInteger("$-1"),
                    [](const auto& d) {
                        // Byte 1 has no key and takes its default 0x0F, which replaces the old
                        // 0x11. Byte 2 is read as hexadecimal 20. The sign in byte 3 is refused,
                        // so bytes 3 and 4 stay at 0x11.
                        EXPECT_EQ(d.PaletteByte1, 0x0F);
                        EXPECT_EQ(d.PaletteByte2, 0x20);
                        EXPECT_EQ(d.PaletteByte3, 0x11);
                        EXPECT_EQ(d.PaletteByte4, 0x11);
                        EXPECT_EQ(d.NumberOfBlocksToLoad, 9);
                    }},
        FailureCase{"NineDigits", kHead + "PaletteByte4=123456789\n", NotAnInteger("$123456789"),
                    [](const auto& d) {
                        // Byte 3 was already set to its default 0x02. Byte 4 fails because nine
                        // hexadecimal digits do not fit in 32 bits; a shorter value such as 1FF is
                        // accepted and cut to its low 8 bits.
                        EXPECT_EQ(d.PaletteByte3, 0x02);
                        EXPECT_EQ(d.PaletteByte4, 0x11);
                    }},
        FailureCase{
            "BadCount", kHead + "NumberOfBlocksToLoad=5\nNumberOfPatternTableLocations=G\n",
            NotAnInteger("$G"),
            [](const auto& d) {
                EXPECT_EQ(d.NumberOfBlocksToLoad, 5);
                // The old value was 7. The absent key gives 0, which selects the one-table fields
                // and so leads to the bad piece count.
                EXPECT_EQ(d.NumberOfLevels, 0);
                EXPECT_EQ(d.NumberOfPatternTableLocations, 6);
                // The lists are sized after the count has been read, so a bad count leaves all six
                // old entries.
                EXPECT_EQ(EntriesOf(d.PatternTableLocations), (Ints{101, 102, 103, 104, 105, 106}));
            }},
        // Pieces 1 to 3 come from defaults, piece 4 fails: entries from index 3
        // on keep what they held, counts included.
        FailureCase{"BadNumberedPiece",
                    kHead + "NumberOfPatternTableLocations=5\nPatternTableLocation2=20\n"
                            "PatternTableLocation4=zz\nPatternTableNumberOfTiles4=1\n",
                    NotAnInteger("$zz"),
                    [](const auto& d) {
                        EXPECT_EQ(d.NumberOfPatternTableLocations, 5);
                        // The list was cut from six entries to the new count of 5 before any piece
                        // was read. Pieces 1 and 3 have no key and become 0, and piece 2 is 0x20.
                        EXPECT_EQ(EntriesOf(d.PatternTableLocations), (Ints{0, 0x20, 0, 104, 105}));
                        // Tile count 4 has a valid key, yet 204 remains: a piece's location is
                        // read before its tile count, and the location failed.
                        EXPECT_EQ(EntriesOf(d.PatternTableTileCounts), (Ints{0, 0, 0, 204, 205}));
                        EXPECT_EQ(d.TSADataLocation, 301);
                    }},
        FailureCase{"BadNumberedTileCount",
                    kHead + "NumberOfPatternTableLocations=3\nPatternTableLocation2=20\n"
                            "PatternTableNumberOfTiles2=-5\n",
                    NotAnInteger("$-5"),
                    [](const auto& d) {
                        // Location and tile count are read in pairs, piece by piece. Location 2
                        // was stored before its tile count failed, so the locations are one entry
                        // ahead of the tile counts, and piece 3 is old in both lists.
                        EXPECT_EQ(EntriesOf(d.PatternTableLocations), (Ints{0, 0x20, 103}));
                        EXPECT_EQ(EntriesOf(d.PatternTableTileCounts), (Ints{0, 202, 203}));
                    }},
        FailureCase{"BadSinglePieceFallback",
                    kHead + "PatternTableLocation=0\nPatternTableLocation1=$1\n",
                    NotAnInteger("$$1"),
                    [](const auto& d) {
                        EXPECT_EQ(d.NumberOfPatternTableLocations, 0);
                        // With a count of 0 both lists are cut to one entry. The 0 from
                        // PatternTableLocation is stored first and then sends the reader to
                        // PatternTableLocation1, whose own "$" gets another in front and fails.
                        // The tile count 201 had not been reached.
                        EXPECT_EQ(EntriesOf(d.PatternTableLocations), Ints{0});
                        EXPECT_EQ(EntriesOf(d.PatternTableTileCounts), Ints{201});
                    }},
        FailureCase{"UnknownCellOrder",
                    kHead + "LoadColumnsFirst=1\nCellOrder=Column s\nNumberOfBlocksToLoad=5\n",
                    "CellOrder must be Rows or Columns, not 'Column s'.",
                    [](const auto& d) {
                        // LoadColumnsFirst is read before CellOrder, and NumberOfBlocksToLoad
                        // after it, so the 5 in the text does not arrive. CellOrder keeps the old
                        // Columns instead of falling back to Rows.
                        EXPECT_TRUE(d.LoadColumnsFirst);
                        EXPECT_EQ(d.CellOrder, CellOrderKind::Columns);
                        EXPECT_EQ(d.NumberOfBlocksToLoad, 9);
                    }},
        FailureCase{"UnknownRoomCellOrder",
                    kHead + "RoomLocation=10\nRoomWidth=20\nRoomCellOrder=Spiral\n",
                    "RoomCellOrder must be Rows or Columns, not 'Spiral'.",
                    [](const auto& d) { EXPECT_EQ(d.Rooms.RoomWidth, 20); }},
        FailureCase{"NegativeRoomCount", kHead + "RoomLocation=10\nNumberOfRooms=-1\n",
                    "Range check error", [](const auto&) {}},
        FailureCase{"NegativeLevelRoomCount",
                    kHead + "NumberOfLevels=2\nRoomLocation=10\n[Level1]\nNumberOfRooms=-2\n",
                    "Range check error", [](const auto&) {}},
        FailureCase{"RoomWidthZero", kHead + "RoomLocation=10\nRoomWidth=0\n", "Range check error",
                    [](const auto&) {}},
        FailureCase{"RoomHeightAbove255", kHead + "RoomLocation=10\nRoomHeight=256\n",
                    "Range check error", [](const auto&) {}},
        FailureCase{"UnknownAttributeFormat", kHead + "AttributeFormat=Nibbles\n",
                    "AttributeFormat must be Palette or Quadrants, not 'Nibbles'.",
                    [](const auto&) {}},
        FailureCase{"EmptyAttributeLocation", kHead + "AttributeLocation=\n", NotAnInteger("$"),
                    [](const auto&) {}},
        FailureCase{"PrefixedPaletteLocation", kHead + "BackgroundPaletteLocation=0x790\n",
                    NotAnInteger("$0x790"), [](const auto&) {}},
        FailureCase{"EmptyCellOrder", kHead + "CellOrder=\n",
                    "CellOrder must be Rows or Columns, not ''.",
                    [](const auto& d) { EXPECT_EQ(d.CellOrder, CellOrderKind::Columns); }},
        FailureCase{"BadDataLocation",
                    kHead + "TSADataLocation=4 10\nManuallySpecifyBlockLocations=0\n",
                    NotAnInteger("$4 10"),
                    [](const auto& d) {
                        // The pieces come before the data location, so the old six entries have
                        // already given way to the single default 0.
                        EXPECT_EQ(EntriesOf(d.PatternTableLocations), Ints{0});
                        EXPECT_EQ(d.TSADataLocation, 301);
                        // The text switches this off, but the switch is read after the failing
                        // location and stays on.
                        EXPECT_TRUE(d.ManuallySpecifyBlockLocations);
                    }},
        FailureCase{"BadLevelValue",
                    kHead + "NumberOfLevels=3\n[Level1]\nLevelName=L1\nTSADataLocation=-\n"
                            "NumberOfBlocksToLoad=5\n[Level2]\nLevelName=L2\n",
                    NotAnInteger("$-"),
                    [](const auto& d) {
                        // The list is resized from two levels to three before any level is read.
                        // ASSERT leaves this lambda if the size is wrong, before the entries are
                        // indexed.
                        ASSERT_EQ(d.Levels.size(), 3u);
                        // Level 0 has no section and was read as defaults, which wiped "old level"
                        // and set its block count from 9 to 1.
                        EXPECT_EQ(d.Levels[0].LevelName, "");
                        EXPECT_EQ(d.Levels[0].NumberOfBlocksToLoad, 1);
                        EXPECT_EQ(d.Levels[1].LevelName, "L1");
                        // Level 1 got as far as its pieces, where an absent tile count gives 255.
                        // From the data location on it is old, so the 5 blocks in the text are not
                        // seen.
                        EXPECT_EQ(EntriesOf(d.Levels[1].PatternTableTileCounts), Ints{255});
                        EXPECT_EQ(d.Levels[1].TSADataLocation, 701);
                        EXPECT_EQ(d.Levels[1].NumberOfBlocksToLoad, 9);
                        // The entry was added by the resize and then not read, although the text
                        // names it L2.
                        EXPECT_EQ(d.Levels[2].LevelName, "");
                    }},
        // Negative counts are stored, then sizing fails and the arrays stay.
        FailureCase{
            "NegativePieceCount", kHead + "NumberOfPatternTableLocations=80000000\n",
            "Range check error",
            [](const auto& d) {
                // Eight hexadecimal digits fill 32 bits and the top one is the sign, so 80000000
                // reads as -2147483648 and no parse error comes first.
                EXPECT_EQ(d.NumberOfPatternTableLocations, INT32_MIN);
                EXPECT_EQ(EntriesOf(d.PatternTableLocations), (Ints{101, 102, 103, 104, 105, 106}));
                EXPECT_EQ(EntriesOf(d.PatternTableTileCounts),
                          (Ints{201, 202, 203, 204, 205, 206}));
                EXPECT_EQ(d.TSADataLocation, 301);
            }},
        FailureCase{"NegativeManualBlockCount",
                    kHead + "NumberOfBlocksToLoad=-1\nTSADataLocation=10\n"
                            "ManuallySpecifyBlockLocations=1\n",
                    "Range check error",
                    [](const auto& d) {
                        EXPECT_EQ(d.NumberOfBlocksToLoad, -1);
                        // The data location, hexadecimal 10, is stored because the manual blocks
                        // are sized after it. The negative block count does no harm until then.
                        EXPECT_EQ(d.TSADataLocation, 0x10);
                        EXPECT_EQ(EntriesOf(d.ManualBlocks), (Ints{401, 402}));
                    }},
        FailureCase{
            "NegativeLevelPieceCount",
            kHead + "NumberOfLevels=1\n[Level0]\nNumberOfPatternTableLocations=FFFFFFFF\n",
            "Range check error",
            [](const auto& d) {
                ASSERT_EQ(d.Levels.size(), 1u);
                // FFFFFFFF wraps to -1 in the same way as in the general section. The level keeps
                // its old pieces, since shrinking from two levels to one retains the first.
                EXPECT_EQ(d.Levels[0].NumberOfPatternTableLocations, -1);
                EXPECT_EQ(EntriesOf(d.Levels[0].PatternTableLocations), (Ints{501, 502, 503}));
            }},
        // 512 Mi entries of 4 bytes reach the 2 GB limit.
        FailureCase{"PieceArrayOf2GB", kHead + "NumberOfPatternTableLocations=20000000\n",
                    "Range check error",
                    [](const auto& d) {
                        // The count is 536870912, and times 4 bytes that is exactly 2147483648.
                        // One entry fewer is accepted, as HalfABillionPieces shows.
                        EXPECT_EQ(d.NumberOfPatternTableLocations, 0x20000000);
                        EXPECT_EQ(d.PatternTableLocations.size(), 6u);
                    }},
        FailureCase{"MostLevels", kHead + "NumberOfLevels=2147483647\n", "Range check error",
                    [](const auto& d) {
                        EXPECT_EQ(d.NumberOfLevels, 2147483647);
                        EXPECT_EQ(d.Levels.size(), 2u);
                    }},
        // Levels count 128 bytes each toward the 2 GB limit.
        FailureCase{"LevelsOf2GB", kHead + "NumberOfLevels=$1000000\n", "Range check error",
                    [](const auto& d) {
                        // 16777216 levels times 128 bytes is again 2147483648. The count is stored
                        // before the sizing fails, so NumberOfLevels and Levels.size() disagree
                        // afterwards.
                        EXPECT_EQ(d.NumberOfLevels, 0x1000000);
                        EXPECT_EQ(d.Levels.size(), 2u);
                        EXPECT_EQ(d.Levels[0].LevelName, "old level");
                    }}),
    [](const auto& param) { return param.param.name; });

TEST(DefinitionTest, UnreadableFileLeavesTheRecord) {
    TempDir dir;
    const QString path = dir.Path("folder.ini");
    // The directory has to exist, because a missing file is no error and loads as defaults.
    ASSERT_TRUE(QDir().mkdir(path));
    TSADataFileStr def = OldRecord();
    try {
        LoadDefinitionFile(path, def);
        // FAIL records the failure and returns from the test without throwing, so the handler
        // below does not swallow it.
        FAIL() << "no error";
    } catch (const QuelmoError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + path.toStdString());
    }
    // The file is opened before any field is touched, so even the name is still the old one.
    EXPECT_EQ(def.GameName, "old");
}

} // namespace
} // namespace quelmo
