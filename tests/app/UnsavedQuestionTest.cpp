// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "definitions/Definition.h"
#include "definitions/Notation.h"
#include "EditingFixture.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Checks what happens when the user leaves, or opens another file, while edits are unsaved. A test
// opens both files, makes a change, queues the answers the fake dialogs are to give, and only then
// triggers the command, since the answers are taken while the command runs. What the dialogs
// recorded, the exit count, the result of closing and the files on disk then show which way it
// went. The two parameterized tests cover ROM changes and palette changes, and the last test
// covers an edit that was undone.
QUELMO_PRINT_CASES_BY_NAME()

enum class Way { Exit, Close, OpenRom, OpenDefinition };

struct QuestionCase {
    const char* name;
    Way trigger;
    // The reply queued for the one question the case expects.
    Choice answer;
    // Makes the ROM path unwritable, so a Save answer ends in an error.
    bool saveFails;
    // Whether the exit, the close or the file dialog is still reached after the answer. A failed
    // save counts as a stop, just as Cancel does.
    bool goesOn;
    // Whether the ROM file holds the new byte afterwards, which also decides if a message is
    // expected.
    bool saved;
};

class UnsavedQuestion : public EditingTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(UnsavedQuestion, AsksFirstAndFollowsTheAnswer) {
    const QuestionCase& c = GetParam();
    OpenBoth();
    Put(0x30);
    // The change is made before the file is swapped for a folder, so the ROM was opened normally
    // and just the save meets the obstacle.
    if (c.saveFails) {
        ASSERT_TRUE(QFile::remove(romPath));
        ASSERT_TRUE(QDir().mkdir(romPath)); // the save cannot replace a folder
        // Swapping the file changes what is on disk. This answer is ready should the save ask
        // about that, so that it carries on to the write that fails.
        dialogs->changedOnDiskAnswers.push_back(Dialogs::ChangedOnDiskChoice::Overwrite);
    }
    dialogs->saveAnswers.push_back(c.answer);
    // Counted just before the trigger, so that file dialogs from opening the files are not
    // mistaken for the one under test.
    const std::size_t dialogsBefore = dialogs->requests.size();
    const bool opening = c.trigger == Way::OpenRom || c.trigger == Way::OpenDefinition;
    // Only the opening commands get as far as a file dialog. Cancelling it leaves the first files
    // open, so the checks below still concern them.
    if (opening)
        dialogs->answers.push_back(QString()); // the file dialog, cancelled
    bool closed = false;
    switch (c.trigger) {
    case Way::Exit:
        Trigger(*window, "mnuExit");
        break;
    case Way::Close:
        closed = window->close();
        break;
    case Way::OpenRom:
        Trigger(*window, "actOpenROM");
        break;
    case Way::OpenDefinition:
        Trigger(*window, "actOpenTSADefFiles");
        break;
    }
    // An assertion, because the next check reads the first question and must not run on an empty
    // list. It also shows that a failed save does not ask again.
    ASSERT_EQ(dialogs->questions.size(), 1);
    EXPECT_EQ(dialogs->questions[0], opening
                                         ? "Save changes to game.nes before opening another file?"
                                         : "Save changes to game.nes before closing?");
    bool wentOn = false;
    switch (c.trigger) {
    case Way::Exit:
        wentOn = exits == 1;
        break;
    case Way::Close:
        wentOn = closed;
        break;
    // For both opening commands, going on means that exactly one more file dialog was requested.
    // If none was, its queued answer is still waiting and is dropped.
    default:
        wentOn = dialogs->requests.size() == dialogsBefore + 1;
        if (!wentOn)
            dialogs->answers.clear();
        break;
    }
    EXPECT_EQ(wentOn, c.goesOn);
    EXPECT_EQ(dialogs->errors.size(), c.saveFails ? 1 : 0);
    // After a failing save the path is a folder, so there are no bytes to read.
    if (!c.saveFails) {
        const std::string bytes = ReadFileBytes(romPath);
        // The byte is 0 until a save writes the 0x30 put above: ExitSave finds 0x30, ExitDiscard
        // finds 0.
        EXPECT_EQ(bytes[std::size_t(kBlocksAt)], c.saved ? 0x30 : 0);
    }
    // Compares the whole list, so an extra message fails the case as much as a missing one.
    EXPECT_EQ(dialogs->messages, c.saved ? QStringList{"Changes saved."} : QStringList{});
}

// The three flags are saveFails, goesOn and saved. ExitSaveFails, with true, false, false, answers
// Save, expects one error and no exit, and skips the byte check.
INSTANTIATE_TEST_SUITE_P(
    Answers, UnsavedQuestion,
    ::testing::Values(
        QuestionCase{"ExitSave", Way::Exit, Choice::Save, false, true, true},
        QuestionCase{"ExitDiscard", Way::Exit, Choice::Discard, false, true, false},
        QuestionCase{"ExitCancel", Way::Exit, Choice::Cancel, false, false, false},
        QuestionCase{"ExitSaveFails", Way::Exit, Choice::Save, true, false, false},
        QuestionCase{"CloseSave", Way::Close, Choice::Save, false, true, true},
        QuestionCase{"CloseDiscard", Way::Close, Choice::Discard, false, true, false},
        QuestionCase{"CloseCancel", Way::Close, Choice::Cancel, false, false, false},
        QuestionCase{"CloseSaveFails", Way::Close, Choice::Save, true, false, false},
        QuestionCase{"OpenRomSave", Way::OpenRom, Choice::Save, false, true, true},
        QuestionCase{"OpenRomDiscard", Way::OpenRom, Choice::Discard, false, true, false},
        QuestionCase{"OpenRomCancel", Way::OpenRom, Choice::Cancel, false, false, false},
        QuestionCase{"OpenRomSaveFails", Way::OpenRom, Choice::Save, true, false, false},
        QuestionCase{"OpenDefinitionSave", Way::OpenDefinition, Choice::Save, false, true, true},
        QuestionCase{"OpenDefinitionCancel", Way::OpenDefinition, Choice::Cancel, false, false,
                     false}),
    CaseName());

struct PaletteQuestionCase {
    const char* name;
    Way trigger;
    bool romChanged;   // a put not saved to the ROM as well
    const char* typed; // into the first palette box; the file holds 0F
    bool savedFirst;   // Save Current Palette Config before the trigger
    bool paletteSaveFails;
    // Taken in order, one for each question. All of them must be used up, so a case lists no spare
    // ones.
    std::vector<Choice> answers;
    QStringList questions;
    bool goesOn;
    // Not compared when paletteSaveFails is set, as the path is then a folder.
    const char* paletteInFile; // PaletteByte1 in the definition file afterwards
};

class PaletteQuestion : public EditingTest,
                        public ::testing::WithParamInterface<PaletteQuestionCase> {};

// Exit and close share these wordings; the opening cases spell out their own, which end
// differently.
const char* const kRomQuestion = "Save changes to game.nes before closing?";
const char* const kPaletteQuestion = "Save the palette to game.ini before closing?";

// Palette values that differ from the definition file are asked about as
// unsaved ROM changes are, after them; opening a ROM keeps the definition.
TEST_P(PaletteQuestion, AsksAfterTheRomAndFollowsTheAnswer) {
    const PaletteQuestionCase& c = GetParam();
    OpenBoth();
    if (c.romChanged)
        Put(0x30);
    // Setting the text from code sends no key event, so the handler is called by hand. The array
    // counts from 0, while the handler is given 1 for the same box.
    window->txtPal[0]->setText(c.typed);
    window->txtPalKeyUp(1);
    if (c.savedFirst)
        Trigger(*window, "mnuSaveCurrentPaletteConfig");
    // Comes after the optional early save, which needs the definition file still in place.
    if (c.paletteSaveFails) {
        ASSERT_TRUE(QFile::remove(definitionPath));
        ASSERT_TRUE(QDir().mkdir(definitionPath)); // the save cannot replace a folder
    }
    // Drops the message of an early save, so that one found later can only come from the answer to
    // the question.
    dialogs->messages.clear();
    dialogs->saveAnswers.assign(c.answers.begin(), c.answers.end());
    const bool opening = c.trigger == Way::OpenRom || c.trigger == Way::OpenDefinition;
    if (opening)
        dialogs->answers.push_back(QString()); // the file dialog, cancelled
    bool wentOn = false;
    switch (c.trigger) {
    case Way::Exit:
        Trigger(*window, "mnuExit");
        wentOn = exits == 1;
        break;
    case Way::Close:
        wentOn = window->close();
        break;
    case Way::OpenRom:
        Trigger(*window, "actOpenROM");
        // The cancelled file dialog takes the one queued answer, so an empty queue means the
        // dialog was reached.
        wentOn = dialogs->answers.empty();
        break;
    case Way::OpenDefinition:
        Trigger(*window, "actOpenTSADefFiles");
        wentOn = dialogs->answers.empty();
        break;
    }
    // Removes the answer left over when the command stopped before its file dialog.
    dialogs->answers.clear();
    // Joined, the lists are compared for wording, number and order at once: RomFirstThenPalette
    // must give the ROM question, then the palette one.
    EXPECT_EQ(dialogs->questions.join(" | ").toStdString(), c.questions.join(" | ").toStdString());
    EXPECT_TRUE(dialogs->saveAnswers.empty()) << "every answer was asked for";
    EXPECT_EQ(wentOn, c.goesOn);
    EXPECT_EQ(dialogs->errors.size(), c.paletteSaveFails ? 1 : 0);
    if (!c.paletteSaveFails) {
        TSADataFileStr saved;
        LoadDefinitionFile(definitionPath, saved);
        EXPECT_EQ(HexText(saved.PaletteByte1, 2), c.paletteInFile);
        // The file starts with 0F, so another value means it was written, and savedFirst means
        // that happened before the messages were cleared. CloseSave has 3A and no early save, so
        // the message is expected; SavedAlready has 3A with one, so it must be absent. The
        // std::string makes this compare text rather than pointers.
        const bool paletteSaved = c.paletteInFile != std::string("0F") && !c.savedFirst;
        EXPECT_EQ(dialogs->messages.contains("Changes updated."), paletteSaved);
    }
}

// The cases without answers expect no question at all. Of those with a ROM change, Discard on exit
// still leads to the palette question, while Cancel ends the matter at the first one.
INSTANTIATE_TEST_SUITE_P(
    Answers, PaletteQuestion,
    ::testing::Values(
        PaletteQuestionCase{"ExitSave",
                            Way::Exit,
                            false,
                            "3A",
                            false,
                            false,
                            {Choice::Save},
                            {kPaletteQuestion},
                            true,
                            "3A"},
        PaletteQuestionCase{"ExitDiscard",
                            Way::Exit,
                            false,
                            "3A",
                            false,
                            false,
                            {Choice::Discard},
                            {kPaletteQuestion},
                            true,
                            "0F"},
        PaletteQuestionCase{"ExitCancel",
                            Way::Exit,
                            false,
                            "3A",
                            false,
                            false,
                            {Choice::Cancel},
                            {kPaletteQuestion},
                            false,
                            "0F"},
        PaletteQuestionCase{"ExitSaveFails",
                            Way::Exit,
                            false,
                            "3A",
                            false,
                            true,
                            {Choice::Save},
                            {kPaletteQuestion},
                            false,
                            ""},
        PaletteQuestionCase{"CloseSave",
                            Way::Close,
                            false,
                            "3A",
                            false,
                            false,
                            {Choice::Save},
                            {kPaletteQuestion},
                            true,
                            "3A"},
        PaletteQuestionCase{"CloseCancel",
                            Way::Close,
                            false,
                            "3A",
                            false,
                            false,
                            {Choice::Cancel},
                            {kPaletteQuestion},
                            false,
                            "0F"},
        PaletteQuestionCase{"OpenDefinitionDiscard",
                            Way::OpenDefinition,
                            false,
                            "3A",
                            false,
                            false,
                            {Choice::Discard},
                            {"Save the palette to game.ini before opening another file?"},
                            true,
                            "0F"},
        PaletteQuestionCase{
            "OpenRomDoesNotAsk", Way::OpenRom, false, "3A", false, false, {}, {}, true, "0F"},
        PaletteQuestionCase{
            "TypedBackIsNoChange", Way::Exit, false, "0F", false, false, {}, {}, true, "0F"},
        PaletteQuestionCase{
            "SavedAlready", Way::Exit, false, "3A", true, false, {}, {}, true, "3A"},
        PaletteQuestionCase{"RomFirstThenPalette",
                            Way::Exit,
                            true,
                            "3A",
                            false,
                            false,
                            {Choice::Discard, Choice::Save},
                            {kRomQuestion, kPaletteQuestion},
                            true,
                            "3A"},
        PaletteQuestionCase{"CancelAtTheRomAsksNoMore",
                            Way::Close,
                            true,
                            "3A",
                            false,
                            false,
                            {Choice::Cancel},
                            {kRomQuestion},
                            false,
                            "0F"},
        PaletteQuestionCase{"OpenRomAsksOnlyAboutTheRom",
                            Way::OpenRom,
                            true,
                            "3A",
                            false,
                            false,
                            {Choice::Discard},
                            {"Save changes to game.nes before opening another file?"},
                            true,
                            "0F"}),
    CaseName());

// Undoing the only edit must count as having no changes, so neither way out asks.
TEST_F(EditingTest, NoChangesNoQuestion) {
    OpenBoth();
    Put(0x30);
    Trigger(*window, "actUndo");
    Trigger(*window, "mnuExit");
    EXPECT_EQ(exits, 1);
    // The exit above is only counted and leaves the window in place, so closing can be tried in
    // the same run.
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(dialogs->questions.isEmpty());
}

} // namespace
} // namespace quelmo::testing
