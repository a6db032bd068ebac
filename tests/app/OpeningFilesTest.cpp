// SPDX-License-Identifier: GPL-3.0-or-later
#include <memory>
#include <string>

#include <QFileInfo>

#include "app/AppSetup.h"
#include "EditingFixture.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Checks how a definition and a ROM get opened from outside the menus, and what is asked before
// they are. The command-line cases pass arguments to ReadCommandLine and compare the result, with
// no window made. The EditingTest cases hand paths to a window, by OpenCommandLineFiles or a drop,
// and then look at its Document and at what FakeDialogs recorded. Answers to a question are queued
// in FakeDialogs before the step that asks it, since the question comes up and is answered inside
// that step.
QUELMO_PRINT_CASES_BY_NAME()

struct ArgumentsCase {
    const char* name;
    QStringList arguments;
    QStringList files;
    // True where the arguments are answered with text alone, as for --version, --help and an
    // unknown option; files is then empty. Of these, the unknown option alone has exit code 1.
    bool exit;
    int exitCode;
    // An empty text is contained in any string, so a case with "" here checks nothing of the
    // output.
    const char* output;     // in its first line
    const char* later = ""; // in a later line
};

class CommandLineTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(CommandLineTest, ParsesDefinitionThenRom) {
    const ArgumentsCase& c = GetParam();
    // The program's name goes first, as in QCoreApplication's arguments, and must not turn up
    // among the files.
    const CommandLine line = ReadCommandLine(QStringList{"quelmo"} + c.arguments);
    EXPECT_EQ(line.files, c.files);
    EXPECT_EQ(line.exit, c.exit);
    EXPECT_EQ(line.exitCode, c.exitCode);
    const QString first = line.output.section(u'\n', 0, 0);
    EXPECT_TRUE(first.contains(QString::fromUtf8(c.output))) << first.toStdString();
    EXPECT_TRUE(line.output.section(u'\n', 1).contains(QString::fromUtf8(c.later)))
        << line.output.toStdString();
}

// QtOptionsGoToQt mixes the forms of Qt's options: -platform and --style take the next argument as
// their value, so "offscreen" and "fusion" must not be counted as files; -style=fusion carries its
// value itself; -reverse has none, so the game.nes after it is still a file. After "--" even
// "-style" is a file.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        ArgumentsCase{"Nothing", {}, {}, false, 0, ""},
        ArgumentsCase{"Definition", {"game.ini"}, {"game.ini"}, false, 0, ""},
        ArgumentsCase{"Both", {"game.ini", "game.nes"}, {"game.ini", "game.nes"}, false, 0, ""},
        ArgumentsCase{"Version", {"--version"}, {}, true, 0, "Quelmo 1.0.0.8"},
        ArgumentsCase{"Help",
                      {"--help"},
                      {},
                      true,
                      0,
                      "Usage: quelmo [options] [DEFINITION [ROM]]",
                      "A .ini file is the definition, any other file the ROM, in either order."},
        ArgumentsCase{"HelpAllAnswersWithoutAWindow",
                      {"--help-all"},
                      {},
                      true,
                      0,
                      "Usage: quelmo [options] [DEFINITION [ROM]]",
                      "Qt's own options are passed to Qt"},
        // The window refuses them, with a message box as well.
        ArgumentsCase{"ThreeFilesGoToTheWindow", {"a", "b", "c"}, {"a", "b", "c"}, false, 0, ""},
        ArgumentsCase{
            "UnknownOption", {"--frobnicate"}, {}, true, 1, "Unknown option 'frobnicate'."},
        ArgumentsCase{"DashesEndTheOptions", {"--", "-rom.nes"}, {"-rom.nes"}, false, 0, ""},
        ArgumentsCase{"QtOptionsGoToQt",
                      {"-platform", "offscreen", "game.ini", "-style=fusion", "--style", "fusion",
                       "-reverse", "game.nes"},
                      {"game.ini", "game.nes"},
                      false,
                      0,
                      ""},
        ArgumentsCase{"QtOptionAfterTheDashesIsAFile",
                      {"game.ini", "--", "-style"},
                      {"game.ini", "-style"},
                      false,
                      0,
                      ""}),
    CaseName());

TEST_F(EditingTest, CommandLineFilesOpenAsTheCommandsWould) {
    window->OpenCommandLineFiles({definitionPath, romPath});
    EXPECT_TRUE(window->Document().IsEditing());
    EXPECT_TRUE(dialogs->requests.empty()) << "no file dialog";

    auto thirdDialogs = std::make_unique<FakeDialogs>();
    // Taken before the move, which leaves thirdDialogs null; the window owns the object from then
    // on, so the pointer is good only while third lives.
    FakeDialogs* errors = thirdDialogs.get();
    TfrmQuelmo third(std::move(thirdDialogs));
    // The definition fails on its palette value, yet the ROM after it must still open: one error
    // in all, no definition name, and the ROM's name set.
    third.OpenCommandLineFiles({dir.Write("bad.ini", "[General]\nPaletteByte1=0x0F\n"), romPath});
    EXPECT_EQ(errors->errors, QStringList{"'$0x0F' is not a valid integer value."});
    EXPECT_TRUE(third.Document().DefinitionFileName().isEmpty()) << "a failed open changes nothing";
    EXPECT_EQ(third.Document().RomFileName(), QFileInfo(romPath).absoluteFilePath());
}

TEST_F(EditingTest, DroppedFilesOpenByKindAfterTheQuestion) {
    Drop({romPath, definitionPath}); // the definition is taken first whatever the order
    EXPECT_TRUE(window->Document().IsEditing());
    EXPECT_TRUE(dialogs->questions.isEmpty());
    // Leaves an unsaved change, so that the next drop has something to ask about; the first drop
    // asked nothing.
    Put(0x30);
    dialogs->saveAnswers.push_back(Choice::Cancel);
    const QString other = dir.Write("other.nes", MakeRom());
    Drop({other});
    EXPECT_EQ(dialogs->questions.size(), 1);
    EXPECT_EQ(window->Document().RomFileName(), QFileInfo(romPath).absoluteFilePath());
    dialogs->saveAnswers.push_back(Choice::Discard);
    // Cancel kept both the old ROM and the change, so the same drop asks again; Discard lets it
    // through and leaves the window unmodified.
    Drop({other});
    EXPECT_EQ(window->Document().RomFileName(), QFileInfo(other).absoluteFilePath());
    EXPECT_FALSE(window->isWindowModified());
}

// A copy that a killed save left beside a file is offered back before the
// file opens, and the answer followed.
struct KeptCopyCase {
    const char* name;
    bool rom; // the ROM has the copy, else the definition
    Dialogs::KeptCopyChoice answer;
    bool restored; // the file holds the copy's content afterwards
    bool copyStays;
};

// WithParamInterface adds the parameter to a fixture that has its own base; TestWithParam would
// bring in a second Test.
class KeptCopyOffer : public EditingTest, public ::testing::WithParamInterface<KeptCopyCase> {};

TEST_P(KeptCopyOffer, AsksBeforeOpeningAndFollowsTheAnswer) {
    const KeptCopyCase& c = GetParam();
    const std::string whole = c.rom ? MakeRom() : std::string(kDefinition);
    std::string broken = whole;
    // One byte changes and the length stays, so the damaged file still opens where it is kept, and
    // its content tells it from the copy.
    broken[c.rom ? broken.size() - 1 : broken.find("Quest")] = 'q'; // a tile's byte, or the name
    const QString path = c.rom ? romPath : definitionPath;
    WriteFileBytes(path, broken);
    // The copy lies in the same folder under a hidden name built from the file's own: game.nes
    // would give .game.nes.quelmo-kept-abcdef.
    const QString copy = dir.Write("." + QFileInfo(path).fileName() + ".quelmo-kept-abcdef", whole);
    dialogs->keptCopyAnswers.push_back(c.answer);

    OpenBoth();

    // Both files are opened but one alone has a copy, hence a single question, which must name
    // that file.
    ASSERT_EQ(dialogs->keptCopyQuestions.size(), 1);
    EXPECT_TRUE(dialogs->keptCopyQuestions[0].contains(QFileInfo(path).fileName()))
        << dialogs->keptCopyQuestions[0].toStdString();
    EXPECT_EQ(dialogs->errors, QStringList());
    EXPECT_EQ(ReadFileBytes(path), c.restored ? whole : broken);
    EXPECT_EQ(QFileInfo::exists(copy), c.copyStays);
    ASSERT_TRUE(window->Document().IsEditing());
    if (c.rom) {
        const std::string now = ReadFileBytes(path);
        // The document must hold what the disk holds now, so a restore has to come before the ROM
        // is read.
        EXPECT_EQ(window->Document().RomData(), RomImage(now.begin(), now.end()));
    }

    // Once the copy is dealt with, opening the file again asks nothing.
    if (!c.copyStays)
        OpenBoth();
    EXPECT_EQ(dialogs->keptCopyQuestions.size(), 1);
}

using KeptChoice = Dialogs::KeptCopyChoice;

// Restore puts the copy's content in the file and removes the copy, Delete removes the copy and
// leaves the file as it is, and Keep leaves both.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeptCopyOffer,
    ::testing::Values(KeptCopyCase{"DefinitionRestored", false, KeptChoice::Restore, true, false},
                      KeptCopyCase{"DefinitionCopyDeleted", false, KeptChoice::Delete, false,
                                   false},
                      KeptCopyCase{"DefinitionBothKept", false, KeptChoice::Keep, false, true},
                      KeptCopyCase{"RomRestored", true, KeptChoice::Restore, true, false},
                      KeptCopyCase{"RomBothKept", true, KeptChoice::Keep, false, true}),
    CaseName());

} // namespace
} // namespace quelmo::testing
