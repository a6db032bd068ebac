// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <unistd.h>

#include "cli/CliFixture.h"
#include "definitions/Error.h"
#include "definitions/FileFixtures.h"
#include "definitions/Notation.h"
#include "editor/QuelmoDocument.h"
#include "export/TableImport.h"
#include "render/BlockImage.h"
#include "render/PatternTableImage.h"
#include "rom/Crc32.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Runs the command-line tool in process, through RunTool, on small definitions and ROMs written to
// a temporary directory, and checks its exit status, its two output streams and the bytes left on
// disk. Drawings and load errors are compared with a QuelmoDocument opened on the same files,
// which ties the tool to what the window shows. Exported tables are compared with hand-computed
// text or applied back to the ROM they came from. The commands of one test share its files, so a
// test that follows a write reads the file again by its path. Status 2 goes with a refusal, status
// 1 with a check that found an error, and status 0 with success, warnings included.
QUELMO_PRINT_CASES_BY_NAME()

class CliFilesTest : public ::testing::Test {
  protected:
    // Each call writes a fresh image under the same name, so a test that changes the ROM keeps the
    // returned path and does not call this again before it reads the result.
    QString Rom() { return dir.Write("game.nes", MakeRom()); }

    // A failed load is only an EXPECT, since gtest's ASSERT macros need a function returning void.
    // The caller then gets a null image, and its own ASSERT on the size stops the test before any
    // pixel is read.
    static QImage ReadPng(const QString& path) {
        QImage image;
        EXPECT_TRUE(image.load(path, "PNG")) << path.toStdString();
        return image;
    }

    // gtest builds a new fixture object for each test, so no test sees the files of another.
    TempDir dir;
};

// What the window shows: the document opened on the same files, moved to the
// level and recoloured through its own operations.
struct WindowView {
    QuelmoDocument doc;
    // The order matters: the files are opened first, then the level is reached step by step, and
    // the palette is set last, on the level that will be compared. Boxes count from 1 while the
    // array counts from 0, hence box - 1.
    WindowView(const QString& definition, const QString& rom, int level,
               std::optional<std::array<std::uint8_t, 4>> palette) {
        doc.OpenDefinition(definition);
        doc.OpenRom(rom);
        for (int i = 0; i < level; ++i)
            doc.NextLevel();
        if (palette)
            for (int box = 1; box <= 4; ++box)
                doc.SetPaletteByte(box, (*palette)[std::size_t(box - 1)]);
    }
};

struct RenderCase {
    const char* name;
    const char* definition;
    int level;
    // With nullopt neither --palette nor SetPaletteByte is used, so both sides take their colours
    // from the definition alone.
    std::optional<std::array<std::uint8_t, 4>> palette;
    int scale;
    int columns;
};

class RenderMatchesTheWindowTest : public CliFilesTest,
                                   public ::testing::WithParamInterface<RenderCase> {};

// One run of render writes both pictures. Each is then compared with what the window's own
// composing functions give at scale 1, so enlarging is checked as plain repetition of pixels: at
// scale 3, output pixels 0 to 2 all show source pixel 0.
TEST_P(RenderMatchesTheWindowTest, PixelForPixel) {
    const RenderCase& c = GetParam();
    const QString definition = dir.Write("d.ini", c.definition);
    const QString rom = Rom();
    QStringList arguments{QStringLiteral("render"),
                          definition,
                          rom,
                          QStringLiteral("--pattern-table"),
                          dir.Path(QStringLiteral("p.png")),
                          QStringLiteral("--blocks"),
                          dir.Path(QStringLiteral("b.png")),
                          QStringLiteral("--scale"),
                          QString::number(c.scale),
                          QStringLiteral("--columns"),
                          QString::number(c.columns)};
    // Level 0 is asked for by leaving the option out, which also checks that the tool starts on
    // the level the document opens on.
    if (c.level > 0)
        arguments << QStringLiteral("--level") << QString::number(c.level);
    // The bytes go out as two hex digits each, padded with a zero: 0x0F, 0x2A, 0x03, 0x30 become
    // 0f,2a,03,30.
    if (c.palette)
        arguments << QStringLiteral("--palette")
                  << QStringLiteral("%1,%2,%3,%4")
                         .arg((*c.palette)[0], 2, 16, QLatin1Char('0'))
                         .arg((*c.palette)[1], 2, 16, QLatin1Char('0'))
                         .arg((*c.palette)[2], 2, 16, QLatin1Char('0'))
                         .arg((*c.palette)[3], 2, 16, QLatin1Char('0'));
    const CliResult result = RunTool(arguments);
    // Stops here on failure, with the tool's own message, since the PNG files read below may not
    // exist.
    ASSERT_EQ(result.status, 0) << result.err;

    const WindowView window(definition, rom, c.level, c.palette);
    const QuelmoDocument& doc = window.doc;
    const int k = c.scale;

    // The pattern table view, but for its selection frame on tile 0.
    const Bitmap32 view = ComposePatternTable(doc.PatternStrip(), 0, 0);
    const QImage table = ReadPng(dir.Path(QStringLiteral("p.png")));
    // 16 x 16 tiles of 8 pixels make 128 pixels a side before enlarging.
    ASSERT_EQ(table.size(), QSize(128 * k, 128 * k));
    // Starting at 8 * k passes over the whole first row of tiles, which holds the frame. The alpha
    // bits are set on the expected side because the PNG's pixels are compared as opaque ARGB
    // values.
    for (int y = 8 * k; y < table.height(); ++y)
        for (int x = 0; x < table.width(); ++x)
            ASSERT_EQ(table.pixel(x, y), view.Pixel(x / k, y / k) | 0xFF000000u)
                << "pattern table pixel " << x << "," << y;

    // Every block as the block view draws it, then transparent places.
    const BlockTable& blocks = doc.TSABlocks();
    const QImage sheet = ReadPng(dir.Path(QStringLiteral("b.png")));
    const int w = 16 * k, h = 16 * k; // 2 x 2 cells
    // Rounded up, so a last row that is only partly filled still counts: 16 blocks in 5 columns
    // give (16 + 4) / 5 = 4 rows, and 4 blocks in 3 columns give 2.
    const int rows = int((blocks.size() + std::size_t(c.columns) - 1) / std::size_t(c.columns));
    ASSERT_EQ(sheet.size(), QSize(c.columns * w, rows * h));
    // Runs over every place of the sheet, not every block: with 16 blocks in 5 columns there are
    // 20 places, and the last 4 must be wholly transparent.
    for (int b = 0; b < c.columns * rows; ++b) {
        const bool present = std::size_t(b) < blocks.size();
        // The empty bitmap is only a filler for a place without a block; its pixels are never
        // read, because the comparison below tests present first.
        const Bitmap32 block =
            present ? ComposeBlock(blocks[std::size_t(b)], doc.PatternStrip()) : Bitmap32();
        // Places fill row by row. In 5 columns at scale 3, where w and h are 48, block 7 is in
        // column 2 of row 1, so its corner is at pixel (96, 48).
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(sheet.pixel(b % c.columns * w + x, b / c.columns * h + y),
                          present ? block.Pixel(x / k, y / k) | 0xFF000000u : 0u)
                    << "block " << b << " pixel " << x << "," << y;
    }
}

// The column counts 5, 7 and 3 leave a last row partly filled, with 4, 5 and 2 empty places, while
// 16 columns fill one row exactly. The scales 1, 2 and 3 cover both plain and enlarged output.
INSTANTIATE_TEST_SUITE_P(
    Views, RenderMatchesTheWindowTest,
    ::testing::Values(RenderCase{"OneTable", kOneTable, 0, std::nullopt, 1, 16},
                      RenderCase{"ScaledInFiveColumns", kOneTable, 0, std::nullopt, 3, 5},
                      RenderCase{"OtherPalette", kOneTable, 0,
                                 std::array<std::uint8_t, 4>{0x0F, 0x2A, 0x03, 0x30}, 1, 7},
                      RenderCase{"SecondLevel", kTwoLevels, 1, std::nullopt, 2, 3}),
    CaseName());

struct RoundTripCase {
    const char* name;
    // Owns its text, since several cases are built by adding lines to a shared definition.
    std::string definition;
    int level;
};

class ExportApplyTest : public CliFilesTest, public ::testing::WithParamInterface<RoundTripCase> {};

// Exports a table to a file and applies it unchanged to the same ROM. Every cell must go back to
// the position it was read from, so the whole file is compared, not only the table's bytes.
TEST_P(ExportApplyTest, LeavesTheRomByteIdentical) {
    const RoundTripCase& c = GetParam();
    const QString definition = dir.Write("d.ini", c.definition);
    const QString rom = Rom();
    const QString table = dir.Path(QStringLiteral("t.json"));
    const QString level = QString::number(c.level);
    QStringList exportLine{
        QStringLiteral("export"), definition,           rom,  QStringLiteral("--format"),
        QStringLiteral("json"),   QStringLiteral("-o"), table};
    if (c.level > 0)
        exportLine << QStringLiteral("--level") << level;
    ASSERT_EQ(RunTool(exportLine).status, 0);
    // No --level is given even when the export had one: apply has to take the level from the table
    // itself.
    const CliResult applied = RunTool({QStringLiteral("apply"), definition, rom, table});
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(ReadFileBytes(rom), MakeRom());
}

// With SkipBytesAfterTSA=-3 a block of 4 bytes is followed by the next only 1 byte further on, so
// neighbours share 3 bytes and the same byte is written from several cells. In
// CellsOutsideTheFile, ManualBlock0 is negative and so begins before the image; such cells must
// survive the round trip without harming the bytes that do exist.
INSTANTIATE_TEST_SUITE_P(
    Tables, ExportApplyTest,
    ::testing::Values(
        RoundTripCase{"OneTable", kOneTable, 0},
        RoundTripCase{"LevelNamedByTheTable", kTwoLevels, 1},
        RoundTripCase{"OverlappingBlocks", std::string(kOneTable) + "SkipBytesAfterTSA=-3\n", 0},
        RoundTripCase{"CellsOutsideTheFile",
                      "[General]\nTSADataWidth=4\nManuallySpecifyBlockLocations=1\n"
                      "NumberOfBlocksToLoad=3\nManualBlock0=-2\nManualBlock1=24590\n"
                      "ManualBlock2=$10\n",
                      0},
        RoundTripCase{"ColumnOrder", std::string(kOneTable) + "CellOrder=columns\n", 0},
        RoundTripCase{"StepAndSkips",
                      std::string(kOneTable) + "SkipBytesBeforeTSA=1\nSkipBytesAfterTSA=2\n"
                                               "SkipBytesBetweenEachTSAByte=3\n",
                      0}),
    CaseName());

struct ColumnCase {
    const char* name;
    const char* format;
    // A std::string rather than a C string, because the binary table contains a zero byte.
    std::string expected;
};

class ColumnOrderTest : public CliFilesTest, public ::testing::WithParamInterface<ColumnCase> {};

// Two blocks of 2 x 3 cells from $10, column by column, two bytes apart, one
// byte skipped after each block: block 0 takes $10 $12 | $14 $16 | $18 $1A,
// block 1 $1D $1F | $21 $23 | $25 $27, and byte $10 + i of the image is i.
TEST_P(ColumnOrderTest, ExportsTheHandComputedTable) {
    // The step of 2 also follows a block's last cell, before the extra skip: block 0 ends at $1A,
    // so block 1 begins at $1A + 2 + 1 = $1D. CellOrder is capitalised here and lower case in the
    // round trip above.
    const QString definition =
        dir.Write("d.ini", "[General]\nTSADataHeight=2\nTSADataWidth=3\nCellOrder=Columns\n"
                           "SkipBytesBetweenEachTSAByte=2\nSkipBytesAfterTSA=1\n"
                           "TSADataLocation=10\nNumberOfBlocksToLoad=2\n");
    const CliResult result =
        RunTool({QStringLiteral("export"), definition, Rom(), QStringLiteral("--format"),
                 QString::fromLatin1(GetParam().format)});
    ASSERT_EQ(result.status, 0) << result.err;
    // Without -o the table goes to standard output, where it is compared to the last byte.
    EXPECT_EQ(result.out, GetParam().expected);
}

// The ROM is read column by column, but all three formats list cells row by row, so block 0 starts
// 0, 4, 8 and not 0, 2, 4. Without a GameName or levels in the definition, game is an empty string
// and level is null. The binary text needs its length of 12 spelled out, since its first byte is
// zero and would otherwise end the string at once.
INSTANTIATE_TEST_SUITE_P(
    Formats, ColumnOrderTest,
    ::testing::Values(
        ColumnCase{"Json", "json",
                   "{\"game\":\"\",\"level\":null,\"height\":2,\"width\":3,\"blocks\":[\n"
                   "{\"cells\":[[0,4,8],[2,6,10]],\"positions\":[[16,20,24],[18,22,26]]},\n"
                   "{\"cells\":[[13,17,21],[15,19,23]],\"positions\":[[29,33,37],[31,35,39]]}\n"
                   "]}\n"},
        ColumnCase{"Asm", "asm",
                   "; 2 blocks, 2 rows of 3 cells each, row by row\n"
                   ".byte $00,$04,$08,$02,$06,$0A ; block $00\n"
                   ".byte $0D,$11,$15,$0F,$13,$17 ; block $01\n"},
        ColumnCase{"Bin", "bin",
                   std::string("\x00\x04\x08\x02\x06\x0A\x0D\x11\x15\x0F\x13\x17", 12)}),
    CaseName());

// Changes one cell of an exported table and expects exactly one changed byte in the ROM, which
// shows that apply really writes and that it finds the place from the definition.
TEST_F(CliFilesTest, ApplyWritesEachCellWhereItCameFrom) {
    const QString definition = dir.Write("d.ini", kTwoLevels);
    const QString rom = Rom();
    // Level 1: block 0 at $50; block 2, row 1, column 0 is at $50 + 8 + 2.
    const CliResult exported =
        RunTool({QStringLiteral("export"), definition, rom, QStringLiteral("--format"),
                 QStringLiteral("json"), QStringLiteral("--level"), QStringLiteral("1")});
    ASSERT_EQ(exported.status, 0);
    QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(exported.out)).object();
    // Qt's JSON arrays and objects are values, so each of these is a copy. The edited row has to
    // be put back into cells, then block, then blocks, then json, or the change would be lost.
    QJsonArray blocks = json[QStringLiteral("blocks")].toArray();
    QJsonObject block = blocks[2].toObject();
    QJsonArray cells = block[QStringLiteral("cells")].toArray();
    QJsonArray row = cells[1].toArray();
    EXPECT_EQ(block[QStringLiteral("positions")].toArray()[1].toArray()[0].toInt(), 0x5A);
    // MakeRom puts 0xCA at this position, so 0xEE is sure to show as a change.
    row[0] = 0xEE;
    cells[1] = row;
    block[QStringLiteral("cells")] = cells;
    block.remove(QStringLiteral("positions")); // not needed to apply
    blocks[2] = block;
    json[QStringLiteral("blocks")] = blocks;
    // Qt writes the table out again indented and with sorted keys, so apply must not depend on the
    // layout the exporter uses.
    const QString table = dir.Write("t.json", QJsonDocument(json).toJson().toStdString());

    ASSERT_EQ(RunTool({QStringLiteral("apply"), definition, rom, table}).status, 0);
    std::string expected = MakeRom();
    expected[0x5A] = char(0xEE);
    EXPECT_EQ(ReadFileBytes(rom), expected);
}

struct RefusedCase {
    const char* name;
    const char* table;
    const char* level; // --level, or null
    // Compared with the first line of standard error only; further lines may follow.
    const char* error;
};

class ApplyRefusalTest : public CliFilesTest, public ::testing::WithParamInterface<RefusedCase> {};

// Besides the message, each refusal must leave the ROM untouched, so a table has to be judged
// before anything is written.
TEST_P(ApplyRefusalTest, LeavesTheRomAsItWas) {
    const RefusedCase& c = GetParam();
    const QString definition = dir.Write("d.ini", kTwoLevels);
    std::string rom = MakeRom();
    rom[0x50] = char(0x99); // the file differs from a fresh image: nothing may rewrite it
    const QString romPath = dir.Write("game.nes", rom);
    QStringList arguments{QStringLiteral("apply"), definition, romPath,
                          dir.Write("t.json", c.table)};
    // A null level leaves the option out, and the level named in the table then decides.
    if (c.level)
        arguments << QStringLiteral("--level") << QString::fromLatin1(c.level);
    const CliResult result = RunTool(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(FirstLine(result.err), c.error);
    EXPECT_EQ(ReadFileBytes(romPath), rom);
}

// Four blocks of 2 x 2 cells fit level 1, which the table names. The case below applies it with
// --level 0, where 16 blocks are expected, so its refusal shows that the option wins over the
// table.
const char* const kFourBlocks = "{\"level\":1,\"blocks\":[{\"cells\":[[1,2],[3,4]]},"
                                "{\"cells\":[[1,2],[3,4]]},{\"cells\":[[1,2],[3,4]]},"
                                "{\"cells\":[[1,2],[3,4]]}]}";

// OtherShape holds the right number of blocks so that it passes the count and fails on the cells;
// its later blocks are wrong too, but the message names the first. NoSuchLevel leaves out --level,
// so the bad level can only come from the table.
INSTANTIATE_TEST_SUITE_P(
    Tables, ApplyRefusalTest,
    ::testing::Values(
        RefusedCase{"OtherBlockCount", kFourBlocks, "0",
                    "The table holds 4 blocks; the definition's table has 16."},
        RefusedCase{"OtherShape",
                    "{\"level\":1,\"blocks\":[{\"cells\":[[1,2,3],[3,4,5]]},{\"cells\":[]},"
                    "{\"cells\":[]},{\"cells\":[]}]}",
                    nullptr,
                    "Block $00, row 0 does not have 2 cells, as the definition's blocks do."},
        RefusedCase{"NoSuchLevel", "{\"level\":7,\"blocks\":[]}", nullptr,
                    "quelmo-cli apply: the table is of level 7, but the definition's levels are "
                    "0 to 1; choose one with --level."},
        RefusedCase{"NotJson", "cells", nullptr,
                    "The table is not JSON: illegal value at byte 1."}),
    CaseName());

// The table file has the limits of every file the tool reads: a FIFO is
// never opened (it could block for ever) and a file past the limit is not read.
TEST_F(CliFilesTest, ApplyReadsOnlyARegularTableFileOfBoundedSize) {
    const QString definition = dir.Write("d.ini", kOneTable);
    const QString rom = Rom();
    const QString fifo = dir.Path(QStringLiteral("t.fifo"));
    ASSERT_TRUE(MakeFifo(fifo));
    const QString huge = dir.Path(QStringLiteral("huge.json"));
    // One byte over the limit, 268435456 + 1, as the expected message spells out; a change of
    // kMaxTableFileBytes has to be carried into that text. A sparse file has this size without its
    // contents being written.
    ASSERT_TRUE(MakeSparseFile(huge, off_t(kMaxTableFileBytes) + 1));
    const struct {
        const char* name;
        QString table;
        std::string error;
    } cases[] = {
        {"fifo", fifo, "'" + fifo.toStdString() + "' is not a regular file."},
        {"too large", huge,
         "'" + huge.toStdString() +
             "' is 268435457 bytes; Quelmo reads table files of at most 256 MiB."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run on the same ROM, so a write by the first would also show in the second.
        const CliResult result = RunTool({QStringLiteral("apply"), definition, rom, c.table});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(FirstLine(result.err), c.error);
        EXPECT_EQ(ReadFileBytes(rom), MakeRom());
    }
}

struct OntoInputCase {
    const char* name;
    const char* command;
    const char* option; // the option naming the output
    bool ontoRom;       // else onto the definition
    bool byAHardLink;   // the output is another name of the same file
    // The word the message uses for the input, ROM or definition.
    const char* what;
};

class OutputOntoAnInput : public CliFilesTest,
                          public ::testing::WithParamInterface<OntoInputCase> {};

// An output that is one of the files read is refused, by identity rather than
// by name, and nothing is written.
TEST_P(OutputOntoAnInput, IsRefusedAndNothingIsWritten) {
    const OntoInputCase& c = GetParam();
    const QString definition = dir.Write("d.ini", kOneTable);
    const QString rom = Rom();
    const QString input = c.ontoRom ? rom : definition;
    QString output = input;
    // The alias has a different name but is the same file, so comparing paths would not catch it.
    if (c.byAHardLink) {
        output = dir.Path(QStringLiteral("alias.out"));
        ASSERT_EQ(link(QFile::encodeName(input).constData(), QFile::encodeName(output).constData()),
                  0);
    }
    // Taken after the link is made and before the run, so that the comparison at the end covers
    // only what the tool did.
    const std::string before = ReadFileBytes(input);
    QStringList arguments{QString::fromLatin1(c.command), definition, rom,
                          QString::fromLatin1(c.option), output};
    // Only export is given a format; the render cases name a PNG through their own option.
    if (std::string(c.command) == "export")
        arguments << QStringLiteral("--format") << QStringLiteral("bin");
    const CliResult result = RunTool(arguments);
    EXPECT_EQ(result.status, 2);
    // The message names the output as it was given, so for a hard link it shows the alias and not
    // the input's own name.
    EXPECT_EQ(FirstLine(result.err), "'" + output.toStdString() + "' is the " + c.what +
                                         " being read; nothing was written. Choose another "
                                         "output file.");
    EXPECT_EQ(ReadFileBytes(input), before);
}

// Covers the short and the long spelling of export's option, both outputs of render, and both
// kinds of input.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputOntoAnInput,
    ::testing::Values(OntoInputCase{"ExportOntoTheRom", "export", "-o", true, false, "ROM"},
                      OntoInputCase{"ExportOntoTheDefinitionByAHardLink", "export", "--output",
                                    false, true, "definition"},
                      OntoInputCase{"RenderBlocksOntoTheRom", "render", "--blocks", true, false,
                                    "ROM"},
                      OntoInputCase{"RenderPatternTableOntoTheRomByAHardLink", "render",
                                    "--pattern-table", true, true, "ROM"}),
    CaseName());

// Catches the error the document throws on a bad block count and expects check to print the same
// text, and nothing on standard output.
TEST_F(CliFilesTest, ALoadFailureReadsAsTheWindowShowsIt) {
    const QString definition =
        dir.Write("d.ini", "[General]\nTSADataHeight=2\nNumberOfBlocksToLoad=-4\n");
    const QString rom = Rom();
    std::string shown;
    try {
        QuelmoDocument doc;
        doc.OpenDefinition(definition);
        doc.OpenRom(rom);
    } catch (const QuelmoError& e) {
        shown = ShownErrorText(e.what());
    }
    // Guards the test itself: had the document loaded, shown would be empty and there would be no
    // error to compare.
    ASSERT_FALSE(shown.empty());
    const CliResult result = RunTool({QStringLiteral("check"), definition, rom});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, shown + "\n");
    EXPECT_EQ(result.out, "");
}

// A key in Windows-1252 still gives valid UTF-8, read as the window reads names.
TEST_F(CliFilesTest, CheckOutputIsUtf8WhateverTheFileHolds) {
    const QString definition = dir.Write("d.ini", std::string(kOneTable) + "Caf\xE9=1\n");
    const QString rom = Rom();
    const CliResult lines = RunTool({QStringLiteral("check"), definition, rom});
    EXPECT_EQ(lines.out, "-:warning:unknown-key: line 12: Caf\xC3\xA9 is not a key Quelmo reads "
                         "in [General].\n");
    const CliResult json =
        RunTool({QStringLiteral("check"), definition, rom, QStringLiteral("--json")});
    QJsonParseError error;
    const QJsonDocument parsed =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error);
    // Qt's parser rejects invalid UTF-8 in strings, so parsing without error is part of what is
    // tested.
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(parsed[QStringLiteral("findings")][0][QStringLiteral("key")].toString(),
              QString::fromUtf8("Caf\u00e9"));
}

// Uses a definition and a header with several faults at once, so that the order of the findings is
// checked along with their codes, severities and levels. In [Level0] the table starts at $600E,
// inside CHR, and the file ends after $600F, so the third cell of the first block already lies
// outside.
TEST_F(CliFilesTest, CheckJsonListsEveryFindingWithItsPlace) {
    const QString definition =
        dir.Write("d.ini", std::string(kOneTable) + "LoadColumnsFirst=1\nTSADataLocaton=10\n"
                                                    "NumberOfLevels=1\n[Level0]\n"
                                                    "TSADataLocation=600E\n");
    std::string rom = MakeRom();
    // Byte 5 of an iNES header counts CHR banks of 8 KiB. Two of them claim 16384 bytes while the
    // file holds 8192, and chr_bytes below reports the header's claim.
    rom[5] = 2; // two CHR banks: the header no longer adds up
    const CliResult result = RunTool(
        {QStringLiteral("check"), definition, dir.Write("g.nes", rom), QStringLiteral("--json")});
    // One finding is an error, which makes the status 1; warnings alone leave it 0.
    EXPECT_EQ(result.status, 1);
    QJsonParseError error;
    const QJsonObject json =
        QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << result.out;
    const QJsonObject header = json[QStringLiteral("header")].toObject();
    EXPECT_EQ(header[QStringLiteral("chr_bytes")].toInt(), 16384);
    // The default of true makes a missing key fail, since the expected value is false.
    EXPECT_EQ(header[QStringLiteral("trainer")].toBool(true), false);

    // All findings are joined into one string, so a missing, extra or reordered one fails the
    // single comparison below.
    std::string seen;
    for (const QJsonValue& value : json[QStringLiteral("findings")].toArray()) {
        const QJsonObject f = value.toObject();
        const QJsonValue level = f[QStringLiteral("level")];
        // A dash needs an explicit null: a level key left out altogether would not count as null
        // and would come out as 0.
        seen += f[QStringLiteral("code")].toString().toStdString() + "/" +
                f[QStringLiteral("severity")].toString().toStdString() + "/" +
                (level.isNull() ? std::string("-") : std::to_string(level.toInt())) + " ";
        EXPECT_FALSE(f[QStringLiteral("message")].toString().isEmpty());
    }
    EXPECT_EQ(seen, "unknown-key/warning/- unknown-key/warning/- unknown-key/warning/- "
                    "no-effect/warning/- unknown-key/warning/- size-mismatch/warning/- "
                    "cell-outside-file/error/0 "
                    "table-in-chr/warning/0 pattern-not-in-chr/warning/0 ");
}

// check --write-crc sets RomCRC32 to the ROM's CRC-32; the file is otherwise
// byte for byte what it was, its line ends and spellings included.
struct WriteCrcCase {
    const char* name;
    std::string before; // {CRC} stands for the ROM's CRC-32
    std::string after;
};

class WriteCrcTest : public CliFilesTest, public ::testing::WithParamInterface<WriteCrcCase> {};

// Replaces the first mark with the checksum as HexText gives it for 8 digits; a text without the
// mark is returned as it is.
std::string WithCrc(std::string text, std::uint32_t crc) {
    const std::string mark = "{CRC}";
    if (const std::size_t at = text.find(mark); at != std::string::npos)
        text.replace(at, mark.size(), HexText(crc, 8));
    return text;
}

TEST_P(WriteCrcTest, ChangesOnlyThatLine) {
    const WriteCrcCase& c = GetParam();
    const std::string rom = MakeRom();
    // The checksum is computed here from the bytes of the image, not taken from the tool's output.
    const std::uint32_t crc = RomCrc32(RomImage(rom.begin(), rom.end()));
    const QString romPath = dir.Write("game.nes", rom);
    const QString definition = dir.Write("game.ini", c.before);

    const CliResult written = RunTool({"check", definition, romPath, "--write-crc"});

    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(ReadFileBytes(definition), WithCrc(c.after, crc));
    // The mismatch must be gone from the same run that wrote the value, so the findings are made
    // against the new checksum.
    EXPECT_EQ(written.out.find("rom-mismatch"), std::string::npos) << written.out;
    // A second, plain check has to print the same findings, line numbers included, which ties the
    // first run's output to the file now on disk.
    const CliResult again = RunTool({"check", definition, romPath});
    EXPECT_EQ(again.out, written.out) << "the findings are those of the file as written";
}

// Has CRLF line ends throughout, so an added line that ended in a bare LF would break the byte
// comparison.
const std::string kCrLfTable = "[General]\r\nGameName=Mini\r\nTSADataHeight=2\r\n"
                               "TSADataWidth=2\r\nTSADataLocation=10\r\nNumberOfBlocksToLoad=16\r\n"
                               "PatternTableLocation=4010\r\n";

// The added line belongs directly after the last entry of [General], ahead of the comment and the
// next section. A value already there is replaced in place, and the key keeps its lower case and
// the spaces around its equals sign.
INSTANTIATE_TEST_SUITE_P(
    Definitions, WriteCrcTest,
    ::testing::Values(
        WriteCrcCase{"AddedAfterTheLastGeneralEntry",
                     kCrLfTable + "; notes\r\n[Notes]\r\nSeen=yes\r\n",
                     kCrLfTable + "RomCRC32={CRC}\r\n; notes\r\n[Notes]\r\nSeen=yes\r\n"},
        WriteCrcCase{"ValueReplacedInPlace",
                     "[General]\nGameName=Mini\nromcrc32 = 0badf00d\nTSADataHeight=2\n"
                     "TSADataWidth=2\nTSADataLocation=10\nPatternTableLocation=4010\n",
                     "[General]\nGameName=Mini\nromcrc32 = {CRC}\nTSADataHeight=2\n"
                     "TSADataWidth=2\nTSADataLocation=10\nPatternTableLocation=4010\n"},
        // A value that stops the load is mended, not refused.
        WriteCrcCase{"MalformedValueMended", "[General]\nRomCRC32=$0BADF00D\nTSADataLocation=10\n",
                     "[General]\nRomCRC32={CRC}\nTSADataLocation=10\n"}),
    CaseName());

// A copy that a killed save left beside a file is named on standard error
// by every command that opens the file, and left where it is.
TEST_F(CliFilesTest, AKeptCopyIsNamedOnStandardError) {
    const QString definition = dir.Write("game.ini", kOneTable);
    // The copy is tied to its file by name: a dot, the file's own name, then the kept suffix.
    const QString copy = dir.Write(".game.ini.quelmo-kept-abcdef", kOneTable);
    // --write-crc makes the tool save the definition as well, so the copy has to survive a
    // finished save and not only a read.
    const CliResult result = RunTool({"check", definition, Rom(), "--write-crc"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("a save of " + definition.toStdString() + " did not finish"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(copy.toStdString()), std::string::npos) << result.err;
    EXPECT_EQ(ReadFileBytes(copy), kOneTable);
    // Lies in the same directory as the kept copy, so the silence here shows that a copy is
    // matched to its own file and not to any neighbour.
    const QString other = dir.Write("other.ini", kOneTable);
    EXPECT_EQ(RunTool({"check", other, Rom()}).err, "") << "nothing is said without a copy";
}

// A definition with a foreign checksum still loads and checks. The finding shows the recorded
// value, and without the option the file keeps it.
TEST_F(CliFilesTest, WithoutWriteCrcAMismatchIsAWarning) {
    const QString definition =
        dir.Write("game.ini", std::string(kOneTable) + "RomCRC32=0BADF00D\n");
    const CliResult result = RunTool({"check", definition, Rom()});
    EXPECT_EQ(result.status, 0) << "a warning only";
    // Only the start of the message is matched, so the wording after the recorded checksum is left
    // open.
    EXPECT_NE(result.out.find("-:warning:rom-mismatch: line 12: The definition was written for "
                              "the ROM with CRC-32 0BADF00D"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(ReadFileBytes(definition), std::string(kOneTable) + "RomCRC32=0BADF00D\n");
}

} // namespace
} // namespace quelmo::testing
