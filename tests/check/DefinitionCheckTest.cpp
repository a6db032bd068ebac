// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "check/CheckFixtures.h"
#include "check/DefinitionCheck.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Feeds small definitions and ROM images through the definition check and compares the findings,
// in order, with those written beside each case. A table of CheckCase values drives one
// parameterised test: its body hands a case's texts and ROM kind to Check, rebuilds each finding
// as an Expected, prints both sides as text and matches the two lists. What is compared is that
// printed text, so the stream operator of Expected decides what counts as equal. Cases share only
// the constant texts kGood and kLevels; a change to either moves addresses, byte counts and line
// numbers quoted in many messages.
QUELMO_PRINT_CASES_BY_NAME()

struct Expected {
    // Points at characters it does not own. In the case table that is a string literal, which
    // lives as long as the program; in the test body it is the finding's own code string, so such
    // an Expected must be printed before the finding goes away.
    const char* code;
    // The severity goes with the code in this table. Findings about bytes outside the image,
    // malformed values and exceeded caps are errors; the rest, such as unknown keys, overlaps and
    // header mismatches, are warnings. An integer that falls back to its default is still an
    // error, although the load goes on.
    Severity severity;
    // Empty for a finding on the whole definition or on the single table of [General], which the
    // cases write as kNoLevel. Level 0 is a real level and differs from no level: FirstTryAtLevels
    // expects its unknown keys without a level, but its missing table location on level 0.
    std::optional<std::int32_t> level;
    std::string message;
};

// Found by PrintToString through argument-dependent lookup, so it has to stay in the same
// namespace as Expected. It serves as the comparison as well as the failure output: a field left
// out here would no longer be tested. A finding's place, its key for instance, is not part of
// Expected and so is not checked by this test.
std::ostream& operator<<(std::ostream& os, const Expected& e) {
    // The optional is tested for having a value, not for being nonzero, so level 0 prints as "0"
    // and only a missing level as "-". A finding on the whole definition therefore starts with
    // "-:" and one on level 1 with "1:". The parentheses are needed because << binds tighter than
    // the conditional operator.
    return os << (e.level ? std::to_string(*e.level) : "-") << ":" << SeverityName(e.severity)
              << ":" << e.code << ": " << e.message;
}

// An aggregate filled by position, so the order of the members is the order of the values in each
// case; a new member belongs at the end with a default, or the cases have to change. The texts are
// whole definitions, not fragments, since each is written to a file and read back.
struct CheckCase {
    // Labels the case and plays no part in the check itself. Googletest needs the suffixes of a
    // parameterised suite to be unique and made of ASCII letters, digits and underscores, so names
    // are best written as one word, as in TableRunsPastTheEnd.
    const char* name;
    // The text under check. Changed with an empty first argument appends to kGood, and as
    // [General] is its only section the new keys land there. Otherwise the first match is
    // replaced, and the replacement may hold several lines: ManualBlockBeyondTheCount swaps the
    // table location for two keys. When the text to replace is missing from kGood, Changed records
    // a test failure.
    std::string definition;
    // Good leaves the image at 24592 bytes with a valid header, so that findings come from the
    // definition alone. NoHeader overwrites the first byte, which spoils the header and also
    // changes the CRC-32; that is why RomCrcOfAnotherRom expects two findings. OneByteLonger adds
    // a zero byte, giving the 24593 bytes of SizeMismatch.
    Rom rom;
    // The complete list in the order the check returns it; an empty list means that nothing may be
    // found. One change can have several effects, and each has to be listed. With the table at
    // $600C, for example, its 64 cells put 4 in CHR ROM, $600C to $600F, and 60 past the end at
    // $6010, so that case expects both cell-outside-file and table-in-chr.
    std::vector<Expected> findings;
    // The record to check against, when it cannot come from `definition`
    // (a value that stops the load): this text is loaded instead.
    std::string loaded = {};
};

// Adds nothing to the googletest base; it exists to give the suite its name and parameter type.
// TEST_P and INSTANTIATE_TEST_SUITE_P are tied together by this class name, so a rename has to
// reach all three.
class DefinitionCheckTest : public ::testing::TestWithParam<CheckCase> {};
// The body runs once for each value in the table below, as a test of its own, so a failing case
// does not keep the others from running. A new rule of the check usually needs just a new case,
// not a new test.
TEST_P(DefinitionCheckTest, FindsWhatTheChangeBreaks) {
    // The parameter is held by googletest for as long as the test runs, so a reference is enough
    // and the strings in the case are not copied.
    const CheckCase& c = GetParam();
    // Strings are collected instead of findings, so neither Finding nor Expected needs an equality
    // operator, and a mismatch shows readable lines. Both lists keep their source order, which the
    // matcher below relies on.
    std::vector<std::string> got, expected;
    // Check writes the definition to a file, loads the record from `loaded` or, when that is
    // empty, from the same text, and runs the check on the image of the given kind. The vector it
    // returns is a temporary that the range-for keeps alive to the end of the loop. That keeps the
    // pointer from c_str() valid while the Expected is printed, and only the finished string is
    // stored.
    for (const Finding& f : Check(c.definition, c.loaded, c.rom))
        got.push_back(
            ::testing::PrintToString(Expected{f.code.c_str(), f.severity, f.level, f.message}));
    // Prints the expected side through the same operator as the findings. Spacing or a severity's
    // name therefore cannot differ between the two lists, and a mismatch comes from the level,
    // severity, code or message itself.
    for (const Expected& e : c.findings)
        expected.push_back(::testing::PrintToString(e));
    // Matches element by element, so a missing finding, an extra one or two in the wrong order
    // fail the case. With no expected findings only an empty result passes, which is what Good,
    // PalettesBesideTheTable and the other cases with an empty list test.
    EXPECT_THAT(got, ::testing::ElementsAreArray(expected));
}

// Shortens the case table, where the severity stands between the code and the level. It marks,
// among others, values that stop the load, such as 0x10 for a position, and values that do not,
// such as a block count of -1.
constexpr auto E = Severity::Error;
// Stands for findings where the definition still loads and its bytes lie inside the image, but
// something is probably not meant: a key that is not read, blocks sharing bytes, or a table in CHR
// ROM.
constexpr auto W = Severity::Warning;
// Two levels of one 2 x 2 block each, as the block count defaults to 1: cells at $10 to $13 and at
// $20 to $23. The text ends inside [Level1], so keys appended to it belong to level 1 until a new
// section starts. Game colours at $1C cover $1C to $2B and so hit level 1's four cells only, first
// at $20, the fifth colour. TableKeyInGeneralWithLevels cuts off the first 10 characters, which
// are "[General]" and its newline; that section must stay first. Its 10 lines also fix the line
// numbers 12 and 14 in two messages.
const std::string kLevels = "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=2\n"
                            "[Level0]\nTSADataLocation=10\nPatternTableLocation=4010\n"
                            "[Level1]\nTSADataLocation=20\nPatternTableLocation=4010\n";

// The numbers in the messages follow from the layout of kGood: 16 blocks of 4 cells fill $10 to
// $4F. With SkipBytesAfterTSA=-2 blocks start 2 bytes apart, so each of the 15 neighbouring pairs
// shares 2 bytes, 30 in all, the first at $12. Manual blocks without a key sit at 0: in
// LowestLaterBlockNamesThePair blocks 3 to 15 share 4 bytes there and blocks 1 and 2 share 2 at
// $202, which makes 6. The pair named is the one whose later block is lowest, not the one at the
// lowest address.
INSTANTIATE_TEST_SUITE_P(
    OneChange, DefinitionCheckTest,
    ::testing::Values(
        CheckCase{"Good", kGood, Rom::Good, {}},
        // E5224CF4 is the CRC-32 of the good image; the key is known either way.
        CheckCase{"RomCrcOfThisRom", Changed("", "RomCRC32=e5224cf4\n"), Rom::Good, {}},
        CheckCase{"RomCrcOfAnotherRom",
                  Changed("", "RomCRC32=E5224CF4\n"),
                  Rom::NoHeader,
                  {{"rom-mismatch", W, kNoLevel,
                    "The definition was written for the ROM with CRC-32 E5224CF4, but this "
                    "ROM's is F2B7DD0D; it may be another version of the game."},
                   {"no-ines-header", W, kNoLevel,
                    "The ROM image does not start with an iNES header (\"NES\" 1Ah), so its PRG "
                    "and CHR ROM areas are unknown."}}},
        CheckCase{"MisspelledKey",
                  Changed("TSADataLocation=10", "TSADataLocaton=10"),
                  Rom::Good,
                  {{"unknown-key", W, kNoLevel,
                    "TSADataLocaton is not a key Quelmo reads in [General]; did you mean "
                    "TSADataLocation?"}}},
        CheckCase{"StrangeKey",
                  Changed("", "Colour=3\n"),
                  Rom::Good,
                  {{"unknown-key", W, kNoLevel, "Colour is not a key Quelmo reads in [General]."}}},
        CheckCase{"MisspelledNumberedKey",
                  Changed("PatternTableLocation=4010",
                          "NumberOfPatternTableLocations=1\nPatternTableLocaton1=4010\n"
                          "PatternTableNumberOfTiles1=100"),
                  Rom::Good,
                  {{"unknown-key", W, kNoLevel,
                    "PatternTableLocaton1 is not a key Quelmo reads in [General]; did you mean "
                    "PatternTableLocation1?"},
                   {"pattern-not-in-chr", W, kNoLevel,
                    "Pattern-table piece 1 (256 tiles, 4096 bytes from $0) is not inside the "
                    "CHR ROM area $4010 to $600F that the iNES header gives."}}},
        CheckCase{"PieceBeyondTheCount",
                  Changed("", "PatternTableLocation2=5010\n"),
                  Rom::Good,
                  {{"unknown-key", W, kNoLevel,
                    "PatternTableLocation2 is not read: without NumberOfPatternTableLocations "
                    "one piece is read, from PatternTableLocation."}}},
        CheckCase{
            "ManualBlockBeyondTheCount",
            Changed("TSADataLocation=10", "ManuallySpecifyBlockLocations=1\nManualBlock16=10"),
            Rom::Good,
            {{"unknown-key", W, kNoLevel,
              "ManualBlock16 is not read: NumberOfBlocksToLoad is 16, so ManualBlock0 to "
              "ManualBlock15 are read."},
             {"blocks-overlap", W, kNoLevel,
              "The table has 4 ROM bytes shared by two blocks or more; the first pair is "
              "block $00 and block $01, at $0. Saving writes the later block's cell "
              "last."}}},
        CheckCase{"PieceBeyondItsCount",
                  Changed("PatternTableLocation=4010",
                          "NumberOfPatternTableLocations=A\nPatternTableLocation1=4010\n"
                          "PatternTableNumberOfTiles1=100\nPatternTableLocation11=4010"),
                  Rom::Good,
                  {{"unknown-key", W, kNoLevel,
                    "PatternTableLocation11 is not read: NumberOfPatternTableLocations is $A "
                    "(hexadecimal), so pieces 1 to 10 are read."}}},
        CheckCase{"ManualBlockWithoutTheSwitch",
                  Changed("", "ManualBlock0=10\n"),
                  Rom::Good,
                  {{"unknown-key", W, kNoLevel,
                    "ManualBlock0 is not read while ManuallySpecifyBlockLocations is off."}}},
        CheckCase{"LevelKeyInGeneral",
                  Changed("", "LevelName=Cave\n"),
                  Rom::Good,
                  {{"unknown-key", W, kNoLevel, "LevelName is read only in [LevelN] sections."}}},
        CheckCase{"KeyTwice",
                  Changed("GameName=Mini", "GameName=Mini\nGameName=Maxi"),
                  Rom::Good,
                  {{"unknown-key", W, kNoLevel,
                    "GameName is not read: the later GameName at line 3 counts."}}},
        CheckCase{"MisspelledSection",
                  Changed("", "[Genral]\nGameName=X\n"),
                  Rom::Good,
                  {{"unknown-section", W, kNoLevel,
                    "[Genral] is not a section Quelmo reads; did you mean [General]?"}}},
        CheckCase{"LevelSectionWithoutLevels",
                  Changed("", "[Level0]\nTSADataLocation=10\n"),
                  Rom::Good,
                  {{"unknown-section", W, kNoLevel,
                    "[Level0] is not read: NumberOfLevels is 0, so the one table is read from "
                    "[General]."}}},
        CheckCase{"GeneralTwice",
                  "[General]\nGameName=Old\n" + kGood,
                  Rom::Good,
                  {{"unknown-section", W, kNoLevel,
                    "[General] is not read: a later [General] at line 3 replaces it."}}},
        CheckCase{"IntegerThatFallsBack",
                  Changed("NumberOfBlocksToLoad=16", "NumberOfBlocksToLoad=16h"),
                  Rom::Good,
                  {{"malformed-value", E, kNoLevel,
                    "NumberOfBlocksToLoad is '16h', which is not an integer, so the default 1 "
                    "is used: write decimal, such as 64, or hexadecimal after $ or 0x, such as "
                    "$40."}}},
        CheckCase{"EmptyInteger",
                  Changed("TSADataHeight=2", "TSADataHeight="),
                  Rom::Good,
                  {{"malformed-value", E, kNoLevel,
                    "TSADataHeight is '', which is not an integer, so the default 1 is used: "
                    "write decimal, such as 64, or hexadecimal after $ or 0x, such as $40."}}},
        CheckCase{"BooleanWord",
                  Changed("", "ManuallySpecifyBlockLocations=yes\n"),
                  Rom::Good,
                  {{"malformed-value", E, kNoLevel,
                    "ManuallySpecifyBlockLocations is 'yes', which is not a number, so the "
                    "default 0 (off) is used: write 1 for on or 0 for off."}}},
        CheckCase{"HexWithAPrefix",
                  Changed("TSADataLocation=10", "TSADataLocation=0x10"),
                  Rom::Good,
                  {{"malformed-value", E, kNoLevel,
                    "TSADataLocation is '0x10': write 10: positions are hexadecimal without a "
                    "prefix. The definition cannot be loaded."}},
                  kGood},
        CheckCase{"HexWithASuffix",
                  Changed("", "PaletteByte1=0Fh\n"),
                  Rom::Good,
                  {{"malformed-value", E, kNoLevel,
                    "PaletteByte1 is '0Fh': write 0F: PaletteByte1 is hexadecimal without a "
                    "prefix. The definition cannot be loaded."}},
                  kGood},
        CheckCase{"HexWithAPrefixAndASpace",
                  Changed("TSADataLocation=10", "TSADataLocation=$ 10"),
                  Rom::Good,
                  {{"malformed-value", E, kNoLevel,
                    "TSADataLocation is '$ 10': write 10: positions are hexadecimal without a "
                    "prefix. The definition cannot be loaded."}},
                  kGood},
        CheckCase{"NotHexAtAll",
                  Changed("TSADataLocation=10", "TSADataLocation=$G0"),
                  Rom::Good,
                  {{"malformed-value", E, kNoLevel,
                    "TSADataLocation is '$G0', which is not hexadecimal: write 1 to 8 hex "
                    "digits and nothing else, such as 0F or 8010 (no $, 0x or h). The "
                    "definition cannot be loaded."}},
                  kGood},
        CheckCase{"CellOrderOfAnotherKind",
                  Changed("", "CellOrder=Diagonal\n"),
                  Rom::Good,
                  {{"malformed-value", E, kNoLevel,
                    "CellOrder is 'Diagonal', but it must be Rows or Columns. The definition "
                    "cannot be loaded."}},
                  kGood},
        CheckCase{"CellOrderInALevel",
                  kLevels + "CellOrder=Columns\n",
                  Rom::Good,
                  {{"unknown-key", W, 1,
                    "CellOrder is read only in [General], and holds for every level."}}},
        CheckCase{"ColumnsFirst",
                  Changed("", "LoadColumnsFirst=1\n"),
                  Rom::Good,
                  {{"no-effect", W, kNoLevel,
                    "LoadColumnsFirst is not read by Quelmo and changes nothing; to walk each "
                    "block's cells column by column, write CellOrder=Columns."}}},
        CheckCase{"LightBulb",
                  Changed("", "DisableLightBulb=1\n"),
                  Rom::Good,
                  {{"no-effect", W, kNoLevel,
                    "DisableLightBulb is not read by Quelmo and changes nothing."}}},
        CheckCase{"Format",
                  Changed("", "Format=iNES\n"),
                  Rom::Good,
                  {{"no-effect", W, kNoLevel,
                    "Format is kept in the file, but nothing in Quelmo reads it."}}},
        CheckCase{"TableRunsPastTheEnd",
                  Changed("TSADataLocation=10", "TSADataLocation=600C"),
                  Rom::Good,
                  {{"cell-outside-file", E, kNoLevel,
                    "The table has 60 cells outside the ROM image, which is 24592 bytes; the "
                    "first is in block $01 at $6010. Such cells show tile 0 and are never "
                    "saved."},
                   {"table-in-chr", W, kNoLevel,
                    "The table has 4 cells in the CHR ROM area $4010 to $600F; the first is in "
                    "block $00 at $600C. Block tables are usually in PRG ROM."}}},
        CheckCase{"GameColoursPastTheEnd",
                  Changed("", "BackgroundPaletteLocation=6008\n"),
                  Rom::Good,
                  {{"palette-outside-file", E, kNoLevel,
                    "The game's 16 colour numbers (from $6008) lie partly outside the ROM image, "
                    "which is 24592 bytes; those bytes read as colour $00."}}},
        CheckCase{"GameColoursAboveThreeF",
                  Changed("", "BackgroundPaletteLocation=0\n"),
                  Rom::Good,
                  {{"not-a-colour", W, kNoLevel,
                    "3 game colour bytes are above $3F; the first is colour 0 of palette 0, at "
                    "$0: $4E. The NES reads only its low 6 bits, so it shows as $0E."}}},
        CheckCase{"AttributesPastTheEnd",
                  Changed("", "AttributeLocation=6008\n"),
                  Rom::Good,
                  {{"attribute-outside-file", E, kNoLevel,
                    "The table has 8 attribute bytes outside the ROM image, which is 24592 "
                    "bytes; the first is block $08's, at $6010. Such blocks use palette 0, and "
                    "their palettes are never saved."}}},
        CheckCase{"AttributesOnCells",
                  Changed("", "AttributeLocation=14\nAttributeStep=5\n"),
                  Rom::Good,
                  {{"attribute-on-cells", W, kNoLevel,
                    "The table has 12 attribute bytes on cells of the table; the first is block "
                    "$00's, at $14. Saving writes the cell over it."}}},
        CheckCase{"PalettesOnCells",
                  Changed("", "BackgroundPaletteLocation=48\n"),
                  Rom::Good,
                  {{"palette-on-cells", W, kNoLevel,
                    "8 game colour bytes lie on cells or attribute bytes of the block table; the "
                    "first is colour 0 of palette 0, at $48. Editing either changes the other."}}},
        CheckCase{"PalettesOnAttributes",
                  Changed("", "AttributeLocation=60\nBackgroundPaletteLocation=6F\n"),
                  Rom::Good,
                  {{"palette-on-cells", W, kNoLevel,
                    "1 game colour byte lies on cells or attribute bytes of the block table; the "
                    "first is colour 0 of palette 0, at $6F. Editing either changes the other."}}},
        CheckCase{"PalettesBesideTheTable",
                  Changed("", "AttributeLocation=60\nBackgroundPaletteLocation=70\n"),
                  Rom::Good,
                  {}},
        CheckCase{"PalettesOnALevelsCells",
                  kLevels + "BackgroundPaletteLocation=1C\n",
                  Rom::Good,
                  {{"palette-on-cells", W, 1,
                    "4 game colour bytes lie on cells or attribute bytes of the block table; the "
                    "first is colour 0 of palette 1, at $20. Editing either changes the other."}}},
        // Table keys in [General] and a level section with rooms only: the
        // block count is 1 and the table and pattern table sit at 0.
        CheckCase{"FirstTryAtLevels",
                  "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=1\n"
                  "TSADataLocation=10\nPatternTableLocation=4010\nNumberOfBlocksToLoad=16\n"
                  "[Level0]\nRoomLocation=100\n",
                  Rom::Good,
                  {{"unknown-key", W, kNoLevel,
                    "TSADataLocation in [General] is not read when NumberOfLevels is above 0; "
                    "each [LevelN] section gives its own."},
                   {"unknown-key", W, kNoLevel,
                    "PatternTableLocation in [General] is not read when NumberOfLevels is above "
                    "0; each [LevelN] section gives its own."},
                   {"unknown-key", W, kNoLevel,
                    "NumberOfBlocksToLoad in [General] is not read when NumberOfLevels is above "
                    "0; each [LevelN] section gives its own."},
                   {"no-table-location", W, 0,
                    "[Level0] gives no TSADataLocation, so its table starts at position 0. Each "
                    "level section gives its own table's keys; [General]'s are not read for "
                    "levels."},
                   {"pattern-not-in-chr", W, 0,
                    "The pattern table (256 tiles, 4096 bytes from $0) is not inside the CHR ROM "
                    "area $4010 to $600F that the iNES header gives."}}},
        CheckCase{"LevelWithManualBlocksNeedsNoLocation",
                  "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=1\n"
                  "[Level0]\nManuallySpecifyBlockLocations=1\nNumberOfBlocksToLoad=2\n"
                  "ManualBlock0=$10\nManualBlock1=$14\nPatternTableLocation=4010\n",
                  Rom::Good,
                  {}},
        CheckCase{"RoomsBesideTheTable",
                  Changed("", "RoomLocation=100\nNumberOfRooms=3\n"),
                  Rom::Good,
                  {}},
        CheckCase{"RoomsPastTheEnd",
                  Changed("", "RoomLocation=6000\nRoomWidth=16\nRoomHeight=2\n"),
                  Rom::Good,
                  {{"room-outside-file", E, kNoLevel,
                    "The rooms have 16 room cells outside the ROM image, which is 24592 bytes; "
                    "the first is in room 0 at $6010. Such cells are drawn hatched and are never "
                    "saved."}}},
        CheckCase{"RoomCellsNameNoBlock",
                  Changed("", "RoomLocation=0\nRoomWidth=4\nRoomHeight=2\n"),
                  Rom::Good,
                  {{"room-block-out-of-range", W, kNoLevel,
                    "The rooms have 4 room cells naming a block at or above the block count, 16; "
                    "the first is room 0, row 0, column 0: block $4E at $0. Such cells are drawn "
                    "hatched."}}},
        CheckCase{"RoomsOnCells",
                  Changed("", "RoomLocation=4E\nRoomWidth=4\nRoomHeight=1\n"),
                  Rom::Good,
                  {{"rooms-on-blocks", W, kNoLevel,
                    "The rooms have 2 room cells on cells or attribute bytes of the block table; "
                    "the first is in room 0 at $4E. Editing either changes the other, and saving "
                    "writes the block's cell over the room's."}}},
        CheckCase{"RoomsOnAttributes",
                  Changed("", "AttributeLocation=60\nRoomLocation=5A\nRoomWidth=2\n"
                              "RoomHeight=2\nNumberOfRooms=2\nRoomStep=5\n"),
                  Rom::Good,
                  {{"rooms-on-blocks", W, kNoLevel,
                    "The rooms have 3 room cells on cells or attribute bytes of the block table; "
                    "the first is in room 1 at $60. Editing either changes the other, and saving "
                    "writes the block's cell over the room's."}}},
        CheckCase{"RoomsOverTheCap",
                  Changed("", "RoomLocation=0\nRoomWidth=255\nRoomHeight=255\n"
                              "NumberOfRooms=1000\n"),
                  Rom::Good,
                  {{"cap-exceeded", E, kNoLevel,
                    "NumberOfRooms is $3E8 with rooms of 255\u00D7255 cells; Quelmo handles at "
                    "most 16777216 cells."}}},
        CheckCase{"AttributesBesideTheTable", Changed("", "AttributeLocation=50\n"), Rom::Good, {}},
        CheckCase{"TableInChr",
                  Changed("TSADataLocation=10", "TSADataLocation=4010"),
                  Rom::Good,
                  {{"table-in-chr", W, kNoLevel,
                    "The table has 64 cells in the CHR ROM area $4010 to $600F; the first is in "
                    "block $00 at $4010. Block tables are usually in PRG ROM."}}},
        CheckCase{"BlocksOverlap",
                  Changed("", "SkipBytesAfterTSA=-2\n"),
                  Rom::Good,
                  {{"blocks-overlap", W, kNoLevel,
                    "The table has 30 ROM bytes shared by two blocks or more; the first pair is "
                    "block $00 and block $01, at $12. Saving writes the later block's cell "
                    "last."}}},
        CheckCase{"LowestLaterBlockNamesThePair",
                  Changed("TSADataLocation=10",
                          "ManuallySpecifyBlockLocations=1\nManualBlock0=$100\n"
                          "ManualBlock1=$200\nManualBlock2=$202\n"),
                  Rom::Good,
                  {{"blocks-overlap", W, kNoLevel,
                    "The table has 6 ROM bytes shared by two blocks or more; the first pair is "
                    "block $01 and block $02, at $202. Saving writes the later block's cell "
                    "last."}}},
        CheckCase{"ALaterBlockBelowAnEarlierOneOverlapsIt",
                  Changed("TSADataLocation=10",
                          "ManuallySpecifyBlockLocations=1\nManualBlock0=$302\n"
                          "ManualBlock1=$300\nManualBlock2=$200\n"),
                  Rom::Good,
                  {{"blocks-overlap", W, kNoLevel,
                    "The table has 6 ROM bytes shared by two blocks or more; the first pair is "
                    "block $00 and block $01, at $302. Saving writes the later block's cell "
                    "last."}}},
        CheckCase{"PiecePartlyOutside",
                  Changed("PatternTableLocation=4010", "PatternTableLocation=5020"),
                  Rom::Good,
                  {{"piece-outside-file", E, kNoLevel,
                    "The pattern table (256 tiles, 4096 bytes from $5020) lies partly outside "
                    "the ROM image, which is 24592 bytes; those bytes show as pixel value 0."}}},
        CheckCase{"PieceWhollyOutside",
                  Changed("PatternTableLocation=4010", "PatternTableLocation=7000"),
                  Rom::Good,
                  {{"piece-outside-file", E, kNoLevel,
                    "The pattern table (256 tiles, 4096 bytes from $7000) lies wholly outside "
                    "the ROM image, which is 24592 bytes; those bytes show as pixel value 0."}}},
        CheckCase{"PatternInPrg",
                  Changed("PatternTableLocation=4010", "PatternTableLocation=1000"),
                  Rom::Good,
                  {{"pattern-not-in-chr", W, kNoLevel,
                    "The pattern table (256 tiles, 4096 bytes from $1000) is not inside the CHR "
                    "ROM area $4010 to $600F that the iNES header gives."}}},
        CheckCase{"NoHeader",
                  kGood,
                  Rom::NoHeader,
                  {{"no-ines-header", W, kNoLevel,
                    "The ROM image does not start with an iNES header (\"NES\" 1Ah), so its PRG "
                    "and CHR ROM areas are unknown."}}},
        CheckCase{"SizeMismatch",
                  kGood,
                  Rom::OneByteLonger,
                  {{"size-mismatch", W, kNoLevel,
                    "The iNES header adds up to 24592 bytes (16 of header, 16384 of PRG ROM, "
                    "8192 of CHR ROM), but the image is 24593 bytes."}}},
        CheckCase{"NegativeBlockCount",
                  Changed("NumberOfBlocksToLoad=16", "NumberOfBlocksToLoad=-1"),
                  Rom::Good,
                  {{"cap-exceeded", E, kNoLevel,
                    "NumberOfBlocksToLoad is -1; a table has 0 blocks or more."}}},
        CheckCase{"TooManyBlocks",
                  Changed("NumberOfBlocksToLoad=16", "NumberOfBlocksToLoad=$100001"),
                  Rom::Good,
                  {{"cap-exceeded", E, kNoLevel,
                    "NumberOfBlocksToLoad is $100001; Quelmo handles at most 1048576 blocks."}}},
        CheckCase{"TooManyCellsInALevel",
                  kLevels + "NumberOfBlocksToLoad=70000\n" +
                      "[General]\nTSADataHeight=16\nTSADataWidth=16\nNumberOfLevels=2\n",
                  Rom::Good,
                  {{"unknown-section", W, kNoLevel,
                    "[General] is not read: a later [General] at line 12 replaces it."},
                   {"cap-exceeded", E, 1,
                    "Level 1's NumberOfBlocksToLoad is $11170 with blocks of 16\xC3\x97"
                    "16 "
                    "cells; Quelmo handles at most 16777216 cells."}}},
        CheckCase{"NegativeLevelCount",
                  Changed("", "NumberOfLevels=-1\n"),
                  Rom::Good,
                  {{"unknown-key", W, kNoLevel,
                    "TSADataLocation is not read while NumberOfLevels is below 0."},
                   {"unknown-key", W, kNoLevel,
                    "NumberOfBlocksToLoad is not read while NumberOfLevels is below 0."},
                   {"unknown-key", W, kNoLevel,
                    "PatternTableLocation is not read while NumberOfLevels is below 0."},
                   {"cap-exceeded", E, kNoLevel,
                    "NumberOfLevels is -1; below 0 there is no block table at all. Use 0 for "
                    "one table, or the number of levels."}}},
        CheckCase{"LevelsAreEachChecked",
                  kLevels + "NumberOfBlocksToLoad=-3\n",
                  Rom::Good,
                  {{"cap-exceeded", E, 1,
                    "Level 1's NumberOfBlocksToLoad is -3; a table has 0 blocks or more."}}},
        CheckCase{"TableKeyInGeneralWithLevels",
                  "[General]\nTSADataLocation=10\n" + kLevels.substr(10),
                  Rom::Good,
                  {{"unknown-key", W, kNoLevel,
                    "TSADataLocation in [General] is not read when NumberOfLevels is above 0; "
                    "each [LevelN] section gives its own."}}},
        CheckCase{"GeneralKeyInALevel",
                  kLevels + "TSADataHeight=3\n",
                  Rom::Good,
                  {{"unknown-key", W, 1,
                    "TSADataHeight is read only in [General], and holds for every level."}}},
        CheckCase{"LevelBeyondTheCount",
                  kLevels + "[Level2]\n",
                  Rom::Good,
                  {{"unknown-section", W, kNoLevel,
                    "[Level2] is not read: NumberOfLevels is 2, so [Level0] and [Level1] are "
                    "read."}}},
        CheckCase{"LevelsWithoutASectionReadAlike",
                  kLevels + "[Level3]\nTSADataLocation=10\nPatternTableLocation=4010\n" +
                      "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=6\n",
                  Rom::Good,
                  {{"unknown-section", W, kNoLevel,
                    "[General] is not read: a later [General] at line 14 replaces it."},
                   {"pattern-not-in-chr", W, 2,
                    "The pattern table (256 tiles, 4096 bytes from $0) is not inside the CHR "
                    "ROM area $4010 to $600F that the iNES header gives. The other 2 levels "
                    "without a section read the same."}}},
        CheckCase{"LevelWithoutASection",
                  "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=1\n",
                  Rom::Good,
                  {{"pattern-not-in-chr", W, 0,
                    "The pattern table (256 tiles, 4096 bytes from $0) is not inside the CHR "
                    "ROM area $4010 to $600F that the iNES header gives."}}}),
    CaseName());

} // namespace
} // namespace quelmo::testing
