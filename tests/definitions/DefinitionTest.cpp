// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/Definition.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "definitions/Error.h"
#include "definitions/FileFixtures.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo {
namespace {

// Runs LoadDefinitionFile and SavePaletteConfig on real files in temporary directories and checks
// both the record and the bytes left on disk. Most load tests go through LoadText, which writes
// the text to a file, and LoadFile, which turns a QuelmoError into a string so that an empty
// string means success. Tests of partial loads start from OldRecord, whose values differ from the
// defaults, so each field shows whether it was read, defaulted or left alone. Loads with huge
// counts run in a forked child under a memory cap, and the parent compares the text the child
// sends back.
QUELMO_PRINT_CASES_BY_NAME()

using quelmo::testing::FifoRelease;
using quelmo::testing::MakeFifo;
using quelmo::testing::MakeSparseFile;
using quelmo::testing::MakeSymlink;
using quelmo::testing::ReadFileBytes;
using quelmo::testing::TempDir;
using ::testing::ElementsAre;
using Ints = std::vector<std::int32_t>;

// Every entry of a list, front to back.
Ints EntriesOf(const NumberedList<std::int32_t>& list) {
    // Makes a plain vector that can be compared and printed entry by entry. Meant for short lists:
    // at the counts used further down, 536870911 entries of 4 bytes, the copy alone would take 2
    // GB.
    Ints values;
    for (std::size_t i = 0; i < list.size(); ++i)
        values.push_back(list[i]);
    return values;
}

// Loads the file into `def`; returns the error text, or an empty text when
// the load finished.
std::string LoadFile(const QString& path, TSADataFileStr& def) {
    // Only QuelmoError becomes text. Another exception type escapes and fails the test, so it
    // cannot be mistaken for an expected error message.
    try {
        LoadDefinitionFile(path, def);
    } catch (const QuelmoError& e) {
        return e.what();
    }
    return {};
}

// Loads `text` as a definition file into `def`, as LoadFile does.
std::string LoadText(const std::string& text, TSADataFileStr& def) {
    // A named local, so it is destroyed only after LoadFile has returned and the file is there for
    // the whole load.
    TempDir dir;
    return LoadFile(dir.Write("def.ini", text), def);
}

// What a level without a section reads as.
LevelsStr AbsentLevel() {
    // The fields not set here keep what a new LevelsStr holds. The result is compared as a whole
    // with levels read from a file, so a new level field with another default for absent keys has
    // to be added here too.
    LevelsStr level;
    level.PatternTableLocations = {0};
    level.PatternTableTileCounts = {255};
    level.NumberOfBlocksToLoad = 1;
    return level;
}

// A record as an earlier definition with one table may have left it.
TSADataFileStr OldRecord() {
    // Each list entry has a value of its own, so an expected list tells which slot an entry came
    // from: 104 is the old location of piece 4 and 204 its old tile count. Changing a number here
    // changes the expectations of the failure tests.
    TSADataFileStr def;
    def.GameName = "old";
    def.PaletteByte1 = def.PaletteByte2 = def.PaletteByte3 = def.PaletteByte4 = 0x11;
    def.TSABlockSizeMultiplier = 9;
    // The count says 7 while Levels holds two entries. Tests can thus tell a count that was stored
    // from a list that was resized.
    def.NumberOfLevels = 7;
    def.TSADataHeight = def.TSADataWidth = 9;
    def.CellOrder = CellOrderKind::Columns;
    def.NumberOfPatternTableLocations = 6;
    def.PatternTableLocations = {101, 102, 103, 104, 105, 106};
    def.PatternTableTileCounts = {201, 202, 203, 204, 205, 206};
    def.TSADataLocation = 301;
    def.NumberOfBlocksToLoad = 9;
    def.ManuallySpecifyBlockLocations = true;
    def.ManualBlocks = {401, 402};
    LevelsStr level;
    level.LevelName = "old level";
    level.NumberOfPatternTableLocations = 3;
    level.PatternTableLocations = {501, 502, 503};
    level.PatternTableTileCounts = {601, 602, 603};
    level.TSADataLocation = 701;
    level.NumberOfBlocksToLoad = 9;
    level.ManuallySpecifyBlockLocations = true;
    level.ManualBlocks = {801, 802};
    def.Levels = {level, level};
    return def;
}

TEST(DefinitionTest, ReadsTheWorkedExample) {
    TSADataFileStr def;
    LoadDefinitionFile(QUELMO_TEST_DATA "/sample_quest.ini", def);

    EXPECT_EQ(def.GameName, "Sample Quest");
    EXPECT_EQ(def.TSADataHeight, 2);
    EXPECT_EQ(def.TSADataWidth, 2);
    EXPECT_EQ(def.TSABlockSizeMultiplier, 4);
    EXPECT_EQ(def.PaletteByte1, 0x0F);
    EXPECT_EQ(def.PaletteByte2, 0x16);
    EXPECT_EQ(def.PaletteByte3, 0x27);
    EXPECT_EQ(def.PaletteByte4, 0x30);
    EXPECT_FALSE(def.LoadColumnsFirst);
    EXPECT_EQ(def.NumberOfBlocksToLoad, 1);
    EXPECT_EQ(def.NumberOfLevels, 2);
    // One-table fields are not read in a definition with levels.
    EXPECT_TRUE(def.PatternTableLocations.empty());
    // ASSERT and not EXPECT, because the lines below index into Levels and must not run on a
    // shorter list.
    ASSERT_EQ(def.Levels.size(), 2u);

    const LevelsStr& forest = def.Levels[0];
    EXPECT_EQ(forest.LevelName, "Forest");
    EXPECT_EQ(forest.NumberOfPatternTableLocations, 2);
    EXPECT_THAT(EntriesOf(forest.PatternTableLocations), ElementsAre(0x810, 0xA10));
    EXPECT_THAT(EntriesOf(forest.PatternTableTileCounts), ElementsAre(128, 128));
    EXPECT_EQ(forest.TSADataLocation, 0x410);
    EXPECT_EQ(forest.NumberOfBlocksToLoad, 64);
    EXPECT_FALSE(forest.ManuallySpecifyBlockLocations);

    const LevelsStr& cave = def.Levels[1];
    EXPECT_EQ(cave.LevelName, "Cave");
    // A count of 0 still gives one piece: the location and tile count lists each hold a single
    // entry, with 255 as the tile count.
    EXPECT_EQ(cave.NumberOfPatternTableLocations, 0);
    EXPECT_THAT(EntriesOf(cave.PatternTableLocations), ElementsAre(0xC10));
    EXPECT_THAT(EntriesOf(cave.PatternTableTileCounts), ElementsAre(255));
    EXPECT_EQ(cave.TSADataLocation, 0);
    EXPECT_EQ(cave.NumberOfBlocksToLoad, 3);
    EXPECT_TRUE(cave.ManuallySpecifyBlockLocations);
    EXPECT_THAT(EntriesOf(cave.ManualBlocks), ElementsAre(0x510, 0x530, 336));
}

// One loaded text and one number to check. Every field type is widened to 64 bits, so bytes,
// switches, enum tests and signed 32-bit values share one comparison; a switch or an enum test
// counts as 0 or 1.
struct ValueCase {
    std::string name;
    std::string text;
    std::function<std::int64_t(const TSADataFileStr&)> field;
    std::int64_t expected;
};

class DefinitionValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(DefinitionValueTest, ReadsTheField) {
    TSADataFileStr def;
    // The load must finish without an error before the field is looked at. Malformed integers in
    // these cases do not stop it, they give the default.
    ASSERT_EQ(LoadText(GetParam().text, def), "");
    EXPECT_EQ(GetParam().field(def), GetParam().expected);
}

std::int64_t Palette1(const TSADataFileStr& d) {
    return d.PaletteByte1;
}
std::int64_t Blocks(const TSADataFileStr& d) {
    return d.NumberOfBlocksToLoad;
}
// Reads LoadColumnsFirst, while ByColumns below reads CellOrder. The two keys are independent: the
// case ColumnsFirstIsNoCellOrder sets the first to 1 and still expects rows.
std::int64_t Columns(const TSADataFileStr& d) {
    return d.LoadColumnsFirst;
}
std::int64_t ByColumns(const TSADataFileStr& d) {
    return d.CellOrder == CellOrderKind::Columns;
}
// An absent optional is shown as -1, here and in the two location readers below, so no case may
// use a location that is itself -1.
std::int64_t ColoursAt(const TSADataFileStr& d) {
    return d.GamePalettes.BackgroundPaletteLocation.value_or(-1);
}
std::int64_t AttributeAt(const TSADataFileStr& d) {
    return d.GamePalettes.AttributeLocation.value_or(-1);
}
std::int64_t IsQuadrants(const TSADataFileStr& d) {
    return d.GamePalettes.AttributeFormat == AttributeFormatKind::Quadrants;
}
std::int64_t RoomsAt(const TSADataFileStr& d) {
    return d.Rooms.RoomLocation.value_or(-1);
}
// Width, height and count in one number: WWWHHHCCC.
std::int64_t RoomShape(const RoomKeys& rooms) {
    // Width 32, height 30 and count 9 give 32030009, and the defaults 16, 15 and 1 give 16015001.
    // The three parts stay apart only while height and count are below 1000.
    return std::int64_t(rooms.RoomWidth) * 1000000 + rooms.RoomHeight * 1000 + rooms.NumberOfRooms;
}
std::int64_t GeneralRoomShape(const TSADataFileStr& d) {
    return RoomShape(d.Rooms);
}
std::int64_t RoomsByColumns(const TSADataFileStr& d) {
    return d.Rooms.RoomCellOrder == CellOrderKind::Columns;
}
// The index counts from 0 but the keys count from 1, so Piece(d, 15) is the value of
// PatternTableLocation16.
std::int64_t Piece(const TSADataFileStr& d, std::size_t i) {
    return d.PatternTableLocations.at(i);
}
std::int64_t Tiles(const TSADataFileStr& d, std::size_t i) {
    return d.PatternTableTileCounts.at(i);
}

// The cases fix the notation of each kind of key. Byte fields keep the low 8 bits: hex 1FF gives
// FF, decimal 258 gives 2 and -1 gives 255. Integer keys such as NumberOfBlocksToLoad are decimal
// unless they start with 0x or $, and a malformed one, like 40h, gives the default.
// NumberOfPatternTableLocations is hex without a prefix, so 10 means sixteen pieces, while the
// number inside a key name is decimal. The same PatternTableNumberOfTiles1=80 is 128 in [General]
// and 80 in a level.
INSTANTIATE_TEST_SUITE_P(
    Definition, DefinitionValueTest,
    ::testing::Values(
        ValueCase{"PaletteAbsent", "[General]\n", Palette1, 0x0F},
        ValueCase{"PaletteLow8Bits", "[General]\nPaletteByte1=1FF\n", Palette1, 0xFF},
        ValueCase{"HeightLow8Bits", "[General]\nTSADataHeight=258\n",
                  [](const auto& d) { return d.TSADataHeight; }, 2},
        ValueCase{"ZoomMinusOne", "[General]\nTSABlockSizeMultiplier=-1\n",
                  [](const auto& d) { return d.TSABlockSizeMultiplier; }, 255},
        ValueCase{"SkipNegative", "[General]\nSkipBytesAfterTSA=-4\n",
                  [](const auto& d) { return d.SkipBytesAfterTSA; }, -4},
        ValueCase{"Blocks0x", "[General]\nNumberOfBlocksToLoad=0x40\n", Blocks, 64},
        ValueCase{"BlocksDollar", "[General]\nNumberOfBlocksToLoad=$40\n", Blocks, 64},
        ValueCase{"BlocksSuffixIsMalformed", "[General]\nNumberOfBlocksToLoad=40h\n", Blocks, 1},
        ValueCase{"BlocksEmpty", "[General]\nNumberOfBlocksToLoad=\n", Blocks, 1},
        ValueCase{"BoolWord", "[General]\nLoadColumnsFirst=True\n", Columns, 0},
        ValueCase{"BoolTwo", "[General]\nLoadColumnsFirst=2\n", Columns, 1},
        ValueCase{"BoolMinusOne", "[General]\nLoadColumnsFirst=-1\n", Columns, 1},
        ValueCase{"LaterKeyWins", "[General]\nPaletteByte1=01\npalettebyte1=02\n", Palette1, 2},
        ValueCase{"CellOrderAbsent", "[General]\n", ByColumns, 0},
        ValueCase{"CellOrderRows", "[General]\nCellOrder=Rows\n", ByColumns, 0},
        ValueCase{"CellOrderColumns", "[General]\nCellOrder=Columns\n", ByColumns, 1},
        ValueCase{"CellOrderIgnoresCase", "[General]\ncellorder = cOLUMNS \n", ByColumns, 1},
        ValueCase{"CellOrderLaterKeyWins", "[General]\nCellOrder=Columns\nCellOrder=ROWS\n",
                  ByColumns, 0},
        ValueCase{"ColumnsFirstIsNoCellOrder", "[General]\nLoadColumnsFirst=1\n", ByColumns, 0},
        // Game palettes: absent keys mean no game palettes and no attributes (-1 here).
        ValueCase{"NoGamePalettes", "[General]\n", ColoursAt, -1},
        ValueCase{"GamePalettesHex", "[General]\nBackgroundPaletteLocation=1F0\n", ColoursAt,
                  0x1F0},
        ValueCase{"NoAttributes", "[General]\n", AttributeAt, -1},
        ValueCase{"AttributeStepDefault", "[General]\n",
                  [](const auto& d) { return d.GamePalettes.AttributeStep; }, 1},
        ValueCase{"AttributeStepMalformedIsDefault", "[General]\nAttributeStep=5h\n",
                  [](const auto& d) { return d.GamePalettes.AttributeStep; }, 1},
        ValueCase{"AttributeStepHexPrefix", "[General]\nAttributeStep=$10\n",
                  [](const auto& d) { return d.GamePalettes.AttributeStep; }, 16},
        ValueCase{"AttributeFormatDefault", "[General]\n", IsQuadrants, 0},
        ValueCase{"AttributeFormatIgnoresCase", "[General]\nattributeformat=QUADRANTS\n",
                  IsQuadrants, 1},
        ValueCase{"LevelTakesGeneralsAttributes",
                  "[General]\nNumberOfLevels=2\nAttributeLocation=300\n[Level1]\n",
                  [](const auto& d) { return *d.Levels.at(0).GamePalettes.AttributeLocation; },
                  0x300},
        ValueCase{"LevelReplacesGeneralsAttributes",
                  "[General]\nNumberOfLevels=2\nAttributeLocation=300\n[Level1]\n"
                  "AttributeLocation=400\n",
                  [](const auto& d) { return *d.Levels.at(1).GamePalettes.AttributeLocation; },
                  0x400},
        ValueCase{"LevelReplacesGeneralsFormat",
                  "[General]\nNumberOfLevels=1\n[Level0]\nAttributeFormat=Quadrants\n",
                  [](const auto& d) {
                      // The level states the format while [General] does not, so the value can
                      // only come from the level's own section.
                      return d.Levels.at(0).GamePalettes.AttributeFormat ==
                             AttributeFormatKind::Quadrants;
                  },
                  1},
        // Rooms: without RoomLocation nothing else is read (-1 here).
        ValueCase{"NoRooms", "[General]\nNumberOfRooms=-3\nRoomCellOrder=Diagonal\n", RoomsAt, -1},
        ValueCase{"RoomDefaults", "[General]\nRoomLocation=10\n", GeneralRoomShape, 16015001},
        ValueCase{"RoomStepAbsentIsNone", "[General]\nRoomLocation=10\n",
                  [](const auto& d) { return d.Rooms.RoomStep.value_or(-1); }, -1},
        ValueCase{"RoomShape",
                  "[General]\nRoomLocation=2C3A\nRoomWidth=32\nRoomHeight=$1E\n"
                  "NumberOfRooms=9\n",
                  GeneralRoomShape, 32030009},
        ValueCase{"RoomLocationHex", "[General]\nRoomLocation=2C3A\n", RoomsAt, 0x2C3A},
        ValueCase{"RoomStepGiven", "[General]\nRoomLocation=0\nRoomStep=1000\n",
                  [](const auto& d) { return d.Rooms.RoomStep.value_or(-1); }, 1000},
        ValueCase{"RoomCellOrderIgnoresCase", "[General]\nRoomLocation=0\nRoomCellOrder=COLUMNS\n",
                  RoomsByColumns, 1},
        ValueCase{"NoRoomsAndCellOrderColumns", "[General]\nCellOrder=Columns\nRoomLocation=0\n",
                  RoomsByColumns, 0},
        ValueCase{"LevelTakesGeneralsRooms",
                  "[General]\nNumberOfLevels=2\nRoomLocation=300\nRoomWidth=8\n[Level1]\n",
                  [](const auto& d) { return RoomShape(d.Levels.at(0).Rooms); }, 8015001},
        ValueCase{"LevelReplacesGeneralsRooms",
                  "[General]\nNumberOfLevels=2\nRoomLocation=300\nRoomWidth=8\n[Level1]\n"
                  "RoomLocation=500\nNumberOfRooms=4\n",
                  [](const auto& d) {
                      // Checks location and shape in one sum: 0x500 from the level plus 8015004.
                      // The width 8 is taken from [General] and the count 4 from [Level1], which
                      // shows that a level replaces room keys one by one and not as a group.
                      return *d.Levels.at(1).Rooms.RoomLocation + RoomShape(d.Levels.at(1).Rooms);
                  },
                  0x500 + 8015004},
        ValueCase{"LevelAloneHasRooms", "[General]\nNumberOfLevels=2\n[Level1]\nRoomLocation=40\n",
                  [](const auto& d) {
                      // Level 0 weighs 2 and level 1 weighs 1, so the expected 1 means that level
                      // 1 alone has rooms; 3 would mean that its location had spread to level 0.
                      return 2 * d.Levels.at(0).Rooms.RoomLocation.has_value() +
                             d.Levels.at(1).Rooms.RoomLocation.has_value();
                  },
                  1},
        ValueCase{"AfterAByteOrderMark", "\xEF\xBB\xBF[General]\nNumberOfBlocksToLoad=7\n", Blocks,
                  7},
        ValueCase{"NoSectionLineWithTrailingText",
                  "[General]\nPaletteByte1=01\n[General] ; main\nPaletteByte1=02\n", Palette1, 2},
        ValueCase{"SixteenPieces",
                  "[General]\nNumberOfPatternTableLocations=10\nPatternTableLocation16=20\n",
                  [](const auto& d) { return Piece(d, 15); }, 0x20},
        ValueCase{"MissingTileCountOfNumberedPiece",
                  "[General]\nNumberOfPatternTableLocations=10\nPatternTableLocation16=20\n",
                  [](const auto& d) { return Tiles(d, 15); }, 0},
        ValueCase{"PieceNumbersAreDecimal",
                  "[General]\nNumberOfPatternTableLocations=A\nPatternTableLocation10=ABC\n",
                  [](const auto& d) { return Piece(d, 9); }, 0xABC},
        ValueCase{"PieceNumberWithLeadingZeroIsAnotherKey",
                  "[General]\nNumberOfPatternTableLocations=1\nPatternTableLocation01=ABC\n",
                  [](const auto& d) { return Piece(d, 0); }, 0},
        ValueCase{"GeneralTileCountIsHex",
                  "[General]\nNumberOfPatternTableLocations=1\nPatternTableNumberOfTiles1=80\n",
                  [](const auto& d) { return Tiles(d, 0); }, 128},
        ValueCase{"LevelTileCountIsInteger",
                  "[General]\nNumberOfLevels=1\n[Level0]\nNumberOfPatternTableLocations=1\n"
                  "PatternTableNumberOfTiles1=80\n",
                  [](const auto& d) { return d.Levels.at(0).PatternTableTileCounts.at(0); }, 80},
        ValueCase{"LevelMissingTileCount",
                  "[General]\nNumberOfLevels=1\n[Level0]\nNumberOfPatternTableLocations=2\n",
                  [](const auto& d) { return d.Levels.at(0).PatternTableTileCounts.at(1); }, 255},
        ValueCase{"SinglePieceFallsBackToNumberOne",
                  "[General]\nPatternTableLocation=0\nPatternTableLocation1=810\n",
                  [](const auto& d) { return Piece(d, 0); }, 0x810},
        ValueCase{"SinglePieceFirstKeyWins",
                  "[General]\nPatternTableLocation=5\nPatternTableLocation1=810\n",
                  [](const auto& d) { return Piece(d, 0); }, 5},
        ValueCase{"SinglePieceTileCountHex", "[General]\nPatternTableNumberOfTiles1=80\n",
                  [](const auto& d) { return Tiles(d, 0); }, 128},
        ValueCase{"LevelKeyNotTakenFromGeneral",
                  "[General]\nNumberOfLevels=1\nNumberOfBlocksToLoad=5\n[Level0]\n",
                  [](const auto& d) { return d.Levels.at(0).NumberOfBlocksToLoad; }, 1},
        ValueCase{"LevelSectionNameIgnoresCase",
                  "[General]\nNumberOfLevels=1\n[level0]\nNumberOfBlocksToLoad=5\n",
                  [](const auto& d) { return d.Levels.at(0).NumberOfBlocksToLoad; }, 5},
        ValueCase{"ManualBlockOutsideCountIgnored",
                  "[General]\nNumberOfBlocksToLoad=2\nManuallySpecifyBlockLocations=1\n"
                  "ManualBlock1=7\nManualBlock2=8\nManualBlock01=9\n",
                  [](const auto& d) { return d.ManualBlocks.at(1) * 100 + d.ManualBlocks.size(); },
                  702}),
    [](const auto& param) { return param.param.name; });

TEST(DefinitionTest, NamesIgnoreCaseAndKeepTheirBytes) {
    TSADataFileStr def;
    // The byte E9 followed by a space is not valid UTF-8. The name must come back byte for byte,
    // so a reader that decodes and encodes the text again would fail here.
    ASSERT_EQ(LoadText("[general]\ngamename=Caf\xE9 Quest\n", def), "");
    EXPECT_EQ(def.GameName, "Caf\xE9 Quest");
}

class DefinitionDefaultsTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DefinitionDefaultsTest, GiveTheOneTableDefinition) {
    TSADataFileStr def;
    // The word "missing" is no file text: it selects the case where the file does not exist at
    // all. The other parameters are written to a file as they stand.
    if (GetParam() == "missing") {
        TempDir dir;
        // Called directly, since a missing file is not an error but reads as a definition with
        // every key absent; an exception would fail the test.
        LoadDefinitionFile(dir.Path("missing.ini"), def);
    } else {
        ASSERT_EQ(LoadText(GetParam(), def), "");
    }
    EXPECT_EQ(def.GameName, "");
    EXPECT_EQ(def.PaletteByte1, 0x0F);
    EXPECT_EQ(def.PaletteByte2, 0x27);
    EXPECT_EQ(def.PaletteByte3, 0x02);
    EXPECT_EQ(def.PaletteByte4, 0x16);
    EXPECT_EQ(def.TSADataHeight, 1);
    EXPECT_EQ(def.TSADataWidth, 1);
    EXPECT_EQ(def.TSABlockSizeMultiplier, 2);
    EXPECT_EQ(def.NumberOfBlocksToLoad, 1);
    EXPECT_EQ(def.NumberOfLevels, 0);
    // The stated count stays 0 although both lists below hold one entry, the single piece with
    // location 0 and tile count 255.
    EXPECT_EQ(def.NumberOfPatternTableLocations, 0);
    EXPECT_THAT(EntriesOf(def.PatternTableLocations), ElementsAre(0));
    EXPECT_THAT(EntriesOf(def.PatternTableTileCounts), ElementsAre(255));
    EXPECT_EQ(def.TSADataLocation, 0);
    EXPECT_FALSE(def.ManuallySpecifyBlockLocations);
}

// In the last text the key stands in a section that is not read, so GameName stays empty.
INSTANTIATE_TEST_SUITE_P(Definition, DefinitionDefaultsTest,
                         ::testing::Values("missing", "", "[Other]\nGameName=X\n"));

// One text that must stop the load, the exact error text, and a check of the record as it stands
// afterwards. An empty check means that only the error matters.
struct FailureCase {
    std::string name;
    std::string text;
    std::string error;
    std::function<void(const TSADataFileStr&)> check; // what is new, what is old
};

class DefinitionFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DefinitionFailureTest, StopsWithEarlierFieldsNewAndLaterOld) {
    // Starting from a filled record is what makes the test work: a field holding its old value was
    // not reached, one holding a default was reached with its key absent.
    TSADataFileStr def = OldRecord();
    EXPECT_EQ(LoadText(GetParam().text, def), GetParam().error);
    GetParam().check(def);
}

// Hex values are quoted with a $ in front, as the loader reports them. An empty value therefore
// appears as '$', and a value that already has a prefix as '$0x0F' or '$$1'. Unlike malformed
// integer keys, which give a default, malformed hex values end the load.
std::string NotAnInteger(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

// Two valid fields that are read before the palette. They must be new in the record even when the
// first palette byte fails.
const std::string kHead = "[General]\nGameName=new\nTSABlockSizeMultiplier=4\n";

// A load writes each field as it reads it and stops at the first error, so these cases pin down
// the order of reading: name and multiplier, the palette bytes, LoadColumnsFirst, CellOrder,
// NumberOfBlocksToLoad, the piece count, the pieces, TSADataLocation, the manual switch and its
// blocks. The order of keys in the file plays no part. Reading two fields in another order changes
// what a failed load leaves behind, and the checks here fail.
INSTANTIATE_TEST_SUITE_P(
    Definition, DefinitionFailureTest,
    ::testing::Values(
        FailureCase{"EmptyPaletteByte", kHead + "PaletteByte1=\n", NotAnInteger("$"),
                    [](const auto& d) {
                        // Both fields of kHead are new, while 0x11 and 7 below are still the old
                        // values: nothing after the failing byte was touched.
                        EXPECT_EQ(d.GameName, "new");
                        EXPECT_EQ(d.TSABlockSizeMultiplier, 4);
                        EXPECT_EQ(d.PaletteByte1, 0x11);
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
                        // PaletteByte1 is absent from the text, yet it changes from 0x11 to its
                        // default 0F. An absent key is written as its default; only fields after
                        // the failure keep what they held.
                        EXPECT_EQ(d.PaletteByte1, 0x0F);
                        EXPECT_EQ(d.PaletteByte2, 0x20);
                        EXPECT_EQ(d.PaletteByte3, 0x11);
                        EXPECT_EQ(d.PaletteByte4, 0x11);
                        EXPECT_EQ(d.NumberOfBlocksToLoad, 9);
                    }},
        FailureCase{"NineDigits", kHead + "PaletteByte4=123456789\n", NotAnInteger("$123456789"),
                    [](const auto& d) {
                        // Byte 3 has its default, so the load got as far as byte 4. Nine hex
                        // digits need more than 32 bits and are an error, whereas a value that
                        // fits 32 bits is cut to its low 8.
                        EXPECT_EQ(d.PaletteByte3, 0x02);
                        EXPECT_EQ(d.PaletteByte4, 0x11);
                    }},
        FailureCase{
            "BadCount", kHead + "NumberOfBlocksToLoad=5\nNumberOfPatternTableLocations=G\n",
            NotAnInteger("$G"),
            [](const auto& d) {
                // Block count and level count are read before the piece count. The level count,
                // absent from the text, has gone from 7 to 0, while the piece count that failed is
                // still 6.
                EXPECT_EQ(d.NumberOfBlocksToLoad, 5);
                EXPECT_EQ(d.NumberOfLevels, 0);
                EXPECT_EQ(d.NumberOfPatternTableLocations, 6);
                EXPECT_EQ(EntriesOf(d.PatternTableLocations), (Ints{101, 102, 103, 104, 105, 106}));
            }},
        // Pieces 1 to 3 come from defaults, piece 4 fails: entries from index 3
        // on keep what they held, counts included.
        FailureCase{"BadNumberedPiece",
                    kHead + "NumberOfPatternTableLocations=5\nPatternTableLocation2=20\n"
                            "PatternTableLocation4=zz\nPatternTableNumberOfTiles4=1\n",
                    NotAnInteger("$zz"),
                    [](const auto& d) {
                        // The count is stored and both lists are cut from six entries to five
                        // before the first piece is read, so the old 106 and 206 are gone. An
                        // absent numbered location or tile count reads as 0, which gives the zeros
                        // in front.
                        EXPECT_EQ(d.NumberOfPatternTableLocations, 5);
                        EXPECT_EQ(EntriesOf(d.PatternTableLocations), (Ints{0, 0x20, 0, 104, 105}));
                        EXPECT_EQ(EntriesOf(d.PatternTableTileCounts), (Ints{0, 0, 0, 204, 205}));
                        EXPECT_EQ(d.TSADataLocation, 301);
                    }},
        FailureCase{"BadNumberedTileCount",
                    kHead + "NumberOfPatternTableLocations=3\nPatternTableLocation2=20\n"
                            "PatternTableNumberOfTiles2=-5\n",
                    NotAnInteger("$-5"),
                    [](const auto& d) {
                        // Location and tile count are read piece by piece, the location first.
                        // Piece 1 is new in both lists; piece 2 has its new location 0x20 but
                        // still the old tile count 202, and piece 3 is untouched.
                        EXPECT_EQ(EntriesOf(d.PatternTableLocations), (Ints{0, 0x20, 103}));
                        EXPECT_EQ(EntriesOf(d.PatternTableTileCounts), (Ints{0, 202, 203}));
                    }},
        FailureCase{"BadSinglePieceFallback",
                    kHead + "PatternTableLocation=0\nPatternTableLocation1=$1\n",
                    NotAnInteger("$$1"),
                    [](const auto& d) {
                        // With a count of 0 the single piece is read from PatternTableLocation,
                        // and a 0 there makes the loader try PatternTableLocation1. The first
                        // value is already stored when the second one fails, so the location is 0,
                        // while the tile count, read after it, is still 201.
                        EXPECT_EQ(d.NumberOfPatternTableLocations, 0);
                        EXPECT_EQ(EntriesOf(d.PatternTableLocations), Ints{0});
                        EXPECT_EQ(EntriesOf(d.PatternTableTileCounts), Ints{201});
                    }},
        FailureCase{"UnknownCellOrder",
                    kHead + "LoadColumnsFirst=1\nCellOrder=Column s\nNumberOfBlocksToLoad=5\n",
                    "CellOrder must be Rows or Columns, not 'Column s'.",
                    [](const auto& d) {
                        // LoadColumnsFirst comes before CellOrder and is new. CellOrder still
                        // holds Columns from the old record, which shows that it was not reset to
                        // its default, Rows, and the block count after it is unread.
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
                        // The single piece was read before the data location failed, so the old
                        // six locations have become one default entry. The manual switch comes
                        // after it and stays on, although the text turns it off.
                        EXPECT_EQ(EntriesOf(d.PatternTableLocations), Ints{0});
                        EXPECT_EQ(d.TSADataLocation, 301);
                        EXPECT_TRUE(d.ManuallySpecifyBlockLocations);
                    }},
        FailureCase{"BadLevelValue",
                    kHead + "NumberOfLevels=3\n[Level1]\nLevelName=L1\nTSADataLocation=-\n"
                            "NumberOfBlocksToLoad=5\n[Level2]\nLevelName=L2\n",
                    NotAnInteger("$-"),
                    [](const auto& d) {
                        // The level list grows from two to three before the first level is read.
                        // Level 0 has no section and takes the defaults; level 1 is new up to its
                        // tile counts and old from TSADataLocation on, hence 701 and 9. Level 2
                        // was only added by the resize, so its name is empty and not L2.
                        ASSERT_EQ(d.Levels.size(), 3u);
                        EXPECT_EQ(d.Levels[0].LevelName, "");
                        EXPECT_EQ(d.Levels[0].NumberOfBlocksToLoad, 1);
                        EXPECT_EQ(d.Levels[1].LevelName, "L1");
                        EXPECT_EQ(EntriesOf(d.Levels[1].PatternTableTileCounts), Ints{255});
                        EXPECT_EQ(d.Levels[1].TSADataLocation, 701);
                        EXPECT_EQ(d.Levels[1].NumberOfBlocksToLoad, 9);
                        EXPECT_EQ(d.Levels[2].LevelName, "");
                    }},
        // Negative counts are stored, then sizing fails and the arrays stay.
        FailureCase{
            "NegativePieceCount", kHead + "NumberOfPatternTableLocations=80000000\n",
            "Range check error",
            [](const auto& d) {
                // Hex 80000000 fills all 32 bits and is taken as a signed number, which makes it
                // the lowest one. The count is stored before the range check, so record and lists
                // disagree after such a failure.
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
                        // The block count is stored long before it is used. Its sign matters only
                        // when the manual list is sized, after TSADataLocation has been read, and
                        // that is where the load fails.
                        EXPECT_EQ(d.NumberOfBlocksToLoad, -1);
                        EXPECT_EQ(d.TSADataLocation, 0x10);
                        EXPECT_EQ(EntriesOf(d.ManualBlocks), (Ints{401, 402}));
                    }},
        FailureCase{
            "NegativeLevelPieceCount",
            kHead + "NumberOfLevels=1\n[Level0]\nNumberOfPatternTableLocations=FFFFFFFF\n",
            "Range check error",
            [](const auto& d) {
                ASSERT_EQ(d.Levels.size(), 1u);
                // FFFFFFFF is -1 as a signed 32-bit number. Level 0 already existed in the old
                // record, so the failed sizing leaves its three old locations in place.
                EXPECT_EQ(d.Levels[0].NumberOfPatternTableLocations, -1);
                EXPECT_EQ(EntriesOf(d.Levels[0].PatternTableLocations), (Ints{501, 502, 503}));
            }},
        // 512 Mi entries of 4 bytes reach the 2 GB limit.
        FailureCase{"PieceArrayOf2GB", kHead + "NumberOfPatternTableLocations=20000000\n",
                    "Range check error",
                    [](const auto& d) {
                        // One piece fewer, 1FFFFFFF, is accepted, as the case HalfABillionPieces
                        // shows.
                        EXPECT_EQ(d.NumberOfPatternTableLocations, 0x20000000);
                        EXPECT_EQ(d.PatternTableLocations.size(), 6u);
                    }},
        FailureCase{"MostLevels", kHead + "NumberOfLevels=2147483647\n", "Range check error",
                    [](const auto& d) {
                        // The count is stored as given, and the two old levels survive because the
                        // size is refused before the list changes.
                        EXPECT_EQ(d.NumberOfLevels, 2147483647);
                        EXPECT_EQ(d.Levels.size(), 2u);
                    }},
        // Levels count 128 bytes each toward the 2 GB limit.
        FailureCase{"LevelsOf2GB", kHead + "NumberOfLevels=$1000000\n", "Range check error",
                    [](const auto& d) {
                        // 0x1000000 levels times 128 bytes is exactly 2 GB and is refused; FFFFFF
                        // levels, one fewer, load in the case SixteenMillionLevels.
                        EXPECT_EQ(d.NumberOfLevels, 0x1000000);
                        EXPECT_EQ(d.Levels.size(), 2u);
                        EXPECT_EQ(d.Levels[0].LevelName, "old level");
                    }}),
    [](const auto& param) { return param.param.name; });

TEST(DefinitionTest, UnreadableFileLeavesTheRecord) {
    TempDir dir;
    const QString path = dir.Path("folder.ini");
    // A folder under the file's name exists but cannot be opened as a file. This sets it apart
    // from a missing file, which loads as defaults without an error.
    ASSERT_TRUE(QDir().mkdir(path));
    TSADataFileStr def = OldRecord();
    try {
        LoadDefinitionFile(path, def);
        FAIL() << "no error";
    } catch (const QuelmoError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + path.toStdString());
    }
    // The name is among the first fields a load writes, so its old value shows that the error came
    // before any reading.
    EXPECT_EQ(def.GameName, "old");
}

TEST(DefinitionTest, AbsentLevelSectionReadsDefaultsAndKeepsManualBlocks) {
    TSADataFileStr def = OldRecord();
    // Levels 0 and 1 exist in the old record and level 2 is added by this load. [Level1] is
    // missing from the text, so the checks below see what a level without a section does to a
    // level that was filled before.
    ASSERT_EQ(LoadText("[General]\nNumberOfLevels=3\n[Level0]\nLevelName=A\n[Level2]\n"
                       "LevelName=C\nManuallySpecifyBlockLocations=1\nNumberOfBlocksToLoad=2\n"
                       "ManualBlock1=5\n",
                       def),
              "");
    ASSERT_EQ(def.Levels.size(), 3u);
    const LevelsStr& absent = def.Levels[1];
    EXPECT_EQ(absent.LevelName, "");
    EXPECT_EQ(absent.NumberOfPatternTableLocations, 0);
    EXPECT_EQ(EntriesOf(absent.PatternTableLocations), Ints{0});
    EXPECT_EQ(EntriesOf(absent.PatternTableTileCounts), Ints{255});
    EXPECT_EQ(absent.TSADataLocation, 0);
    EXPECT_EQ(absent.NumberOfBlocksToLoad, 1);
    EXPECT_FALSE(absent.ManuallySpecifyBlockLocations);
    // Not read while the switch is off, so the earlier blocks stay.
    EXPECT_EQ(EntriesOf(absent.ManualBlocks), (Ints{801, 802}));
    // A manual level replaces every entry, also the absent ones.
    EXPECT_EQ(def.Levels[2].LevelName, "C");
    // Two blocks are stated but only ManualBlock1 is given. Block numbers start at 0, so entry 0
    // is the absent one and reads as 0, and 5 lands at index 1.
    EXPECT_EQ(EntriesOf(def.Levels[2].ManualBlocks), (Ints{0, 5}));
}

TEST(DefinitionTest, ModesLeaveWhatTheyDoNotRead) {
    TSADataFileStr def = OldRecord();
    // With a level count of 0 only the one-table fields are read. The old levels stay in the
    // record but no longer count: the block count comes from the general field, which is now its
    // default 1.
    ASSERT_EQ(LoadText("[General]\nNumberOfLevels=0\n", def), "");
    EXPECT_EQ(def.Levels.size(), 2u);
    EXPECT_EQ(def.Levels[0].LevelName, "old level");
    EXPECT_EQ(CurrentBlockCount(def, 0), 1);

    def = OldRecord();
    // A negative level count reads neither the one-table fields nor any level. That is why the
    // malformed TSADataLocation raises no error here and keeps its old value 301.
    ASSERT_EQ(LoadText("[General]\nNumberOfLevels=-1\nTSADataLocation=zz\n[Level0]\n", def), "");
    EXPECT_EQ(def.NumberOfLevels, -1);
    EXPECT_EQ(def.TSADataLocation, 301);
    EXPECT_EQ(def.Levels[0].LevelName, "old level");
    // Two old levels are still in the list, but the count of -1 gives no current level: the block
    // count is 0 and the pointer is null. A caller has to test the pointer before using it.
    EXPECT_EQ(CurrentBlockCount(def, 0), 0);
    EXPECT_EQ(CurrentLevelOf(def, 0), nullptr);
}

// Counts run to hundreds of millions; absent numbered keys must cost nothing
// per number, even in a section with many lines.
TEST(DefinitionTest, HugeCountsLoadPromptly) {
    // The piece count is hex, so 1000000 means 16777216, the same number that NumberOfBlocksToLoad
    // states in decimal.
    std::string text = "[General]\nNumberOfPatternTableLocations=1000000\n"
                       "NumberOfBlocksToLoad=16777216\nManuallySpecifyBlockLocations=1\n";
    for (int i = 1; i <= 3000; ++i) {
        // The digits are written in decimal, but a location is read as hex and a manual block as
        // an integer. The last round writes 3000 under the number 15000000, which is expected as
        // 0x3000 among the locations.
        text += "PatternTableLocation" + std::to_string(i * 5000) + "=" + std::to_string(i) + "\n";
        text += "ManualBlock" + std::to_string(i * 5000) + "=" + std::to_string(i) + "\n";
    }
    text += "PatternTableNumberOfTiles16777216=80\nManualBlock16777215=77\n";

    TSADataFileStr def = OldRecord();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(LoadText(text, def), "");
    // A wide limit, there to catch work done per stated number, such as a search through the
    // section's lines for each of the 16 million entries, and not to measure small differences.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

    ASSERT_EQ(def.PatternTableLocations.size(), 16777216u);
    ASSERT_EQ(def.PatternTableTileCounts.size(), 16777216u);
    EXPECT_EQ(def.PatternTableLocations[0], 0);
    // Pieces count from 1, so PatternTableLocation5000 is at index 4999, and index 5000 beside it
    // must be 0.
    EXPECT_EQ(def.PatternTableLocations[4999], 0x1);
    EXPECT_EQ(def.PatternTableLocations[5000], 0);
    EXPECT_EQ(def.PatternTableLocations[14999999], 0x3000);
    EXPECT_EQ(def.PatternTableTileCounts[16777215], 0x80);
    ASSERT_EQ(def.ManualBlocks.size(), 16777216u);
    EXPECT_EQ(def.ManualBlocks[0], 0);
    EXPECT_EQ(def.ManualBlocks[1], 0);
    // Manual blocks count from 0, so ManualBlock5000 is at index 5000, one further than the piece
    // with the same number.
    EXPECT_EQ(def.ManualBlocks[5000], 1);
    EXPECT_EQ(def.ManualBlocks[16777215], 77);
}

// File bytes before and after the save. Both are compared exactly, so line ends, spaces and letter
// case in the texts matter.
struct PaletteSaveCase {
    std::string name;
    std::string before;
    std::string after;
};

class PaletteSaveTest : public ::testing::TestWithParam<PaletteSaveCase> {};

// Only the four palette values change, and the saved file reads as the same
// record with the new palette.
TEST_P(PaletteSaveTest, ChangesOnlyThePaletteValues) {
    TempDir dir;
    const QString path = dir.Write("def.ini", GetParam().before);
    TSADataFileStr expected;
    // The error is kept and not asserted, because one case starts with a palette value that does
    // not load. The record may then be only partly filled, and the comparison after the save is
    // reduced to the four palette bytes.
    const std::string loadError = LoadFile(path, expected);
    // The new palette is put on top of the loaded record, which makes this record the expected one
    // for the second load as well. The values 0F, 00 and FF also check that two upper-case digits
    // are written.
    expected.PaletteByte1 = 0x0F;
    expected.PaletteByte2 = 0x3A;
    expected.PaletteByte3 = 0x00;
    expected.PaletteByte4 = 0xFF;

    SavePaletteConfig(path, expected);
    EXPECT_EQ(ReadFileBytes(path), GetParam().after);

    TSADataFileStr reread;
    ASSERT_EQ(LoadFile(path, reread), "");
    if (loadError.empty()) {
        EXPECT_TRUE(reread == expected);
    } else { // the record was not whole before; the palette is
        EXPECT_EQ(reread.PaletteByte1, 0x0F);
        EXPECT_EQ(reread.PaletteByte2, 0x3A);
        EXPECT_EQ(reread.PaletteByte3, 0x00);
        EXPECT_EQ(reread.PaletteByte4, 0xFF);
    }
}

// A palette key that exists has only its value replaced, in the place where it counts for loading:
// the later [GENERAL] section and the later of two equal keys. Missing keys go in after the last
// key line of that section, in the order 1 to 4, in front of a closing comment or the next
// section. New lines use the line end the file already has, and a file whose [General] ends
// without a line end still ends without one.
INSTANTIATE_TEST_SUITE_P(
    Definition, PaletteSaveTest,
    ::testing::Values(
        PaletteSaveCase{"CommentsBlanksSpacesAndSpellingStay",
                        "; Sample Quest\r\n[General]\r\nGameName = Sample Quest\r\n\r\n"
                        "paletteByte1 = 0f  \r\n; colours\r\nPaletteByte3=27\r\n[Level0]\r\n"
                        "LevelName=Forest\r\n",
                        "; Sample Quest\r\n[General]\r\nGameName = Sample Quest\r\n\r\n"
                        "paletteByte1 = 0F  \r\n; colours\r\nPaletteByte3=00\r\n"
                        "PaletteByte2=3A\r\nPaletteByte4=FF\r\n[Level0]\r\nLevelName=Forest\r\n"},
        PaletteSaveCase{"LaterSectionAndLaterKeyCount",
                        "[General]\nPaletteByte1=01\nPaletteByte2=02\nPaletteByte3=03\n"
                        "PaletteByte4=04\n[Level0]\n[GENERAL]\nPaletteByte1=11\nPaletteByte1=12\n"
                        "; end\n",
                        "[General]\nPaletteByte1=01\nPaletteByte2=02\nPaletteByte3=03\n"
                        "PaletteByte4=04\n[Level0]\n[GENERAL]\nPaletteByte1=11\nPaletteByte1=0F\n"
                        "PaletteByte2=3A\nPaletteByte3=00\nPaletteByte4=FF\n; end\n"},
        PaletteSaveCase{"MissingGeneralAppended", "; only levels\n[Level0]\nLevelName=A",
                        "; only levels\n[Level0]\nLevelName=A\n[General]\nPaletteByte1=0F\n"
                        "PaletteByte2=3A\nPaletteByte3=00\nPaletteByte4=FF\n"},
        PaletteSaveCase{"LastLineWithoutLineEnd", "[General]\r\nGameName=X",
                        "[General]\r\nGameName=X\r\nPaletteByte1=0F\r\nPaletteByte2=3A\r\n"
                        "PaletteByte3=00\r\nPaletteByte4=FF"},
        PaletteSaveCase{"ByteOrderMarkAndLinesBeforeTheFirstSectionStay",
                        "\xEF\xBB\xBFGameName=Y\n[General]\nGameName=X\nPaletteByte4=30\n",
                        "\xEF\xBB\xBFGameName=Y\n[General]\nGameName=X\nPaletteByte4=FF\n"
                        "PaletteByte1=0F\nPaletteByte2=3A\nPaletteByte3=00\n"},
        PaletteSaveCase{"ValueThatFailedToLoadIsReplaced", "[General]\nPaletteByte1=0x0F ; black\n",
                        "[General]\nPaletteByte1=0F\nPaletteByte2=3A\nPaletteByte3=00\n"
                        "PaletteByte4=FF\n"},
        // No bytes to keep: the file is written whole, its section ending
        // in an empty line.
        PaletteSaveCase{"EmptyFile", "",
                        "[General]\r\nPaletteByte1=0F\r\nPaletteByte2=3A\r\nPaletteByte3=00\r\n"
                        "PaletteByte4=FF\r\n\r\n"}),
    [](const auto& param) { return param.param.name; });

TEST(DefinitionTest, PaletteSaveCreatesAMissingFile) {
    TempDir dir;
    TSADataFileStr def;
    def.PaletteByte1 = 0x0F;
    def.PaletteByte2 = 0x27;
    def.PaletteByte3 = 0x02;
    def.PaletteByte4 = 0x16;
    // Saving to a path without a file creates it, with the same layout as for an empty file: CRLF
    // line ends and an empty line after the section. The value 0x02 is written with its leading
    // zero.
    SavePaletteConfig(dir.Path("new.ini"), def);
    EXPECT_EQ(ReadFileBytes(dir.Path("new.ini")), "[General]\r\nPaletteByte1=0F\r\n"
                                                  "PaletteByte2=27\r\nPaletteByte3=02\r\n"
                                                  "PaletteByte4=16\r\n\r\n");
}

// One kind of file that both load and save must refuse, with the same message. The function
// pointer takes lambdas without captures, so everything a case needs has to come from the
// directory passed in.
struct RefusedFileCase {
    std::string name;
    // Makes the file and returns its path.
    QString (*prepare)(const TempDir& dir);
    std::string error; // "<path>" stands for the path
};

class DefinitionRefusedFileTest : public ::testing::TestWithParam<RefusedFileCase> {};

// Neither the load nor the palette save blocks, reads without end or changes
// anything.
TEST_P(DefinitionRefusedFileTest, ChangesNothing) {
    TempDir dir;
    const QString path = GetParam().prepare(dir);
    std::string error = GetParam().error;
    // The 6 is the length of "<path>". Each expected error must hold that mark, since replace
    // throws when find returns npos.
    error.replace(error.find("<path>"), 6, path.toStdString());
    // isFile follows symlinks, so it is false for the pipe and for the link to /dev/zero. Reading
    // those two for a comparison would wait for a writer or never end.
    const bool regular = QFileInfo(path).isFile();
    const std::string bytes = regular ? ReadFileBytes(path) : std::string();
    FifoRelease release(path);

    TSADataFileStr def = OldRecord();
    EXPECT_EQ(LoadFile(path, def), error);
    // The whole record is compared, so a refused file may not change even the fields that are read
    // first.
    EXPECT_TRUE(def == OldRecord());

    std::string saveError;
    try {
        SavePaletteConfig(path, def);
    } catch (const QuelmoError& e) {
        saveError = e.what();
    }
    EXPECT_EQ(saveError, error);
    if (regular) {
        // Comparing inside EXPECT_TRUE keeps a failure from printing both byte strings, which are
        // over 16 MiB long in the largest case.
        EXPECT_TRUE(ReadFileBytes(path) == bytes);
    }
}

const std::string kNotText = "'<path>' is not a text definition file: ";

INSTANTIATE_TEST_SUITE_P(
    Definition, DefinitionRefusedFileTest,
    ::testing::Values(
        RefusedFileCase{"Fifo",
                        [](const TempDir& d) {
                            MakeFifo(d.Path("pipe.ini"));
                            return d.Path("pipe.ini");
                        },
                        "'<path>' is not a regular file."},
        RefusedFileCase{"SymlinkToDevZero",
                        [](const TempDir& d) {
                            MakeSymlink("/dev/zero", d.Path("zero.ini"));
                            return d.Path("zero.ini");
                        },
                        "'<path>' is not a regular file."},
        RefusedFileCase{"LargerThan16MiB",
                        [](const TempDir& d) {
                            // One byte above the limit: 16 * 1024 * 1024 is 16777216, and the
                            // error must name the size 16777217.
                            MakeSparseFile(d.Path("big.ini"), 16 * 1024 * 1024 + 1);
                            return d.Path("big.ini");
                        },
                        "'<path>' is 16777217 bytes; Quelmo reads definition files of at most "
                        "16 MiB."},
        RefusedFileCase{"Utf16",
                        [](const TempDir& d) {
                            using namespace std::string_literals;
                            // The s suffix keeps the full length of the literal. Converted from a
                            // plain literal, the string would end at the first zero byte, and the
                            // text to be refused would be only three bytes long.
                            return d.Write("wide.ini", "\xFF\xFE[\0G\0]\0\r\0\n\0"s);
                        },
                        kNotText + "it starts with a UTF-16 byte-order mark."},
        RefusedFileCase{"Utf32",
                        [](const TempDir& d) {
                            using namespace std::string_literals;
                            // Big-endian UTF-32: the mark begins with two zero bytes, so it has to
                            // be recognised before the search for NUL bytes, or the other message
                            // would appear.
                            return d.Write("wide.ini", "\0\0\xFE\xFF\0\0\0["s);
                        },
                        kNotText + "it starts with a UTF-32 byte-order mark."},
        RefusedFileCase{"NulByte",
                        [](const TempDir& d) {
                            using namespace std::string_literals;
                            // "[General]" with its line end takes offsets 0 to 9, "GameName="
                            // takes 10 to 18 and A is at 19, which puts the zero byte at offset
                            // 20.
                            return d.Write("nul.ini",
                                           "[General]\nGameName=A\0B\nPaletteByte1=01\n"s);
                        },
                        kNotText + "it holds a NUL byte at offset 20."}),
    [](const auto& param) { return param.param.name; });

TEST(DefinitionTest, ReadsThroughASymlinkToARegularFile) {
    TempDir dir;
    // The counterpart of the link to /dev/zero: what counts is the file a link leads to, so a link
    // as such is not refused.
    ASSERT_TRUE(
        MakeSymlink(dir.Write("real.ini", "[General]\nGameName=Linked\n"), dir.Path("link.ini")));
    TSADataFileStr def;
    ASSERT_EQ(LoadFile(dir.Path("link.ini"), def), "");
    EXPECT_EQ(def.GameName, "Linked");
}

// The outcome of a load run in a child process, so that its memory can be
// measured apart from the test's and capped.
struct ChildLoad {
    std::string error;
    std::string summary;
    // Stays at -1 when the child gave no usable report; the test asks for at least 0 and so fails
    // in that case.
    long peakGrowthKiB = -1; // how far the peak resident size rose during the load
};

// The process's address space in bytes.
std::uint64_t AddressSpaceBytes() {
    std::uint64_t pages = 0;
    // The first number in statm is the total program size in pages, so it is multiplied by the
    // page size. If it cannot be read the result is 0, and the cap set from it is then 1 GiB in
    // all.
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * std::uint64_t(sysconf(_SC_PAGESIZE));
}

// Forks, lets the child load the file and sends three lines back through a pipe: error, summary
// and memory growth. The record itself stays in the child, so summarize has to pick out as text
// what the test wants to see.
ChildLoad LoadInChild(const QString& path, std::string (*summarize)(const TSADataFileStr&)) {
    int out[2];
    if (pipe(out) != 0)
        return {"pipe failed", "", -1};
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        // A reader that allocates per stated entry fails here within a GiB
        // instead of taking the machine's memory.
        const rlim_t cap = rlim_t(AddressSpaceBytes()) + (rlim_t(1) << 30);
        const rlimit limit{cap, cap};
        setrlimit(RLIMIT_AS, &limit);
        rusage before{};
        // The peak resident size never falls, so it is read before and after the load and the
        // difference is the growth. Linux gives it in KiB.
        getrusage(RUSAGE_SELF, &before);
        std::string error;
        std::string summary;
        try {
            TSADataFileStr def;
            LoadDefinitionFile(path, def);
            summary = summarize(def);
        } catch (const std::exception& e) {
            error = e.what();
        }
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // The parent splits this at the first two line ends, so neither the error nor the summary
        // may contain one. The report must also stay short, as it is sent with a single write.
        const std::string report =
            error + "\n" + summary + "\n" + std::to_string(after.ru_maxrss - before.ru_maxrss);
        if (write(out[1], report.data(), report.size()) < 0)
            _exit(2);
        // _exit ends the child without exit handlers and without flushing output buffers copied
        // from the parent, which would print them twice. Nor does the child ever return into the
        // test code.
        _exit(0);
    }
    // The parent has to close its own copy of the write end. As long as one writer is open, read
    // never reports the end, and the loop below would not finish.
    close(out[1]);
    std::string report;
    char buffer[256];
    // Reads until the child closes its end, which happens at its exit at the latest. Waiting for
    // the child comes after that, so a child still writing is not waited for with a full pipe.
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, std::size_t(got));
    close(out[0]);
    int status = 0;
    // Only collects the ended child. Its status is not looked at: a child that died before writing
    // is noticed below, because its report lacks the two line ends.
    waitpid(child, &status, 0);

    ChildLoad result;
    const std::size_t first = report.find('\n');
    const std::size_t second = report.find('\n', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return {"child failed: " + report, "", -1};
    result.error = report.substr(0, first);
    result.summary = report.substr(first + 1, second - first - 1);
    result.peakGrowthKiB = std::stol(report.substr(second + 1));
    return result;
}

// Joins the numbers with single spaces. Comparisons in the list become 1 or 0, so a level count
// and three checks that hold read as "16777215 1 1 1".
std::string Numbers(std::initializer_list<std::int64_t> numbers) {
    std::string text;
    for (std::int64_t n : numbers)
        text += (text.empty() ? "" : " ") + std::to_string(n);
    return text;
}

// A short text that states huge counts, with the expected error and the expected summary. The
// summarize function runs in the child, on the record that was loaded there.
struct HugeCountCase {
    std::string name;
    std::string text;
    std::string error;
    std::string (*summarize)(const TSADataFileStr&);
    std::string summary;
};

class DefinitionHugeCountTest : public ::testing::TestWithParam<HugeCountCase> {};

// A file of a few hundred bytes stating counts in the millions reads in
// little memory, with every entry as the count and defaults make it.
TEST_P(DefinitionHugeCountTest, ReadsInMemoryOfTheFilesSize) {
    TempDir dir;
    const ChildLoad load = LoadInChild(dir.Write("def.ini", GetParam().text), GetParam().summarize);
    EXPECT_EQ(load.error, GetParam().error);
    EXPECT_EQ(load.summary, GetParam().summary);
    EXPECT_GE(load.peakGrowthKiB, 0);
    // The limit is 64 MiB. Lists of 536870911 entries stored in full would need 2 GB each, so this
    // holds only when memory follows the lines of the file and not the counts stated in it.
    EXPECT_LT(load.peakGrowthKiB, 64 * 1024) << "KiB";
}

// For cases that must fail: the load throws before the child gets to the summary, so the expected
// summary is empty.
std::string NoSummary(const TSADataFileStr&) {
    return "";
}

// The accepted counts are one below the 2 GB limit, 16777215 levels of 128 bytes and 536870911
// entries of 4 bytes. Two further cases state more than that and must end in the range error
// without using the memory first.
INSTANTIATE_TEST_SUITE_P(
    Definition, DefinitionHugeCountTest,
    ::testing::Values(
        HugeCountCase{"SixteenMillionLevels",
                      "[General]\nNumberOfLevels=$FFFFFF\n[Level16777214]\nLevelName=Last\n"
                      "NumberOfBlocksToLoad=5\n",
                      "",
                      [](const TSADataFileStr& d) {
                          // Looks at the first level, the middle one, the last but one and the
                          // last. Only the last has a section, numbered 16777214 because levels
                          // count from 0; the other three must equal a level without a section.
                          return Numbers({std::int64_t(d.Levels.size()),
                                          d.Levels[0] == AbsentLevel(),
                                          d.Levels[8388607] == AbsentLevel(),
                                          d.Levels[16777213] == AbsentLevel(),
                                          d.Levels[16777214].NumberOfBlocksToLoad}) +
                                 " " + d.Levels[16777214].LevelName;
                      },
                      "16777215 1 1 1 5 Last"},
        HugeCountCase{"LevelsPastTheLimit", "[General]\nNumberOfLevels=$1000000\n",
                      "Range check error", NoSummary, ""},
        HugeCountCase{"HalfABillionPieces",
                      "[General]\nNumberOfPatternTableLocations=1FFFFFFF\n"
                      "PatternTableLocation536870911=8010\nPatternTableNumberOfTiles536870911=10\n",
                      "",
                      [](const TSADataFileStr& d) {
                          // The last piece is at index 536870910, as pieces count from 1. Its 8010
                          // and 10 are hex and read as 32784 and 16, while its neighbour and the
                          // first piece are 0.
                          const auto& at = d.PatternTableLocations;
                          const auto& tiles = d.PatternTableTileCounts;
                          return Numbers({std::int64_t(at.size()), std::int64_t(tiles.size()),
                                          at[0], tiles[0], at[536870909], at[536870910],
                                          tiles[536870910]});
                      },
                      "536870911 536870911 0 0 0 32784 16"},
        HugeCountCase{
            "HalfABillionLevelPieces",
            "[General]\nNumberOfLevels=1\n[Level0]\nNumberOfPatternTableLocations=1FFFFFFF\n"
            "PatternTableLocation2=8010\n",
            "",
            [](const TSADataFileStr& d) {
                // Within a level an absent tile count reads as 255 and not as the 0 used in
                // [General], for piece 2 as well as for the last one.
                const LevelsStr& level = d.Levels[0];
                return Numbers({std::int64_t(level.PatternTableLocations.size()),
                                level.PatternTableLocations[1], level.PatternTableTileCounts[1],
                                level.PatternTableLocations[536870910],
                                level.PatternTableTileCounts[536870910]});
            },
            "536870911 32784 255 0 255"},
        HugeCountCase{"HalfABillionManualBlocks",
                      "[General]\nTSADataHeight=4\nTSADataWidth=4\nNumberOfBlocksToLoad=$1FFFFFFF\n"
                      "ManuallySpecifyBlockLocations=1\nManualBlock536870910=77\n",
                      "",
                      [](const TSADataFileStr& d) {
                          // Blocks count from 0, so ManualBlock536870910 is the last of 536870911
                          // entries, and its 77 is read as a decimal number.
                          return Numbers({std::int64_t(d.ManualBlocks.size()), d.ManualBlocks[0],
                                          d.ManualBlocks[536870910]});
                      },
                      "536870911 0 77"},
        HugeCountCase{
            "ManualBlocksPastTheLimit",
            "[General]\nNumberOfBlocksToLoad=$7FFFFFFF\nManuallySpecifyBlockLocations=1\n",
            "Range check error", NoSummary, ""}),
    [](const auto& param) { return param.param.name; });

#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
// Tells only whether NDEBUG is set and __SANITIZE_ADDRESS__ is not. A build with other settings
// that slow it down still counts as optimised and is held to the time limit below.
constexpr bool kOptimisedBuild = true;
#else
constexpr bool kOptimisedBuild = false;
#endif

// Gives upper-case digits without a prefix, since the loader rejects hex keys that carry 0x.
// 0x8010 becomes "8010".
std::string Hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", unsigned(value));
    return text;
}

// Each level's section is found without a search through all the others,
// so 100,000 of them (about 10 MB) read in well under a second.
TEST(DefinitionTest, ManyLevelSectionsLoadPromptly) {
    const int levels = 100000;
    std::string text = "[General]\r\nNumberOfLevels=" + std::to_string(levels) + "\r\n";
    for (int n = 0; n < levels; ++n) {
        const std::string number = std::to_string(n);
        // Each level gets a name and two locations derived from its number, so a level that was
        // given another one's section shows up in the checks.
        text += "[Level" + number + "]\r\nLevelName=L" + number +
                "\r\nPatternTableLocation=" + Hex(0x8010 + n) +
                "\r\nTSADataLocation=" + Hex(0x10 + n) + "\r\nNumberOfBlocksToLoad=256\r\n";
    }
    // A second section for level 5, in other letter case and at the very end, behind all the
    // others. A lookup that keeps the first match would return L5.
    text += "[level5]\r\nLevelName=Again\r\n";

    TSADataFileStr def;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(LoadText(text, def), "");
    // A search per section took half a minute here. Time means nothing in
    // unoptimised or sanitized builds, so there only the results count.
    if (kOptimisedBuild) {
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }

    ASSERT_EQ(def.Levels.size(), std::size_t(levels));
    EXPECT_EQ(def.Levels[0].LevelName, "L0");
    EXPECT_EQ(def.Levels[0].PatternTableLocations[0], 0x8010);
    EXPECT_EQ(def.Levels[99999].LevelName, "L99999");
    EXPECT_EQ(def.Levels[99999].TSADataLocation, 0x10 + 99999);
    // The later [level5] is the one that counts, whole.
    EXPECT_EQ(def.Levels[5].LevelName, "Again");
    // The later section has no block count, so the default 1 is expected. A value of 256 would
    // mean that the two sections had been merged.
    EXPECT_EQ(def.Levels[5].NumberOfBlocksToLoad, 1);
}

TEST(DefinitionTest, PaletteSaveOfAnUnreadableFileCannotOpenIt) {
    TempDir dir;
    const QString path = dir.Path("folder.ini");
    // Again a folder in place of the file. The save must not take it for a missing file and try to
    // create one, but report the same error text as the load.
    ASSERT_TRUE(QDir().mkdir(path));
    try {
        SavePaletteConfig(path, TSADataFileStr{});
        FAIL() << "no error";
    } catch (const QuelmoError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + path.toStdString());
    }
}

} // namespace
} // namespace quelmo
