// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/Definition.h"

#include <cstdint>
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "definitions/DefinitionFixtures.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo {
namespace {

// Checks which value each key of a valid definition yields, starting from a worked example on
// disk. The value table loads one short text per case into a fresh record and boils the field in
// question down to a single integer, so that flags, optional locations and whole room shapes fit
// the same comparison. Further tests cover the defaults and what a second load leaves alone in a
// record that was already filled. Together they fix how numbers are parsed, when a bad value falls
// back silently and what a level takes from the general section.
QUELMO_PRINT_CASES_BY_NAME()

using quelmo::testing::EntriesOf;
using quelmo::testing::Ints;
using quelmo::testing::LoadText;
using quelmo::testing::OldRecord;
using quelmo::testing::TempDir;
using ::testing::ElementsAre;

TEST(DefinitionTest, ReadsTheWorkedExample) {
    TSADataFileStr def;
    // The macro has to be a string literal, since the path is formed by joining adjacent literals.
    // The loader is called directly, so an error is reported by the test framework as an uncaught
    // exception.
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
    // ASSERT, because the references below would index a list that is too short.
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
    // A count of 0 still yields one entry. Code that walks the pieces has to go by the length of
    // the list, not by this count.
    EXPECT_EQ(cave.NumberOfPatternTableLocations, 0);
    EXPECT_THAT(EntriesOf(cave.PatternTableLocations), ElementsAre(0xC10));
    EXPECT_THAT(EntriesOf(cave.PatternTableTileCounts), ElementsAre(255));
    EXPECT_EQ(cave.TSADataLocation, 0);
    EXPECT_EQ(cave.NumberOfBlocksToLoad, 3);
    EXPECT_TRUE(cave.ManuallySpecifyBlockLocations);
    // The list holds one entry per block, three for the block count of 3 above.
    EXPECT_THAT(EntriesOf(cave.ManualBlocks), ElementsAre(0x510, 0x530, 336));
}

struct ValueCase {
    std::string name;
    std::string text;
    // Turns the part of the record under test into one number. It accepts the plain functions
    // below as well as generic lambdas.
    std::function<std::int64_t(const TSADataFileStr&)> field;
    std::int64_t expected;
};

class DefinitionValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(DefinitionValueTest, ReadsTheField) {
    TSADataFileStr def;
    // Stops here after an error, since the field would then come from a record that was read
    // halfway.
    ASSERT_EQ(LoadText(GetParam().text, def), "");
    EXPECT_EQ(GetParam().field(def), GetParam().expected);
}

std::int64_t Palette1(const TSADataFileStr& d) {
    return d.PaletteByte1;
}
std::int64_t Blocks(const TSADataFileStr& d) {
    return d.NumberOfBlocksToLoad;
}
std::int64_t Columns(const TSADataFileStr& d) {
    return d.LoadColumnsFirst;
}
std::int64_t ByColumns(const TSADataFileStr& d) {
    return d.CellOrder == CellOrderKind::Columns;
}
// -1 stands for an absent location, which keeps it apart from a location of 0 that was really
// given.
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
    // A 16 by 15 room with a count of 1 becomes 16015001. The parts stay readable as long as
    // height and count are below 1000. The cast comes first so that the product is computed in 64
    // bits.
    return std::int64_t(rooms.RoomWidth) * 1000000 + rooms.RoomHeight * 1000 + rooms.NumberOfRooms;
}
std::int64_t GeneralRoomShape(const TSADataFileStr& d) {
    return RoomShape(d.Rooms);
}
std::int64_t RoomsByColumns(const TSADataFileStr& d) {
    return d.Rooms.RoomCellOrder == CellOrderKind::Columns;
}
// The index starts at 0 while the keys start at 1, so PatternTableLocation16 is index 15.
std::int64_t Piece(const TSADataFileStr& d, std::size_t i) {
    return d.PatternTableLocations.at(i);
}
std::int64_t Tiles(const TSADataFileStr& d, std::size_t i) {
    return d.PatternTableTileCounts.at(i);
}

// Two kinds of number appear here. Locations, palette bytes and the general piece count and tile
// counts are bare hexadecimal, so 10 means 16 pieces, and malformed text is an error. Keys such as
// NumberOfBlocksToLoad and AttributeStep are decimal unless prefixed with $ or 0x, and malformed
// text such as 40h quietly gives the default. The tile count changes kind with its section: 80 is
// 128 in the general section but 80 in a level.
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
                      // The general section sets no format and the default is not Quadrants, so a
                      // result of 1 can come from the level's own key alone.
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
                      // The sum checks all parts at once: 0x500 = 1280 plus 8015004 gives 8016284.
                      // Width 8 is taken over from the general section, height 15 is the default,
                      // and the location and the count 4 are the level's. Rooms are thus replaced
                      // key by key, not as a block.
                      return *d.Levels.at(1).Rooms.RoomLocation + RoomShape(d.Levels.at(1).Rooms);
                  },
                  0x500 + 8015004},
        ValueCase{"LevelAloneHasRooms", "[General]\nNumberOfLevels=2\n[Level1]\nRoomLocation=40\n",
                  [](const auto& d) {
                      // Packs two flags into one number: 2 for level 0 and 1 for level 1. The
                      // expected 1 means that level 1 has rooms and that they did not spread to
                      // its neighbour.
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
    // The byte E9 followed by a space is not valid UTF-8, so a reader that decoded the text would
    // alter the name. The space also ends the hexadecimal escape in the literal.
    ASSERT_EQ(LoadText("[general]\ngamename=Caf\xE9 Quest\n", def), "");
    EXPECT_EQ(def.GameName, "Caf\xE9 Quest");
}

// The parameter is the text to load, except for the word "missing", which stands for a file that
// does not exist.
class DefinitionDefaultsTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DefinitionDefaultsTest, GiveTheOneTableDefinition) {
    TSADataFileStr def;
    if (GetParam() == "missing") {
        TempDir dir;
        // The path is not created first. A missing file must load like an empty one, without an
        // error.
        LoadDefinitionFile(dir.Path("missing.ini"), def);
    } else {
        ASSERT_EQ(LoadText(GetParam(), def), "");
    }
    // In the case with an [Other] section the name X is given there, so the empty name shows that
    // keys outside the general section are not picked up.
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
    EXPECT_EQ(def.NumberOfPatternTableLocations, 0);
    // With a count of 0 there is still one piece, at location 0 with 255 tiles.
    EXPECT_THAT(EntriesOf(def.PatternTableLocations), ElementsAre(0));
    EXPECT_THAT(EntriesOf(def.PatternTableTileCounts), ElementsAre(255));
    EXPECT_EQ(def.TSADataLocation, 0);
    EXPECT_FALSE(def.ManuallySpecifyBlockLocations);
}

// No name function is passed, so the framework numbers the cases. The texts contain brackets and
// line breaks and could not serve as test names.
INSTANTIATE_TEST_SUITE_P(Definition, DefinitionDefaultsTest,
                         ::testing::Values("missing", "", "[Other]\nGameName=X\n"));

TEST(DefinitionTest, AbsentLevelSectionReadsDefaultsAndKeepsManualBlocks) {
    // Starts from a filled record with two levels, each with its own name, three pieces and the
    // manual blocks 801 and 802. Level 1 has no section in the text, so whatever survives in it
    // was kept on purpose.
    TSADataFileStr def = OldRecord();
    ASSERT_EQ(LoadText("[General]\nNumberOfLevels=3\n[Level0]\nLevelName=A\n[Level2]\n"
                       "LevelName=C\nManuallySpecifyBlockLocations=1\nNumberOfBlocksToLoad=2\n"
                       "ManualBlock1=5\n",
                       def),
              "");
    ASSERT_EQ(def.Levels.size(), 3u);
    const LevelsStr& absent = def.Levels[1];
    // An absent section is read as an empty one rather than skipped, so "old level" and the old
    // pieces give way to defaults.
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
    // Two blocks were asked for. Block 0 has no key and becomes 0, and block 1 is the given 5.
    EXPECT_EQ(EntriesOf(def.Levels[2].ManualBlocks), (Ints{0, 5}));
}

TEST(DefinitionTest, ModesLeaveWhatTheyDoNotRead) {
    TSADataFileStr def = OldRecord();
    // A count of 0 selects the one-table definition, in which the levels are not touched.
    ASSERT_EQ(LoadText("[General]\nNumberOfLevels=0\n", def), "");
    // The old levels are still in the list although the definition has none. Whether levels apply
    // has to be decided by NumberOfLevels, not by the length of this list.
    EXPECT_EQ(def.Levels.size(), 2u);
    EXPECT_EQ(def.Levels[0].LevelName, "old level");
    // The 1 is the default block count of the one-table definition. An answer taken from the
    // leftover level would be 9.
    EXPECT_EQ(CurrentBlockCount(def, 0), 1);

    // Begins again with a full record, because the load above has already replaced its one-table
    // fields.
    def = OldRecord();
    // With a negative count neither the one-table fields nor the levels are read. The value zz
    // would be an error if it were, so the empty error text is itself part of the proof.
    ASSERT_EQ(LoadText("[General]\nNumberOfLevels=-1\nTSADataLocation=zz\n[Level0]\n", def), "");
    EXPECT_EQ(def.NumberOfLevels, -1);
    // Not even the default 0 is written; the old location stays.
    EXPECT_EQ(def.TSADataLocation, 301);
    EXPECT_EQ(def.Levels[0].LevelName, "old level");
    EXPECT_EQ(CurrentBlockCount(def, 0), 0);
    // There is no current level for a negative count, even though Levels still has two entries.
    // Callers have to be ready for a null pointer.
    EXPECT_EQ(CurrentLevelOf(def, 0), nullptr);
}

} // namespace
} // namespace quelmo
