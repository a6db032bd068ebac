// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <functional>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include "app/AppSetup.h"
#include "definitions/Definition.h"
#include "definitions/Notation.h"
#include "FakeDialogs.h"
#include "support/CaseName.h"
#include "views/BlockSheetView.h"
#include "views/ImageView.h"
#include "views/SheetDock.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

using Choice = Dialogs::SaveChoice;

class EditingTest : public EditorTest {
  protected:
    // Puts `tile` into the top-left cell of the current block.
    void Put(int tile) {
        window->Document().SelectTile(tile);
        window->imgTSABlockMouseUp(0, 0);
    }
    std::uint8_t TopLeft() const {
        const auto& d = window->Document();
        return d.TSABlocks()[std::size_t(d.CurrentBlock())][0][0];
    }
    void Drop(const QStringList& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls.append(QUrl::fromLocalFile(p));
        data->setUrls(urls);
        // As a drag does it: enter, then drop.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &drop);
        delete data;
    }
};

TEST_F(EditingTest, TheEditMenuSitsBetweenFileAndHelpAndNamesTheEdit) {
    QStringList menus;
    for (QAction* a : window->menuBar()->actions())
        if (a->isVisible())
            menus.append(a->text());
    EXPECT_EQ(menus, (QStringList{"File", "Edit", "&View", "Help"}));
    EXPECT_FALSE(window->Action("actUndo")->isEnabled());
    EXPECT_FALSE(window->Action("mnuRedo")->isEnabled());
    OpenBoth();
    Put(0x16);
    Put(0x16); // the tile the cell holds already: nothing to record
    EXPECT_EQ(window->Action("actUndo")->text(), "Undo Put Tile $16");
    EXPECT_EQ(window->Action("mnuUndo")->text(), "Undo Put Tile $16\tCtrl+Z");
    EXPECT_TRUE(window->Action("mnuUndo")->isEnabled());
    Trigger(*window, "mnuUndo");
    EXPECT_EQ(TopLeft(), 0);
    EXPECT_FALSE(window->Action("actUndo")->isEnabled()) << "one edit, undone once";
    EXPECT_EQ(window->Action("actRedo")->text(), "Redo Put Tile $16");
    Trigger(*window, "mnuRedo");
    EXPECT_EQ(TopLeft(), 0x16);
}

// Undo and redo reach the window's actions from a palette box, and bring the
// edited block back on screen.
TEST_F(EditingTest, ShortcutsWorkFromAPaletteBoxAndGoBackToTheBlock) {
    OpenBoth();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Put(0x21);
    Trigger(*window, "actNextBlock");
    Trigger(*window, "actNextBlock");
    QLineEdit* box = window->txtPal[1];
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, "2");
    const struct {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        int block;
        int tile;
    } steps[] = {
        {"Ctrl+Z", Qt::ControlModifier, Qt::Key_Z, 0, 0},
        {"Ctrl+Shift+Z", Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, 0, 0x21},
        {"Ctrl+Z again", Qt::ControlModifier, Qt::Key_Z, 0, 0},
        {"Ctrl+Y", Qt::ControlModifier, Qt::Key_Y, 0, 0x21},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        QTest::keyClick(box, s.key, s.modifiers);
        EXPECT_EQ(window->Document().CurrentBlock(), s.block);
        EXPECT_EQ(window->lblTSABlock->text(), "TSA Block: 00");
        EXPECT_EQ(TopLeft(), s.tile);
        EXPECT_EQ(box->text(), "2") << "the box's own undo never runs";
    }
}

TEST_F(EditingTest, TheTitleMarksUnsavedChangesByTheBytes) {
    OpenBoth();
    EXPECT_FALSE(window->isWindowModified());
    Put(0x30);
    EXPECT_TRUE(window->isWindowModified());
    Trigger(*window, "actUndo");
    EXPECT_FALSE(window->isWindowModified()) << "undone is unchanged";
    Trigger(*window, "actRedo");
    Trigger(*window, "actSaveROM");
    EXPECT_FALSE(window->isWindowModified());
}

enum class Way { Exit, Close, OpenRom, OpenDefinition };

struct QuestionCase {
    const char* name;
    Way trigger;
    Choice answer;
    bool saveFails;
    bool goesOn;
    bool saved;
};

class UnsavedQuestion : public EditingTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(UnsavedQuestion, AsksFirstAndFollowsTheAnswer) {
    const QuestionCase& c = GetParam();
    OpenBoth();
    Put(0x30);
    if (c.saveFails) {
        ASSERT_TRUE(QFile::remove(romPath));
        ASSERT_TRUE(QDir().mkdir(romPath)); // the save cannot replace a folder
        dialogs->changedOnDiskAnswers.push_back(Dialogs::ChangedOnDiskChoice::Overwrite);
    }
    dialogs->saveAnswers.push_back(c.answer);
    const std::size_t dialogsBefore = dialogs->requests.size();
    const bool opening = c.trigger == Way::OpenRom || c.trigger == Way::OpenDefinition;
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
    default:
        wentOn = dialogs->requests.size() == dialogsBefore + 1;
        if (!wentOn)
            dialogs->answers.clear();
        break;
    }
    EXPECT_EQ(wentOn, c.goesOn);
    EXPECT_EQ(dialogs->errors.size(), c.saveFails ? 1 : 0);
    if (!c.saveFails) {
        const std::string bytes = ReadFileBytes(romPath);
        EXPECT_EQ(bytes[std::size_t(kBlocksAt)], c.saved ? 0x30 : 0);
    }
    EXPECT_EQ(dialogs->messages, c.saved ? QStringList{"Changes saved."} : QStringList{});
}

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
    std::vector<Choice> answers;
    QStringList questions;
    bool goesOn;
    const char* paletteInFile; // PaletteByte1 in the definition file afterwards
};

class PaletteQuestion : public EditingTest,
                        public ::testing::WithParamInterface<PaletteQuestionCase> {};

const char* const kRomQuestion = "Save changes to game.nes before closing?";
const char* const kPaletteQuestion = "Save the palette to game.ini before closing?";

// Palette values that differ from the definition file are asked about as
// unsaved ROM changes are, after them; opening a ROM keeps the definition.
TEST_P(PaletteQuestion, AsksAfterTheRomAndFollowsTheAnswer) {
    const PaletteQuestionCase& c = GetParam();
    OpenBoth();
    if (c.romChanged)
        Put(0x30);
    window->txtPal[0]->setText(c.typed);
    window->txtPalKeyUp(1);
    if (c.savedFirst)
        Trigger(*window, "mnuSaveCurrentPaletteConfig");
    if (c.paletteSaveFails) {
        ASSERT_TRUE(QFile::remove(definitionPath));
        ASSERT_TRUE(QDir().mkdir(definitionPath)); // the save cannot replace a folder
    }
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
        wentOn = dialogs->answers.empty();
        break;
    case Way::OpenDefinition:
        Trigger(*window, "actOpenTSADefFiles");
        wentOn = dialogs->answers.empty();
        break;
    }
    dialogs->answers.clear();
    EXPECT_EQ(dialogs->questions.join(" | ").toStdString(), c.questions.join(" | ").toStdString());
    EXPECT_TRUE(dialogs->saveAnswers.empty()) << "every answer was asked for";
    EXPECT_EQ(wentOn, c.goesOn);
    EXPECT_EQ(dialogs->errors.size(), c.paletteSaveFails ? 1 : 0);
    if (!c.paletteSaveFails) {
        TSADataFileStr saved;
        LoadDefinitionFile(definitionPath, saved);
        EXPECT_EQ(HexText(saved.PaletteByte1, 2), c.paletteInFile);
        const bool paletteSaved = c.paletteInFile != std::string("0F") && !c.savedFirst;
        EXPECT_EQ(dialogs->messages.contains("Changes updated."), paletteSaved);
    }
}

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

using DiskChoice = Dialogs::ChangedOnDiskChoice;

struct ChangedOnDiskCase {
    const char* name;
    DiskChoice answer;
    int fileByte;  // at the edited cell afterwards
    bool modified; // afterwards
    QStringList messages;
};

class ChangedOnDiskQuestion : public EditingTest,
                              public ::testing::WithParamInterface<ChangedOnDiskCase> {};

// Another program changed the byte the user edited: Save asks, and nothing
// is written unless the answer is Overwrite.
TEST_P(ChangedOnDiskQuestion, AsksAndFollowsTheAnswer) {
    const ChangedOnDiskCase& c = GetParam();
    OpenBoth();
    Put(0x30);
    std::string disk = MakeRom();
    disk[std::size_t(kBlocksAt)] = 0x55;
    WriteFileBytes(romPath, disk);
    dialogs->changedOnDiskAnswers.push_back(c.answer);
    Trigger(*window, "actSaveROM");
    EXPECT_EQ(dialogs->changedOnDiskQuestions,
              QStringList{"game.nes changed on disk since it was opened. Overwrite it with "
                          "Quelmo's version, reload it and lose the unsaved edits, or cancel?"});
    EXPECT_EQ(std::uint8_t(ReadFileBytes(romPath)[std::size_t(kBlocksAt)]), c.fileByte);
    EXPECT_EQ(window->isWindowModified(), c.modified);
    EXPECT_EQ(dialogs->messages, c.messages);
    EXPECT_TRUE(dialogs->errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ChangedOnDiskQuestion,
    ::testing::Values(
        ChangedOnDiskCase{"Overwrite", DiskChoice::Overwrite, 0x30, false, {"Changes saved."}},
        ChangedOnDiskCase{"Reload", DiskChoice::Reload, 0x55, false, {}},
        ChangedOnDiskCase{"Cancel", DiskChoice::Cancel, 0x55, true, {}}),
    CaseName());

// The watcher sees another program's writes, also after it replaced the file
// by a rename, and the status bar says so.
TEST_F(EditingTest, AChangeOnDiskIsReloadedAndTold) {
    OpenBoth();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        std::string disk = MakeRom();
        disk[std::size_t(kBlocksAt)] = char(0x40 + round);
        const QString replacement = dir.Write("new.nes", disk);
        ASSERT_TRUE(std::rename(QFile::encodeName(replacement).constData(),
                                QFile::encodeName(romPath).constData()) == 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return TopLeft() == 0x40 + round; }, 5000));
        EXPECT_EQ(window->StatusBar->currentMessage(),
                  QStringLiteral("game.nes changed on disk and was reloaded"));
        window->StatusBar->clearMessage();
    }
    EXPECT_TRUE(dialogs->errors.isEmpty());
}

TEST_F(EditingTest, NoChangesNoQuestion) {
    OpenBoth();
    Put(0x30);
    Trigger(*window, "actUndo");
    Trigger(*window, "mnuExit");
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(dialogs->questions.isEmpty());
}

// What the status bar says over the views, with and without an iNES header.
enum class Over { PatternTable, Block, Sheet };

struct HoverCase {
    const char* name;
    bool header;
    const char* definition; // null: the standard one
    Over view;
    QPoint at; // in the view's pixels; the sheet's in its viewport
    const char* text;
};

class HoverText : public EditingTest, public ::testing::WithParamInterface<HoverCase> {};

TEST_P(HoverText, SaysWhatIsUnderThePointer) {
    const HoverCase& c = GetParam();
    std::string rom = MakeRom();
    if (!c.header)
        rom[0] = 'X';
    romPath = dir.Write("game.nes", rom);
    if (c.definition)
        definitionPath = dir.Write("hover.ini", c.definition);
    OpenBoth();
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    switch (c.view) {
    case Over::PatternTable:
        window->imgPatternTableMouseMove(c.at.x(), c.at.y());
        break;
    case Over::Block:
        window->imgTSABlockMouseMove(c.at.x(), c.at.y());
        break;
    case Over::Sheet:
        Trigger(*window, "actBlockSheet");
        QApplication::processEvents(); // laid out
        QTest::mouseMove(window->dckSheets->Blocks()->viewport(), c.at);
        break;
    }
    EXPECT_EQ(window->StatusBar->currentMessage(), c.text);
}

const char* const kFarTable = "[General]\nTSADataHeight=2\nTSADataWidth=2\nTSADataLocation=FFFE\n"
                              "NumberOfBlocksToLoad=1\nNumberOfPatternTableLocations=1\n"
                              "PatternTableLocation1=50\nPatternTableNumberOfTiles1=10\n";

INSTANTIATE_TEST_SUITE_P(
    Corners, HoverText,
    ::testing::Values(
        HoverCase{"TableTopLeft",
                  true,
                  nullptr,
                  Over::PatternTable,
                  {0, 0},
                  "Tile $00, ROM $0050 (PRG $0040, CPU $8040)"},
        HoverCase{"TableBottomRight",
                  true,
                  nullptr,
                  Over::PatternTable,
                  {255, 255},
                  "Tile $FF, ROM $1040 (PRG $1030, CPU $9030)"},
        HoverCase{
            "TableNoHeader", false, nullptr, Over::PatternTable, {255, 0}, "Tile $0F, ROM $0140"},
        HoverCase{"TableNoPiece",
                  true,
                  kFarTable,
                  Over::PatternTable,
                  {255, 255},
                  "Tile $FF, not supplied by any pattern-table piece"},
        HoverCase{"BlockTopLeft",
                  true,
                  nullptr,
                  Over::Block,
                  {0, 0},
                  "Block $00, row 0, column 0: tile $00 at ROM $0010 (PRG $0000, CPU $8000)"},
        HoverCase{"BlockBottomRight",
                  true,
                  nullptr,
                  Over::Block,
                  {31, 31},
                  "Block $00, row 1, column 1: tile $03 at ROM $0013 (PRG $0003, CPU $8003)"},
        HoverCase{"BlockNoHeader",
                  false,
                  nullptr,
                  Over::Block,
                  {31, 0},
                  "Block $00, row 0, column 1: tile $01 at ROM $0011"},
        HoverCase{"BlockOutsideTheFile",
                  true,
                  kFarTable,
                  Over::Block,
                  {31, 31},
                  "Block $00, row 1, column 1: tile $00, outside the file"},
        // The sheet of 16 blocks of 2 x 2 is drawn twice enlarged: 32 x 32
        // screen pixels a block.
        HoverCase{"SheetBlockThree",
                  true,
                  nullptr,
                  Over::Sheet,
                  {3 * 32 + 31, 31},
                  "Block $03: first cell at ROM $001C (PRG $000C, CPU $800C)"},
        HoverCase{"SheetNoHeader",
                  false,
                  nullptr,
                  Over::Sheet,
                  {15 * 32, 0},
                  "Block $0F: first cell at ROM $004C"},
        HoverCase{"SheetOutsideTheFile",
                  true,
                  kFarTable,
                  Over::Sheet,
                  {5, 5},
                  "Block $00: first cell outside the file"}),
    CaseName());

// The text over the block view follows the cell under the pointer through
// puts, undo and redo, without the pointer moving; once it has left the view,
// they bring no text back.
TEST_F(EditingTest, BlockHoverTextFollowsEditsUnderThePointer) {
    OpenBoth();
    QTest::mouseMove(window->imgTSABlock, QPoint(2, 2));
    const QString cell = "Block $00, row 0, column 0: tile $%1 at ROM $0010 (PRG $0000, CPU $8000)";
    ASSERT_EQ(window->StatusBar->currentMessage(), cell.arg("00"));
    QEvent leave(QEvent::Leave);
    const struct {
        const char* name;
        std::function<void()> step;
        QString text;
    } steps[] = {
        {"put", [&] { Put(0x0D); }, cell.arg("0D")},
        {"another put", [&] { Put(0x0B); }, cell.arg("0B")},
        {"undo", [&] { Trigger(*window, "actUndo"); }, cell.arg("0D")},
        {"redo", [&] { Trigger(*window, "actRedo"); }, cell.arg("0B")},
        {"leave", [&] { QCoreApplication::sendEvent(window->imgTSABlock, &leave); }, QString()},
        {"undo after leaving", [&] { Trigger(*window, "actUndo"); }, QString()},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.step();
        EXPECT_EQ(window->StatusBar->currentMessage().toStdString(), s.text.toStdString());
    }
}

TEST_F(EditingTest, LeavingAViewBringsTheRomNameBack) {
    OpenBoth();
    QTest::mouseMove(window->imgPatternTable, QPoint(20, 4));
    EXPECT_EQ(window->StatusBar->currentMessage(), "Tile $01, ROM $0060 (PRG $0050, CPU $8050)");
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window->imgPatternTable, &leave);
    EXPECT_TRUE(window->StatusBar->currentMessage().isEmpty());
    EXPECT_EQ(window->StatusPanel->text(), "game.nes");
}

struct ArgumentsCase {
    const char* name;
    QStringList arguments;
    QStringList files;
    bool exit;
    int exitCode;
    const char* output;     // in its first line
    const char* later = ""; // in a later line
};

class CommandLineTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(CommandLineTest, ParsesDefinitionThenRom) {
    const ArgumentsCase& c = GetParam();
    const CommandLine line = ReadCommandLine(QStringList{"quelmo"} + c.arguments);
    EXPECT_EQ(line.files, c.files);
    EXPECT_EQ(line.exit, c.exit);
    EXPECT_EQ(line.exitCode, c.exitCode);
    const QString first = line.output.section(u'\n', 0, 0);
    EXPECT_TRUE(first.contains(QString::fromUtf8(c.output))) << first.toStdString();
    EXPECT_TRUE(line.output.section(u'\n', 1).contains(QString::fromUtf8(c.later)))
        << line.output.toStdString();
}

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
    FakeDialogs* errors = thirdDialogs.get();
    TfrmQuelmo third(std::move(thirdDialogs));
    third.OpenCommandLineFiles({dir.Write("bad.ini", "[General]\nPaletteByte1=0x0F\n"), romPath});
    EXPECT_EQ(errors->errors, QStringList{"'$0x0F' is not a valid integer value."});
    EXPECT_TRUE(third.Document().DefinitionFileName().isEmpty()) << "a failed open changes nothing";
    EXPECT_EQ(third.Document().RomFileName(), QFileInfo(romPath).absoluteFilePath());
}

TEST_F(EditingTest, DroppedFilesOpenByKindAfterTheQuestion) {
    Drop({romPath, definitionPath}); // the definition is taken first whatever the order
    EXPECT_TRUE(window->Document().IsEditing());
    EXPECT_TRUE(dialogs->questions.isEmpty());
    Put(0x30);
    dialogs->saveAnswers.push_back(Choice::Cancel);
    const QString other = dir.Write("other.nes", MakeRom());
    Drop({other});
    EXPECT_EQ(dialogs->questions.size(), 1);
    EXPECT_EQ(window->Document().RomFileName(), QFileInfo(romPath).absoluteFilePath());
    dialogs->saveAnswers.push_back(Choice::Discard);
    Drop({other});
    EXPECT_EQ(window->Document().RomFileName(), QFileInfo(other).absoluteFilePath());
    EXPECT_FALSE(window->isWindowModified());
}

// Save ROM does its file work off the event loop: what waits for the loop
// runs meanwhile and finds the window saying that it saves, under a busy
// cursor, taking no input; a close waits for the end of the save.
TEST_F(EditingTest, SaveRomLeavesTheEventLoopFreeAndTakesNoInputMeanwhile) {
    OpenBoth();
    Put(5);
    bool ran = false, busy = false, closed = true;
    QString status;
    QMetaObject::invokeMethod(
        window.get(),
        [&] {
            ran = true;
            status = window->StatusBar->currentMessage();
            busy = QApplication::overrideCursor() &&
                   QApplication::overrideCursor()->shape() == Qt::BusyCursor;
            QTest::mouseClick(window->imgTSABlock, Qt::LeftButton, {}, QPoint(20, 5));
            QTest::keyClick(window->imgTSABlock, Qt::Key_Z, Qt::ControlModifier);
            QTest::keyClick(window->imgTSABlock, Qt::Key_S, Qt::ControlModifier);
            closed = window->close();
        },
        Qt::QueuedConnection);

    Trigger(*window, "actSaveROM");

    ASSERT_TRUE(ran) << "nothing ran while the ROM was saved";
    EXPECT_EQ(status, "Saving game.nes...");
    EXPECT_TRUE(busy);
    EXPECT_FALSE(closed);
    EXPECT_EQ(dialogs->messages, QStringList{"Changes saved."}) << "one save";
    std::string expected = MakeRom();
    expected[std::size_t(kBlocksAt)] = 5;
    EXPECT_EQ(ReadFileBytes(romPath), expected);
    EXPECT_FALSE(window->Document().IsModified()) << "the click or the Undo was taken";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window->StatusBar->currentMessage(), "");
    EXPECT_TRUE(window->isVisible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible()) << "the close was not taken up after the save";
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

class KeptCopyOffer : public EditingTest, public ::testing::WithParamInterface<KeptCopyCase> {};

TEST_P(KeptCopyOffer, AsksBeforeOpeningAndFollowsTheAnswer) {
    const KeptCopyCase& c = GetParam();
    const std::string whole = c.rom ? MakeRom() : std::string(kDefinition);
    std::string broken = whole;
    broken[c.rom ? broken.size() - 1 : broken.find("Quest")] = 'q'; // a tile's byte, or the name
    const QString path = c.rom ? romPath : definitionPath;
    WriteFileBytes(path, broken);
    const QString copy = dir.Write("." + QFileInfo(path).fileName() + ".quelmo-kept-abcdef", whole);
    dialogs->keptCopyAnswers.push_back(c.answer);

    OpenBoth();

    ASSERT_EQ(dialogs->keptCopyQuestions.size(), 1);
    EXPECT_TRUE(dialogs->keptCopyQuestions[0].contains(QFileInfo(path).fileName()))
        << dialogs->keptCopyQuestions[0].toStdString();
    EXPECT_EQ(dialogs->errors, QStringList());
    EXPECT_EQ(ReadFileBytes(path), c.restored ? whole : broken);
    EXPECT_EQ(QFileInfo::exists(copy), c.copyStays);
    ASSERT_TRUE(window->Document().IsEditing());
    if (c.rom) {
        const std::string now = ReadFileBytes(path);
        EXPECT_EQ(window->Document().RomData(), RomImage(now.begin(), now.end()));
    }

    // Once the copy is dealt with, opening the file again asks nothing.
    if (!c.copyStays)
        OpenBoth();
    EXPECT_EQ(dialogs->keptCopyQuestions.size(), 1);
}

using KeptChoice = Dialogs::KeptCopyChoice;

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
