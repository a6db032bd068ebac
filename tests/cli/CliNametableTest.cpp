// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>

#include "cli/CliFixture.h"
#include "definitions/FileFixtures.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Runs the command-line tool on nametable (.nam) and palette (.pal) files and compares what it
// prints and saves, byte by byte, with values worked out by hand. The ROMs that apply may write
// are copies in the fixture's temporary directory. Exported data is taken from a file or from
// standard output, in some tests edited in memory, and fed back through apply, after which the ROM
// is read again. An expected ROM starts as the original and gets just the bytes that should
// differ, so a stray write fails as well. Refusals must end with status 2, their own message and
// an unchanged ROM.
QUELMO_PRINT_CASES_BY_NAME()

const QString kExamples = QStringLiteral(QUELMO_EXAMPLES_DIR "/");

// The one table with game palettes: block b's attribute byte at $90 + b, the
// colours at $100, and two rooms of 16 x 15 at $200.
const std::string kPalettes = std::string(kOneTable) +
                              "BackgroundPaletteLocation=100\nAttributeLocation=90\n"
                              "RoomLocation=200\nRoomWidth=16\nRoomHeight=15\nNumberOfRooms=2\n";

// 0x45 has 1 in its low two bits, so block b's palette is b & 3 while the six bits above it vary
// too: block 3 gets $CF, palette 3, and block 5 gets $59, palette 1. The upper bits make it
// visible when a palette is written without keeping the rest of its byte.
std::string PalettesRom() {
    std::string rom = MakeRom();
    for (int b = 0; b < 16; ++b)
        rom[std::size_t(0x90 + b)] = char(b * 0x45); // palettes and other bits
    // Sixteen different values, $0F to $1E, so that a colour in the wrong place shows.
    for (int i = 0; i < 16; ++i)
        rom[std::size_t(0x100 + i)] = char(0x0F + i);
    // The other cells stay as MakeRom has them; the room test below relies on those of room 0
    // being 0.
    rom[0x201] = 5; // room 0, row 0, column 1
    return rom;
}

class CliNametableTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test and each parameter, so no case sees files that
    // another one wrote.
    TempDir dir;
};

struct RoundTripCase {
    const char* name;
    const char* definition; // a file of examples/, or null for kPalettes
    // A file of examples/, or null for the image that PalettesRom() makes.
    const char* rom;
    // Null leaves --level off all the commands of the case.
    const char* level;
    bool palettes;
};

class NametableRoundTripTest : public CliNametableTest,
                               public ::testing::WithParamInterface<RoundTripCase> {};

// Nothing is edited between export and apply, so each byte that apply writes must equal the one it
// replaces. With PalettesRom this includes the upper six bits of the attribute bytes, which a
// nametable has no place for and which apply therefore has to keep from the ROM.
TEST_P(NametableRoundTripTest, LeavesTheRomByteIdentical) {
    const RoundTripCase& c = GetParam();
    const QString definition = c.definition ? kExamples + QString::fromLatin1(c.definition)
                                            : dir.Write("d.ini", kPalettes);
    const std::string original =
        c.rom ? ReadFileBytes(kExamples + QString::fromLatin1(c.rom)) : PalettesRom();
    // The example ROM is copied first, because apply writes into the ROM it is given.
    const QString rom = dir.Write("game.nes", original);
    const QString nam = dir.Path(QStringLiteral("blocks.nam"));
    const QString pal = dir.Path(QStringLiteral("colours.pal"));
    QStringList level;
    // The same option goes to the exports and to the apply. Given to one side alone, it would put
    // one level's blocks into another level's table.
    if (c.level)
        level << QStringLiteral("--level") << QString::fromLatin1(c.level);
    const CliResult blocks =
        RunTool(QStringList{QStringLiteral("export"), definition, rom, QStringLiteral("--format"),
                            QStringLiteral("nam"), QStringLiteral("-o"), nam} +
                level);
    ASSERT_EQ(blocks.status, 0) << blocks.err;
    QStringList apply{QStringLiteral("apply"), definition, rom, QStringLiteral("--blocks"), nam};
    if (c.palettes) {
        const CliResult colours = RunTool(
            QStringList{QStringLiteral("export"), definition, rom, QStringLiteral("--format"),
                        QStringLiteral("pal"), QStringLiteral("-o"), pal} +
            level);
        ASSERT_EQ(colours.status, 0) << colours.err;
        // Four background palettes of four colours, one byte each.
        EXPECT_EQ(ReadFileBytes(pal).size(), 16u);
        apply << QStringLiteral("--palettes") << pal;
    }
    const CliResult applied = RunTool(apply + level);
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(ReadFileBytes(rom), original);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, NametableRoundTripTest,
    ::testing::Values(
        RoundTripCase{"AttributesBesideTheTable", nullptr, nullptr, nullptr, true},
        RoundTripCase{"AttributesBetweenTheCells", "rooms.ini", "rooms.nes", nullptr, true},
        RoundTripCase{"QuadrantsOfFourByFour", "quadrants.ini", "quadrants.nes", nullptr, true},
        RoundTripCase{"SecondLevelFromHandGivenPlaces", "levels.ini", "sample.nes", "1", false}),
    CaseName());

struct EditCase {
    const char* name;
    std::size_t size;       // of the nametable applied
    std::uint8_t attribute; // block 3's byte after the apply
};

class NametableEditTest : public CliNametableTest,
                          public ::testing::WithParamInterface<EditCase> {};

// Block 3 is at place 3: tiles 6-7 of rows 0-1, the top-right quarter of
// attribute byte 961. Its bottom-right cell is at $10 + 4 * 3 + 3.
TEST_P(NametableEditTest, ChangesExactlyTheEditedCellAndPalette) {
    const EditCase& c = GetParam();
    const QString definition = dir.Write("d.ini", kPalettes);
    const std::string original = PalettesRom();
    const QString rom = dir.Write("game.nes", original);
    const CliResult exported = RunTool({QStringLiteral("export"), definition, rom,
                                        QStringLiteral("--format"), QStringLiteral("nam")});
    ASSERT_EQ(exported.status, 0) << exported.err;
    std::string nametable = exported.out;
    ASSERT_EQ(nametable.size(), 1024u);
    // Index 39 is row 1, column 7: the bottom-right cell of block 3.
    nametable[32 + 7] = char(0xEE);
    // The top-right quarter has bits 2-3. Clearing them before setting 2 keeps the palettes of the
    // other three quarters as exported; block 3's own goes from 3 to 2.
    nametable[961] = char((nametable[961] & ~0x0C) | (2 << 2));
    // At 960 bytes the 64 attribute bytes are cut off, and with them the palette edit just made,
    // so that case must change the tile alone.
    nametable.resize(c.size);
    const CliResult applied =
        RunTool({QStringLiteral("apply"), definition, rom, QStringLiteral("--blocks"),
                 dir.Write("edited.nam", nametable)});
    ASSERT_EQ(applied.status, 0) << applied.err;
    std::string expected = original;
    expected[0x1F] = char(0xEE);
    // Only the low two bits may differ from the original byte, even though the nametable carries
    // nothing of the other six.
    expected[0x93] = char(c.attribute);
    EXPECT_EQ(ReadFileBytes(rom), expected);
}

// Multiplication binds before &, so the first value is ($CF & ~3) | 2 = $CE; without attributes
// the byte stays $CF.
INSTANTIATE_TEST_SUITE_P(Sizes, NametableEditTest,
                         ::testing::Values(EditCase{"WithAttributes", 1024, (3 * 0x45 & ~3) | 2},
                                           EditCase{"TilesAlone", 960, 3 * 0x45}),
                         CaseName());

TEST_F(CliNametableTest, APaletteFileOfTheWholePaletteMemoryGivesTheBackground) {
    const QString definition = dir.Write("d.ini", kPalettes);
    const QString rom = dir.Write("game.nes", PalettesRom());
    std::string pal;
    // The background half is $30 to $3F and the sprite half $40 to $4F. No value repeats, so
    // taking the wrong half would show.
    for (int i = 0; i < 32; ++i)
        pal += char(0x30 + i);
    const CliResult applied = RunTool({QStringLiteral("apply"), definition, rom,
                                       QStringLiteral("--palettes"), dir.Write("all.pal", pal)});
    ASSERT_EQ(applied.status, 0) << applied.err;
    std::string expected = PalettesRom();
    // Only 16 of the 32 bytes may reach the ROM; what lies from $110 on must stay as it was.
    expected.replace(0x100, 16, pal.substr(0, 16));
    EXPECT_EQ(ReadFileBytes(rom), expected);
}

// Room 0 as the screen shows it: cell (0, 1) holds block 5 (cells 20-23),
// its palette in the top-right quarter of the first attribute byte.
TEST_F(CliNametableTest, ARoomIsWrittenAsThePpuShowsIt) {
    const QString definition = dir.Write("d.ini", kPalettes);
    const QString rom = dir.Write("game.nes", PalettesRom());
    const CliResult result =
        RunTool({QStringLiteral("export"), definition, rom, QStringLiteral("--format"),
                 QStringLiteral("nam"), QStringLiteral("--room"), QStringLiteral("0")});
    ASSERT_EQ(result.status, 0) << result.err;
    // Every other cell holds block 0: cells 0-3, palette 0.
    std::string expected(1024, '\0');
    // 16 cells of 2 tiles make 32 columns and 15 cells make 30 rows, so the room fills the 960
    // tile bytes exactly. Inside block 0 the value is the cell's own number: row 1, column 0 gives
    // 2 * 1 + 0 = 2.
    for (std::size_t row = 0; row < 30; ++row)
        for (std::size_t column = 0; column < 32; ++column)
            expected[row * 32 + column] = char(2 * (row % 2) + column % 2);
    // Room column 1 covers tile columns 2 and 3; 34 and 35 are the same columns one row of 32
    // further on.
    expected[2] = 20;
    expected[3] = 21;
    expected[34] = 22;
    expected[35] = 23;
    // 5 * 0x45 is $159, whose low two bits are 1; moved to bits 2-3 they make 4. The other 63
    // attribute bytes stay 0, as block 0 has palette 0.
    expected[960] = char(((5 * 0x45) & 3) << 2);
    EXPECT_EQ(result.out, expected);
}

// Level 1's own blocks (at $50) and colours: what is written and read back
// is the level's, and applying an edited copy changes that level's bytes alone.
TEST_F(CliNametableTest, ALevelsBlocksAndPalettesAreItsOwn) {
    const QString definition = dir.Write(
        "d.ini", std::string(kTwoLevels) + "BackgroundPaletteLocation=120\nAttributeLocation=A0\n");
    std::string original = PalettesRom();
    // $20 to $2F share no value with the colours PalettesRom puts at $100, so reading the wrong
    // location cannot pass.
    for (int i = 0; i < 16; ++i)
        original[std::size_t(0x120 + i)] = char(0x20 + i);
    // The low two bits, 2, are the palette. The $F0 above them must not reach the exported file
    // and must survive the apply.
    original[0xA1] = char(0xF2);
    const QString rom = dir.Write("game.nes", original);
    const QStringList level{QStringLiteral("--level"), QStringLiteral("1")};
    const CliResult nam = RunTool(QStringList{QStringLiteral("export"), definition, rom,
                                              QStringLiteral("--format"), QStringLiteral("nam")} +
                                  level);
    const CliResult pal = RunTool(QStringList{QStringLiteral("export"), definition, rom,
                                              QStringLiteral("--format"), QStringLiteral("pal")} +
                                  level);
    ASSERT_EQ(nam.status, 0) << nam.err;
    ASSERT_EQ(pal.status, 0) << pal.err;
    EXPECT_EQ(std::uint8_t(nam.out.at(0)), 0xC0);
    // Block 1 covers tile columns 2-3, hence bits 2-3. Comparing the whole byte also requires
    // palette 0 in the other three quarters.
    EXPECT_EQ(std::uint8_t(nam.out.at(960)), 2 << 2); // block 1's palette, from $A1
    EXPECT_EQ(pal.out, original.substr(0x120, 16));

    std::string edited = nam.out;
    edited[0] = char(0xEE);
    std::string colours = pal.out;
    // Entry 5 is the second colour of the second palette, at $120 + 5.
    colours[5] = 0x30;
    const CliResult applied =
        RunTool(QStringList{QStringLiteral("apply"), definition, rom, QStringLiteral("--blocks"),
                            dir.Write("b.nam", edited), QStringLiteral("--palettes"),
                            dir.Write("c.pal", colours)} +
                level);
    ASSERT_EQ(applied.status, 0) << applied.err;
    std::string expected = original;
    expected[0x50] = char(0xEE);
    expected[0x125] = 0x30;
    EXPECT_EQ(ReadFileBytes(rom), expected);
}

// The five-byte blocks of the rooms example, cells then attribute byte, are
// the 320 bytes from $810 as the ROM holds them.
TEST_F(CliNametableTest, TheTableAsStoredIsTheRomsSpan) {
    // 320 bytes are 64 blocks of 5. Leaving out the attribute bytes between the cells would give
    // 256 bytes and fail.
    const CliResult result =
        RunTool({QStringLiteral("export"), kExamples + QStringLiteral("rooms.ini"),
                 kExamples + QStringLiteral("rooms.nes"), QStringLiteral("--format"),
                 QStringLiteral("bin"), QStringLiteral("--as-stored")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              ReadFileBytes(kExamples + QStringLiteral("rooms.nes")).substr(0x810, 320));
}

struct RefusalCase {
    const char* name;
    std::string definition;
    // The first element is the command itself, which goes before DEF and ROM; the others follow
    // them.
    QStringList arguments; // after DEF ROM; FILE is the file below
    std::string file;
    const char* error;
};

class ScreenFileRefusalTest : public CliNametableTest,
                              public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ScreenFileRefusalTest, SaysWhyAndLeavesTheRom) {
    const RefusalCase& c = GetParam();
    const QString definition = dir.Write("d.ini", c.definition);
    const QString rom = dir.Write("game.nes", PalettesRom());
    const QString file = dir.Write("file", c.file);
    QStringList arguments{c.arguments.value(0), definition, rom};
    // The path is known only once the temporary directory exists, so a case writes FILE and the
    // real path is put in here.
    for (qsizetype i = 1; i < c.arguments.size(); ++i)
        arguments << (c.arguments[i] == QLatin1String("FILE") ? file : c.arguments[i]);
    const CliResult result = RunTool(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(FirstLine(result.err), c.error);
    EXPECT_TRUE(result.out.empty());
    EXPECT_EQ(ReadFileBytes(rom), PalettesRom());
}

// Strings at namespace scope are built in the order they are defined in a file, so kPalettes must
// stay above this one. The added width is what the error reports as 3 x 2.
const std::string kThreeWide = kPalettes + "TSADataWidth=3\n";
const char* const kThreeWideError =
    "Blocks of 3 x 2 tiles do not fit a nametable: its palettes are given to 2 x 2 tiles, so a "
    "block must be an even number of tiles wide (up to 32) and high (up to 30), such as 2 x 2 "
    "or 4 x 4.";
// Shared by an export and an apply case, so both directions must give the same reason.
const char* const kNoPalettesError = "The definition gives no game palettes for this table: it "
                                     "has no BackgroundPaletteLocation.";

// The wrong sizes lie between accepted ones, 1000 between 960 and 1024 and 17 between 16 and 32,
// so a mere minimum or maximum check would not refuse them. Room 2 is the first number past the
// two rooms of kPalettes. Cases with an empty file still have it written, but no argument names
// it.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ScreenFileRefusalTest,
    ::testing::Values(
        RefusalCase{"ExportOfAShapeThatDoesNotFit",
                    kThreeWide,
                    {"export", "--format", "nam"},
                    "",
                    kThreeWideError},
        RefusalCase{"ApplyOfAShapeThatDoesNotFit",
                    kThreeWide,
                    {"apply", "--blocks", "FILE"},
                    std::string(1024, '\0'),
                    kThreeWideError},
        RefusalCase{"NametableOfAnotherSize",
                    kPalettes,
                    {"apply", "--blocks", "FILE"},
                    std::string(1000, '\0'),
                    "The nametable has 1000 bytes; a .nam file has 1,024 (or 960, without "
                    "attributes)."},
        RefusalCase{"PaletteFileOfAnotherSize",
                    kPalettes,
                    {"apply", "--palettes", "FILE"},
                    std::string(17, '\0'),
                    "The palette file has 17 bytes; a .pal file has 16 (or 32, with the "
                    "sprites' palettes)."},
        RefusalCase{"ExportOfPalettesWithoutGamePalettes",
                    kOneTable,
                    {"export", "--format", "pal"},
                    "",
                    kNoPalettesError},
        RefusalCase{"ApplyOfPalettesWithoutGamePalettes",
                    kOneTable,
                    {"apply", "--palettes", "FILE"},
                    std::string(16, '\0'),
                    kNoPalettesError},
        RefusalCase{"RoomTheTableLacks",
                    kPalettes,
                    {"export", "--format", "nam", "--room", "2"},
                    "",
                    "quelmo-cli export: --room 2: the table's rooms are 0 to 1."},
        RefusalCase{"RoomInAnotherFormat",
                    kPalettes,
                    {"export", "--format", "json", "--room", "0"},
                    "",
                    "quelmo-cli export: --room N is for --format nam; --rooms exports every "
                    "room."}),
    CaseName());

} // namespace
} // namespace quelmo::testing
