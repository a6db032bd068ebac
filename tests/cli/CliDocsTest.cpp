// SPDX-License-Identifier: GPL-3.0-or-later
// quelmo-cli(1) and the help name the commands and the export formats of
// their tables, and no others.
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/CliCommands.h"
#include "cli/CliFixture.h"
#include "export/ExportFormats.h"

namespace quelmo::testing {
namespace {

using Names = std::set<std::string>;

// Reads the page anew on each call. A page that can't be opened is reported here without ending
// the test and gives no lines, so Section() then fails as well.
std::vector<std::string> ManualLines() {
    std::ifstream manual(QUELMO_CLI_MANUAL_PAGE);
    EXPECT_TRUE(manual) << QUELMO_CLI_MANUAL_PAGE;
    std::vector<std::string> lines;
    for (std::string line; std::getline(manual, line);)
        lines.push_back(line);
    return lines;
}

// Turns the manual's `\-` into a plain hyphen, so that names compare equal to the table's. Each
// replacement shortens the text by one character, so the search from the start comes to an end.
std::string Unescaped(std::string text) {
    for (auto at = text.find("\\-"); at != std::string::npos; at = text.find("\\-"))
        text.replace(at, 2, "-");
    return text;
}

// The lines of section `name`, up to the next section.
std::vector<std::string> Section(const std::string& name) {
    std::vector<std::string> section;
    bool in = false;
    for (const std::string& line : ManualLines()) {
        // The whole heading line has to match, so `.SH COMMANDS` opens COMMANDS but a longer
        // heading does not. The heading itself is not part of the result.
        if (line.rfind(".SH", 0) == 0)
            in = line == ".SH " + name;
        else if (in)
            section.push_back(line);
    }
    // A fatal ASSERT can't be used in a function that returns a value, so callers go on with an
    // empty section.
    EXPECT_FALSE(section.empty()) << "no section " << name;
    return section;
}

Names TableCommands() {
    Names names;
    for (const CliCommand& command : CliCommands())
        names.insert(command.name);
    return names;
}

// Each synopsis, `.SY quelmo\-cli` then `.B name`.
Names SynopsisCommands() {
    const std::vector<std::string> lines = Section("SYNOPSIS");
    Names names;
    // `i + 1 < size()` leaves room to read the following line and also holds for no lines, where
    // `size() - 1` would wrap around.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == ".SY quelmo\\-cli" && lines[i + 1].rfind(".B ", 0) == 0)
            names.insert(Unescaped(lines[i + 1].substr(3)));
    }
    return names;
}

// The tags of the paragraphs of COMMANDS outside any indented list:
// `.BI "patch create " ...`.
Names DescribedCommands() {
    const std::vector<std::string> lines = Section("COMMANDS");
    const std::regex tag(R"re(^\.BI "([a-z ]+?) ".*)re");
    Names names;
    int depth = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        // `.RS` opens an indented list and `.RE` closes it, so options tagged inside a command's
        // own list stay at depth 1 or more and are not taken for commands.
        depth += lines[i] == ".RS" ? 1 : lines[i] == ".RE" ? -1 : 0;
        std::smatch m;
        if (depth == 0 && lines[i] == ".TP" && std::regex_match(lines[i + 1], m, tag))
            names.insert(m[1].str());
    }
    return names;
}

TEST(CliDocs, ManualPageSynopsisNamesEveryCommandOfTheTable) {
    EXPECT_EQ(SynopsisCommands(), TableCommands());
}

TEST(CliDocs, ManualPageDescribesEveryCommandOfTheTable) {
    EXPECT_EQ(DescribedCommands(), TableCommands());
}

TEST(CliDocs, ToolHelpListsEveryCommandOfTheTable) {
    const std::string help = RunTool({QStringLiteral("--help")}).out;
    Names listed;
    // Two spaces, one or two lower-case words, then one space and a capital. Lines indented
    // further, or padded before the description, don't count as commands.
    const std::regex form(R"(^  ([a-z]+(?: [a-z]+)?) [A-Z].*)");
    std::smatch m;
    for (std::size_t at = 0, end; at < help.size(); at = end + 1) {
        end = help.find('\n', at);
        const std::string line = help.substr(at, end - at);
        if (std::regex_match(line, m, form))
            listed.insert(m[1].str());
    }
    EXPECT_EQ(listed, TableCommands());
}

Names TableFormats() {
    Names names;
    for (const ExportFormatRow& row : kExportFormats)
        names.insert(std::string(row.name));
    return names;
}

// The formats of `--format a|b` (help) or `.BR a | b` after `--format`
// (manual page), all together.
Names FormatsOfForms(const std::string& text, const std::regex& form) {
    Names names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), form);
         it != std::sregex_iterator(); ++it) {
        // Both `list` and `name` need to outlive the inner loop, as its iterator refers to them. A
        // list `json|tmx` gives the two names json and tmx.
        const std::string list = (*it)[1].str();
        const std::regex name("[a-z]+");
        for (auto n = std::sregex_iterator(list.begin(), list.end(), name);
             n != std::sregex_iterator(); ++n)
            names.insert(n->str());
    }
    return names;
}

TEST(CliDocs, ManualPageNamesEveryExportFormatOfTheTable) {
    std::string synopsis;
    // The lines are joined again because the pattern spans two of them: `\-\-format` ends one and
    // `.BR` starts the next.
    for (const std::string& line : Section("SYNOPSIS"))
        synopsis += line + "\n";
    EXPECT_EQ(FormatsOfForms(synopsis, std::regex(R"(\\-\\-format\n\.BR ([a-z |]+)\n)")),
              TableFormats());
    // Each format is a tagged paragraph of the export command's lists.
    const std::vector<std::string> lines = Section("COMMANDS");
    Names described;
    bool inExport = false;
    int depth = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        depth += lines[i] == ".RS" ? 1 : lines[i] == ".RE" ? -1 : 0;
        // Only a tag at the top level changes the command, so the flag stays set through all of
        // export's nested lists.
        if (depth == 0 && lines[i] == ".TP")
            inExport = lines[i + 1].rfind(".BI \"export ", 0) == 0;
        // Whatever is tagged with a plain `.B` one level deep under export counts as a format, so
        // an option tagged that way there would fail the comparison.
        if (inExport && depth == 1 && lines[i] == ".TP" && lines[i + 1].rfind(".B ", 0) == 0)
            described.insert(lines[i + 1].substr(3));
    }
    EXPECT_EQ(described, TableFormats());
}

TEST(CliDocs, HelpNamesEveryExportFormatOfTheTable) {
    const std::regex form(R"(--format ([a-z|]+))");
    // Names from all `--format` forms of a help text are pooled, so a command that offers fewer
    // formats passes as long as another form names the rest.
    EXPECT_EQ(FormatsOfForms(RunTool({QStringLiteral("--help")}).out, form), TableFormats());
    const std::string help = RunTool({QStringLiteral("export"), QStringLiteral("--help")}).out;
    EXPECT_EQ(FormatsOfForms(help, form), TableFormats());
}

} // namespace
} // namespace quelmo::testing
