// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include "FakeDialogs.h"
#include "render/SheetRegion.h"
#include "tools/ToolManager.h"
#include "views/TileView.h"

namespace quelmo::testing {
namespace {

class TilesPanelTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        OpenBoth();
        ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
        Trigger(*window, "actTiles");
        QApplication::processEvents();
        ASSERT_TRUE(View()->isVisible());
    }
    TileView* View() const { return window->dckTiles->View(); }
    TileSwatches* Swatches() const { return window->dckTiles->Swatches(); }
    // The colour the view shows at the middle of pixel (x, y) of `tile`.
    QRgb Shown(int tile, int x, int y) const {
        const QRect place = View()->TileRect(tile);
        const int scale = place.width() / 8;
        const QImage shown = View()->viewport()->grab().toImage();
        return shown.pixel(place.x() + x * scale + scale / 2, place.y() + y * scale + scale / 2) |
               0xFF000000u;
    }
};

TEST_F(TilesPanelTest, ShowsTheTilesEnlargedInThePalettesColours) {
    EXPECT_EQ(View()->Scale(), 8);
    const std::array<TColor32, 4> colours = CurrentTileColours(window->Document());
    // Tile t's pixels all have value t % 4.
    for (int tile : {0, 1, 2, 3, 17, 255}) {
        View()->horizontalScrollBar()->setValue(tile % 16 * 64);
        View()->verticalScrollBar()->setValue(tile / 16 * 64);
        EXPECT_EQ(Shown(tile, 3, 3), colours[std::size_t(tile % 4)]) << "tile " << tile;
        EXPECT_EQ(View()->PixelAt(View()->TileRect(tile).topLeft() + QPoint(5 * 8, 2 * 8)),
                  (TilePixelPlace{tile, 5, 2}));
    }
}

TEST_F(TilesPanelTest, ADrawnPixelShowsAtOnce) {
    const std::array<TColor32, 4> colours = CurrentTileColours(window->Document());
    const std::vector<TilePixelValue> pixel = {{1, 2, 3, 2}};
    EXPECT_EQ(View()->TileRect(0).topLeft(), QPoint(0, 0)) << "it shows from tile 0";
    ASSERT_TRUE(window->Document().DrawTilePixels(pixel));
    QApplication::processEvents();
    EXPECT_EQ(Shown(1, 2, 3), colours[2]);
    EXPECT_EQ(Shown(1, 3, 3), colours[1]);
    window->Document().UndoStack().undo();
    QApplication::processEvents();
    EXPECT_EQ(Shown(1, 2, 3), colours[1]);
}

TEST_F(TilesPanelTest, TheSwatchesAndKeysChooseTheDrawingColour) {
    ToolManager& tools = window->Tools();
    EXPECT_EQ(tools.DrawingColour(), 0);
    EXPECT_TRUE(Swatches()->Swatch(0)->isChecked());
    Swatches()->Swatch(3)->click();
    EXPECT_EQ(tools.DrawingColour(), 3);
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_2);
    EXPECT_EQ(tools.DrawingColour(), 1);
    EXPECT_TRUE(Swatches()->Swatch(1)->isChecked()) << "the swatch follows a key";
    EXPECT_EQ(Swatches()->Chosen(), 1);
}

// A drag of the mouse draws in the chosen colour as one step; Ctrl+click
// takes a pixel's colour; the status bar names the pixel under the pointer.
TEST_F(TilesPanelTest, TheMouseDrawsAndPicks) {
    QWidget* surface = View()->viewport();
    const auto at = [&](int tile, int x, int y) {
        return View()->TileRect(tile).topLeft() + QPoint(x * 8 + 4, y * 8 + 4);
    };
    Swatches()->Swatch(2)->click();
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, at(0, 0, 0));
    QMouseEvent move(QEvent::MouseMove, at(0, 5, 0), surface->mapToGlobal(at(0, 5, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &move);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, at(0, 5, 0));
    QuelmoDocument& doc = window->Document();
    EXPECT_EQ(doc.UndoStack().count(), 1);
    EXPECT_EQ(doc.RomData()[kTilesAt + 8], 0xFC) << "pixels 0 to 5, colour 2: plane 1";
    EXPECT_TRUE(window->isWindowModified());

    Swatches()->Swatch(0)->click();
    QTest::mouseClick(surface, Qt::LeftButton, Qt::ControlModifier, at(0, 3, 0));
    EXPECT_EQ(window->Tools().DrawingColour(), 2);
    EXPECT_TRUE(Swatches()->Swatch(2)->isChecked());

    QMouseEvent hover(QEvent::MouseMove, at(0, 3, 0), surface->mapToGlobal(at(0, 3, 0)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &hover);
    EXPECT_TRUE(window->StatusBar->currentMessage().endsWith("; pixel (3, 0): colour 3"))
        << window->StatusBar->currentMessage().toStdString();
}

// Block b holds tiles 4b to 4b + 3; block 3 is given tile 5 too.
TEST_F(TilesPanelTest, FindBlocksUsingTileStepsThroughThemAndWraps) {
    QuelmoDocument& doc = window->Document();
    doc.SelectBlock(3);
    doc.SelectTile(5);
    doc.SetCell(0, 0);
    doc.SelectBlock(0);
    const struct {
        std::int32_t block;
        const char* message;
    } steps[] = {
        {1, "Block $01 uses tile $05 (1 of 2)"},
        {3, "Block $03 uses tile $05 (2 of 2)"},
        {1, "Block $01 uses tile $05 (1 of 2)"},
    };
    for (const auto& step : steps) {
        Trigger(*window, "actFindBlocksUsingTile");
        EXPECT_EQ(doc.CurrentBlock(), step.block);
        EXPECT_EQ(window->StatusBar->currentMessage(), step.message);
    }
    doc.SelectTile(0xFF);
    Trigger(*window, "actFindBlocksUsingTile");
    EXPECT_EQ(doc.CurrentBlock(), 1) << "no block to go to";
    EXPECT_EQ(window->StatusBar->currentMessage(), "No block uses tile $FF");
}

// Block b holds tiles 4b to 4b + 3: tiles from $40 on are unused, and marked
// in the top-right corner until a block takes one.
TEST_F(TilesPanelTest, TilesNoBlockUsesAreMarked) {
    EXPECT_FALSE(View()->Unused().test(0x3F));
    EXPECT_TRUE(View()->Unused().test(0x40));
    View()->verticalScrollBar()->setValue(4 * 64);
    const QRect place = View()->TileRect(0x40);
    const QImage shown = View()->viewport()->grab().toImage();
    EXPECT_EQ(shown.pixel(place.right() - 1, place.top() + 1) | 0xFF000000u, kUnusedMark);
    EXPECT_NE(shown.pixel(place.left() + 1, place.top() + 1) | 0xFF000000u, kUnusedMark);
    window->Document().SelectTile(0x40);
    window->Document().SetCell(0, 0);
    EXPECT_FALSE(View()->Unused().test(0x40));
    EXPECT_TRUE(View()->Unused().test(0)) << "block 0 held the only tile 0";
}

TEST_F(TilesPanelTest, ZoomsFromTwoToThirtyTwoTimes) {
    View()->setFocus();
    Trigger(*window, "actZoomIn");
    EXPECT_EQ(View()->Scale(), 9);
    for (int i = 0; i < 40; ++i)
        Trigger(*window, "actZoomIn");
    EXPECT_EQ(View()->Scale(), 32);
    for (int i = 0; i < 40; ++i)
        Trigger(*window, "actZoomOut");
    EXPECT_EQ(View()->Scale(), 2);
    Trigger(*window, "actActualSize");
    EXPECT_EQ(View()->Scale(), 8);
}

TEST_F(TilesPanelTest, TheGridSwitches) {
    const QImage before = View()->viewport()->grab().toImage();
    window->dckTiles->chkPixelGrid()->setChecked(true);
    EXPECT_TRUE(View()->PixelGrid());
    EXPECT_NE(View()->viewport()->grab().toImage(), before);
}

} // namespace
} // namespace quelmo::testing
