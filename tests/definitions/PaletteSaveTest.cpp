// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/Definition.h"

#include <string>

#include <gtest/gtest.h>
#include <QDir>

#include "definitions/DefinitionFixtures.h"
#include "definitions/Error.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo {
namespace {

// Pins down, byte for byte, what saving the four palette values does to a definition file. The
// table-driven test writes a text, loads it into a record, changes the palette there, saves, and
// compares the raw bytes; it then loads the file again to see that the rest of the record came
// through. Two more tests cover a path with no file, where one is created, and a path that cannot
// be opened, where the save throws.
QUELMO_PRINT_CASES_BY_NAME()

using quelmo::testing::LoadFile;
using quelmo::testing::ReadFileBytes;
using quelmo::testing::TempDir;

// The texts spell out their line ends and the byte order mark, because the comparison is on raw
// bytes and a changed line end must show.
struct PaletteSaveCase {
    // Becomes part of the test's name through the generator at the end of the table, so GoogleTest
    // needs it unique and made of letters, digits or underscores.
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
    // The load may fail, as it does for "PaletteByte1=0x0F ; black". The error text is kept rather
    // than asserted on, since the save must work on such a file too, and it decides below how much
    // of the record can be compared.
    const std::string loadError = LoadFile(path, expected);
    // Four different values, so a mix-up between the bytes shows. 0x0F and 0x00 need a leading
    // zero to come out as two digits, and 0x3A and 0xFF show that the letters are written in upper
    // case.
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

// New keys go after the last key line of the [General] section that counts: in the second case
// that is the later [GENERAL], and they land before "; end". Of a repeated key only the last is
// rewritten, so PaletteByte1=11 stays and 12 becomes 0F. Added lines take the file's own line
// ends, and a last line that had none still has none after keys are added to its section.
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

// These values equal the defaults that the reader in ReferenceReader.h takes for absent keys, so
// this also shows that a default is written out and not left implied.
TEST(DefinitionTest, PaletteSaveCreatesAMissingFile) {
    TempDir dir;
    TSADataFileStr def;
    def.PaletteByte1 = 0x0F;
    def.PaletteByte2 = 0x27;
    def.PaletteByte3 = 0x02;
    def.PaletteByte4 = 0x16;
    SavePaletteConfig(dir.Path("new.ini"), def);
    EXPECT_EQ(ReadFileBytes(dir.Path("new.ini")), "[General]\r\nPaletteByte1=0F\r\n"
                                                  "PaletteByte2=27\r\nPaletteByte3=02\r\n"
                                                  "PaletteByte4=16\r\n\r\n");
}

// A folder stands at the path, so opening it as a file fails whatever the user's permissions are.
TEST(DefinitionTest, PaletteSaveOfAnUnreadableFileCannotOpenIt) {
    TempDir dir;
    const QString path = dir.Path("folder.ini");
    // Without the folder the save would simply create the file, and the test would fail for a
    // misleading reason.
    ASSERT_TRUE(QDir().mkdir(path));
    try {
        SavePaletteConfig(path, TSADataFileStr{});
        // Reached only if the save returned without throwing.
        FAIL() << "no error";
    } catch (const QuelmoError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + path.toStdString());
    }
}

} // namespace
} // namespace quelmo
