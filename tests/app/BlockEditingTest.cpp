// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>

#include "FakeDialogs.h"
#include "support/CaseName.h"
#include "views/ImageView.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

using Cells = std::vector<std::uint8_t>;

constexpr QRgb kRed = 0xFFFF0000;

// The editor on the small game of FakeDialogs.h: 2 x 2 blocks shown twice
// enlarged, so a cell covers 16 x 16 pixels of the block view, as a tile does
// of the pattern table.
class BlockEditingTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        OpenBoth();
        ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    }
    Cells Current() const {
        const auto& d = window->Document();
        const ConstTSADataStr grid = d.TSABlocks()[std::size_t(d.CurrentBlock())];
        return {grid.Cells().begin(), grid.Cells().end()};
    }
    QString Status() const { return window->StatusBar->currentMessage(); }
};

// A Shift+drag grows the frame and names the size; dragged on to the block,
// the rectangle is put there, cut at the block's edge, as one step.
TEST_F(BlockEditingTest, AShiftDragPicksARectangleAndPutsItWhereItEnds) {
    ImageView* table = window->imgPatternTable;
    QTest::mousePress(table, Qt::LeftButton, Qt::ShiftModifier, QPoint(16 * 1 + 3, 16 * 2 + 3));
    QTest::mouseMove(table, QPoint(16 * 3 + 8, 16 * 3 + 8)); // from tile $21 to $33
    EXPECT_EQ(Status(), "Tiles $21 to $33, 3×2");
    const QImage frame = window->imgPatternTable->Image();
    EXPECT_EQ(frame.pixel(8, 16), kRed) << "the frame's top-left corner";
    EXPECT_EQ(frame.pixel(8 * 4 - 1, 8 * 4 - 1), kRed) << "and its bottom-right one";
    EXPECT_NE(frame.pixel(8 * 2 - 1, 8 * 3 - 1), kRed) << "tile $21's inner corner shows the tile";

    // Released over the block's top-right cell: the first column of the
    // rectangle goes in, the rest lies past the block's edge.
    const QPoint cell = window->imgPatternTable->mapFrom(
        window->ClientArea, window->imgTSABlock->mapTo(window->ClientArea, QPoint(20, 4)));
    QTest::mouseRelease(table, Qt::LeftButton, Qt::ShiftModifier, cell);
    EXPECT_EQ(Current(), (Cells{0, 0x21, 2, 0x31}));
    EXPECT_EQ(window->Action("actUndo")->text(), "Undo Put 1×2 Tiles");
    EXPECT_EQ(window->Document().SelectedTile(), 0x21);
    EXPECT_EQ(window->Document().SelectionColumns(), 3);

    // The rectangle stays picked for a later click, until a plain pick.
    Trigger(*window, "actNextBlock");
    QTest::mouseClick(window->imgTSABlock, Qt::LeftButton, {}, QPoint(0, 0));
    EXPECT_EQ(Current(), (Cells{0x21, 0x22, 0x31, 0x32}));
    QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(16 * 5, 0));
    EXPECT_EQ(window->Document().SelectionColumns(), 1);
    QTest::mouseClick(window->imgTSABlock, Qt::LeftButton, {}, QPoint(0, 0));
    EXPECT_EQ(Current(), (Cells{5, 0x22, 0x31, 0x32}));
}

// The modifier comes with the release: a real Ctrl+click on a cell picks its
// tile and writes nothing.
TEST_F(BlockEditingTest, ACtrlClickOnACellPicksItsTile) {
    Trigger(*window, "actNextBlock"); // block 1: 04 05 / 06 07
    const RomImage rom = window->Document().RomData();
    QTest::mouseClick(window->imgTSABlock, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 20));
    EXPECT_EQ(window->Document().SelectedTile(), 6);
    EXPECT_EQ(window->imgPatternTable->Image().pixel(8 * 6, 0), kRed);
    EXPECT_EQ(Current(), (Cells{4, 5, 6, 7}));
    EXPECT_EQ(window->Document().RomData(), rom);
    EXPECT_FALSE(window->Action("actUndo")->isEnabled());
}

// Copy and paste (Ctrl+C, Ctrl+V, even from a palette box) go through the
// system clipboard with both forms; a fill is one step.
TEST_F(BlockEditingTest, CopyPasteAndFillFromTheEditMenu) {
    QStringList items;
    for (const QAction* action : window->Menu("mnuEdit")->actions())
        if (!action->isSeparator() && action->isVisible())
            items.append(action->text());
    EXPECT_EQ(items, (QStringList{"Undo\tCtrl+Z", "Redo\tCtrl+Shift+Z", "Copy Block", "Paste Block",
                                  "Fill Block with Tile", "&Tiles", "Find Blocks Using Tile",
                                  "Find Bytes...", "Preferences..."}));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->imgTSABlock->setFocus();
    Trigger(*window, "actNextBlock");
    QTest::keyClick(window->imgTSABlock, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), "04 05\n06 07");
    EXPECT_TRUE(copied->hasFormat(QString::fromLatin1(kBlockMimeType)));
    Trigger(*window, "actNextBlock");
    QLineEdit* box = window->txtPal[1]; // the window's keys win over the box's
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "16");
    EXPECT_EQ(Current(), (Cells{4, 5, 6, 7}));
    EXPECT_EQ(window->Action("actUndo")->text(), "Undo Paste Block");
    EXPECT_TRUE(window->isWindowModified());

    window->Document().SelectTile(0x3C);
    Trigger(*window, "actFillBlock");
    EXPECT_EQ(Current(), (Cells{0x3C, 0x3C, 0x3C, 0x3C}));
    EXPECT_EQ(window->Action("actUndo")->text(), "Undo Fill Block with Tile $3C");
    Trigger(*window, "actUndo");
    Trigger(*window, "actUndo");
    EXPECT_EQ(Current(), (Cells{8, 9, 10, 11}));
    EXPECT_FALSE(window->isWindowModified());
}

struct RefusedCase {
    const char* name;
    const char* text;
};

class RefusedPaste : public BlockEditingTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPaste, SaysTheShapeAndChangesNothing) {
    window->Document().SelectTile(0x11);
    window->imgTSABlockMouseUp(0, 0); // an edit, so that a wrong paste could undo or redo it
    const RomImage rom = window->Document().RomData();
    const Cells cells = Current();
    QGuiApplication::clipboard()->setText(QString::fromUtf8(GetParam().text));
    Trigger(*window, "actPasteBlock");
    EXPECT_EQ(Status(), "Paste Block takes a block of 2×2 tiles: 2 lines of 2 hex tile numbers");
    EXPECT_EQ(Current(), cells);
    EXPECT_EQ(window->Document().RomData(), rom);
    EXPECT_EQ(window->Document().UndoStack().count(), 1);
    EXPECT_TRUE(dialogs->errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Texts, RefusedPaste,
                         ::testing::Values(RefusedCase{"OneRowTooFew", "85 86"},
                                           RefusedCase{"OneColumnTooMany", "85 86 87\n95 96 97"},
                                           RefusedCase{"NotATileNumber", "85 86\n95 XY"},
                                           RefusedCase{"Prose", "Hello, world\nagain"},
                                           RefusedCase{"Empty", ""}),
                         CaseName());

// Text is read as hex, whatever it was written in: the status bar says what
// went in, so that decimal numbers from C source do not pass unnoticed. A
// hex editor's single line goes in too.
TEST_F(BlockEditingTest, APastedTextSaysWhatWentIn) {
    QGuiApplication::clipboard()->setText(QStringLiteral("13, 14,\n29, 30,"));
    Trigger(*window, "actPasteBlock");
    EXPECT_EQ(Current(), (Cells{0x13, 0x14, 0x29, 0x30}));
    EXPECT_EQ(Status(), "Pasted $13 $14 / $29 $30");
    QGuiApplication::clipboard()->setText(QStringLiteral("01 02 03 04"));
    Trigger(*window, "actPasteBlock");
    EXPECT_EQ(Current(), (Cells{1, 2, 3, 4}));
    EXPECT_EQ(Status(), "Pasted $01 $02 / $03 $04");
}

// A paste that works takes an old refusal away, and the sheet's hover under
// a pointer that has not moved follows the paste, its undo and its redo:
// here the pasted attribute byte.
TEST_F(EditorTest, APasteReplacesAnOldRefusalAndRenewsTheSheetsHover) {
    std::string rom = MakeRom();
    for (char attribute = 0; attribute < 16; ++attribute)
        rom.push_back(char(attribute & 3)); // block b has palette b % 4
    romPath = dir.Write("attributes.nes", rom);
    definitionPath =
        dir.Write("attributes.ini", std::string(kDefinition) + "AttributeLocation=1050\r\n");
    OpenBoth();
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    Trigger(*window, "actBlockSheet");
    QApplication::processEvents();
    const auto status = [this] { return window->StatusBar->currentMessage(); };

    QGuiApplication::clipboard()->setText(QStringLiteral("85 86"));
    Trigger(*window, "actPasteBlock");
    const QString refusal = status();
    ASSERT_TRUE(refusal.startsWith("Paste Block takes")) << refusal.toStdString();
    window->Document().SelectBlock(1);
    Trigger(*window, "actCopyBlock");
    window->Document().SelectBlock(2);
    Trigger(*window, "actPasteBlock");
    ASSERT_EQ(window->Action("actUndo")->text(), "Undo Paste Block");
    EXPECT_NE(status(), refusal) << "the refusal outlived a paste that worked";

    window->Document().SelectBlock(3);
    window->sheetBlocksMouseMove(3);
    EXPECT_TRUE(status().contains("(attribute $03 at ROM $1053")) << status().toStdString();
    Trigger(*window, "actPasteBlock"); // the paste says what it put
    EXPECT_FALSE(status().contains("(attribute $03")) << status().toStdString();
    Trigger(*window, "actUndo");
    EXPECT_TRUE(status().contains("(attribute $03 at ROM $1053")) << status().toStdString();
    Trigger(*window, "actRedo");
    EXPECT_TRUE(status().contains("(attribute $01 at ROM $1053")) << status().toStdString();
}

// Without the mouse: the block view takes the focus, its cursor moves with
// the arrows (no further than the block) and shows only while it has the
// focus, Enter and Space put the picked tile, [ and ] step it.
TEST_F(BlockEditingTest, TheKeyboardEditsCellsThroughTheCursor) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ImageView* view = window->imgTSABlock;
    window->txtPal[0]->setFocus();
    EXPECT_FALSE(view->CursorShown());
    view->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(view->hasFocus());
    const struct {
        const char* name;
        Qt::Key key;
        const char* text;
        QRect cursor; // in the block's own pixels
        int tile;
        Cells cells;
    } steps[] = {
        {"Right", Qt::Key_Right, "", {8, 0, 8, 8}, 0, {0, 1, 2, 3}},
        {"RightAtTheEdge", Qt::Key_Right, "", {8, 0, 8, 8}, 0, {0, 1, 2, 3}},
        {"Down", Qt::Key_Down, "", {8, 8, 8, 8}, 0, {0, 1, 2, 3}},
        {"CloseBracket", Qt::Key_BracketRight, "]", {8, 8, 8, 8}, 1, {0, 1, 2, 3}},
        {"OpenBracketWraps", Qt::Key_BracketLeft, "[", {8, 8, 8, 8}, 0, {0, 1, 2, 3}},
        {"OpenBracketAgain", Qt::Key_BracketLeft, "[", {8, 8, 8, 8}, 0xFF, {0, 1, 2, 3}},
        {"Enter", Qt::Key_Return, "\r", {8, 8, 8, 8}, 0xFF, {0, 1, 2, 0xFF}},
        {"Left", Qt::Key_Left, "", {0, 8, 8, 8}, 0xFF, {0, 1, 2, 0xFF}},
        {"Space", Qt::Key_Space, " ", {0, 8, 8, 8}, 0xFF, {0, 1, 0xFF, 0xFF}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        QTest::keyClick(view, s.key);
        EXPECT_EQ(view->CursorRect(), s.cursor);
        EXPECT_TRUE(view->CursorShown());
        EXPECT_EQ(window->Document().SelectedTile(), s.tile);
        EXPECT_EQ(Current(), s.cells);
    }
    EXPECT_EQ(window->Action("actUndo")->text(), "Undo Put Tile $FF");
    QTest::keyClick(view, Qt::Key_Up); // onto tile 0, black
    EXPECT_EQ(view->grab().toImage().pixel(0, 0), 0xFFFFFFFF) << "the cursor's outer line";
    window->txtPal[0]->setFocus();
    EXPECT_FALSE(view->CursorShown());
    EXPECT_EQ(view->grab().toImage().pixel(0, 0), view->Image().pixel(0, 0));
}

// Focus visible: a click gives the block view the focus but draws no cursor,
// so the view shows the block alone; a key shows the cursor, and the next
// click hides it again.
TEST_F(BlockEditingTest, OnlyTheKeyboardShowsTheCellCursor) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ImageView* view = window->imgTSABlock;
    const auto shown = [view] {
        return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto blockAlone = [view] {
        return view->Image()
            .scaled(view->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_RGB32);
    };
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 4));
    ASSERT_TRUE(view->hasFocus());
    EXPECT_EQ(Current(), (Cells{0, 0, 2, 3})) << "the click put the picked tile";
    EXPECT_FALSE(view->CursorShown());
    EXPECT_EQ(shown(), blockAlone());

    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_TRUE(view->CursorShown());
    EXPECT_EQ(view->CursorRect(), QRect(8, 8, 8, 8)) << "on from the clicked cell";
    EXPECT_NE(shown(), blockAlone());

    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_FALSE(view->CursorShown());
    EXPECT_EQ(shown(), blockAlone());
}

// Page Up and Page Down keep switching levels while the block view has the
// focus, and the keys go on working there.
TEST_F(EditorTest, PageUpSwitchesLevelsFromTheBlockView) {
    OpenDefinition(dir.Write("levels.ini", "[General]\nTSADataHeight=2\nTSADataWidth=2\n"
                                           "NumberOfLevels=2\n"
                                           "[Level0]\nTSADataLocation=10\nNumberOfBlocksToLoad=16\n"
                                           "PatternTableLocation=50\n"
                                           "[Level1]\nTSADataLocation=20\nNumberOfBlocksToLoad=4\n"
                                           "PatternTableLocation=50\n"));
    OpenRom(romPath);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->imgTSABlock->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window->imgTSABlock, Qt::Key_PageUp);
    EXPECT_EQ(window->Document().CurrentLevel(), 1);
    EXPECT_TRUE(window->imgTSABlock->hasFocus());
    QTest::keyClick(window->imgTSABlock, Qt::Key_Space);
    EXPECT_EQ(window->Document().TSABlocks()[0][0][0], 0) << "tile 0 into level 1's block 0";
    EXPECT_EQ(window->Action("actUndo")->text(), "Undo Put Tile $00");
}

} // namespace
} // namespace quelmo::testing
