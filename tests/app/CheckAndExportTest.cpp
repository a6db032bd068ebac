// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QStatusBar>
#include <QThreadPool>

#include "check/DefinitionCheck.h"
#include "export/ImageExport.h"
#include "FakeDialogs.h"
#include "render/BlockImage.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Drives the main window through fake dialogs to test the definition check and the two PNG
// exports. The check runs in the background, at each editing start and on command, so the tests
// trigger it, wait for its result and then read the status bar or the findings the fake dialog
// received. Expected findings and PNG bytes come from calling the checker and the renderers
// directly on the window's document. Answers for a dialog have to be queued before the action is
// triggered, because the dialog asks for them while the action runs.
QUELMO_PRINT_CASES_BY_NAME()

TEST_F(EditorTest, CheckAndExportsSitAboveExitAndWaitForEditing) {
    std::string items;
    for (const QAction* item : window->Menu("mnuFile")->actions())
        items += item->objectName().toStdString() + " ";
    EXPECT_EQ(items.substr(items.find("N2")),
              "N2 mnuCheckDefinition mnuExportPatternTable mnuExportBlocks mnuExportPatch "
              "mnuApplyPatch mnuExportTiledMap mnuApplyTiledMap N3 mnuExit ");
    EXPECT_EQ(window->Action("mnuCheckDefinition")->text(),
              "Check Definition...\t" +
                  QKeySequence(Qt::CTRL | Qt::Key_K).toString(QKeySequence::NativeText));
    EXPECT_EQ(window->Action("mnuExportBlocks")->text(), "Export Blocks...");

    for (const QAction* action :
         {window->Action("actCheckDefinition"), window->Action("actExportPatternTable"),
          window->Action("actExportBlocks")})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_FALSE(window->WindowShortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_K)));
    OpenBoth();
    for (const QAction* action :
         {window->Action("actCheckDefinition"), window->Action("actExportPatternTable"),
          window->Action("actExportBlocks")})
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    // Ctrl+K is the window's, not a palette box's "delete to the end".
    EXPECT_TRUE(window->WindowShortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_K)));
}

TEST_F(EditorTest, CheckDefinitionShowsTheFindingsOfTheOpenFiles) {
    OpenBoth();
    CheckDefinition();
    ASSERT_EQ(dialogs->findingsShown.size(), 1u);
    const QuelmoDocument& doc = window->Document();
    // The same path, parsed definition and ROM bytes go through the checker a second time, and the
    // two lists must agree in order as well. The list must not be empty, since two empty lists
    // would match without proving anything.
    const std::vector<Finding> expected =
        CheckDefinitionFile(definitionPath, doc.TSADataFile(), doc.RomData());
    EXPECT_FALSE(expected.empty()) << "the small game's header does not add up";
    EXPECT_EQ(dialogs->findingsShown[0], expected);
    EXPECT_TRUE(dialogs->errors.isEmpty());
}

// The findings come when the check is done, and not at all when another
// editing start came first.
TEST_F(EditorTest, CheckDefinitionRunsOffTheWindowsThread) {
    OpenBoth();
    QSignalSpy finished(window.get(), &TfrmQuelmo::DefinitionCheckFinished);
    Trigger(*window, "actCheckDefinition");
    EXPECT_TRUE(window->IsDefinitionCheckRunning());
    EXPECT_TRUE(dialogs->findingsShown.empty()) << "shown before the check ran";
    OpenRom(romPath);
    ASSERT_TRUE(finished.wait(20000)) << "the check did not report";
    EXPECT_FALSE(window->IsDefinitionCheckRunning());
    EXPECT_TRUE(dialogs->findingsShown.empty()) << "the findings of an older editing start";
    CheckDefinition();
    EXPECT_EQ(dialogs->findingsShown.size(), 1u);
}

// A definition text and the status bar message expected once its check is done. A null QString
// means no message, as it compares equal to an empty string.
struct SummaryCase {
    const char* name;
    std::string definition;
    QString message;
};

class CheckSummaryTest : public EditorTest, public ::testing::WithParamInterface<SummaryCase> {};

// Only a definition with errors puts its counts in the status bar, once
// the check is done: the editing start does not wait for it.
TEST_P(CheckSummaryTest, AfterEditingStarts) {
    const SummaryCase& c = GetParam();
    // Editing starts when the second file is open, so the ROM comes last and the assertions after
    // it look at a check still in progress.
    OpenDefinition(dir.Write("other.ini", c.definition));
    OpenRom(romPath);
    ASSERT_TRUE(window->IsEditing());
    EXPECT_TRUE(window->IsCheckRunning());
    EXPECT_TRUE(window->StatusBar->currentMessage().isEmpty()) << "shown before the check ran";
    WaitForCheck();
    EXPECT_FALSE(window->IsCheckRunning());
    EXPECT_EQ(window->StatusBar->currentMessage(), c.message);
}

// The two failing cases append lines to the standard definition. A table location of 2000 gives 1
// error, and a SkipBytesAfterTSA of "x", which is no number, raises that to 2, while the warnings
// stay at 3.
INSTANTIATE_TEST_SUITE_P(
    Definitions, CheckSummaryTest,
    ::testing::Values(
        SummaryCase{"WarningsOnly", kDefinition, QString()},
        SummaryCase{"TableOutsideTheFile", std::string(kDefinition) + "TSADataLocation=2000\r\n",
                    "1 error, 3 warnings in the definition: File > Check Definition"},
        SummaryCase{"TwoErrors",
                    std::string(kDefinition) + "TSADataLocation=2000\r\nSkipBytesAfterTSA=x\r\n",
                    "2 errors, 3 warnings in the definition: File > Check Definition"}),
    CaseName());

TEST_F(EditorTest, EachEditingStartChecksAgain) {
    OpenDefinition(dir.Write("bad.ini", std::string(kDefinition) + "TSADataLocation=2000\r\n"));
    OpenRom(romPath);
    WaitForCheck();
    EXPECT_FALSE(window->StatusBar->currentMessage().isEmpty());
    // Cleared so that text found at the end can come only from the check of the second start.
    window->StatusBar->clearMessage();
    OpenRom(romPath);
    WaitForCheck();
    EXPECT_FALSE(window->StatusBar->currentMessage().isEmpty()) << "opening the ROM again";
}

// The summary of a definition left behind is never shown over the one open.
TEST_F(EditorTest, ANewerEditingStartDiscardsTheOlderCheck) {
    // Opening the ROM starts a check of the bad definition, and opening the standard one starts
    // another that has no message of its own. Text in the bar at the end would therefore belong to
    // the first.
    OpenDefinition(dir.Write("bad.ini", std::string(kDefinition) + "TSADataLocation=2000\r\n"));
    OpenRom(romPath);
    OpenDefinition(definitionPath);
    WaitForCheck();
    // Any late signal of the older check would be delivered by now.
    QCoreApplication::processEvents();
    // Waiting for the pool lets a worker finish but delivers nothing to this thread; a signal it
    // queued arrives only in the processEvents() that follows.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->StatusBar->currentMessage().isEmpty())
        << window->StatusBar->currentMessage().toStdString();
}

// A definition that does not open is still checked: the error box says what
// the load says, the status bar names the first malformed value's line and
// key, and File > Check Definition lists every finding of that file.
TEST_F(EditorTest, ADefinitionThatDoesNotOpenIsChecked) {
    OpenRom(romPath);
    const QString bad =
        dir.Write("bad.ini", "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfBlocksToLoad=4\n"
                             "TSADataLocation=$2B51\nPatternTableLocation=0x10\n");
    OpenDefinition(bad);
    ASSERT_FALSE(window->IsEditing());
    EXPECT_EQ(dialogs->errors, QStringList{"'$0x10' is not a valid integer value."});
    WaitForCheck();
    EXPECT_EQ(window->StatusBar->currentMessage(),
              "bad.ini line 5, TSADataLocation: 2 errors, 1 warning in the definition: File > "
              "Check Definition");
    ASSERT_TRUE(window->Action("actCheckDefinition")->isEnabled());
    CheckDefinition();
    ASSERT_EQ(dialogs->findingsShown.size(), 1u);
    const RomImage& rom = window->Document().RomData();
    EXPECT_EQ(dialogs->findingsShown[0], CheckUnloadableDefinitionFile(bad, &rom));
    EXPECT_EQ(dialogs->errors.size(), 1);

    // Once editing starts, the check is of the open files again.
    OpenDefinition(definitionPath);
    ASSERT_TRUE(window->IsEditing());
    CheckDefinition();
    ASSERT_EQ(dialogs->findingsShown.size(), 2u);
    const QuelmoDocument& doc = window->Document();
    EXPECT_EQ(dialogs->findingsShown[1],
              CheckDefinitionFile(definitionPath, doc.TSADataFile(), doc.RomData()));
}

// A definition that fails for what the check cannot point at leaves the
// command as it was.
TEST_F(EditorTest, ADefinitionOverTheLimitsLeavesCheckDefinitionOff) {
    OpenDefinition(dir.Write("big.ini", "[General]\nNumberOfLevels=2000000000\n"));
    ASSERT_EQ(dialogs->errors.size(), 1);
    WaitForCheck();
    EXPECT_FALSE(window->Action("actCheckDefinition")->isEnabled());
    EXPECT_TRUE(window->StatusBar->currentMessage().isEmpty())
        << window->StatusBar->currentMessage().toStdString();
}

// A thousand levels of rooms at the room cap, each laid out apart, over a
// 4 MiB image: the check walks up to its bound.
std::string LevelsOfBigRooms() {
    std::string text = "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=1000\n"
                       "RoomWidth=255\nRoomHeight=255\nNumberOfRooms=258\n";
    for (int n = 0; n < 1000; ++n)
        text += "[Level" + std::to_string(n) +
                "]\nTSADataLocation=10\nRoomLocation=" + std::to_string(100 + n) +
                "\nNumberOfBlocksToLoad=16\n";
    return text;
}

// A check whose result is no longer wanted stops: another file opened, or
// the window gone, leaves no thread at work, so the process can end at once.
TEST_F(EditorTest, ACheckNoLongerWantedStops) {
    std::string image = MakeRom();
    image.resize(std::size_t(4) << 20, '\x01');
    const QString bigRom = dir.Write("big.nes", image);
    const QString big = dir.Write("big.ini", LevelsOfBigRooms());
    // How long the check takes when nothing stops it.
    QElapsedTimer timer;
    {
        QuelmoDocument doc;
        doc.OpenDefinition(big);
        doc.OpenRom(bigRom);
        timer.start();
        (void)CheckDefinitionFile(big, doc.TSADataFile(), doc.RomData());
    }
    const qint64 whole = timer.elapsed();

    OpenDefinition(big);
    OpenRom(bigRom);
    ASSERT_TRUE(window->IsCheckRunning());
    Trigger(*window, "actCheckDefinition");
    ASSERT_TRUE(window->IsDefinitionCheckRunning());
    timer.start();
    OpenDefinition(definitionPath); // both checks of big.ini are of no use now
    WaitForCheck();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    EXPECT_LT(timer.elapsed(), whole / 4) << "the checks ran on for " << timer.elapsed()
                                          << " ms; a whole check takes " << whole << " ms";

    OpenDefinition(big);
    ASSERT_TRUE(window->IsCheckRunning());
    timer.start();
    window->close();
    window.reset();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    EXPECT_LT(timer.elapsed(), whole / 4)
        << "the check ran on for " << timer.elapsed()
        << " ms after the window; a whole check takes " << whole << " ms";
}

// Level 1's blocks 1 and 2 share bytes, level 2 has a misspelt key, and the
// ROM header does not add up.
const char* const kFindingLevels = "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=3\n"
                                   "[Level0]\nPatternTableLocation=50\nTSADataLocation=10\n"
                                   "NumberOfBlocksToLoad=16\n"
                                   "[Level1]\nPatternTableLocation=50\nNumberOfBlocksToLoad=3\n"
                                   "ManuallySpecifyBlockLocations=1\nManualBlock0=$10\n"
                                   "ManualBlock1=$20\nManualBlock2=$22\n"
                                   "[Level2]\nPatternTableLocation=50\nTSADataLocation=10\n"
                                   "NumberOfBlocksToLoad=2\nLevelNmae=Sky\n";

// The level and block are the position expected afterwards, counted from 0. Each case begins at
// level 0, block 5.
struct GoToCase {
    const char* name;
    const char* code; // of the finding double-clicked
    std::int32_t level, block;
};

class GoToFindingTest : public EditorTest, public ::testing::WithParamInterface<GoToCase> {};

// A finding double-clicked shows its level, and the block of its ROM byte when
// that byte is a cell of the table; what it does not name stays as it was.
TEST_P(GoToFindingTest, ShowsTheLevelAndBlockOfTheFinding) {
    const GoToCase& c = GetParam();
    OpenDefinition(dir.Write("levels.ini", kFindingLevels));
    OpenRom(romPath);
    for (int i = 0; i < 5; ++i)
        Trigger(*window, "actNextBlock");
    const QuelmoDocument& doc = window->Document();
    const std::vector<Finding> findings =
        CheckDefinitionFile(doc.DefinitionFileName(), doc.TSADataFile(), doc.RomData());
    const auto chosen = std::find_if(findings.begin(), findings.end(),
                                     [&](const Finding& f) { return f.code == c.code; });
    ASSERT_NE(chosen, findings.end());
    dialogs->findingChosen = std::size_t(chosen - findings.begin());
    CheckDefinition();
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_EQ(doc.CurrentLevel(), c.level);
    EXPECT_EQ(doc.CurrentBlock(), c.block);
    EXPECT_EQ(window->cbBlock->currentIndex(), c.block);
}

// With 2 x 2 cells, level 1's block 1 covers $20 to $23 and block 2 covers $22 to $25, so they
// share $22 and $23; the lower block is the one to show. The misspelt key names level 2 but no ROM
// byte, which gives block 0. The header finding names neither, so 0 and 5 remain.
INSTANTIATE_TEST_SUITE_P(Findings, GoToFindingTest,
                         ::testing::Values(GoToCase{"LevelAndBlock", "blocks-overlap", 1, 1},
                                           GoToCase{"LevelOnly", "unknown-key", 2, 0},
                                           GoToCase{"Neither", "size-mismatch", 0, 5}),
                         CaseName());

// Uses EXPECT because an ASSERT cannot return from a function with a result. Bytes that are no PNG
// give a null image of size 0 x 0, which the callers' size checks then reject as well.
QImage Decode(const std::string& bytes) {
    QImage image;
    EXPECT_TRUE(image.loadFromData(QByteArray::fromStdString(bytes), "PNG"));
    return image;
}

TEST_F(EditorTest, ExportPatternTableSavesWhatTheCliRenders) {
    OpenBoth();
    const QString path = dir.Path(QStringLiteral("tiles.png"));
    dialogs->saveFileAnswers.push_back(path);
    Trigger(*window, "actExportPatternTable");
    ASSERT_EQ(dialogs->saveFileRequests.size(), 1u);
    EXPECT_EQ(dialogs->saveFileRequests[0].title, "Export Pattern Table");
    EXPECT_EQ(dialogs->saveFileRequests[0].filter, "PNG Images (*.png)");
    const QByteArray expected = PatternTablePng(window->Document().PatternStrip(), 1);
    EXPECT_EQ(ReadFileBytes(path), expected.toStdString());
    EXPECT_EQ(Decode(ReadFileBytes(path)).size(), QSize(128, 128));
}

TEST_F(EditorTest, ExportBlocksShowsTheEditsNotYetSaved) {
    OpenBoth();
    window->Document().SelectTile(3); // every pixel of tile 3 has value 3: colour $30
    window->imgTSABlockMouseUp(0, 0);
    const QString path = dir.Path(QStringLiteral("blocks.png"));
    dialogs->saveFileAnswers.push_back(path);
    Trigger(*window, "actExportBlocks");
    EXPECT_TRUE(dialogs->errors.isEmpty());
    const QuelmoDocument& doc = window->Document();
    EXPECT_EQ(ReadFileBytes(path),
              BlockSheetPng(doc.TSABlocks(), doc.PatternStrip(), 16, 1).toStdString());
    const QImage sheet = Decode(ReadFileBytes(path));
    ASSERT_EQ(sheet.size(), QSize(16 * 16, 16));
    const Bitmap32 shown = ComposeBlock(doc.TSABlocks()[0], doc.PatternStrip());
    EXPECT_EQ(sheet.pixel(1, 1), shown.Pixel(1, 1) | 0xFF000000u);
    EXPECT_EQ(sheet.pixel(1, 1), doc.PatternStrip()->Pixel(3 * 8 + 1, 1) | 0xFF000000u);
}

TEST_F(EditorTest, ExportsThatAreCancelledOrFailWriteNothing) {
    OpenBoth();
    dialogs->saveFileAnswers.push_back(QString()); // Cancel
    Trigger(*window, "actExportBlocks");
    dialogs->saveFileAnswers.push_back(dir.Path(QStringLiteral("missing/tiles.png")));
    Trigger(*window, "actExportPatternTable");
    EXPECT_EQ(dialogs->errors, QStringList{"Cannot create file " +
                                           dir.Path(QStringLiteral("missing/tiles.png")) + "."});
    EXPECT_TRUE(dialogs->saveFileAnswers.empty());
}

} // namespace
} // namespace quelmo::testing
