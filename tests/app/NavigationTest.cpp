// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "FakeDialogs.h"
#include "render/BlockImage.h"
#include "views/ImageView.h"

namespace quelmo::testing {
namespace {

// Steps through blocks and levels by button, key and list, and checks that the document and the
// controls agree afterwards. ExpectShown compares the current block, its label, the list and the
// drawn image, and Type sends keys to the focused control. A Put changes the loaded block table;
// the bytes reach RomData when the user moves to another block or level, or releases a key.
// LevelKeysTest adds a definition with three levels to the same helpers.
class NavigationTest : public EditorTest {
  protected:
    // The image is compared with one composed afresh from the document's table and tiles, so a
    // view that wasn't redrawn fails even if label and list are right.
    void ExpectShown(int block) {
        EXPECT_EQ(window->Document().CurrentBlock(), block);
        EXPECT_EQ(window->lblTSABlock->text(), "TSA Block: " + BlockNumberText(block));
        EXPECT_EQ(window->cbBlock->currentIndex(), block);
        EXPECT_EQ(window->imgTSABlock->Image(),
                  ToQImage(ComposeBlock(window->Document().TSABlocks()[std::size_t(block)],
                                        window->Document().PatternStrip())));
    }

    // Key releases reach the window through the focused control, as typing does.
    void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // There may be no focused widget; the key then goes to the window itself.
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window.get(), key, modifiers);
    }
};

// Starts at block 0 of 16 and crosses both ends: 0 to 15 with <, and 15 to 0 with >.
TEST_F(NavigationTest, ButtonsWrapAtBothEndsAndKeepLabelAndListInStep) {
    OpenBoth();
    const struct {
        const char* command;
        int expected;
    } steps[] = {{"<", 15}, {"<", 14}, {">", 15}, {">", 0}, {">", 1}, {"<", 0}};
    for (const auto& step : steps) {
        // Made a std::string because comparing two char pointers would compare addresses, not
        // text.
        if (std::string(step.command) == ">")
            QTest::mouseClick(window->cmdNext, Qt::LeftButton);
        else
            QTest::mouseClick(window->cmdPreviousBlock, Qt::LeftButton);
        SCOPED_TRACE(step.command);
        ExpectShown(step.expected);
    }
}

// Ctrl+Right and Ctrl+Left are the > and < buttons wherever the focus is,
// a palette box included, and wrap as they do.
TEST_F(NavigationTest, CtrlRightAndCtrlLeftStepTheBlocksFromAnyControl) {
    OpenBoth();
    window->activateWindow();
    // A widget reports hasFocus() just while its window is active, so the loop below depends on
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget* const controls[] = {window->imgTSABlock, window->txtPal[1], window->cbBlock};
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        Type(Qt::Key_Left, Qt::ControlModifier);
        ExpectShown(15);
        Type(Qt::Key_Right, Qt::ControlModifier);
        ExpectShown(0);
        Type(Qt::Key_Right, Qt::ControlModifier);
        ExpectShown(1);
        // The keys went 0, 15, 0, 1; this returns to 0, where the next control's round has to
        // start.
        Trigger(*window, "actPreviousBlock");
    }
    EXPECT_EQ(window->txtPal[1]->text(), "16") << "the box took no key";
    // The cursor still on the first cell shows that the arrow keys didn't move it as well.
    EXPECT_EQ(window->imgTSABlock->CursorRect(), QRect(0, 0, 8, 8)) << "nor did the block view";
}

TEST_F(NavigationTest, EveryMoveWritesTheBlocksBack) {
    OpenBoth();
    Put(0xAB);
    EXPECT_EQ(window->Document().RomData()[kBlocksAt], 0)
        << "an edit stays in the table until a move";
    Trigger(*window, "actNextBlock");
    EXPECT_EQ(window->Document().RomData()[kBlocksAt], 0xAB);
    // Block 1 is current now. A block of 2 x 2 cells takes 4 bytes, so its first cell is at
    // kBlocksAt + 4.
    Put(0xCD);
    Trigger(*window, "actPreviousBlock");
    EXPECT_EQ(window->Document().RomData()[kBlocksAt + 4], 0xCD);
}

// The definition gives no number of blocks, which loads one. Both directions then wrap from 0 to
// 0, and the write-back must happen even though the block number doesn't change.
TEST_F(NavigationTest, OneBlockTableStaysOnBlockZeroButStillWritesBack) {
    definitionPath = dir.Write("one.ini", "[General]\nTSADataHeight=2\nTSADataWidth=2\n"
                                          "TSADataLocation=10\nPatternTableLocation=50\n");
    OpenBoth();
    // Two different tiles, so the second check can't pass on the byte the first click wrote.
    const struct {
        void (TfrmQuelmo::*click)();
        int tile;
    } steps[] = {{&TfrmQuelmo::cmdNextClick, 0x77}, {&TfrmQuelmo::cmdPreviousBlockClick, 0x78}};
    for (const auto& step : steps) {
        Put(step.tile);
        (window.get()->*step.click)();
        ExpectShown(0);
        EXPECT_EQ(window->Document().RomData()[kBlocksAt], step.tile);
    }
}

TEST_F(NavigationTest, ChoosingFromTheListShowsThatBlock) {
    OpenBoth();
    // Puts the list out of step with the document: the list is at 9 while block 0 is still being
    // edited.
    window->cbBlock->setCurrentIndex(9); // the program's own selection runs nothing
    EXPECT_EQ(window->Document().CurrentBlock(), 0);
    Put(0x55);
    window->cbBlock->setFocus();
    QTest::keyClick(window->cbBlock, Qt::Key_Down); // the user picks "0A"
    ExpectShown(10);
    // The put went to block 0, the document's block, and was written there before the move to 10.
    EXPECT_EQ(window->Document().RomData()[kBlocksAt], 0x55);
}

// The drop-down list opens on the current block, and a choice made in it
// shows that block; entries read as the label does.
TEST_F(NavigationTest, TheOpenedListStartsAtTheCurrentBlock) {
    OpenBoth();
    // Goes to block 3, so a list that opened at its first entry would be noticed.
    for (int i = 0; i < 3; ++i)
        Trigger(*window, "actNextBlock");
    ASSERT_EQ(window->cbBlock->itemText(15), "0F");
    window->cbBlock->showPopup();
    QAbstractItemView* list = window->cbBlock->view();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->currentIndex().row(), 3);
    // Two steps down from 3 make 5, and Return takes the choice and closes the list.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ExpectShown(5);
    EXPECT_FALSE(list->isVisible());
}

// Locations are hexadecimal. Forest's 16 blocks fill $10 to $4F, so Cave's table at $20 and Sky's
// at $14 lie inside it and share its bytes. Cave's tiles start at $60, one tile of 16 bytes after
// Forest's. The three block counts differ, so a list that wasn't refilled shows.
const char* const kLevels = "[General]\nGameName=Quest\nTSADataHeight=2\nTSADataWidth=2\n"
                            "NumberOfLevels=3\n"
                            "[Level0]\nLevelName=Forest\nPatternTableLocation=50\n"
                            "TSADataLocation=10\nNumberOfBlocksToLoad=16\n"
                            "[Level1]\nLevelName=Cave\nPatternTableLocation=60\n"
                            "TSADataLocation=20\nNumberOfBlocksToLoad=5\n"
                            "[Level2]\nLevelName=Sky\nPatternTableLocation=50\n"
                            "TSADataLocation=14\nNumberOfBlocksToLoad=1\n";

class LevelKeysTest : public NavigationTest {
  protected:
    void OpenLevels() {
        definitionPath = dir.Write("levels.ini", kLevels);
        OpenBoth();
        // A failed ASSERT in a helper leaves the helper, not the test that called it.
        ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Ends with ExpectShown(0), because a level is entered at its first block.
    void ExpectLevel(int level, const char* name, int blocks) {
        EXPECT_EQ(window->Document().CurrentLevel(), level);
        EXPECT_EQ(window->lblGameName->text(), QString("Quest - ") + name);
        EXPECT_EQ(window->cbBlock->count(), blocks);
        EXPECT_EQ(int(window->Document().TSABlocks().size()), blocks);
        ExpectShown(0);
    }
};

// Page Up raises the level and Page Down lowers it: 0 down to 2, up to 0, up to 1, down to 0.
// Shift and Ctrl make no difference.
TEST_F(LevelKeysTest, PageKeysStepThroughTheLevelsWithWrapAround) {
    OpenLevels();
    ExpectLevel(0, "Forest", 16);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int level;
        const char* name;
        int blocks;
    } steps[] = {{Qt::Key_PageDown, Qt::NoModifier, 2, "Sky", 1},
                 {Qt::Key_PageUp, Qt::NoModifier, 0, "Forest", 16},
                 {Qt::Key_PageUp, Qt::ShiftModifier, 1, "Cave", 5},
                 {Qt::Key_PageDown, Qt::ControlModifier, 0, "Forest", 16}};
    for (const auto& step : steps) {
        // Leaves block 0 first, so that being on block 0 after the key shows a reset. In Sky, with
        // its single block, this stays on 0.
        Trigger(*window, "actNextBlock");
        Type(step.key, step.modifiers);
        SCOPED_TRACE(step.name);
        ExpectLevel(step.level, step.name, step.blocks);
    }
}

TEST_F(LevelKeysTest, SwitchRedrawsTheNewLevelsTiles) {
    OpenLevels();
    window->Document().SelectTile(7);
    // PaletteByte2 picks the colour that pixel value 1 is drawn in.
    const TColor32 valueOne =
        window->Document().NESPalette()[window->Document().TSADataFile().PaletteByte2];
    // Forest's tile 0 must not have that colour already, or the check after the switch would prove
    // nothing.
    ASSERT_NE(window->Document().PatternStrip()->Pixel(3, 3), valueOne);
    Type(Qt::Key_PageUp);
    // Cave's tiles start one tile later, so its tile 0 has pixel value 1.
    EXPECT_EQ(window->Document().PatternStrip()->Pixel(3, 3), valueOne);
    // QImage::pixel returns an opaque alpha byte, so it is added to the palette colour before
    // comparing. Pixel (4, 4) is still inside tile 0, which is drawn 16 pixels wide.
    EXPECT_EQ(window->imgPatternTable->Image().pixel(4, 4), valueOne | 0xFF000000u);
    EXPECT_EQ(window->Document().SelectedTile(), 7) << "the picked tile survives a level switch";
}

// A is no navigation key: its release writes block 1 back, at kBlocksAt + 4, and leaves level and
// block alone.
TEST_F(LevelKeysTest, AnyKeyReleaseWritesBackWithoutMoving) {
    OpenLevels();
    Trigger(*window, "actNextBlock");
    Put(0x99);
    Type(Qt::Key_A);
    EXPECT_EQ(window->Document().RomData()[kBlocksAt + 4], 0x99);
    EXPECT_EQ(window->Document().CurrentLevel(), 0);
    EXPECT_EQ(window->Document().CurrentBlock(), 1);
}

TEST_F(LevelKeysTest, LeavingALevelWritesItsBlocksBack) {
    OpenLevels();
    Type(Qt::Key_PageUp); // to Cave, whose table starts at $20
    Put(0x42);
    Type(Qt::Key_PageUp);
    // The byte is at Cave's own table, so the write-back ran before the level changed to Sky.
    EXPECT_EQ(window->Document().RomData()[0x20], 0x42);
    EXPECT_EQ(window->Document().CurrentLevel(), 2);
}

// FormKeyUp is called directly, with the code that steps as Page Up does. It does nothing before a
// ROM is open, goes from 0 to 1 once both files are, and does nothing again with a definition that
// has no levels.
TEST_F(LevelKeysTest, NothingHappensWithoutLevelsOrBeforeEditing) {
    OpenDefinition(dir.Write("levels.ini", kLevels));
    window->FormKeyUp(33);
    EXPECT_EQ(window->Document().CurrentLevel(), 0);
    OpenRom(romPath);
    window->FormKeyUp(33);
    ASSERT_EQ(window->Document().CurrentLevel(), 1);
    OpenDefinition(definitionPath); // a one-table definition keeps the level number
    window->FormKeyUp(33);
    EXPECT_EQ(window->Document().CurrentLevel(), 1);
    EXPECT_TRUE(dialogs->errors.isEmpty());
}

// Page Down wraps from 0 to 2, a level the new definition lacks: it has just 0 and 1. Keeping the
// old number would point past its end.
TEST_F(LevelKeysTest, ANewDefinitionWithFewerLevelsStartsAtLevelZero) {
    OpenLevels();
    Type(Qt::Key_PageDown);
    ASSERT_EQ(window->Document().CurrentLevel(), 2);
    OpenDefinition(dir.Write("two.ini", "[General]\nNumberOfLevels=2\nTSADataHeight=2\n"
                                        "TSADataWidth=2\n[Level0]\nLevelName=A\n"));
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_EQ(window->Document().CurrentLevel(), 0);
}

// An error raised by a level key is shown once, even though the error box
// takes the focus away from the control that received the release; and the
// next release is taken as usual.
TEST_F(LevelKeysTest, AReleaseThatFailsIsHandledOnce) {
    std::string levels = kLevels;
    // 22 is the length of the text being replaced, which occurs in Cave's section alone. Forest
    // stays valid, so opening works and the error waits for the switch to level 1.
    levels.replace(levels.find("NumberOfBlocksToLoad=5"), 22, "NumberOfBlocksToLoad=-4");
    definitionPath = dir.Write("broken.ini", levels);
    OpenBoth();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    dialogs->errorBoxTakesFocus = true;
    window->cmdNext->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), window->cmdNext);
    QTest::keyClick(window->cmdNext, Qt::Key_PageUp);
    // Joining the errors shows a second copy in the failure text, not just a wrong count.
    EXPECT_EQ(dialogs->errors.join(" | ").toStdString(), "Range check error.");
    // The failed switch leaves the level where it was.
    EXPECT_EQ(window->Document().CurrentLevel(), 0);
    dialogs->errorBoxTakesFocus = false;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->cmdNext->setFocus();
    QTest::keyClick(window->cmdNext, Qt::Key_PageDown);
    // Page Down wraps from 0 to 2, so it avoids the broken level 1 and shows that releases are
    // handled again.
    EXPECT_EQ(window->Document().CurrentLevel(), 2);
    EXPECT_EQ(dialogs->errors.size(), 1);
}

} // namespace
} // namespace quelmo::testing
