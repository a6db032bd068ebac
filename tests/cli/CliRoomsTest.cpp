// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>
#include <QImage>

#include "cli/CliFixture.h"
#include "editor/QuelmoDocument.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

// The fixture ROM with room bytes at $100: two rooms of 3 x 2, column by
// column, four bytes apart, so that they overlap:
//   room 0 (from $100): [[1,3,5],[2,17,6]]   17 names no block of 16
//   room 1 (from $104): [[5,7,9],[6,8,10]]
// The game's colours at $180 and one attribute byte per block from $190.
std::string RoomRom() {
    std::string rom = MakeRom();
    // With two rows to a column, row r of column c is at start + 2 * c + r: room 0's 17 is at $100
    // + 2 + 1 = $103. The 5 and 6 at $104 and $105 belong to both rooms, as room 0's last column
    // and room 1's first.
    const char rooms[] = {1, 2, 3, 17, 5, 6, 7, 8, 9, 10};
    // Equal lengths on both sides keep the ROM's size and all later offsets.
    rom.replace(0x100, sizeof rooms, rooms, sizeof rooms);
    // * and % bind before +, so a colour is 1 + (17 * i mod 60): $01, $12, $23, $34, then 68 mod
    // 60 + 1 = $09. The sixteen values all differ and none is above $3C.
    for (int i = 0; i < 16; ++i)
        rom[std::size_t(0x180 + i)] = char(0x01 + 0x11 * i % 0x3C);
    // Palettes 0 to 3 in turn, so that neighbouring blocks differ in palette.
    for (int b = 0; b < 16; ++b)
        rom[std::size_t(0x190 + b)] = char(b % 4);
    return rom;
}

// A step of 4 is less than the 6 bytes of a room, which makes the rooms overlap. RoomCellOrder is
// needed because cells run row by row without it, as CellsOutsideTheFileAreNullInJson shows.
const std::string kRooms = std::string(kOneTable) +
                           "RoomLocation=100\nRoomWidth=3\nRoomHeight=2\nNumberOfRooms=2\n"
                           "RoomStep=4\nRoomCellOrder=Columns\n";

class CliRoomsTest : public ::testing::Test {
  protected:
    QString Rom() { return dir.Write("game.nes", RoomRom()); }
    // The arguments must begin with the command: the definition goes in at 1 and the ROM at 2,
    // giving command, DEF, ROM and then the rest. The ROM is written again on each call, so a
    // second Run in a test starts from the original bytes, and whatever the tool saved must be
    // read before that.
    CliResult Run(const std::string& definition, QStringList arguments) {
        arguments.insert(1, dir.Write("d.ini", definition));
        arguments.insert(2, Rom());
        return RunTool(arguments);
    }
    TempDir dir;
};

// The options drive the tool, while level, scale and columns tell the test what to expect of them,
// so a change on one side needs the same change on the other. The room serves both: the test makes
// --room or --rooms from it.
struct RenderCase {
    std::string name;
    std::string definition;
    QStringList options; // after DEF ROM; the picture is "out.png"
    int level;
    int scale;
    std::optional<std::int32_t> room; // nothing: the sheet of every room
    // Places in a row of the sheet: 4 unless --columns says otherwise, and 1 for a single room.
    int columns;
};

class RoomRenderTest : public CliRoomsTest, public ::testing::WithParamInterface<RenderCase> {};

// What the tool writes is what the window's document composes for the room
// view, pixel for pixel.
TEST_P(RoomRenderTest, IsTheWindowsCompositionPixelForPixel) {
    const RenderCase& c = GetParam();
    const QString out = dir.Path(QStringLiteral("out.png"));
    QStringList arguments{QStringLiteral("render")};
    arguments << c.options;
    // This asks whether a room is set, not whether it is nonzero, so room 0 is a choice like any
    // other.
    if (c.room)
        arguments << QStringLiteral("--room") << QString::number(*c.room) << out;
    else
        arguments << QStringLiteral("--rooms") << out;
    const CliResult result = Run(c.definition, arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    // Converted so that the comparison does not depend on the pixel format the PNG loads in.
    const QImage image = QImage(out).convertToFormat(QImage::Format_ARGB32);

    // The document opens the d.ini and game.nes that Run wrote, so Run has to come first.
    QuelmoDocument doc;
    doc.OpenDefinition(dir.Path(QStringLiteral("d.ini")));
    doc.OpenRom(dir.Path(QStringLiteral("game.nes")));
    for (int i = 0; i < c.level; ++i)
        doc.NextLevel();
    const std::int32_t count = c.room ? 1 : doc.RoomCount();
    // Rounds up, so that a part-filled last row counts: 5 rooms in 4 columns give (5 + 3) / 4 = 2
    // rows.
    const int rows = (count + c.columns - 1) / c.columns;
    // The rooms of a table share one shape, so room 0 gives the size of each place on the sheet.
    const Bitmap32 first = doc.ComposeRoomImage(0, false);
    const int w = first.Width() * c.scale, h = first.Height() * c.scale;
    ASSERT_EQ(image.size(), QSize(c.columns * w, rows * h));
    // Goes on past the last room to the end of its row: with 5 rooms in 4 columns, places 5 to 7
    // must hold pixels of value 0, fully transparent.
    for (std::int32_t place = 0; place < c.columns * rows; ++place) {
        const bool present = place < count;
        // A single room has place 0 whatever its number, so its own number is used; on a sheet the
        // place is the room number.
        const Bitmap32 room =
            present ? doc.ComposeRoomImage(c.room.value_or(place), false) : Bitmap32();
        // Place 5 of 4 columns is column 1, row 1. Dividing by the scale makes each source pixel
        // fill a square: at scale 3, x from 3 to 5 reads source column 1. The assertion ends the
        // test at the first difference instead of reporting each pixel.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(image.pixel(place % c.columns * w + x, place / c.columns * h + y),
                          present ? room.Pixel(x / c.scale, y / c.scale) : 0u)
                    << "place " << place << " pixel " << x << "," << y;
    }
}

const std::string kGameColours = kRooms + "BackgroundPaletteLocation=180\nAttributeLocation=190\n";
// Level 1 replaces the general location and count by $101 and 5 but takes over the 3 x 2 shape and
// the step of 4, so its rooms start at $101, $105 and so on up to $111. It loads 4 blocks, so a
// cell of 4 or more names none of them.
const std::string kLevels = "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=2\n"
                            "RoomLocation=100\nRoomWidth=3\nRoomHeight=2\nNumberOfRooms=2\n"
                            "RoomStep=4\n"
                            "[Level0]\nTSADataLocation=10\nNumberOfBlocksToLoad=16\n"
                            "PatternTableLocation=4010\n"
                            "[Level1]\nTSADataLocation=50\nNumberOfBlocksToLoad=4\n"
                            "PatternTableLocation=4010\nRoomLocation=101\nNumberOfRooms=5\n";

// Two rooms in the default four columns leave two empty places, the one-column case puts the same
// rooms in two rows, and level 1's five rooms run into a second row.
INSTANTIATE_TEST_SUITE_P(
    Rooms, RoomRenderTest,
    ::testing::Values(RenderCase{"OneRoom", kRooms, {}, 0, 1, 0, 1},
                      RenderCase{"SecondRoomScaled",
                                 kRooms,
                                 {QStringLiteral("--scale"), QStringLiteral("3")},
                                 0,
                                 3,
                                 1,
                                 1},
                      RenderCase{"SheetOfRooms", kRooms, {}, 0, 1, std::nullopt, 4},
                      RenderCase{"SheetInOneColumn",
                                 kRooms,
                                 {QStringLiteral("--columns"), QStringLiteral("1")},
                                 0,
                                 1,
                                 std::nullopt,
                                 1},
                      RenderCase{"GameColours", kGameColours, {}, 0, 1, std::nullopt, 4},
                      RenderCase{"LevelsOwnRooms",
                                 kLevels,
                                 {QStringLiteral("--level"), QStringLiteral("1")},
                                 1,
                                 1,
                                 std::nullopt,
                                 4}),
    CaseName());

struct ExportCase {
    std::string name;
    std::string format;
    std::string expected;
};

class RoomExportTest : public CliRoomsTest, public ::testing::WithParamInterface<ExportCase> {};

// On standard output as they are made, and into a file whole.
TEST_P(RoomExportTest, WritesTheHandComputedRooms) {
    const QStringList arguments{QStringLiteral("export"), QStringLiteral("--rooms"),
                                QStringLiteral("--format"),
                                QString::fromStdString(GetParam().format)};
    const CliResult result = Run(kRooms, arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, GetParam().expected);
    const QString file = dir.Path(QStringLiteral("rooms.out"));
    // The argument list is const, so the output option goes onto a copy.
    const CliResult written = Run(kRooms, QStringList(arguments) << QStringLiteral("-o") << file);
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(ReadFileBytes(file), GetParam().expected);
}

// Output is row by row although the ROM holds columns: the stored 1, 2, 3, 17, 5, 6 comes out as
// 1, 3, 5 and 2, 17, 6. Two rooms of 6 cells make 12 values out of 10 stored bytes, as the two
// shared ones appear twice. Positions 256 and 260 are $100 and $104.
INSTANTIATE_TEST_SUITE_P(
    Formats, RoomExportTest,
    ::testing::Values(
        ExportCase{"Json", "json",
                   "{\"level\":null,\"width\":3,\"height\":2,\"rooms\":[\n"
                   "{\"cells\":[[1,3,5],[2,17,6]],\"position\":256},\n"
                   "{\"cells\":[[5,7,9],[6,8,10]],\"position\":260}\n"
                   "]}\n"},
        ExportCase{"Asm", "asm",
                   "; Mini: 2 rooms, 2 rows of 3 cells each, row by row ($00 for a cell outside "
                   "the file)\n"
                   ".byte $01,$03,$05 ; room 0, row 0\n"
                   ".byte $02,$11,$06 ; room 0, row 1\n"
                   ".byte $05,$07,$09 ; room 1, row 0\n"
                   ".byte $06,$08,$0A ; room 1, row 1\n"},
        ExportCase{"C", "c",
                   "/* Mini: 2 rooms, 2 rows of 3 cells each, row by row (0x00 for a cell outside "
                   "the file) */\n"
                   "const unsigned char rooms[2][6] = {\n"
                   "    { /* room 0 */\n"
                   "        0x01, 0x03, 0x05,\n"
                   "        0x02, 0x11, 0x06,\n"
                   "    },\n"
                   "    { /* room 1 */\n"
                   "        0x05, 0x07, 0x09,\n"
                   "        0x06, 0x08, 0x0A,\n"
                   "    },\n"
                   "};\n"},
        ExportCase{"Bin", "bin",
                   std::string("\x01\x03\x05\x02\x11\x06\x05\x07\x09\x06\x08\x0A", 12)}),
    CaseName());

// The ROM's last byte is at $600F, so the fourth cell of a 2 x 2 room from $600D falls just past
// the end. With no NumberOfRooms one room is expected. The position 24589 is $600D.
TEST_F(CliRoomsTest, CellsOutsideTheFileAreNullInJson) {
    const std::string rom = RoomRom();
    const CliResult result =
        Run(std::string(kOneTable) + "RoomLocation=600D\nRoomWidth=2\nRoomHeight=2\n",
            {QStringLiteral("export"), QStringLiteral("--rooms"), QStringLiteral("--format"),
             QStringLiteral("json")});
    ASSERT_EQ(result.status, 0) << result.err;
    // Goes through uint8_t because a plain char may be signed, and bytes from $80 up would then
    // print as negative numbers.
    auto byte = [&](std::size_t i) { return std::to_string(std::uint8_t(rom[i])); };
    EXPECT_EQ(result.out, "{\"level\":null,\"width\":2,\"height\":2,\"rooms\":[\n"
                          "{\"cells\":[[" +
                              byte(0x600D) + "," + byte(0x600E) + "],[" + byte(0x600F) +
                              ",null]],\"position\":24589}\n]}\n");
}

TEST_F(CliRoomsTest, UsageListsEachBlocksUsesAndRooms) {
    const CliResult text = Run(kRooms, {QStringLiteral("usage")});
    ASSERT_EQ(text.status, 0) << text.err;
    // Blocks 5 and 6 count twice although each is stored once, since both rooms take in $104 and
    // $105. Room 0's 17 gets no line, as the table has 16 blocks.
    EXPECT_EQ(text.out, "$00: unused\n"
                        "$01: used 1 time in 1 room: 0\n"
                        "$02: used 1 time in 1 room: 0\n"
                        "$03: used 1 time in 1 room: 0\n"
                        "$04: unused\n"
                        "$05: used 2 times in 2 rooms: 0, 1\n"
                        "$06: used 2 times in 2 rooms: 0, 1\n"
                        "$07: used 1 time in 1 room: 1\n"
                        "$08: used 1 time in 1 room: 1\n"
                        "$09: used 1 time in 1 room: 1\n"
                        "$0A: used 1 time in 1 room: 1\n"
                        "$0B: unused\n$0C: unused\n$0D: unused\n$0E: unused\n$0F: unused\n");
    const CliResult json = Run(kRooms, {QStringLiteral("usage"), QStringLiteral("--json")});
    ASSERT_EQ(json.status, 0) << json.err;
    const std::string head = "{\"level\":null,\"blocks\":[\n"
                             "{\"block\":0,\"uses\":0,\"rooms\":[]},\n"
                             "{\"block\":1,\"uses\":1,\"rooms\":[0]},\n";
    const std::string tail = "{\"block\":15,\"uses\":0,\"rooms\":[]}\n]}\n";
    EXPECT_EQ(json.out.substr(0, head.size()), head);
    EXPECT_NE(json.out.find("{\"block\":5,\"uses\":2,\"rooms\":[0,1]},\n"), std::string::npos);
    // With a shorter output the subtraction below would wrap round and substr would throw instead
    // of showing a failed comparison.
    ASSERT_GE(json.out.size(), tail.size());
    EXPECT_EQ(json.out.substr(json.out.size() - tail.size()), tail);
}

// Two levels show the blocks at $10: level 1's room (blocks 9 and 10, from
// $108) counts for level 0's blocks too.
TEST_F(CliRoomsTest, UsageCountsTheLevelsThatShareTheTable) {
    const std::string levels =
        "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=2\n"
        "[Level0]\nTSADataLocation=10\nNumberOfBlocksToLoad=16\nPatternTableLocation=4010\n"
        "RoomLocation=100\nRoomWidth=3\nRoomHeight=2\nNumberOfRooms=2\nRoomStep=4\n"
        "RoomCellOrder=Columns\n"
        "[Level1]\nTSADataLocation=10\nNumberOfBlocksToLoad=16\nPatternTableLocation=4010\n"
        "RoomLocation=108\nRoomWidth=2\nRoomHeight=1\nNumberOfRooms=1\n";
    // The byte at $108 is the fifth of level 0's room 1, which starts at $104, and the first of
    // level 1's room 0, so block 9 has two uses in two levels. Block 5 occurs in level 0 alone,
    // yet its line still names the level because the table is shared.
    const CliResult text = Run(levels, {QStringLiteral("usage")});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("$05: used 2 times in 2 rooms of 1 level: level 0 rooms 0, 1\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("$09: used 2 times in 2 rooms of 2 levels: level 0 room 1; level 1 "
                            "room 0\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("$04: unused\n"), std::string::npos);
    const CliResult json = Run(levels, {QStringLiteral("usage"), QStringLiteral("--json"),
                                        QStringLiteral("--level"), QStringLiteral("1")});
    ASSERT_EQ(json.status, 0) << json.err;
    // "rooms" holds the numbers for the level asked for, 1, while "uses" and "levels" cover both
    // levels.
    EXPECT_NE(json.out.find("{\"block\":9,\"uses\":2,\"rooms\":[0],\"levels\":[{\"level\":0,"
                            "\"rooms\":[1]},{\"level\":1,\"rooms\":[0]}]},\n"),
              std::string::npos)
        << json.out;
}

TEST_F(CliRoomsTest, ApplyWritesTheChangedRoomCellsOnly) {
    // The table repeats the stored cells except for 12 in place of 17 and a null at $109, where
    // the ROM must keep its 10. Room 1 leaves out "position", so apply has to work without it.
    const QString table =
        dir.Write("t.json", "{\"level\":null,\"width\":3,\"height\":2,\"rooms\":[\n"
                            "{\"cells\":[[1,3,5],[2,12,6]],\"position\":256},\n"
                            "{\"cells\":[[5,7,9],[6,8,null]]}]}\n");
    const CliResult result = Run(kRooms, {QStringLiteral("apply"), table});
    ASSERT_EQ(result.status, 0) << result.err;
    std::string expected = RoomRom();
    expected[0x103] = char(12); // room 0, row 1, column 1
    EXPECT_EQ(ReadFileBytes(dir.Path(QStringLiteral("game.nes"))), expected);
}

// A table may hold blocks and rooms: "width" and "height" are then the
// blocks', and the rooms' shape is that of their cells, or "roomWidth" and
// "roomHeight" when given.
TEST_F(CliRoomsTest, ApplyWritesATableOfBlocksAndRooms) {
    std::string blocks;
    // Repeats the fixture's own blocks, whose cells count up from 0: block b holds 4 * b to 4 * b
    // + 3. Block 3's last cell would be 15 and is 99 here, so one block byte changes.
    for (int b = 0; b < 16; ++b)
        blocks += std::string(b ? "," : "") + "{\"cells\":[[" + std::to_string(4 * b) + "," +
                  std::to_string(4 * b + 1) + "],[" + std::to_string(4 * b + 2) + "," +
                  std::to_string(b == 3 ? 99 : 4 * b + 3) + "]]}";
    // The last column of room 0 and the first of room 1 are the same two ROM bytes, so both must
    // say 5 and 6 to agree.
    const std::string rooms = "\"rooms\":[{\"cells\":[[1,3,5],[2,12,6]]},"
                              "{\"cells\":[[5,7,9],[6,8,10]]}]";
    std::string expected = RoomRom();
    expected[0x10 + 15] = char(99); // block 3, row 1, column 1
    expected[0x103] = char(12);     // room 0, row 1, column 1
    // Without the two extra keys the rooms' 3 x 2 shape has to come from their cells, as "width"
    // is 2 for the blocks. Both passes must save the same bytes.
    for (const std::string shape : {"", ",\"roomWidth\":3,\"roomHeight\":2"}) {
        SCOPED_TRACE(shape);
        const QString table =
            dir.Write("t.json", "{\"level\":null,\"height\":2,\"width\":2" + shape +
                                    ",\"blocks\":[" + blocks + "]," + rooms + "}");
        const CliResult result = Run(kRooms, {QStringLiteral("apply"), table});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(ReadFileBytes(dir.Path(QStringLiteral("game.nes"))), expected);
    }
}

// CliNametableTest.cpp has a RefusalCase with other fields; the unnamed namespace keeps the two
// types apart.
struct RefusalCase {
    std::string name;
    std::string definition;
    QStringList arguments; // after DEF ROM
    std::string table;     // written as t.json and given after the arguments, if any
    std::string error;     // the first line of what is printed
};

class RoomRefusalTest : public CliRoomsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RoomRefusalTest, SaysWhyAndWritesNothing) {
    const RefusalCase& c = GetParam();
    QStringList arguments = c.arguments;
    // An empty table means that no file is written and no argument added, as for the render and
    // usage cases.
    if (!c.table.empty())
        arguments << dir.Write("t.json", c.table);
    const CliResult result = Run(c.definition, arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(FirstLine(result.err), c.error);
    // Run wrote this file just before calling the tool, so it still equals RoomRom() only if the
    // tool left its contents alone.
    EXPECT_EQ(ReadFileBytes(dir.Path(QStringLiteral("game.nes"))), RoomRom());
    EXPECT_FALSE(QFileInfo::exists(dir.Path(QStringLiteral("out.png"))));
}

// Some tables have more than one mismatch, and the expected message settles which is reported:
// StatedWidth has no rooms at all but is refused for its width, and WrongRoomCountBesideBlocks for
// its 0 rooms rather than its 0 blocks. Beside "blocks", "width" is the blocks', so
// StatedRoomHeight may say 2 there and is refused for "roomHeight". OtherRoomShape has the right
// number of rooms, so that its short row is what fails. A count of 0 rooms and a missing
// RoomLocation give different messages.
INSTANTIATE_TEST_SUITE_P(
    Rooms, RoomRefusalTest,
    ::testing::Values(
        RefusalCase{
            "NoRoomsToRender",
            kOneTable,
            {QStringLiteral("render"), QStringLiteral("--rooms"), QStringLiteral("out.png")},
            "",
            "The definition gives no rooms for this table: it has no RoomLocation."},
        RefusalCase{"NoRoomsToCount",
                    kOneTable,
                    {QStringLiteral("usage")},
                    "",
                    "The definition gives no rooms for this table: it has no RoomLocation."},
        RefusalCase{"NoSuchRoom",
                    kRooms,
                    {QStringLiteral("render"), QStringLiteral("--room"), QStringLiteral("2"),
                     QStringLiteral("out.png")},
                    "",
                    "quelmo-cli render: --room 2: the table's rooms are 0 to 1."},
        RefusalCase{"NoRoomsAtAll",
                    std::string(kOneTable) +
                        "RoomLocation=100\nRoomWidth=3\nRoomHeight=2\nNumberOfRooms=0\n",
                    {QStringLiteral("render"), QStringLiteral("--room"), QStringLiteral("0"),
                     QStringLiteral("out.png")},
                    "",
                    "quelmo-cli render: --room 0: the definition has no rooms."},
        RefusalCase{"RoomWithoutPicture",
                    kRooms,
                    {QStringLiteral("render"), QStringLiteral("--room"), QStringLiteral("0")},
                    "",
                    "quelmo-cli render: --room N needs the picture's file name after the ROM: "
                    "render DEF ROM --room N OUT.png."},
        RefusalCase{"OtherRoomCount",
                    kRooms,
                    {QStringLiteral("apply")},
                    "{\"rooms\":[{\"cells\":[[1,3,5],[2,12,6]]}]}",
                    "The table holds 1 rooms; the definition has 2."},
        RefusalCase{"OtherRoomShape",
                    kRooms,
                    {QStringLiteral("apply")},
                    "{\"rooms\":[{\"cells\":[[1,3],[2,12]]},{\"cells\":[[1,3],[2,12]]}]}",
                    "Room 0, row 0 does not have 3 cells, as the definition's rooms do."},
        RefusalCase{"StatedWidth",
                    kRooms,
                    {QStringLiteral("apply")},
                    "{\"width\":4,\"rooms\":[]}",
                    "The table's \"width\" is 4; the definition's rooms are 3 cells wide."},
        RefusalCase{"StatedRoomHeight",
                    kRooms,
                    {QStringLiteral("apply")},
                    "{\"width\":2,\"roomHeight\":3,\"blocks\":[],\"rooms\":[]}",
                    "The table's \"roomHeight\" is 3; the definition's rooms are 2 cells high."},
        RefusalCase{"WrongRoomCountBesideBlocks",
                    kRooms,
                    {QStringLiteral("apply")},
                    "{\"blocks\":[],\"rooms\":[]}",
                    "The table holds 0 rooms; the definition has 2."},
        RefusalCase{"NotAByte",
                    kRooms,
                    {QStringLiteral("apply")},
                    "{\"rooms\":[{\"cells\":[[1,3,5],[2,256,6]]},{\"cells\":[[1,3,5],[2,1,6]]}]}",
                    "Room 0, row 1, column 1 is 256; a cell holds a number from 0 to 255."},
        RefusalCase{"RoomsWithoutRoomLocation",
                    kOneTable,
                    {QStringLiteral("apply")},
                    "{\"rooms\":[]}",
                    "The definition gives no rooms for this table: it has no RoomLocation."}),
    CaseName());

} // namespace
} // namespace quelmo::testing
