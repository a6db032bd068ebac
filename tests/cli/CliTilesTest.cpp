// SPDX-License-Identifier: GPL-3.0-or-later
// export --tiles and apply --tiles: the pattern table's tiles as CHR bytes
// and PNG pictures, and back into the ROM.
#include <string>

#include <QBuffer>
#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/CliFixture.h"
#include "rom/TileBytes.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Runs the command-line tool on a ROM written to a temporary folder and checks that tiles survive
// the trip out to a CHR or PNG file and back. The fixture supplies the definition and the ROM and
// builds the export and apply command lines; the tests then compare exit status, standard error
// and the whole ROM with bytes kept in memory. Parameterized suites cover unchanged round trips,
// refused edits and refused options, while the single tests trace chosen bytes and pixels to their
// file offsets. A refused command must exit with status 2, and a refused edit must leave the ROM
// as it was.
QUELMO_PRINT_CASES_BY_NAME()

using ::testing::HasSubstr;

// Slots 0-1 and 2-3 read the same two tiles at $4010.
const char* const kTwice = "[General]\nTSADataHeight=2\nTSADataWidth=2\nTSADataLocation=10\n"
                           "NumberOfBlocksToLoad=16\nNumberOfPatternTableLocations=2\n"
                           "PatternTableLocation1=4010\nPatternTableNumberOfTiles1=2\n"
                           "PatternTableLocation2=4010\nPatternTableNumberOfTiles2=2\n";

// Three tiles from $5FF0: the third starts at $6010, the end of the file.
const char* const kPastTheEnd = "[General]\nTSADataHeight=2\nTSADataWidth=2\nTSADataLocation=10\n"
                                "NumberOfBlocksToLoad=16\nNumberOfPatternTableLocations=1\n"
                                "PatternTableLocation1=5FF0\nPatternTableNumberOfTiles1=3\n";

// The member order matters: rom is initialized from dir and original, so both must be declared
// before it. The ROM on disk is what the tool changes, while original stays in memory as the
// reference to compare with.
class CliTilesTest : public ::testing::Test {
  protected:
    TempDir dir;
    const std::string original = MakeRom();
    QString rom = dir.Write("game.nes", original);

    // Uses the one name d.ini, so a second call in the same test replaces the definition that an
    // earlier call wrote.
    QString Definition(const char* text) { return dir.Write("d.ini", text); }

    // Options in more go after the fixed arguments, so a test gives only what differs, such as the
    // format or the level.
    CliResult Export(const QString& definition, const QString& out, QStringList more = {}) {
        return RunTool(QStringList{QStringLiteral("export"), definition, rom,
                                   QStringLiteral("--tiles"), QStringLiteral("-o"), out} +
                       more);
    }
    CliResult Apply(const QString& definition, const QString& file, QStringList more = {}) {
        return RunTool(
            QStringList{QStringLiteral("apply"), definition, rom, QStringLiteral("--tiles"), file} +
            more);
    }
};

// One export followed by one apply. Options that decide which tiles or colours are meant belong in
// options, because both commands must agree on them; --indexed shapes only the written picture and
// so goes in exportOnly.
struct RoundTripCase {
    const char* name;
    const char* definition;
    const char* file;
    QStringList options; // for export and apply alike
    QStringList exportOnly;
};

class TilesRoundTripTest : public CliTilesTest,
                           public ::testing::WithParamInterface<RoundTripCase> {};

// Nothing is edited between the two commands, so any byte that differs afterwards was damaged by
// the conversion itself. The comparison covers the whole ROM, which also catches a write outside
// the tiles.
TEST_P(TilesRoundTripTest, ChangesNoByte) {
    const RoundTripCase& c = GetParam();
    const QString definition = Definition(c.definition);
    const QString file = dir.Path(QString::fromLatin1(c.file));
    // Export is told the format explicitly, while apply gets only the file name, so the name's
    // ending has to match the format chosen here.
    const QString format =
        file.endsWith(QStringLiteral(".png")) ? QStringLiteral("png") : QStringLiteral("chr");
    const CliResult exported =
        Export(definition, file,
               QStringList{QStringLiteral("--format"), format} + c.options + c.exportOnly);
    ASSERT_EQ(exported.status, 0) << exported.err;
    const CliResult applied = Apply(definition, file, c.options);
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(ReadFileBytes(rom), original);
}

// The last two cases are the awkward layouts: kTwice has two slots for the same ROM bytes, which
// must not count as a conflict while they agree, and kPastTheEnd has a tile with no bytes in the
// file, which must not make an unchanged apply fail.
INSTANTIATE_TEST_SUITE_P(
    Forms, TilesRoundTripTest,
    ::testing::Values(RoundTripCase{"Chr", kOneTable, "t.chr", {}, {}},
                      RoundTripCase{"Png", kOneTable, "t.png", {}, {}},
                      RoundTripCase{"IndexedPng", kOneTable, "t.png", {}, {"--indexed"}},
                      RoundTripCase{"LevelChr", kTwoLevels, "t.chr", {"--level", "1"}, {}},
                      RoundTripCase{"LevelPng", kTwoLevels, "t.png", {"--level", "1"}, {}},
                      RoundTripCase{"TilePlacedTwice", kTwice, "t.png", {}, {}},
                      RoundTripCase{"TileOutsideTheFile", kPastTheEnd, "t.chr", {}, {}}),
    CaseName());

TEST_F(CliTilesTest, ChrIsTheTilesBytesInTheRom) {
    const QString chr = dir.Path(QStringLiteral("t.chr"));
    ASSERT_EQ(Export(Definition(kOneTable), chr, {"--format", "chr"}).status, 0);
    // 4096 bytes are 256 tiles of 16 bytes, taken from the ROM without any conversion.
    EXPECT_EQ(ReadFileBytes(chr), original.substr(0x4010, 4096));
    // Level 1 reads its first 128 tiles at $5010 and the others at $4010.
    ASSERT_EQ(Export(Definition(kTwoLevels), chr, {"--format", "chr", "--level", "1"}).status, 0);
    // 128 tiles of 16 bytes make 2048, so the file holds the tiles in table order and not in ROM
    // order: the half from $5010 comes before the half from $4010.
    EXPECT_EQ(ReadFileBytes(chr), original.substr(0x5010, 2048) + original.substr(0x4010, 2048));
}

// Builds the CHR data by hand instead of exporting it, so a mistake made alike by export and apply
// could not hide here. One byte is changed in each half, to show that both halves go back to their
// own location.
TEST_F(CliTilesTest, ApplyWritesTheLevelsTiles) {
    const QString definition = Definition(kTwoLevels);
    std::string chr = original.substr(0x5010, 2048) + original.substr(0x4010, 2048);
    chr[0] = char(~chr[0]);         // tile 0 of level 1, at $5010
    // Tile 128 starts at byte 128 * 16 = 2048 of the CHR data, which is $4010 in the ROM, so the
    // byte after it lands at $4011.
    chr[128 * 16 + 1] = char(0x5A); // tile 128, at $4011
    const QString file = dir.Write("t.chr", chr);
    const CliResult applied = Apply(definition, file, {"--level", "1"});
    ASSERT_EQ(applied.status, 0) << applied.err;
    // Starting from the full original means that the two changed bytes must be the only
    // differences in the ROM.
    std::string expected = original;
    expected[0x5010] = chr[0];
    expected[0x4011] = char(0x5A);
    EXPECT_EQ(ReadFileBytes(rom), expected);
}

// Encodes the picture in memory. The buffer has to be open for writing before save is called, and
// the check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
QByteArray PngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

// Exports the same table twice: the indexed picture serves only to look up which colour stands for
// which pixel value, and the ordinary picture is the one drawn on and applied.
TEST_F(CliTilesTest, APixelDrawnInThePictureIsWrittenToItsTile) {
    const QString definition = Definition(kOneTable);
    const QString indexed = dir.Path(QStringLiteral("i.png"));
    const QString picture = dir.Path(QStringLiteral("t.png"));
    ASSERT_EQ(Export(definition, indexed, {"--format", "png", "--indexed"}).status, 0);
    ASSERT_EQ(Export(definition, picture, {"--format", "png"}).status, 0);
    const QImage index = QImage(indexed);
    ASSERT_EQ(index.format(), QImage::Format_Indexed8);
    // Converted to RGB32 so that setPixel takes a colour; in an indexed image it would take a
    // colour table index.
    QImage image = QImage(picture).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(128, 128));

    // Pixel (3, 2) of tile $15, at row 1 and column 5 of the picture.
    const int x = 5 * 8 + 3, y = 1 * 8 + 2;
    // A row of the picture holds 128 / 8 = 16 tiles, so tile $15 = 21 = 1 * 16 + 5 sits at row 1,
    // column 5. Its bytes start at $4010 + $150 = $4160, and the pixel is (43, 10) in the picture.
    const std::size_t at = 0x4010 + 0x15 * 16;
    TileBytes tile;
    std::copy_n(original.data() + at, 16, reinterpret_cast<char*>(tile.data()));
    // Adding 1 and keeping two bits always gives another value from 0 to 3, with 3 going to 0, so
    // the drawn pixel really changes whatever the ROM holds.
    const int value = (TilePixel(tile, 3, 2) + 1) & 3;
    SetTilePixel(tile, 3, 2, value);
    image.setPixel(x, y, index.colorTable()[value]);
    const QString drawn = dir.Write("drawn.png", PngOf(image).toStdString());
    const CliResult applied = Apply(definition, drawn);
    ASSERT_EQ(applied.status, 0) << applied.err;

    std::string expected = original;
    std::copy(tile.begin(), tile.end(), expected.begin() + std::ptrdiff_t(at));
    // Guards the test itself: if the edit changed nothing, the next check would pass even when
    // apply wrote nothing.
    EXPECT_NE(expected, original);
    EXPECT_EQ(ReadFileBytes(rom), expected);
}

// An edit that apply must refuse. The function pointer takes either a named function or a lambda,
// as long as the lambda captures nothing.
struct RefusalCase {
    const char* name;
    const char* definition;
    const char* format;
    // Changes the exported file's bytes.
    void (*edit)(std::string& bytes);
    const char* error; // a part of the first line of standard error
};

class TilesRefusalTest : public CliTilesTest, public ::testing::WithParamInterface<RefusalCase> {};

// Exports a valid file first and then spoils it, so the edit is the only reason for the refusal.
// The ROM is compared in full, since a refusal after a partial write would still exit with status
// 2.
TEST_P(TilesRefusalTest, SaysWhyAndLeavesTheRom) {
    const RefusalCase& c = GetParam();
    const QString definition = Definition(c.definition);
    const QString file = dir.Path(QStringLiteral("t.") + QString::fromLatin1(c.format));
    ASSERT_EQ(Export(definition, file, {"--format", c.format}).status, 0);
    std::string bytes = ReadFileBytes(file);
    c.edit(bytes);
    WriteFileBytes(file, bytes);
    const CliResult result = Apply(definition, file);
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(FirstLine(result.err), HasSubstr(c.error));
    EXPECT_EQ(ReadFileBytes(rom), original);
}

// Two pixels of a colour of no palette entry; (9, 3) comes first row by row.
void PaintStrayPixels(std::string& bytes) {
    QImage image = QImage::fromData(QByteArray::fromStdString(bytes), "PNG")
                       .convertToFormat(QImage::Format_RGB32);
    // Painted before the pixel at (9, 3) although it lies lower in the picture, so the error has
    // to follow the picture's order and not the order of painting.
    image.setPixel(2, 5, qRgb(4, 5, 6));
    image.setPixel(9, 3, qRgb(1, 2, 3));
    bytes = PngOf(image).toStdString();
}

// With kTwice, slots $00 and $02 share $4010, so changing byte 32 alone gives one tile two
// contents. With kPastTheEnd, byte 37 belongs to tile $02, which has no place in the ROM. Sixteen
// more bytes on kTwice's 64 make a fifth tile, and its final x keeps it from being blank.
INSTANTIATE_TEST_SUITE_P(
    Refusals, TilesRefusalTest,
    ::testing::Values(
        RefusalCase{"PixelOfNoColour", kOneTable, "png", PaintStrayPixels,
                    "Pixel (9, 3) is #010203, none of the palette's four colours"},
        RefusalCase{"PictureOfAnotherWidth", kOneTable, "png",
                    [](std::string& bytes) {
                        const QImage image =
                            QImage::fromData(QByteArray::fromStdString(bytes), "PNG");
                        // Keeps the left 8 of the 16 tile columns at full height, so only the
                        // width is wrong.
                        bytes = PngOf(image.copy(0, 0, 64, 128)).toStdString();
                    },
                    "is 64 pixels wide; the pattern table's picture is 128."},
        RefusalCase{"SharedTileGivenTwoFaces", kTwice, "chr",
                    [](std::string& bytes) { bytes[2 * 16] = char(~bytes[2 * 16]); },
                    "Tiles $00 and $02 are the same bytes of the ROM, but"},
        RefusalCase{"ChangeOutsideTheFile", kPastTheEnd, "chr",
                    [](std::string& bytes) { bytes[2 * 16 + 5] = 1; },
                    "Tile $02 lies outside the ROM file (at $6010)"},
        RefusalCase{"TilesBeyondTheTable", kTwice, "chr",
                    [](std::string& bytes) { bytes += std::string(15, '\0') + "x"; },
                    "holds 5 tiles; the pattern table has 4, and tile $04 is not blank."},
        RefusalCase{"CutTile", kOneTable, "chr", [](std::string& bytes) { bytes.pop_back(); },
                    "The CHR data is 4095 bytes, not a multiple of 16"}),
    CaseName());

// The counterpart of the refused case with two faces: slots 0 and 2 get the same new byte, so they
// agree and the edit is accepted. The second export must then show the change in both slots.
TEST_F(CliTilesTest, ATilePlacedTwiceChangesInBothSlots) {
    const QString definition = Definition(kTwice);
    const QString chr = dir.Path(QStringLiteral("t.chr"));
    ASSERT_EQ(Export(definition, chr, {"--format", "chr"}).status, 0);
    std::string bytes = ReadFileBytes(chr);
    bytes[0] = bytes[2 * 16] = char(0x3C);
    WriteFileBytes(chr, bytes);
    ASSERT_EQ(Apply(definition, chr).status, 0);
    EXPECT_EQ(ReadFileBytes(rom)[0x4010], char(0x3C));
    ASSERT_EQ(Export(definition, chr, {"--format", "chr"}).status, 0);
    EXPECT_EQ(ReadFileBytes(chr), bytes);
}

// Tiles outside the file are no error for export: it succeeds, says so on standard error and
// writes zeros in their place. Here 32 bytes from $5FF0 reach the end at $6010, and 16 zero bytes
// stand for the third tile.
TEST_F(CliTilesTest, ExportTellsOfTilesOutsideTheFile) {
    const QString chr = dir.Path(QStringLiteral("t.chr"));
    const CliResult result = Export(Definition(kPastTheEnd), chr, {"--format", "chr"});
    ASSERT_EQ(result.status, 0);
    EXPECT_THAT(result.err, HasSubstr("1 tile lies outside the ROM file"));
    EXPECT_EQ(ReadFileBytes(chr), original.substr(0x5FF0, 32) + std::string(16, '\0'));
}

// A picture holds colours and not palette numbers, so apply can turn them back into pixel values
// only when it is told the same palette as export.
TEST_F(CliTilesTest, APictureIsReadInTheGamePaletteItWasWrittenIn) {
    // Game palettes at $100 whose four palettes' colours all differ.
    std::string game = original;
    for (int i = 0; i < 16; ++i)
        game[std::size_t(0x100 + i)] = char(0x01 + i);
    // The ROM must be rewritten before the export, which reads the palettes from it. From here on
    // game, not original, is what the ROM has to equal.
    WriteFileBytes(rom, game);
    const QString definition =
        dir.Write("d.ini", std::string(kOneTable) + "BackgroundPaletteLocation=100\n");
    const QString picture = dir.Path(QStringLiteral("t.png"));
    const CliResult exported =
        Export(definition, picture, {"--format", "png", "--palette-number", "2"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    // Without --palette-number the colours of palette 2 are not found, because no colour is shared
    // between the palettes.
    const CliResult elsewhere = Apply(definition, picture);
    EXPECT_EQ(elsewhere.status, 2);
    EXPECT_THAT(elsewhere.err, HasSubstr("none of the palette's four colours"));
    const CliResult applied = Apply(definition, picture, {"--palette-number", "2"});
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(ReadFileBytes(rom), game);
}

// When two pixel values have one colour, the picture alone cannot tell them apart. Export still
// succeeds but notes it on standard error; the indexed form stores the values themselves, so the
// same export with --indexed stays silent.
TEST_F(CliTilesTest, APictureOfTwoValuesOfOneColourIsNoted) {
    // MakeRom's game palettes at $100 are all colour $00.
    const QString definition =
        dir.Write("d.ini", std::string(kOneTable) + "BackgroundPaletteLocation=100\n");
    const QString picture = dir.Path(QStringLiteral("t.png"));
    const CliResult exported = Export(definition, picture, {"--format", "png"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_THAT(exported.err, HasSubstr("values 0 and 1 of the tiles have the same colour"));
    EXPECT_EQ(Export(definition, picture, {"--format", "png", "--indexed"}).err, "");
}

// The first argument is the command, and the test puts the definition and the ROM right after it.
struct UsageCase {
    const char* name;
    QStringList arguments; // after DEF ROM
    const char* error;
};

class TilesUsageTest : public CliTilesTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(TilesUsageTest, IsRefused) {
    // For example, {"apply", "--tiles", "t.bin"} runs as apply, definition, ROM, --tiles, t.bin.
    const CliResult result =
        RunTool(QStringList{GetParam().arguments[0], Definition(kOneTable), rom} +
                GetParam().arguments.mid(1));
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(FirstLine(result.err), HasSubstr(GetParam().error));
}

// Palette number 4 is the first value past the range. The file t.bin is never created, so its case
// expects the complaint about the kind of file and not one about a missing file.
INSTANTIATE_TEST_SUITE_P(
    Options, TilesUsageTest,
    ::testing::Values(UsageCase{"ChrWithoutTiles", {"export", "--format", "chr"}, "add --tiles"},
                      UsageCase{"TilesInJson",
                                {"export", "--tiles", "--format", "json"},
                                "--tiles is for --format chr|png."},
                      UsageCase{"IndexedChr",
                                {"export", "--tiles", "--format", "chr", "--indexed"},
                                "are for --tiles --format png."},
                      UsageCase{"PaletteNumberOutOfRange",
                                {"export", "--tiles", "--format", "png", "--palette-number", "4"},
                                "--palette-number must be 0, 1, 2 or 3, not 4."},
                      UsageCase{"ApplyOfAnotherKind",
                                {"apply", "--tiles", "t.bin"},
                                "--tiles needs a .chr or .png file"}),
    CaseName());

} // namespace
} // namespace quelmo::testing
