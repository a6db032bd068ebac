// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QImage>

#include "cli/CliFixture.h"
#include "editor/QuelmoDocument.h"
#include "render/BlockImage.h"
#include "render/BlockSheet.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

const QString kExamples = QStringLiteral(QUELMO_EXAMPLES_DIR "/");

// A manifest that is missing or not valid JSON gives an empty array, which the caller has to
// refuse.
QJsonArray ManifestExamples() {
    QFile file(kExamples + QStringLiteral("layouts.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll())[QStringLiteral("examples")].toArray();
}

// Every shipped example checks clean, and its export gives the cells and ROM
// positions of the first and last block that the generator placed, column
// order included.
TEST(CliExamples, CheckCleanAndExportWhereTheGeneratorPlacedEachCell) {
    const QJsonArray examples = ManifestExamples();
    // With no examples the loop below would pass without having tested anything.
    ASSERT_FALSE(examples.isEmpty());
    for (const QJsonValue& example : examples) {
        const QString definition = kExamples + example[QStringLiteral("definition")].toString();
        const QString rom = kExamples + example[QStringLiteral("rom")].toString();
        SCOPED_TRACE(definition.toStdString());
        const CliResult checked = RunTool({QStringLiteral("check"), definition, rom});
        EXPECT_EQ(checked.status, 0);
        EXPECT_EQ(checked.out, "");

        for (const QJsonValue& table : example[QStringLiteral("tables")].toArray()) {
            QStringList arguments{QStringLiteral("export"), definition, rom,
                                  QStringLiteral("--format"), QStringLiteral("json")};
            // A null level leaves `--level` out. A key that is absent is undefined rather than
            // null in Qt, and toInt() would make it 0, so the manifest has to spell out the null.
            if (!table[QStringLiteral("level")].isNull())
                arguments << QStringLiteral("--level")
                          << QString::number(table[QStringLiteral("level")].toInt());
            const CliResult exported = RunTool(arguments);
            ASSERT_EQ(exported.status, 0) << exported.err;
            const QJsonArray blocks = QJsonDocument::fromJson(QByteArray::fromStdString(
                exported.out))[QStringLiteral("blocks")]
                                          .toArray();
            // The count is settled first because the manifest's block numbers are used below as
            // indices into this array.
            ASSERT_EQ(blocks.size(), table[QStringLiteral("block_count")].toInt());
            // A wrong start shows in the first block already, while a wrong step between blocks
            // adds up towards the last one.
            for (const char* which : {"first_block", "last_block"}) {
                const QJsonObject placed = table[QLatin1String(which)].toObject();
                const QJsonObject block =
                    blocks[placed[QStringLiteral("number")].toInt()].toObject();
                EXPECT_EQ(block[QStringLiteral("cells")], placed[QStringLiteral("cells")]) << which;
                EXPECT_EQ(block[QStringLiteral("positions")], placed[QStringLiteral("positions")])
                    << which;
            }
        }
    }
}

} // namespace
} // namespace quelmo::testing

namespace quelmo::testing {
namespace {

// The sheet `render --blocks` writes in the game's palettes is, pixel for
// pixel, each block as the window's block view composes it.
struct SheetCase {
    std::string name;
    // File name without its extension: the test appends `.ini` for the definition and `.nes` for
    // the ROM.
    std::string example;
};

class CliGamePaletteSheet : public ::testing::TestWithParam<SheetCase> {};

TEST_P(CliGamePaletteSheet, IsTheWindowsCompositionPixelForPixel) {
    const QString definition = kExamples + QString::fromStdString(GetParam().example) + ".ini";
    const QString rom = kExamples + QString::fromStdString(GetParam().example) + ".nes";
    TempDir dir;
    const QString png = dir.Path(QStringLiteral("blocks.png"));
    ASSERT_EQ(RunTool({QStringLiteral("render"), definition, rom, QStringLiteral("--blocks"), png})
                  .status,
              0);
    // A PNG that can't be read gives a null image, whose width of 0 fails the width check below.
    const QImage image = QImage(png).convertToFormat(QImage::Format_ARGB32);

    // The second route to the same picture: the document opens the same two files itself, and
    // nothing from the tool's run is reused but the PNG.
    QuelmoDocument doc;
    doc.OpenDefinition(definition);
    doc.OpenRom(rom);
    ASSERT_TRUE(doc.HasGamePalettes());
    const BlockTable& blocks = doc.TSABlocks();
    // A cell is 8 by 8 pixels, so a block of 2 columns and 2 rows takes 16 by 16.
    const int width = blocks.Columns() * 8, height = blocks.Rows() * 8;
    ASSERT_EQ(image.width(), kDefaultSheetColumns * width);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const Bitmap32 block =
            ComposeBlock(blocks[b], doc.BlockStrips(), doc.BlockPalettes(std::int32_t(b)));
        // Blocks fill the sheet row by row: block number kDefaultSheetColumns is the first of the
        // second row, at left 0 and top `height`.
        const int left = int(b % kDefaultSheetColumns) * width;
        const int top = int(b / kDefaultSheetColumns) * height;
        // The composed pixel gets its alpha byte set to 0xFF before the comparison, since the
        // sheet is expected to be opaque. ASSERT ends the case at the first difference, so a
        // shifted sheet gives one message instead of one for each pixel.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(image.pixel(left + x, top + y), block.Pixel(x, y) | 0xFF000000u)
                    << "block " << b << " at " << x << "," << y;
    }
}

// An example added here needs game palettes, or the HasGamePalettes() assertion fails its case.
INSTANTIATE_TEST_SUITE_P(Examples, CliGamePaletteSheet,
                         ::testing::Values(SheetCase{"PaletteFormat", "game-palettes"},
                                           SheetCase{"QuadrantsFormat", "quadrants"}),
                         CaseName());

} // namespace
} // namespace quelmo::testing

namespace quelmo::testing {
namespace {

// An exported table with one attribute and one colour changed writes those
// two bytes back, and nothing else.
TEST(CliGamePalettes, ApplyWritesTheChangedAttributeAndColourOnly) {
    TempDir dir;
    const std::string original = ReadFileBytes(kExamples + QStringLiteral("quadrants.nes"));
    // `apply` writes into the ROM it is given, so the test works on a copy and the shipped example
    // stays as it is.
    const QString rom = dir.Write("q.nes", original);
    const QString definition = kExamples + QStringLiteral("quadrants.ini");
    const CliResult exported = RunTool({QStringLiteral("export"), definition, rom,
                                        QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(exported.status, 0);
    QJsonObject table = QJsonDocument::fromJson(QByteArray::fromStdString(exported.out)).object();
    QJsonArray blocks = table[QStringLiteral("blocks")].toArray();
    QJsonObject block2 = blocks[2].toObject();
    block2[QStringLiteral("attribute")] = 7;
    // Qt's JSON arrays and objects are values: `block2` is a copy, and its change reaches the
    // table only when the block is put back into the array and the array into the table. The
    // palettes below need the same two steps.
    blocks[2] = block2;
    table[QStringLiteral("blocks")] = blocks;
    QJsonArray palettes = table[QStringLiteral("backgroundPalettes")].toArray();
    QJsonArray palette1 = palettes[1].toArray();
    palette1[2] = 0x30;
    palettes[1] = palette1;
    table[QStringLiteral("backgroundPalettes")] = palettes;
    const QString json =
        dir.Write("t.json", QJsonDocument(table).toJson(QJsonDocument::Compact).toStdString());

    ASSERT_EQ(RunTool({QStringLiteral("apply"), definition, rom, json}).status, 0);
    const std::string written = ReadFileBytes(rom);
    // Applying must not change the file's length. The loop below also relies on this, as it
    // indexes both strings by the size of one.
    ASSERT_EQ(written.size(), original.size());
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < written.size(); ++i)
        if (written[i] != original[i])
            changed.push_back(i);
    // 0x612 holds the attribute of block 2 and 0x696 colour 2 of palette 1. The shipped ROM has to
    // hold values other than 7 and 0x30 there, or the positions would not show up as changed.
    EXPECT_EQ(changed, (std::vector<std::size_t>{0x612, 0x696}));
    EXPECT_EQ(written[0x612], 7);
    EXPECT_EQ(written[0x696], 0x30);
}

// The shipped Tiled map is what the export writes today, and applying it
// changes no byte of the ROM.
TEST(CliExamples, TheTiledMapIsTheExportAndAppliesUnchanged) {
    TempDir dir;
    const QString definition = kExamples + QStringLiteral("rooms.ini");
    const std::string original = ReadFileBytes(kExamples + QStringLiteral("rooms.nes"));
    const QString rom = dir.Write("rooms.nes", original);
    const QString map = dir.Path(QStringLiteral("rooms.tmx"));
    ASSERT_EQ(
        RunTool({QStringLiteral("export"), definition, rom, QStringLiteral("--rooms"),
                 QStringLiteral("--format"), QStringLiteral("tmx"), QStringLiteral("-o"), map})
            .status,
        0);
    // `-o` names only the map, and the block image is written beside it. Both are compared byte
    // for byte, so a change in how the XML or the PNG is encoded calls for new shipped files even
    // when the picture is the same.
    for (const char* name : {"rooms.tmx", "rooms-blocks.png"})
        EXPECT_TRUE(ReadFileBytes(dir.Path(QLatin1String(name))) ==
                    ReadFileBytes(kExamples + QLatin1String(name)))
            << name << " differs from what export writes: run the command of examples/README.md";
    // This applies the shipped map rather than the one just exported, to the temporary copy of the
    // ROM.
    const CliResult applied =
        RunTool({QStringLiteral("apply"), definition, rom, QStringLiteral("--rooms"),
                 kExamples + QStringLiteral("rooms.tmx")});
    ASSERT_EQ(applied.status, 0) << applied.err;
    // EXPECT_TRUE on the comparison keeps the ROM's bytes out of the failure message, where
    // EXPECT_EQ would print them.
    EXPECT_TRUE(ReadFileBytes(rom) == original);
}

} // namespace
} // namespace quelmo::testing

namespace quelmo::testing {
namespace {

// The rooms example written with labels and with CPU addresses reads as the
// hexadecimal one: the same blocks and positions, the same rooms, and a
// block sheet drawn in the same palettes from the same attribute bytes.
TEST(CliExamples, LabelsAndCpuAddressesGiveWhatHexGives) {
    const TempDir dir;
    const QString rom = kExamples + QStringLiteral("rooms.nes");
    // Gives three results for a definition, in a fixed order: the blocks as JSON, the rooms as
    // JSON and the bytes of the sheet's PNG. The ROM is only read, so the shipped file can be used
    // directly.
    auto outputs = [&](const QString& name) {
        const QString definition = kExamples + name;
        std::vector<std::string> results;
        for (const QStringList& options :
             {QStringList{QStringLiteral("--format"), QStringLiteral("json")},
              QStringList{QStringLiteral("--rooms"), QStringLiteral("--format"),
                          QStringLiteral("json")}}) {
            const CliResult exported =
                RunTool(QStringList{QStringLiteral("export"), definition, rom} + options);
            EXPECT_EQ(exported.status, 0) << exported.err;
            results.push_back(exported.out);
        }
        // The sheet is named after the definition, so the three runs don't overwrite each other in
        // the shared directory.
        const QString sheet = dir.Path(name + QStringLiteral(".png"));
        EXPECT_EQ(
            RunTool({QStringLiteral("render"), definition, rom, QStringLiteral("--blocks"), sheet})
                .status,
            0);
        results.push_back(ReadFileBytes(sheet));
        return results;
    };
    const std::vector<std::string> hex = outputs(QStringLiteral("rooms.ini"));
    // Three runs that all gave nothing would compare equal, so the first has to hold something.
    ASSERT_FALSE(hex[0].empty());
    // The whole output is compared as text, so an export must not mention the definition's name or
    // the notation it was written in.
    EXPECT_EQ(outputs(QStringLiteral("rooms-labels.ini")), hex);
    EXPECT_EQ(outputs(QStringLiteral("rooms-cpu.ini")), hex);
}

TEST(CliExamples, CheckAsJsonGivesWhatEachNotationResolvedTo) {
    const CliResult checked =
        RunTool({QStringLiteral("check"), kExamples + QStringLiteral("rooms-labels.ini"),
                 kExamples + QStringLiteral("rooms.nes"), QStringLiteral("--json")});
    EXPECT_EQ(checked.status, 0);
    const QJsonArray positions =
        QJsonDocument::fromJson(QByteArray::fromStdString(checked.out))[QStringLiteral("positions")]
            .toArray();
    // Entries 0 and 2 are read below, so the count has to be right first. The order of the entries
    // is part of what is tested.
    ASSERT_EQ(positions.size(), 4) << checked.out;
    EXPECT_EQ(positions[0][QStringLiteral("key")].toString(), QStringLiteral("TSADataLocation"));
    EXPECT_EQ(positions[0][QStringLiteral("value")].toString(), QStringLiteral("label:metatiles"));
    // 0x810 is a position in the file: the 16 bytes of the iNES header and then PRG $0800.
    EXPECT_EQ(positions[0][QStringLiteral("position")].toInt(), 0x810);
    EXPECT_EQ(positions[2][QStringLiteral("position")].toInt(), 0x814); // label:metatiles+4
}

} // namespace
} // namespace quelmo::testing

namespace quelmo::testing {
namespace {

// A C array pasted from the game's source finds its bytes in the ROM.
TEST(CliFind, FindsACArrayPastedFromASourceFile) {
    const QString rom = kExamples + QStringLiteral("rooms.nes");
    // The text mixes what a real source holds: comments, a declaration with a size in brackets,
    // and decimal beside hexadecimal values. Only the values between the braces are bytes to find,
    // so the 16 of the size must not become one; 34, 41, 26, 15 is 22 29 1A 0F.
    const QString source = QStringLiteral("/* The four background palettes. */\n"
                                          "const unsigned char game_palettes[16] = {\n"
                                          "    34, 41, 26, 15, // ground\n"
                                          "    34, 54, 23, 15,\n"
                                          "    0x22, 0x27, 0x17, 0x0F,\n"
                                          "    34, 48, 33, 15\n"
                                          "};\n");
    const CliResult found = RunTool({QStringLiteral("find"), rom, source});
    EXPECT_EQ(found.status, 0) << found.err;
    // One place in three notations: PRG $0780 lies after the 16-byte header at ROM $0790, and is
    // seen by the CPU at $8000 + $0780.
    EXPECT_EQ(found.out, "ROM $0790 (PRG $0780, CPU $8780)\n");

    const CliResult json = RunTool(
        {QStringLiteral("find"), rom, QStringLiteral("22 29 ?? 0F"), QStringLiteral("--json")});
    EXPECT_EQ(json.out, "{\"bytes\":4,\"count\":1,\"matches\":[\n"
                        "  {\"position\":1936,\"prg\":1920,\"cpu\":\"$8780\"}\n]}\n");

    // Finding nothing is told by status 1 and an empty standard output, so a script can test for
    // it without reading any text.
    const CliResult none = RunTool({QStringLiteral("find"), rom, QStringLiteral("FF FE FD FC FB")});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
}

} // namespace
} // namespace quelmo::testing

namespace quelmo::testing {
namespace {

// CPU addresses mean what the open ROM's header makes of them, whichever of
// the two files opens first, and again when another ROM opens.
TEST(RomPositions, FollowTheRomInEitherOrder) {
    const QString definition = kExamples + QStringLiteral("rooms-cpu.ini");
    const QString rom = kExamples + QStringLiteral("rooms.nes");
    QuelmoDocument romFirst;
    romFirst.OpenRom(rom);
    romFirst.OpenDefinition(definition);
    EXPECT_EQ(romFirst.TSADataFile().TSADataLocation, 0x810);

    QuelmoDocument definitionFirst;
    definitionFirst.OpenDefinition(definition);
    // Without a header there is no bank layout to turn the CPU address into a file position, so
    // the location reads as 0.
    EXPECT_EQ(definitionFirst.TSADataFile().TSADataLocation, 0); // until a ROM says
    definitionFirst.OpenRom(rom);
    EXPECT_EQ(definitionFirst.TSADataFile().TSADataLocation, 0x810);
    EXPECT_TRUE(definitionFirst.IsEditing());

    // Two PRG banks fill $8000-$FFFF: $C800 is PRG $4800.
    definitionFirst.OpenRom(kExamples + QStringLiteral("corner-arrays.nes"));
    // The position is worked out again from the address as written, not from the 0x810 found
    // before: $C800 - $8000 is $4800, and the header adds $10. In rooms.nes the same address gave
    // PRG $0800, as $C800 - $C000.
    EXPECT_EQ(definitionFirst.TSADataFile().TSADataLocation, 0x4810);
}

} // namespace
} // namespace quelmo::testing
