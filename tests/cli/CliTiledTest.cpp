// SPDX-License-Identifier: GPL-3.0-or-later
#include <fstream>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QFileInfo>
#include <QImage>

#include "cli/CliFixture.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Takes the rooms of a level out of a ROM as a TMX or CSV map and puts them back, comparing the
// ROM's bytes before and after. The definitions at the top describe the rooms that LevelRom()
// fills in, so locations and counts must stay in step with it. Run() adds a definition and the ROM
// to each command line and writes the ROM only when it is absent, so successive calls in one test
// work on the same file. Other tests cover the map's text, cells without a usable block and
// refused command lines.
QUELMO_PRINT_CASES_BY_NAME()

using ::testing::HasSubstr;

// A level laid out as side-scrolling games keep it: eight rooms of 16 x 15
// cells at $1000, then five more of another level at $2000, each cell a
// block of the 16 (the cells vary so that a misplaced cell shows).
std::string LevelRom() {
    std::string rom = MakeRom();
    // i / 240 is the room number. Without it all eight rooms would be alike, because 240 * 7 is a
    // multiple of 16; with it room 0 begins 0, 7, 14, 5 and room 1 begins 1, 8, 15, 6.
    for (int i = 0; i < 8 * 240; ++i)
        rom[std::size_t(0x1000 + i)] = char((i * 7 + i / 240) % 16);
    // Values stay within 0 to 3, the four blocks of level 1. The last cell is at $24AF, so
    // MakeRom() must return at least $24B0 bytes.
    for (int i = 0; i < 5 * 240; ++i)
        rom[std::size_t(0x2000 + i)] = char((i * 5 + 3) % 4);
    return rom;
}

const std::string kRoomKeys = "RoomWidth=16\nRoomHeight=15\n";

// Built from kRoomKeys while globals are initialised, so it must stay below it. RoomLocation is
// hexadecimal and counts from the start of the file, like the index 0x1000 in LevelRom().
const std::string kLevel = std::string(kOneTable) + kRoomKeys +
                           "RoomLocation=1000\n"
                           "NumberOfRooms=8\n";
// The same rooms stored column by column.
const std::string kColumnsLevel = kLevel + "RoomCellOrder=Columns\n";
// Two levels with rooms; level 1's five use its four blocks.
const std::string kLevels =
    std::string(kTwoLevels).insert(std::string(kTwoLevels).find("[Level0]"), kRoomKeys) +
    "RoomLocation=2000\nNumberOfRooms=5\n";
// Level 0's rooms are those of kLevel.
std::string LevelsDefinition() {
    std::string text = kLevels;
    // Puts the keys at the end of what precedes [Level1]. If that heading were absent, find()
    // would give npos and insert() would throw.
    text.insert(text.find("[Level1]"), "RoomLocation=1000\nNumberOfRooms=8\n");
    return text;
}

// Binary mode keeps line ends and ROM bytes as they are. A file that cannot be opened gives an
// empty string, not an exception.
std::string ReadFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CliTiledTest : public ::testing::Test {
  protected:
    // The command must come first in arguments: export, --rooms becomes export, d.ini, game.nes,
    // --rooms. The definition is written anew on each call.
    CliResult Run(const std::string& definition, QStringList arguments) {
        // apply changes the ROM in place, and a test may write its own beforehand; writing it
        // again here would undo either.
        if (!QFileInfo::exists(dir.Path(QStringLiteral("game.nes"))))
            dir.Write("game.nes", LevelRom());
        arguments.insert(1, dir.Write("d.ini", definition));
        arguments.insert(2, dir.Path(QStringLiteral("game.nes")));
        return RunTool(arguments);
    }
    std::string Rom() { return ReadFile(dir.Path(QStringLiteral("game.nes"))); }
    TempDir dir;
};

struct RoundTripCase {
    std::string name;
    std::string definition;
    QStringList options; // of both commands: --format is export's alone
    const char* extension;
};

class TiledRoundTripTest : public CliTiledTest,
                           public ::testing::WithParamInterface<RoundTripCase> {};

// Exporting and applying the map again changes no byte; changing two cells
// of the map changes exactly those two room bytes.
TEST_P(TiledRoundTripTest, ChangesNoByteAndThenExactlyTheCellsChanged) {
    const RoundTripCase& c = GetParam();
    const QString map = dir.Path(QStringLiteral("level.") + QLatin1String(c.extension));
    QStringList exportArguments{QStringLiteral("export"),   QStringLiteral("--rooms"),
                                QStringLiteral("--format"), QLatin1String(c.extension),
                                QStringLiteral("-o"),       map};
    const CliResult exported = Run(c.definition, exportArguments + c.options);
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string before = LevelRom();
    const QStringList applyArguments{QStringLiteral("apply"), QStringLiteral("--rooms"), map};
    const CliResult applied = Run(c.definition, applyArguments + c.options);
    ASSERT_EQ(applied.status, 0) << applied.err;
    // Compared inside EXPECT_TRUE, so a mismatch does not print two whole ROM images.
    EXPECT_TRUE(Rom() == before);

    // The first cell of the map and the last cell of its first line.
    std::string text = ReadFile(map);
    const bool tmx = std::string(c.extension) == "tmx";
    // In TMX the numbers start after the quote, bracket and line break that end the data tag,
    // hence + 3; a CSV file starts with them.
    const std::size_t first = tmx ? text.find("\">\n", text.find("<data")) + 3 : 0;
    // A TMX row ends in a comma before the line break and a CSV row does not; either way lineEnd
    // is the character just after the last number.
    const std::size_t lineEnd = text.find(tmx ? ",\n" : "\n", first);
    // Starting at lineEnd - 1 passes over TMX's closing comma. For a row 1,8,10, the search finds
    // the comma at offset 3 and gives 4, where 10 starts.
    const std::size_t last = text.rfind(',', lineEnd - 1) + 1;
    // The last cell is replaced before the first, so that a change of length does not shift an
    // offset still to be used. TMX ids are one above the block: 16 and 13 stand for blocks 15 and
    // 12.
    text.replace(last, lineEnd - last, tmx ? "16" : "15");
    text.replace(first, text.find(',', first) - first, tmx ? "13" : "12");
    dir.Write(tmx ? "level.tmx" : "level.csv", text);
    const CliResult changed = Run(c.definition, applyArguments + c.options);
    ASSERT_EQ(changed.status, 0) << changed.err;
    const std::string after = Rom();
    std::vector<std::size_t> differ;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i])
            differ.push_back(i);
    // Stops on a wrong count, because both entries are indexed next. Offsets are in rising order
    // and the map's first cell is stored first in either cell order, so 12 comes before 15.
    ASSERT_EQ(differ.size(), 2u);
    EXPECT_EQ(after[differ[0]], 12);
    EXPECT_EQ(after[differ[1]], 15);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TiledRoundTripTest,
    ::testing::Values(RoundTripCase{"TmxInARow", kLevel, {}, "tmx"},
                      RoundTripCase{"CsvInARow", kLevel, {}, "csv"},
                      RoundTripCase{"TmxInColumns", kLevel, {"--columns", "3"}, "tmx"},
                      RoundTripCase{"CsvInColumns", kLevel, {"--columns", "1"}, "csv"},
                      RoundTripCase{"TmxStoredInColumns", kColumnsLevel, {}, "tmx"},
                      RoundTripCase{"TmxOfLevel1", LevelsDefinition(), {"--level", "1"}, "tmx"},
                      RoundTripCase{"CsvOfLevel0", LevelsDefinition(), {"--level", "0"}, "csv"}),
    CaseName());

// The map is the level as Tiled lays it out: 8 rooms of 16 x 15 side by side
// make 128 x 15, tile id block + 1, its tileset the block sheet.
TEST_F(CliTiledTest, TheMapIsTheLevelSideBySide) {
    // The tileset's name follows from the map's: level1.tmx gives level1-blocks.png. Its 16 blocks
    // of 16 pixels make the width of 256.
    const QString map = dir.Path(QStringLiteral("level1.tmx"));
    const CliResult result = Run(kLevel, {"export", "--rooms", "--format", "tmx", "-o", map});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string text = ReadFile(map);
    EXPECT_THAT(text, HasSubstr("<map version=\"1.10\" orientation=\"orthogonal\" "
                                "renderorder=\"right-down\" width=\"128\" height=\"15\" "
                                "tilewidth=\"16\" tileheight=\"16\""));
    EXPECT_THAT(text,
                HasSubstr("<image source=\"level1-blocks.png\" width=\"256\" height=\"16\"/>"));
    // Row 0 runs through all eight rooms: room r's first row, then the next.
    const std::string rom = LevelRom();
    std::string row;
    // Each room adds 16 ids, read from room * 240 on: room 0 begins 1, 8, 15, 6 and room 1 begins
    // 2, 9, 16, 7.
    for (int room = 0; room < 8; ++room)
        for (int c = 0; c < 16; ++c)
            row += std::to_string(rom[std::size_t(0x1000 + room * 240 + c)] + 1) + ",";
    EXPECT_THAT(text, HasSubstr("<data encoding=\"csv\">\n" + row + "\n"));
    // The tileset is what render --blocks draws.
    const QString sheet = dir.Path(QStringLiteral("sheet.png"));
    ASSERT_EQ(Run(kLevel, {"render", "--blocks", sheet}).status, 0);
    EXPECT_EQ(QImage(dir.Path(QStringLiteral("level1-blocks.png"))), QImage(sheet));
}

TEST_F(CliTiledTest, CellsBeyondTheTableAreWrittenAndCounted) {
    std::string rom = LevelRom();
    // Written before Run(), which then keeps this ROM. The table's blocks are 0 to 15, so 16 is
    // the first beyond it, and 200 shows that the byte is read as unsigned.
    rom[0x1000] = char(200);
    rom[0x1001] = char(16);
    dir.Write("game.nes", rom);
    const CliResult result = Run(kLevel, {"export", "--rooms", "--format", "csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FirstLine(result.out).substr(0, 7), "200,16,");
    EXPECT_EQ(result.err, "quelmo-cli: 2 cells name a block beyond the table's 16; the map "
                          "holds them as they are.\n");
}

TEST_F(CliTiledTest, AnEmptyCellIsRefusedThenKeptWithKeepEmpty) {
    const QString map = dir.Path(QStringLiteral("level.csv"));
    ASSERT_EQ(Run(kLevel, {"export", "--rooms", "--format", "csv", "-o", map}).status, 0);
    std::string text = ReadFile(map);
    const std::size_t cell = text.find('\n') + 1; // map row 1, column 0
    text.replace(cell, text.find(',', cell) - cell, "-1");
    dir.Write("level.csv", text);
    const std::string before = LevelRom();
    const CliResult refused = Run(kLevel, {"apply", "--rooms", map});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "Map row 1, column 0 (room 0, row 1, column 0) is empty; a room cell "
                           "needs a block. With --keep-empty, empty cells are left as they "
                           "are.\n");
    EXPECT_TRUE(Rom() == before);
    // Applies the same map that was just refused. Its other cells match the ROM, so leaving the
    // empty one alone changes no byte.
    const CliResult kept = Run(kLevel, {"apply", "--rooms", map, "--keep-empty"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_TRUE(Rom() == before);
}

struct UsageCase {
    const char* name;
    // Leaves out the definition and the ROM, which Run() inserts; that is why NoTable, with apply
    // alone, is told of 2 file names.
    QStringList arguments;
    std::string expected; // the first line of standard error
};

class TiledUsageTest : public CliTiledTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(TiledUsageTest, IsRefusedAndWritesNothing) {
    const std::string before = LevelRom();
    // No test file is made for the level.json, level.tmx and t.json of the apply rows, yet the
    // messages expected concern the options, so those must be judged first.
    const CliResult result = Run(kLevel, GetParam().arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(FirstLine(result.err), GetParam().expected);
    EXPECT_TRUE(Rom() == before);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TiledUsageTest,
    ::testing::Values(
        UsageCase{"TmxWithoutOutput",
                  {"export", "--rooms", "--format", "tmx"},
                  "quelmo-cli export: --format tmx needs -o OUT.tmx: the map's tileset is "
                  "written beside it."},
        UsageCase{"TmxWithoutRooms",
                  {"export", "--format", "csv"},
                  "quelmo-cli export: --format csv writes the rooms: add --rooms."},
        // Map formats are named in any letter case, as the others are.
        UsageCase{"UpperCaseMapFormat",
                  {"export", "--format", "TMX"},
                  "quelmo-cli export: --format TMX writes the rooms: add --rooms."},
        UsageCase{"ColumnsOfJson",
                  {"export", "--rooms", "--format", "json", "--columns", "2"},
                  "quelmo-cli export: --columns is for --format tmx and csv."},
        UsageCase{"NoColumns",
                  {"export", "--rooms", "--format", "csv", "--columns", "0"},
                  "quelmo-cli export: --columns must be 1 or more, not 0."},
        UsageCase{"MapOfOtherName",
                  {"apply", "--rooms", "level.json"},
                  "quelmo-cli apply: --rooms needs a .tmx or .csv file, not 'level.json'."},
        UsageCase{"MapAndTable",
                  {"apply", "t.json", "--rooms", "level.tmx"},
                  "quelmo-cli apply: --rooms takes the place of TABLE.json: apply DEF ROM "
                  "--rooms FILE.tmx."},
        UsageCase{"KeepEmptyOfTable",
                  {"apply", "t.json", "--keep-empty"},
                  "quelmo-cli apply: --keep-empty is for --rooms FILE.tmx or FILE.csv."},
        UsageCase{"NoTable",
                  {"apply"},
                  "quelmo-cli apply: expected DEF ROM TABLE.json, got 2 "
                  "file names."}),
    CaseName());

} // namespace
} // namespace quelmo::testing
