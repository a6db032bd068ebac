// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>

#include "FakeDialogs.h"
#include "render/BlockSheet.h"
#include "support/CaseName.h"
#include "views/BlockSheetView.h"
#include "views/SheetDock.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

// The test game with 256 blocks of 2 x 2 from $10 (the later ones read the
// tiles' bytes): 16 rows of blocks, more than the panel shows at once.
const char* const kManyBlocks = "[General]\r\n"
                                "TSADataHeight=2\r\nTSADataWidth=2\r\n"
                                "TSABlockSizeMultiplier=2\r\n"
                                "PaletteByte1=0F\r\nPaletteByte2=16\r\n"
                                "PaletteByte3=27\r\nPaletteByte4=30\r\n"
                                "NumberOfBlocksToLoad=256\r\n"
                                "TSADataLocation=10\r\nPatternTableLocation=50\r\n";

// Two levels: 16 blocks at $10, then 3 blocks of other tiles at $20.
const char* const kTwoLevels = "[General]\r\n"
                               "TSADataHeight=2\r\nTSADataWidth=2\r\n"
                               "PaletteByte1=0F\r\nPaletteByte2=16\r\n"
                               "PaletteByte3=27\r\nPaletteByte4=30\r\n"
                               "PatternTableLocation=50\r\nNumberOfLevels=2\r\n"
                               "[Level0]\r\nNumberOfBlocksToLoad=16\r\nTSADataLocation=10\r\n"
                               "[Level1]\r\nNumberOfBlocksToLoad=3\r\nTSADataLocation=20\r\n";

class BlockSheetTest : public EditorTest {
  protected:
    BlockSheetView* Sheet() const { return window->dckSheets->Blocks(); }

    // Closes the window and opens a new one, as a new run would.
    void NewWindow() {
        window.reset();
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        window = std::make_unique<TfrmQuelmo>(std::move(fake));
        window->show();
        QApplication::processEvents();
    }

    void ShowSheet() {
        if (!window->Action("actBlockSheet")->isChecked())
            Trigger(*window, "actBlockSheet");
        QApplication::processEvents();
        ASSERT_TRUE(window->dckSheets->isVisible());
    }

    // Block b's top-left screen pixel in the sheet's viewport.
    QPoint Corner(std::int32_t block) const {
        const SheetLayout& layout = Sheet()->Layout();
        const int scale = Sheet()->Scale();
        return QPoint(
            int(block % 16) * layout.blockWidth * scale - Sheet()->horizontalScrollBar()->value(),
            int(block / 16) * layout.blockHeight * scale - Sheet()->verticalScrollBar()->value());
    }

    // What the viewport shows on the screen: what was last painted, so a
    // change that was never drawn shows as it was.
    QImage Shown() const {
        QWidget* viewport = Sheet()->viewport();
        const QPoint at = viewport->mapTo(window.get(), QPoint(0, 0));
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), viewport->width(), viewport->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The viewport shows the whole table's sheet as quelmo-cli draws it
    // (ComposeBlockSheet), enlarged from the scroll position, with the current
    // block framed in red; where no block is, anything may show.
    void ExpectSheetShown() {
        QApplication::processEvents(); // what is due is drawn
        const QuelmoDocument& doc = window->Document();
        const Bitmap32 sheet =
            ComposeBlockSheet(doc.TSABlocks(), doc.PatternStrip(), kDefaultSheetColumns);
        const QImage shown = Shown();
        const int scale = Sheet()->Scale();
        const int left = Sheet()->horizontalScrollBar()->value();
        const int top = Sheet()->verticalScrollBar()->value();
        const int bw = doc.TSABlocks().Columns() * 8;
        const int bh = doc.TSABlocks().Rows() * 8;
        int compared = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const int sx = (x + left) / scale, sy = (y + top) / scale;
                if (sx >= sheet.Width() || sy >= sheet.Height() || sheet.Pixel(sx, sy) == 0)
                    continue;
                const bool current = (sy / bh) * 16 + sx / bw == doc.CurrentBlock();
                const bool edge =
                    sx % bw == 0 || sx % bw == bw - 1 || sy % bh == 0 || sy % bh == bh - 1;
                const QRgb expected = current && edge ? kOpaqueRed : sheet.Pixel(sx, sy);
                ASSERT_EQ(shown.pixel(x, y), expected) << "viewport pixel " << x << "," << y;
                ++compared;
            }
        }
        EXPECT_GE(compared, bw * bh * scale * scale) << "not even a block checked";
    }
};

// Hidden, the window keeps its size and layout; shown, the panel sits to the
// right and the client area stays where it was. The last choice holds in the
// next run, whether it came from the menu or the panel's close button.
TEST_F(BlockSheetTest, HiddenAtFirstThenRememberedBetweenRuns) {
    QApplication::processEvents();
    const int menuHeight = window->menuBar()->height();
    EXPECT_EQ(window->size(), QSize(480, 372 + menuHeight));
    EXPECT_TRUE(window->dckSheets->isHidden());
    EXPECT_FALSE(window->Action("actBlockSheet")->isChecked());
    EXPECT_EQ(window->Action("actBlockSheet")->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(window->Action("actBlockSheet")->text(), "Block Sheet");
    EXPECT_EQ(window->Menu("mnuView")->actions().value(0), window->Action("actBlockSheet"))
        << "first in View";
    const QRect client = window->ClientArea->geometry();

    OpenBoth();
    ShowSheet();
    EXPECT_EQ(window->ClientArea->geometry(), client);
    EXPECT_GE(window->dckSheets->x(), client.right());
    EXPECT_GT(window->width(), 480 + Sheet()->Layout().Width());

    NewWindow();
    EXPECT_TRUE(window->dckSheets->isVisible()) << "shown in the last run";
    EXPECT_TRUE(window->Action("actBlockSheet")->isChecked());
    window->dckSheets->close(); // the panel's close button
    QApplication::processEvents();
    EXPECT_FALSE(window->Action("actBlockSheet")->isChecked());

    NewWindow();
    EXPECT_TRUE(window->dckSheets->isHidden()) << "closed in the last run";
    EXPECT_EQ(window->size(), QSize(480, 372 + menuHeight));
    EXPECT_EQ(window->ClientArea->geometry(), client);
}

// File > Exit quits, and quitting closes the window, which hides the panel:
// the panel and the window's place are kept as the user left them before
// that, under keys of their own.
TEST_F(BlockSheetTest, ExitKeepsThePanelAndThePlaceForTheNextRun) {
    OpenBoth();
    ShowSheet();
    window->move(40, 30);
    QApplication::processEvents();
    const QPoint place = window->pos();
    Trigger(*window, "mnuExit");
    ASSERT_EQ(exits, 1);
    window->close(); // as quitting does
    QApplication::processEvents();
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Quelmo", "Quelmo");
    EXPECT_TRUE(settings.contains("Window/State"));
    EXPECT_TRUE(settings.contains("Window/Geometry"));

    NewWindow();
    EXPECT_TRUE(window->dckSheets->isVisible()) << "shown when the last run ended";
    EXPECT_TRUE(window->Action("actBlockSheet")->isChecked());
    EXPECT_EQ(window->pos(), place) << "not centred again";
}

// Long texts, such as the sheet's hover with a block's uses, need the whole
// width: the status bar runs under the panel too, and its tooltip is its
// text, the message or the ROM's name.
TEST_F(BlockSheetTest, TheStatusBarSpansThePanelAndItsTipIsItsText) {
    OpenBoth();
    ShowSheet();
    QStatusBar* bar = window->StatusBar;
    EXPECT_EQ(bar->width(), window->width());
    EXPECT_GT(bar->y(), window->dckSheets->geometry().bottom());
    window->sheetBlocksMouseMove(5);
    ASSERT_FALSE(bar->currentMessage().isEmpty());
    EXPECT_EQ(bar->toolTip(), bar->currentMessage());
    bar->clearMessage();
    EXPECT_EQ(bar->toolTip(), "game.nes");
}

// A click on a block of the sheet makes it current as the block list does:
// the table is written back into the image first, and the frame moves.
TEST_F(BlockSheetTest, AClickMakesTheBlockCurrentAfterTheWriteBack) {
    OpenBoth();
    ShowSheet();
    window->Document().SelectTile(0x2A);
    window->imgTSABlockMouseUp(0, 0);
    ASSERT_EQ(std::uint8_t(window->Document().RomData()[kBlocksAt]), 0) << "not written back yet";
    QTest::mouseClick(Sheet()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      Corner(5) + QPoint(3, 3));
    EXPECT_EQ(window->Document().CurrentBlock(), 5);
    EXPECT_EQ(window->lblTSABlock->text(), "TSA Block: 05");
    EXPECT_EQ(window->cbBlock->currentIndex(), 5);
    EXPECT_EQ(std::uint8_t(window->Document().RomData()[kBlocksAt]), 0x2A);
    ExpectSheetShown();
    // A click after the last block, or with another button, changes nothing.
    QTest::mouseClick(Sheet()->viewport(), Qt::RightButton, Qt::NoModifier,
                      Corner(9) + QPoint(3, 3));
    EXPECT_EQ(window->Document().CurrentBlock(), 5);
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

// Whatever changes what a block looks like shows in the sheet at once.
struct LiveCase {
    const char* name;
    const char* definition;                  // null: the standard one
    std::function<void(TfrmQuelmo&)> before; // shown before the step; may be null
    std::function<void(TfrmQuelmo&)> step;
};

class BlockSheetLive : public BlockSheetTest, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(BlockSheetLive, RedrawsAtOnce) {
    const LiveCase& c = GetParam();
    if (c.definition)
        definitionPath = dir.Write("live.ini", c.definition);
    OpenBoth();
    ShowSheet();
    window->Document().SelectBlock(2);
    window->Document().SelectTile(0x31);
    window->imgTSABlockMouseUp(0, 0);
    if (c.before)
        c.before(*window);
    QApplication::processEvents();
    const QImage before = Shown();
    c.step(*window);
    QApplication::processEvents();
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_NE(Shown(), before);
    ExpectSheetShown();
}

void PutTile(TfrmQuelmo& w, int tile, QPoint at) {
    w.Document().SelectTile(tile);
    w.imgTSABlockMouseUp(at.x(), at.y());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BlockSheetLive,
    ::testing::Values(
        LiveCase{"CellEdit", nullptr, nullptr,
                 [](TfrmQuelmo& w) {
                     PutTile(w, 0x04, {20, 20});
                 }},
        LiveCase{"Undo", nullptr, nullptr, [](TfrmQuelmo& w) { Trigger(w, "actUndo"); }},
        LiveCase{"UndoFromAnotherBlock", nullptr, [](TfrmQuelmo& w) { Trigger(w, "actNextBlock"); },
                 [](TfrmQuelmo& w) { Trigger(w, "actUndo"); }}, // back on block 2
        LiveCase{"Redo", nullptr, [](TfrmQuelmo& w) { Trigger(w, "actUndo"); },
                 [](TfrmQuelmo& w) { Trigger(w, "actRedo"); }},
        LiveCase{"PaletteChange", nullptr, nullptr,
                 [](TfrmQuelmo& w) {
                     w.txtPal[1]->setText("2A");
                     w.txtPalKeyUp(2);
                 }},
        LiveCase{"LevelChange", kTwoLevels, nullptr, [](TfrmQuelmo& w) { w.FormKeyUp(kVkPageUp); }},
        LiveCase{"ReopeningTheDefinition", kManyBlocks,
                 [](TfrmQuelmo& w) { w.Document().SelectBlock(200); },
                 [](TfrmQuelmo& w) { w.OpenDefinitionFile(w.Document().DefinitionFileName()); }}),
    CaseName());

// Gathers what a widget is asked to paint.
class PaintedRegion : public QObject {
  public:
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// A pixel paints again only the blocks holding its tile; a change of colours
// paints all. Block b holds tiles 4b to 4b + 3.
TEST_F(BlockSheetTest, APixelRepaintsOnlyTheBlocksHoldingItsTile) {
    OpenBoth();
    ShowSheet();
    QuelmoDocument& doc = window->Document();
    doc.SelectBlock(3);
    QApplication::processEvents();
    PaintedRegion paints;
    Sheet()->viewport()->installEventFilter(&paints);
    const auto middle = [&](std::int32_t block) {
        const SheetLayout& layout = Sheet()->Layout();
        const int scale = Sheet()->Scale();
        return Corner(block) + QPoint(layout.blockWidth, layout.blockHeight) * scale / 2;
    };
    ASSERT_TRUE(doc.DrawTilePixels(std::vector<TilePixelValue>{{5, 2, 3, 2}}));
    QApplication::processEvents();
    EXPECT_TRUE(paints.painted.contains(middle(1))) << "block 1 holds tile 5";
    EXPECT_FALSE(paints.painted.contains(middle(0)));
    EXPECT_FALSE(paints.painted.contains(middle(2)));
    ExpectSheetShown();

    paints.painted = QRegion();
    doc.UndoStack().undo();
    QApplication::processEvents();
    EXPECT_TRUE(paints.painted.contains(middle(1)));
    EXPECT_FALSE(paints.painted.contains(middle(0))) << "undone, as drawn";
    ExpectSheetShown();
}

// Scrolled to a place that cuts through blocks and screen pixels, the view
// still shows exactly the table's sheet, and a click there finds its block.
TEST_F(BlockSheetTest, ShowsTheSheetPixelForPixelWhereverItIsScrolled) {
    definitionPath = dir.Write("many.ini", kManyBlocks);
    OpenBoth();
    ShowSheet();
    QScrollBar* bar = Sheet()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 37) << "the sheet must be taller than the panel";
    bar->setValue(37);
    QApplication::processEvents();
    ExpectSheetShown();
    window->Document().SelectBlock(255); // scrolled into view, framed
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
    ExpectSheetShown();
    bar->setValue(bar->maximum() / 2 + 1);
    QApplication::processEvents();
    const std::int32_t block = 16 * 8 + 3;
    QTest::mouseClick(Sheet()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      Corner(block) + QPoint(1, 1));
    EXPECT_EQ(window->Document().CurrentBlock(), block);
    ExpectSheetShown();
}

} // namespace
} // namespace quelmo::testing
