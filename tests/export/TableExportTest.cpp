// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonParseError>

#include "definitions/Definition.h"
#include "definitions/Error.h"
#include "export/TableExport.h"
#include "export/TableImport.h"
#include "support/CaseName.h"
#include "support/ReadDefinition.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

// Two blocks of 1 x 2 cells at $4: the last cell lies past the end of the
// 7-byte image.
const char* const kOneTable = "[General]\nGameName=Mini\nTSADataWidth=2\nTSADataLocation=4\n"
                              "NumberOfBlocksToLoad=2\n";
// Block 0 is $05, $06. Block 1 has $A0 at position 6, and its second cell would be at 7, where the
// image ends: that cell reads as 0 and has no position.
const RomImage kRom = {0, 0, 0, 0, 0x05, 0x06, 0xA0};

struct FormatCase {
    const char* name;
    TableFormat format;
    const char* definition;
    std::int32_t level;
    // A std::string and not a char pointer, because the Bin case ends in a zero byte.
    std::string expected;
};

class TableTextTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TableTextTest, WritesTheCellsRowByRow) {
    const FormatCase& c = GetParam();
    const TSADataFileStr def = ReadDefinition(c.definition);
    BlockTable blocks;
    // The table is loaded from the same image that goes to TableText, which takes the positions
    // and the file's end from it.
    LoadTSABlocks(def, c.level, kRom, blocks);
    EXPECT_EQ(TableText(c.format, def, c.level, blocks, kRom), c.expected);
}

// Level 1 has its own location and name, while the height of 2 comes from [General]. With no width
// given a block is one cell wide, so its two cells are $06 and $A0 at 5 and 6.
const char* const kLevels = "[General]\nGameName=Mini\nTSADataHeight=2\nNumberOfLevels=2\n"
                            "[Level1]\nLevelName=Cave\nTSADataLocation=5\nNumberOfBlocksToLoad=1\n";

// In JSON a definition without levels has level null although 0 is passed, and a cell past the end
// has position null; the other formats write just its 0. Row, cell and block are singular for a
// count of 1. A game name holding the end of a C comment is broken up with a space, or the rest of
// the line would become code, and an empty table gives no array at all.
INSTANTIATE_TEST_SUITE_P(
    Formats, TableTextTest,
    ::testing::Values(
        FormatCase{"Json", TableFormat::Json, kOneTable, 0,
                   "{\"game\":\"Mini\",\"level\":null,\"height\":1,\"width\":2,\"blocks\":[\n"
                   "{\"cells\":[[5,6]],\"positions\":[[4,5]]},\n"
                   "{\"cells\":[[160,0]],\"positions\":[[6,null]]}\n"
                   "]}\n"},
        FormatCase{"JsonOfALevel", TableFormat::Json, kLevels, 1,
                   "{\"game\":\"Mini\",\"level\":1,\"height\":2,\"width\":1,\"blocks\":[\n"
                   "{\"cells\":[[6],[160]],\"positions\":[[5],[6]]}\n"
                   "]}\n"},
        FormatCase{"Asm", TableFormat::Asm, kOneTable, 0,
                   "; Mini: 2 blocks, 1 row of 2 cells each, row by row\n"
                   ".byte $05,$06 ; block $00\n"
                   ".byte $A0,$00 ; block $01\n"},
        FormatCase{"AsmOfALevel", TableFormat::Asm, kLevels, 1,
                   "; Mini - Cave (level 1): 1 block, 2 rows of 1 cell each, row by row\n"
                   ".byte $06,$A0 ; block $00\n"},
        FormatCase{"C", TableFormat::C, kOneTable, 0,
                   "/* Mini: 2 blocks, 1 row of 2 cells each, row by row */\n"
                   "const unsigned char tsa_blocks[2][2] = {\n"
                   "    {0x05, 0x06}, /* block $00 */\n"
                   "    {0xA0, 0x00}, /* block $01 */\n"
                   "};\n"},
        FormatCase{"CWithoutBlocks", TableFormat::C,
                   "[General]\nGameName=*/x\nNumberOfBlocksToLoad=0\n", 0,
                   "/* * /x: 0 blocks, 1 row of 1 cell each, row by row */\n"
                   "/* no cells: C has no arrays of size 0 */\n"},
        FormatCase{"Bin", TableFormat::Bin, kOneTable, 0, std::string("\x05\x06\xA0\x00", 4)}),
    CaseName());

// The first option asks for the bytes as stored in place of the cells block by block, the second
// for decimal numbers in place of hexadecimal ones.
struct StoredCase {
    const char* name;
    TableFormat format;
    const char* definition;
    TableTextOptions options;
    std::string expected;
};

class StoredTextTest : public ::testing::TestWithParam<StoredCase> {};

// Byte i of the image is $10 + i; block 1's first cell is edited to $EE,
// and the text shows the edit.
TEST_P(StoredTextTest, WritesTheSpanAsTheImageHoldsIt) {
    const StoredCase& c = GetParam();
    const TSADataFileStr def = ReadDefinition(c.definition);
    RomImage rom;
    // The value tells the position, so $14 in an expected text is the byte at 4.
    for (std::uint8_t i = 0; i < 16; ++i)
        rom.push_back(std::uint8_t(0x10 + i));
    BlockTable blocks;
    LoadTSABlocks(def, 0, rom, blocks);
    // Made after loading and in the table alone: the image keeps its old byte, so $EE in the text
    // shows that cells are taken from the table and the bytes between them from the image.
    blocks[1][0][0] = 0xEE;
    EXPECT_EQ(TableText(c.format, def, 0, blocks, rom, c.options), c.expected);
}

// Blocks of 1 x 2 at $2 and $6, each followed by a byte of something else
// and its attribute byte: every block's bytes are a run of four.
const char* const kInterleaved = "[General]\nGameName=Mini\nTSADataWidth=2\nTSADataLocation=2\n"
                                 "SkipBytesAfterTSA=2\nNumberOfBlocksToLoad=2\n"
                                 "AttributeLocation=5\nAttributeStep=4\n";
// The two bytes that are neither are those at 4 and 8, $14 and $18 in the image.
const char* const kInterleavedSummary =
    "Mini: 2 blocks as stored, the 8 bytes from $0002 to $0009; 2 of them are neither cells nor "
    "attribute bytes, written as the file holds them";
// One byte between the blocks: five bytes are no whole number of runs.
const char* const kUneven = "[General]\nGameName=Mini\nTSADataWidth=2\nTSADataLocation=2\n"
                            "SkipBytesAfterTSA=1\nNumberOfBlocksToLoad=2\n";

// With a table at $E the 16-byte image ends after block 0, so the two cells of block 1 are left
// out, the edited one included; in the form by blocks such a cell would be written as 0. The last
// case turns the first option off, so the bytes at 4 and 8 vanish and the attributes, $15 and $19,
// follow in an array of their own.
INSTANTIATE_TEST_SUITE_P(
    Forms, StoredTextTest,
    ::testing::Values(
        StoredCase{"AsmOneLineABlock",
                   TableFormat::Asm,
                   kInterleaved,
                   {true, false},
                   std::string("; ") + kInterleavedSummary +
                       "\n"
                       ".byte $12,$13,$14,$15 ; block $00\n"
                       ".byte $EE,$17,$18,$19 ; block $01\n"},
        StoredCase{"C",
                   TableFormat::C,
                   kInterleaved,
                   {true, false},
                   std::string("/* ") + kInterleavedSummary +
                       " */\n"
                       "const unsigned char tsa_stored[8] = {\n"
                       "    0x12, 0x13, 0x14, 0x15, /* block $00 */\n"
                       "    0xEE, 0x17, 0x18, 0x19, /* block $01 */\n"
                       "};\n"},
        StoredCase{"CInDecimal",
                   TableFormat::C,
                   kInterleaved,
                   {true, true},
                   std::string("/* ") + kInterleavedSummary +
                       " */\n"
                       "const unsigned char tsa_stored[8] = {\n"
                       "    18, 19, 20, 21, /* block $00 */\n"
                       "    238, 23, 24, 25, /* block $01 */\n"
                       "};\n"},
        StoredCase{"Bin",
                   TableFormat::Bin,
                   kInterleaved,
                   {true, false},
                   "\x12\x13\x14\x15\xEE\x17\x18\x19"},
        StoredCase{"AsmByPosition",
                   TableFormat::Asm,
                   kUneven,
                   {true, false},
                   "; Mini: 2 blocks as stored, the 5 bytes from $0002 to $0006; 1 of them is "
                   "neither cells nor attribute bytes, written as the file holds them\n"
                   ".byte $12,$13,$14,$EE,$16 ; $0002\n"},
        StoredCase{"CellsOutsideTheFileLeftOut",
                   TableFormat::Asm,
                   "[General]\nGameName=Mini\nTSADataWidth=2\nTSADataLocation=E\n"
                   "NumberOfBlocksToLoad=2\n",
                   {true, false},
                   "; Mini: 2 blocks as stored, the 2 bytes from $000E to $000F; 2 outside the "
                   "file are left out\n"
                   ".byte $1E,$1F ; $000E\n"},
        StoredCase{"BlocksAndAttributesInDecimal",
                   TableFormat::C,
                   kInterleaved,
                   {false, true},
                   "/* Mini: 2 blocks, 1 row of 2 cells each, row by row */\n"
                   "const unsigned char tsa_blocks[2][2] = {\n"
                   "    {18, 19}, /* block $00 */\n"
                   "    {238, 23}, /* block $01 */\n"
                   "};\n"
                   "/* attribute bytes, one per block (0 for a byte outside the file) */\n"
                   "const unsigned char tsa_attributes[2] = {\n"
                   "    21, /* block $00 */\n"
                   "    25, /* block $01 */\n"
                   "};\n"}),
    CaseName());

TEST(TableText, JsonEscapesTheName) {
    // The name holds the three things that need care in JSON: quotes, a backslash and the single
    // byte $E9, which has to come out as the two bytes of its UTF-8 form, $C3 $A9.
    const TSADataFileStr def = ReadDefinition("[General]\nGameName=Say \"hi\" \\ Caf\xE9\n");
    const std::string text = TableText(TableFormat::Json, def, 0, {}, kRom);
    // The 30 bytes run up to the comma after the name, so the rest of the table is left out of the
    // comparison.
    EXPECT_EQ(text.substr(0, 30), "{\"game\":\"Say \\\"hi\\\" \\\\ Caf\xC3\xA9\",");
}

TEST(TableFormatNamed, KnowsTheFourNamesInAnyCase) {
    EXPECT_EQ(TableFormatNamed("json"), TableFormat::Json);
    EXPECT_EQ(TableFormatNamed("ASM"), TableFormat::Asm);
    EXPECT_EQ(TableFormatNamed("c"), TableFormat::C);
    EXPECT_EQ(TableFormatNamed("Bin"), TableFormat::Bin);
    // An unknown name and an empty one give no value and do not throw.
    EXPECT_EQ(TableFormatNamed("png"), std::nullopt);
    EXPECT_EQ(TableFormatNamed(""), std::nullopt);
}

TEST(ReadTableJson, GivesBackTheExportedCellsAndLevel) {
    const TSADataFileStr def = ReadDefinition(kLevels);
    BlockTable blocks;
    LoadTSABlocks(def, 1, kRom, blocks);
    const std::string json = TableText(TableFormat::Json, def, 1, blocks, kRom);
    const TableJson table(json);
    // The numbers are the definition's height, width and block count, in that order; the table
    // read must have just that shape.
    EXPECT_EQ(ReadTableJson(table, 2, 1, 1), blocks);
    EXPECT_EQ(TableJsonLevel(table), 1);
    // A null level, as written for a definition without levels, reads as no level; so does a
    // fraction, which is not rounded.
    EXPECT_EQ(TableJsonLevel(TableJson("{\"level\":null,\"blocks\":[]}")), std::nullopt);
    EXPECT_EQ(TableJsonLevel(TableJson("{\"level\":1.5}")), std::nullopt);
    // The text is parsed in the constructor, so a malformed table is refused before any member is
    // asked for.
    EXPECT_THROW(TableJson("{"), QuelmoError);
}

// The table is read without a QJsonDocument, but what it refuses, and the
// words and the byte it names, are QJsonDocument's.
TEST(TableJson, RefusesWhatQJsonDocumentRefusesInItsWords) {
    // One level deeper than the list's last text, which nests 1024 arrays; the pair lies on either
    // side of QJsonDocument's nesting limit.
    const std::string deep = std::string(1025, '[') + std::string(1025, ']');
    // The texts go from empty input and byte order marks through objects and arrays cut off at
    // each point, numbers, literals and escapes to UTF-8. Of the last, $ED $A0 $80 is a surrogate,
    // $F4 $90 $80 $80 lies above U+10FFFF, $C0 $80 is an overlong zero, and a four-byte character
    // comes first without its last byte and then whole.
    const std::string cases[] = {"",
                                 "cells",
                                 "1",
                                 "\"a\"",
                                 "] ",
                                 "\xEF\xBB\xBF",
                                 "\xEF\xBB\xBF{}",
                                 "{",
                                 "{ x",
                                 "{\"a\"x",
                                 "{\"a\":",
                                 "{\"a\":1",
                                 "{\"a\":1 x",
                                 "{\"a\":1,  }",
                                 "{\"a\": ,",
                                 "{\"a\"",
                                 "[",
                                 "[1,",
                                 "[1 x",
                                 "[1,  ,",
                                 "[1,  }",
                                 "[1, :",
                                 "[1,2",
                                 "[01]",
                                 "[-]",
                                 "[1.]",
                                 "[.5]",
                                 "[1e400]",
                                 "[1e-400]",
                                 "[tru]",
                                 "[nul",
                                 "[1]  x",
                                 "[\"a",
                                 "[\"\\u12",
                                 "[\"\\u12x4\"]",
                                 "[\"a\\",
                                 "[\"\\n\\",
                                 "[\"\\a\"]",
                                 "[\"\xED\xA0\x80\"]",
                                 "[\"\xF4\x90\x80\x80\"]",
                                 "[\"\xC0\x80\"]",
                                 "[\"\xF0\x9F\x98\"]",
                                 "[\"\xF0\x9F\x98\x80\"]",
                                 deep,
                                 std::string(1024, '[') + std::string(1024, ']')};
    for (const std::string& text : cases) {
        // Names the text in a failure's report, as the assertions below are the same for each one.
        SCOPED_TRACE(text);
        QJsonParseError error;
        // fromJson gives a null document for a text it refuses. The expected result is taken from
        // Qt as the test runs, so no list of valid texts is kept here.
        const bool valid =
            !QJsonDocument::fromJson(QByteArray::fromStdString(text), &error).isNull();
        try {
            const TableJson table(text);
            EXPECT_TRUE(valid);
        } catch (const QuelmoError& e) {
            // For a text that Qt accepts, errorString() says that no error occurred, so a wrong
            // refusal fails on the message.
            EXPECT_EQ(e.what(), "The table is not JSON: " + error.errorString().toStdString() +
                                    " at byte " + std::to_string(error.offset) + ".");
        }
    }
}

// Members are found by their decoded names, the last of a name counts, and
// numbers are read as QJsonValue reads them.
TEST(TableJson, FindsTheMembersAsQJsonObjectDoes) {
    const TableJson table("{\"level\":1,\"le\\u0076el\":2e0, \"rooms\" : [ 1 , [2,3] ,{}],"
                          "\"blocks\":null}");
    EXPECT_EQ(TableJsonLevel(table), 2);
    // Counts the elements of the outer list: [2,3] is one of them, and the spaces do not matter.
    EXPECT_EQ(table.Count("rooms"), 3);
    // A member that is there with the value null differs from one that is missing.
    EXPECT_TRUE(table.Member("blocks").IsNull());
    EXPECT_TRUE(table.Member("width").IsAbsent());
    EXPECT_FALSE(TableJson("[{\"level\":1}]").IsObject());
    // A root that is a list has no members: the lookup gives an absent value and does not search
    // the objects inside.
    EXPECT_TRUE(TableJson("[{\"level\":1}]").Member("level").IsAbsent());
    const json_table::Value cell = json_table::Value("2.50");
    // The shown form is that of the number, without the trailing zero of the text.
    EXPECT_EQ(cell.Shown(), "2.5");
    EXPECT_EQ(json_table::Value("-0").WholeNumber(), 0);
    EXPECT_EQ(json_table::Value(".0").WholeNumber(), 0);
    EXPECT_EQ(json_table::Value("4.").WholeNumber(), 4);
    // This is -2.5, so no whole number. With an exponent, neither a minus sign in it nor a missing
    // point decides that; the value does.
    EXPECT_EQ(json_table::Value("-25e-1").WholeNumber(), std::nullopt);
    EXPECT_EQ(json_table::Value("1e15").WholeNumber(), 1000000000000000);
    // 2^53, about 9.007e15, lies between these two. Beyond it a double no longer holds each whole
    // number, so 1e16 gives no value.
    EXPECT_EQ(json_table::Value("1e16").WholeNumber(), std::nullopt);
    EXPECT_EQ(json_table::Value("true").WholeNumber(), std::nullopt);
}

struct RefusalCase {
    const char* name;
    const char* json;
    const char* text;
};

class ReadTableJsonRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// The definition's table here: 2 blocks of 1 row of 2 cells.
TEST_P(ReadTableJsonRefusalTest, SaysWhatDiffers) {
    try {
        // Height 1, width 2 and 2 blocks; each case must be refused against this shape.
        static_cast<void>(ReadTableJson(TableJson(GetParam().json), 1, 2, 2));
        FAIL() << "accepted";
    } catch (const QuelmoError& e) {
        EXPECT_STREQ(e.what(), GetParam().text);
    }
}

// The checks go from the outside in, and the first difference is the one reported: the cases with
// a stated height or width also have an empty list of blocks, yet the message is about the size. A
// size that is not stated is no error, as the other cases leave it out. A value of the wrong type
// is shown as JSON, so the text "2" keeps its quotes and does not pass for the number 2. In
// NotJson, byte 11 is the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTableJsonRefusalTest,
    ::testing::Values(
        RefusalCase{"NotJson", "{\"blocks\":[",
                    "The table is not JSON: unterminated array at byte 11."},
        RefusalCase{"NoBlocks", "{\"cells\":[]}", "The table has no \"blocks\" list."},
        RefusalCase{"TooFewBlocks", "{\"blocks\":[{\"cells\":[[1,2]]}]}",
                    "The table holds 1 blocks; the definition's table has 2."},
        RefusalCase{"StatedHeight", "{\"height\":2,\"blocks\":[]}",
                    "The table's \"height\" is 2; the definition's blocks are 1 cells high."},
        RefusalCase{"StatedWidth", "{\"width\":\"2\",\"blocks\":[]}",
                    "The table's \"width\" is \"2\"; the definition's blocks are 2 cells wide."},
        RefusalCase{"MissingCells", "{\"blocks\":[{\"cells\":[[1,2]]},{\"positions\":[]}]}",
                    "Block $01 has no \"cells\" list."},
        RefusalCase{"ExtraRow", "{\"blocks\":[{\"cells\":[[1,2],[3,4]]},{\"cells\":[[1,2]]}]}",
                    "Block $00 has 2 rows; the definition's blocks have 1."},
        RefusalCase{"ShortRow", "{\"blocks\":[{\"cells\":[[1,2]]},{\"cells\":[[1]]}]}",
                    "Block $01, row 0 does not have 2 cells, as the definition's blocks do."},
        RefusalCase{"CellTooLarge", "{\"blocks\":[{\"cells\":[[1,256]]},{\"cells\":[[1,2]]}]}",
                    "Block $00, row 0, column 1 is 256; a cell holds a number from 0 to 255."},
        RefusalCase{"CellNegative", "{\"blocks\":[{\"cells\":[[1,2]]},{\"cells\":[[-1,2]]}]}",
                    "Block $01, row 0, column 0 is -1; a cell holds a number from 0 to 255."},
        RefusalCase{"CellFraction", "{\"blocks\":[{\"cells\":[[1,2.5]]},{\"cells\":[[1,2]]}]}",
                    "Block $00, row 0, column 1 is 2.5; a cell holds a number from 0 to 255."},
        RefusalCase{"CellText", "{\"blocks\":[{\"cells\":[[1,\"2\"]]},{\"cells\":[[1,2]]}]}",
                    "Block $00, row 0, column 1 is \"2\"; a cell holds a number from 0 to "
                    "255."}),
    CaseName());

} // namespace
} // namespace quelmo::testing
