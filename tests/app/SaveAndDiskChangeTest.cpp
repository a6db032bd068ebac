// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <string>

#include <QApplication>
#include <QFile>
#include <QStatusBar>
#include <QTest>

#include "EditingFixture.h"
#include "support/CaseName.h"
#include "views/ImageView.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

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

} // namespace
} // namespace quelmo::testing
