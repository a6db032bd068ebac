// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QFileInfo>

#include "cli/CliFixture.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Runs the command-line tool once for each row of a table and compares its exit status and the
// first line of each output stream with the row. Before a row runs, the fixture writes small
// definitions, a ROM and a block table to a temporary directory and keeps each path under a token
// in braces. Rows name files by those tokens, which are replaced both in the arguments and in the
// expected text, so a message may quote a path known only at run time. Rows share no files through
// the fixture, since GoogleTest builds a new one for each.
QUELMO_PRINT_CASES_BY_NAME()

struct ArgumentCase {
    // Keep it unique in the suite and to letters, digits and underscores: GoogleTest accepts no
    // other names for parameterised tests.
    const char* name;
    // Each element reaches the tool as one argument, even with a space in it: GroupCommandAlone
    // passes "patch create" as a single word, while PatchCreateOtherSuffix passes patch and create
    // apart. An empty list is a call with no arguments.
    std::vector<const char*> arguments; // {DEF}, {ROM}, ... name the fixture's files
    // 0 means the work was done, warnings included; 1 means check found an error; 2 means the
    // request could not be carried out. The first line does not settle it: CheckWarnsOnly and
    // CheckFindsErrors both print a warning first, but end with 0 and 1.
    int status;
    // Empty in every row with status 2. An empty string is still compared, so the first line must
    // then be empty. Findings of check belong here and not on standard error, even when the status
    // is 1.
    std::string out; // first line of standard output
    // Filled just in the rows with status 2. A mistake in the command line is reported with
    // quelmo-cli in front; trouble with a file or with the work itself comes as bare text, such as
    // "Range check error."
    std::string err; // first line of standard error
};

// The rows are built before any fixture exists, so they cannot hold real paths. SetUp pairs tokens
// with paths for the running case, and Expand puts them in.
class CliArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {
  protected:
    // Writes all seven files for each case, whether or not its row names them, so a new row can
    // use any token without further preparation.
    void SetUp() override {
        files = {
            {"{DEF}", dir.Write("one.ini", kOneTable)},
            {"{LEVELS}", dir.Write("levels.ini", kTwoLevels)},
            {"{ROM}", dir.Write("game.nes", MakeRom())},
            {"{BAD}", dir.Write("bad.ini", "[General]\nPaletteByte1=0x0F\n")},
            {"{WARN}", dir.Write("warn.ini", std::string(kOneTable) + "Format=iNES\n")},
            {"{ERR}", dir.Write("err.ini", std::string(kOneTable) + "NumberOfLevels=2\n[Level1]\n"
                                                                    "NumberOfBlocksToLoad=-1\n")},
            {"{SHORT}", dir.Write("short.json", "{\"blocks\":[{\"cells\":[[1,2],[3,4]]}]}")},
            {"{DIR}", QFileInfo(dir.Path(QStringLiteral("x"))).absolutePath()},
        };
    }
    // Takes a copy because the text is edited in place. Text without a token comes back unchanged;
    // the braces in CheckAsJson's expected line match no token and so survive.
    std::string Expand(std::string text) const {
        for (const auto& [token, path] : files) {
            // Searches from the start again after each replacement, so a token that occurs twice
            // is replaced twice. The loop ends only because a path does not contain its own token.
            // In {DIR}/b.png the token is found at 0 and its five characters give way to the
            // directory, with /b.png left behind it.
            for (std::size_t at; (at = text.find(token)) != std::string::npos;)
                text.replace(at, token.size(), path.toStdString());
        }
        return text;
    }

    // Also receives what the rows write, such as {DIR}/t.json. No directory {DIR}/no is made in
    // it, which is why UnwritableOutput cannot create its file.
    TempDir dir;
    // Token first, path second. Until SetUp has filled it, Expand changes nothing. A new test file
    // needs just another pair, since Expand walks the whole list.
    std::vector<std::pair<std::string, QString>> files;
};

// Looks no further than the first line of each stream, so the rest of a help text or an exported
// table can change without failing here.
TEST_P(CliArgumentsTest, ExitStatusAndFirstLine) {
    const ArgumentCase& c = GetParam();
    QStringList arguments;
    // Both conversions, here and in Expand, use UTF-8, so a temporary path with letters beyond
    // ASCII arrives intact.
    for (const char* argument : c.arguments)
        arguments.append(QString::fromStdString(Expand(argument)));
    const CliResult result = RunTool(arguments);
    // EXPECT and not ASSERT, so that a wrong status is still followed by the comparison of the
    // messages, which usually tell the cause.
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(FirstLine(result.out), Expand(c.out));
    // The expected text needs the same replacement as the arguments: MissingRom expects the
    // message to repeat the path it passed, with the real directory in place of {DIR}.
    EXPECT_EQ(FirstLine(result.err), Expand(c.err));
}

// QUELMO_VERSION has to be a string literal, as it is joined to the text at compile time. The same
// line is expected from the tool and from a command: apply --version names no command.
const std::string kVersionLine = "quelmo-cli " QUELMO_VERSION;

// Many rows sit at the edge of what is accepted. {LEVELS} has levels 0 and 1, so --level 2 is the
// first number too high. A palette of three numbers is refused, and so is 100, which is 256 in
// hexadecimal and does not fit a byte; Render shows that 0f,2a,3,30, with lower case and a single
// digit, is accepted. ExportLevelAsC names its format with a capital. The texts are compared
// exactly, so a new command in the tool's list means changing both UnknownCommand and
// GroupCommandAlone.
INSTANTIATE_TEST_SUITE_P(
    Lines, CliArgumentsTest,
    ::testing::Values(
        // The tool itself.
        ArgumentCase{"NoArguments", {}, 2, "", "quelmo-cli: no command given."},
        ArgumentCase{"Help", {"--help"}, 0, "Usage: quelmo-cli COMMAND [options]", ""},
        ArgumentCase{"ShortHelp", {"-h"}, 0, "Usage: quelmo-cli COMMAND [options]", ""},
        ArgumentCase{"Version", {"--version"}, 0, kVersionLine, ""},
        ArgumentCase{"UnknownCommand",
                     {"draw"},
                     2,
                     "",
                     "quelmo-cli: 'draw' is not a command; the commands are check, render, "
                     "export, apply, usage, find and patch."},
        // A command of a group is named only after its group.
        ArgumentCase{"GroupCommandAlone",
                     {"patch create", "{DEF}", "{ROM}"},
                     2,
                     "",
                     "quelmo-cli: 'patch create' is not a command; the commands are check, "
                     "render, export, apply, usage, find and patch."},
        ArgumentCase{"UnknownToolOption", {"--frob"}, 2, "", "quelmo-cli: Unknown option 'frob'."},
        // Each command's help and version, whatever else is given.
        ArgumentCase{"CheckHelp",
                     {"check", "--help"},
                     0,
                     "Usage: quelmo-cli check DEF ROM [--json] [--write-crc]",
                     ""},
        ArgumentCase{"RenderHelp",
                     {"render", "-h", "{DEF}"},
                     0,
                     "Usage: quelmo-cli render DEF ROM [--pattern-table OUT.png] [--blocks "
                     "OUT.png]",
                     ""},
        ArgumentCase{"ExportHelp",
                     {"export", "--help"},
                     0,
                     "Usage: quelmo-cli export DEF ROM --format json|asm|c|bin [--rooms] [--level "
                     "N]",
                     ""},
        ArgumentCase{"UsageHelp",
                     {"usage", "--help"},
                     0,
                     "Usage: quelmo-cli usage DEF ROM [--json] [--level N]",
                     ""},
        ArgumentCase{"ApplyHelp",
                     {"apply", "--help"},
                     0,
                     "Usage: quelmo-cli apply DEF ROM TABLE.json [--level N]",
                     ""},
        ArgumentCase{"CommandVersion", {"apply", "--version"}, 0, kVersionLine, ""},
        // Command lines that cannot be followed.
        ArgumentCase{"TooFewFiles",
                     {"check", "{DEF}"},
                     2,
                     "",
                     "quelmo-cli check: expected DEF ROM, got 1 file name."},
        ArgumentCase{"UnknownOption",
                     {"check", "--frob", "{DEF}", "{ROM}"},
                     2,
                     "",
                     "quelmo-cli check: Unknown option 'frob'."},
        ArgumentCase{"OptionWithoutValue",
                     {"export", "{DEF}", "{ROM}", "--format"},
                     2,
                     "",
                     "quelmo-cli export: Missing value after '--format'."},
        ArgumentCase{
            "NoFormat",
            {"export", "{DEF}", "{ROM}"},
            2,
            "",
            "quelmo-cli export: expected --format json, asm, c, bin, nam or pal (with --rooms "
            "also tmx or csv; with --tiles chr or png)."},
        ArgumentCase{
            "BadFormat",
            {"export", "{DEF}", "{ROM}", "--format", "gif"},
            2,
            "",
            "quelmo-cli export: --format must be json, asm, c, bin, nam or pal (with --rooms "
            "also tmx or csv; with --tiles chr or png), not 'gif'."},
        ArgumentCase{"ApplyWithoutTable",
                     {"apply", "{DEF}", "{ROM}"},
                     2,
                     "",
                     "quelmo-cli apply: expected DEF ROM TABLE.json, got 2 file names."},
        ArgumentCase{"TableBesideANametable",
                     {"apply", "{DEF}", "{ROM}", "{ROM}", "--blocks", "{ROM}"},
                     2,
                     "",
                     "quelmo-cli apply: --blocks and --palettes take the place of TABLE.json: "
                     "apply DEF ROM --blocks FILE.nam."},
        ArgumentCase{"AsStoredJson",
                     {"export", "{DEF}", "{ROM}", "--format", "json", "--as-stored"},
                     2,
                     "",
                     "quelmo-cli export: --as-stored is for the block table in asm, c or bin."},
        ArgumentCase{"AsStoredRooms",
                     {"export", "{DEF}", "{ROM}", "--format", "bin", "--rooms", "--as-stored"},
                     2,
                     "",
                     "quelmo-cli export: --as-stored is for the block table in asm, c or bin."},
        ArgumentCase{"DecimalAsm",
                     {"export", "{DEF}", "{ROM}", "--format", "asm", "--decimal"},
                     2,
                     "",
                     "quelmo-cli export: --decimal is for the block table in c."},
        ArgumentCase{"OptionTwice",
                     {"export", "{DEF}", "{ROM}", "--format", "c", "--format", "asm"},
                     2,
                     "",
                     "quelmo-cli export: --format is given twice."},
        ArgumentCase{"LevelWithoutLevels",
                     {"export", "{DEF}", "{ROM}", "--format", "c", "--level", "0"},
                     2,
                     "",
                     "quelmo-cli export: --level: the definition has no levels."},
        ArgumentCase{"NoSuchLevel",
                     {"export", "{LEVELS}", "{ROM}", "--format", "c", "--level", "2"},
                     2,
                     "",
                     "quelmo-cli export: --level 2: the definition's levels are 0 to 1."},
        ArgumentCase{"LevelNotANumber",
                     {"render", "{LEVELS}", "{ROM}", "--blocks", "{DIR}/b.png", "--level", "one"},
                     2,
                     "",
                     "quelmo-cli render: --level needs a whole number, not 'one'."},
        ArgumentCase{"NothingToRender",
                     {"render", "{DEF}", "{ROM}"},
                     2,
                     "",
                     "quelmo-cli render: expected --pattern-table OUT.png, --blocks OUT.png, "
                     "--room N OUT.png or --rooms OUT.png."},
        ArgumentCase{
            "BadPalette",
            {"render", "{DEF}", "{ROM}", "--pattern-table", "{DIR}/p.png", "--palette", "0F,27,02"},
            2,
            "",
            "quelmo-cli render: --palette needs four hex colour numbers such as "
            "0F,27,02,16, not '0F,27,02'."},
        ArgumentCase{"PaletteByteTooLarge",
                     {"render", "{DEF}", "{ROM}", "--pattern-table", "{DIR}/p.png", "--palette",
                      "0F,27,02,100"},
                     2,
                     "",
                     "quelmo-cli render: --palette needs four hex colour numbers such as "
                     "0F,27,02,16, not '0F,27,02,100'."},
        // Files that cannot be read or loaded: the error box's text.
        // A definition that does not load is checked from its text.
        ArgumentCase{"CheckOfADefinitionThatDoesNotLoad",
                     {"check", "{BAD}", "{ROM}"},
                     1,
                     "-:error:malformed-value: line 2: PaletteByte1 is '0x0F': write 0F: "
                     "PaletteByte1 is hexadecimal without a prefix. The definition cannot be "
                     "loaded.",
                     ""},
        ArgumentCase{"DefinitionThatDoesNotLoad",
                     {"export", "{BAD}", "{ROM}", "--format", "c"},
                     2,
                     "",
                     "'$0x0F' is not a valid integer value."},

        ArgumentCase{"MissingRom",
                     {"check", "{DEF}", "{DIR}/none.nes"},
                     2,
                     "",
                     "Cannot open file {DIR}/none.nes."},
        ArgumentCase{"MissingDefinition",
                     {"check", "{DIR}/none.ini", "{ROM}"},
                     2,
                     "",
                     "Cannot open file {DIR}/none.ini."},
        ArgumentCase{"LevelThatDoesNotLoad",
                     {"export", "{ERR}", "{ROM}", "--format", "c", "--level", "1"},
                     2,
                     "",
                     "Range check error."},
        ArgumentCase{"UnwritableOutput",
                     {"export", "{DEF}", "{ROM}", "--format", "c", "-o", "{DIR}/no/t.c"},
                     2,
                     "",
                     "Cannot create file {DIR}/no/t.c."},
        ArgumentCase{"BadScale",
                     {"render", "{DEF}", "{ROM}", "--pattern-table", "{DIR}/p.png", "--scale", "0"},
                     2,
                     "",
                     "The scale must be 1 or more, not 0."},
        ArgumentCase{"NoColumns",
                     {"render", "{DEF}", "{ROM}", "--blocks", "{DIR}/b.png", "--columns", "0"},
                     2,
                     "",
                     "There must be 1 or more blocks to a row, not 0."},
        ArgumentCase{"TableOfAnotherShape",
                     {"apply", "{DEF}", "{ROM}", "{SHORT}"},
                     2,
                     "",
                     "The table holds 1 blocks; the definition's table has 16."},
        // Work done.
        ArgumentCase{"CheckFindsNothing", {"check", "{DEF}", "{ROM}"}, 0, "", ""},
        ArgumentCase{"CheckWarnsOnly",
                     {"check", "{WARN}", "{ROM}"},
                     0,
                     "-:warning:no-effect: line 12: Format is kept in the file, but nothing in "
                     "Quelmo reads it.",
                     ""},
        ArgumentCase{"CheckFindsErrors",
                     {"check", "{ERR}", "{ROM}"},
                     1,
                     "-:warning:unknown-key: line 9: TSADataLocation in [General] is not read "
                     "when NumberOfLevels is above 0; each [LevelN] section gives its own.",
                     ""},
        ArgumentCase{"CheckAsJson",
                     {"check", "{DEF}", "{ROM}", "--json"},
                     0,
                     "{\"findings\": [], \"header\": {\"prg_bytes\":16384,\"chr_bytes\":8192,"
                     "\"mapper\":0,\"trainer\":false}}",
                     ""},
        ArgumentCase{"ExportAsm",
                     {"export", "{DEF}", "{ROM}", "--format", "asm"},
                     0,
                     "; Mini: 16 blocks, 2 rows of 2 cells each, row by row",
                     ""},
        ArgumentCase{"ExportLevelAsC",
                     {"export", "{LEVELS}", "{ROM}", "--format", "C", "--level", "1"},
                     0,
                     "/* Mini - Cave (level 1): 4 blocks, 2 rows of 2 cells each, row by row */",
                     ""},
        ArgumentCase{"ExportToAFile",
                     {"export", "{DEF}", "{ROM}", "--format", "json", "-o", "{DIR}/t.json"},
                     0,
                     "",
                     ""},
        ArgumentCase{"Render",
                     {"render", "{DEF}", "{ROM}", "--pattern-table", "{DIR}/p.png", "--blocks",
                      "{DIR}/b.png", "--palette", "0f,2a,3,30", "--scale", "2", "--columns", "5"},
                     0,
                     "",
                     ""},
        // patch and its commands.
        ArgumentCase{"PatchHelp",
                     {"patch", "--help"},
                     0,
                     "Usage: quelmo-cli patch create ORIGINAL MODIFIED -o OUT.ips|OUT.bps",
                     ""},
        ArgumentCase{"PatchApplyHelp",
                     {"patch", "apply", "-h"},
                     0,
                     "Usage: quelmo-cli patch create ORIGINAL MODIFIED -o OUT.ips|OUT.bps",
                     ""},
        ArgumentCase{
            "PatchAlone", {"patch"}, 2, "", "quelmo-cli patch: expected create, apply or info."},
        ArgumentCase{"PatchUnknown",
                     {"patch", "make"},
                     2,
                     "",
                     "quelmo-cli patch: 'make' is not a patch command; they are create, apply and "
                     "info."},
        ArgumentCase{"PatchCreateWithoutOutput",
                     {"patch", "create", "{ROM}", "{ROM}"},
                     2,
                     "",
                     "quelmo-cli patch create: expected -o OUT.ips or -o OUT.bps."},
        ArgumentCase{"PatchCreateOtherSuffix",
                     {"patch", "create", "{ROM}", "{ROM}", "-o", "{DIR}/p.txt"},
                     2,
                     "",
                     "quelmo-cli patch create: the patch's name must end in .ips or .bps, not "
                     "'{DIR}/p.txt'."},
        ArgumentCase{"PatchApplyFileCount",
                     {"patch", "apply", "{ROM}"},
                     2,
                     "",
                     "quelmo-cli patch apply: expected ROM PATCH, got 1 file name."},
        ArgumentCase{"PatchInfoOfNoPatch",
                     {"patch", "info", "{ROM}"},
                     2,
                     "",
                     "This is neither an IPS patch (which starts with PATCH) nor a BPS patch "
                     "(which starts with BPS1)."}),
    CaseName());

} // namespace
} // namespace quelmo::testing
