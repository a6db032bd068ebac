// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>

#include <QAbstractButton>
#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QUndoStack>

#include "export/TileClipboard.h"
#include "FakeDialogs.h"
#include "render/PatternTableImage.h"
#include "render/SheetRegion.h"
#include "support/CaseName.h"
#include "tools/ToolManager.h"
#include "views/ImageView.h"
#include "views/TileView.h"

namespace quelmo::testing {
namespace {

// Drives the tiles' panel of a real editor window by mouse, key, menu action and direct tool
// event, then checks what the view paints, what the ROM bytes hold and what the undo stack
// records. The base fixture opens the game and shows the panel; the derived one also gives the
// view the keyboard, which the selection commands need. Expected colours rest on one pattern: tile
// t starts with each pixel at value t % 4, so a pixel's value tells whether a tile was moved,
// cleared or overwritten. Edits reach the document through the tools or by direct calls, and most
// are undone within the test to show that one step holds the whole change.
QUELMO_PRINT_CASES_BY_NAME()

class TilesPanelTest : public EditorTest {
  protected:
    void SetUp() override {
        // The base set-up has to run before the files can be opened. A failed ASSERT in a set-up
        // makes GoogleTest skip the test body, so no test goes on without an open game or a
        // visible panel.
        EditorTest::SetUp();
        OpenBoth();
        ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
        Trigger(*window, "actTiles");
        // Lets the layout and paint events of the newly shown panel run, so that tile positions
        // and grabs are settled before a test uses them.
        QApplication::processEvents();
        ASSERT_TRUE(View()->isVisible());
    }
    TileView* View() const { return window->dckTiles->View(); }
    TileSwatches* Swatches() const { return window->dckTiles->Swatches(); }
    // The colour the view shows at the middle of pixel (x, y) of `tile`.
    QRgb Shown(int tile, int x, int y) const {
        // The rectangle is in viewport coordinates and moves with the scroll bars, so the tile
        // must be scrolled into view first. At scale 8, pixel 3 is sampled at 3 * 8 + 4 = 28 from
        // the tile's left edge, well away from its borders. The alpha is forced to opaque so that
        // the result compares equal to a palette colour.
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
        // Sixteen tiles to a row, each 8 * 8 = 64 screen pixels wide: tile 17 is in column 1 of
        // row 1, so both bars go to 64. For the last tiles the scroll bar stops at its maximum,
        // which is why positions are asked of TileRect and not computed here.
        View()->horizontalScrollBar()->setValue(tile % 16 * 64);
        View()->verticalScrollBar()->setValue(tile / 16 * 64);
        EXPECT_EQ(Shown(tile, 3, 3), colours[std::size_t(tile % 4)]) << "tile " << tile;
        // The reverse mapping, tried at the first screen pixel of tile pixel (5, 2), where a
        // rounding error would give its neighbour.
        EXPECT_EQ(View()->PixelAt(View()->TileRect(tile).topLeft() + QPoint(5 * 8, 2 * 8)),
                  (TilePixelPlace{tile, 5, 2}));
    }
}

TEST_F(TilesPanelTest, ADrawnPixelShowsAtOnce) {
    const std::array<TColor32, 4> colours = CurrentTileColours(window->Document());
    // The fields are tile, x, y and value: pixel (2, 3) of tile 1 goes from 1 to 2. Its neighbour
    // (3, 3) is checked below to show that no more than this pixel changed.
    const std::vector<TilePixelValue> pixel = {{1, 2, 3, 2}};
    EXPECT_EQ(View()->TileRect(0).topLeft(), QPoint(0, 0)) << "it shows from tile 0";
    ASSERT_TRUE(window->Document().DrawTilePixels(pixel));
    QApplication::processEvents();
    EXPECT_EQ(Shown(1, 2, 3), colours[2]);
    EXPECT_EQ(Shown(1, 3, 3), colours[1]);
    // Undone on the stack itself and not through the window's action, so the view has to repaint
    // because the document changed.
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
    // The number keys count from 1 and the colours from 0, so key 2 chooses colour 1.
    QTest::keyClick(View(), Qt::Key_2);
    EXPECT_EQ(tools.DrawingColour(), 1);
    EXPECT_TRUE(Swatches()->Swatch(1)->isChecked()) << "the swatch follows a key";
    EXPECT_EQ(Swatches()->Chosen(), 1);
}

// A drag of the mouse draws in the chosen colour as one step; Ctrl+click
// takes a pixel's colour; the status bar names the pixel under the pointer.
TEST_F(TilesPanelTest, TheMouseDrawsAndPicks) {
    QWidget* surface = View()->viewport();
    // Gives the viewport point at the middle of a tile's pixel. The 8 and 4 hold for the starting
    // scale of 8 only; a test that zooms can't use it.
    const auto at = [&](int tile, int x, int y) {
        return View()->TileRect(tile).topLeft() + QPoint(x * 8 + 4, y * 8 + 4);
    };
    Swatches()->Swatch(2)->click();
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, at(0, 0, 0));
    // The event is built by hand so that it carries the left button as held. It jumps from pixel 0
    // straight to pixel 5, so the tool must fill in pixels 1 to 4 itself.
    QMouseEvent move(QEvent::MouseMove, at(0, 5, 0), surface->mapToGlobal(at(0, 5, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &move);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, at(0, 5, 0));
    QuelmoDocument& doc = window->Document();
    EXPECT_EQ(doc.UndoStack().count(), 1);
    // A tile row is one byte in each of two planes, the second plane eight bytes after the first,
    // with the leftmost pixel in the top bit. Colour 2 is binary 10, so it sets bits in the second
    // plane only: six pixels from the left give 11111100, which is 0xFC.
    EXPECT_EQ(doc.RomData()[kTilesAt + 8], 0xFC) << "pixels 0 to 5, colour 2: plane 1";
    EXPECT_TRUE(window->isWindowModified());

    // Another colour is chosen first, so that the Ctrl+click has something to change: the pixel it
    // takes was drawn in colour 2 above.
    Swatches()->Swatch(0)->click();
    QTest::mouseClick(surface, Qt::LeftButton, Qt::ControlModifier, at(0, 3, 0));
    EXPECT_EQ(window->Tools().DrawingColour(), 2);
    EXPECT_TRUE(Swatches()->Swatch(2)->isChecked());

    QMouseEvent hover(QEvent::MouseMove, at(0, 3, 0), surface->mapToGlobal(at(0, 3, 0)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &hover);
    // The message counts colours from 1, as the keys do: the pixel's value is 2 and it reads
    // "colour 3".
    EXPECT_TRUE(window->StatusBar->currentMessage().endsWith("; pixel (3, 0): colour 3"))
        << window->StatusBar->currentMessage().toStdString();
}

// Block b holds tiles 4b to 4b + 3; block 3 is given tile 5 too.
TEST_F(TilesPanelTest, FindBlocksUsingTileStepsThroughThemAndWraps) {
    QuelmoDocument& doc = window->Document();
    // SetCell puts the chosen tile into the chosen block, so both are selected before it.
    // Afterwards tile 5 is in block 1, which holds tiles 4 to 7, and in block 3; the search then
    // starts from block 0, ahead of both.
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
    // When no block matches, the current block must stay where the last search left it, which is
    // block 1.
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
    // Tile $40 is number 64, the first of row 4, so four rows of 64 screen pixels are scrolled
    // away. Its rectangle is asked for after that, as it depends on the scroll position.
    View()->verticalScrollBar()->setValue(4 * 64);
    const QRect place = View()->TileRect(0x40);
    const QImage shown = View()->viewport()->grab().toImage();
    EXPECT_EQ(shown.pixel(place.right() - 1, place.top() + 1) | 0xFF000000u, kUnusedMark);
    EXPECT_NE(shown.pixel(place.left() + 1, place.top() + 1) | 0xFF000000u, kUnusedMark);
    window->Document().SelectTile(0x40);
    // The cell held tile 0, so this one edit uses tile $40 and frees tile 0; both flags must
    // change.
    window->Document().SetCell(0, 0);
    EXPECT_FALSE(View()->Unused().test(0x40));
    EXPECT_TRUE(View()->Unused().test(0)) << "block 0 held the only tile 0";
}

// The window's pattern table marks them the same way, the mark going as a
// block takes the tile and coming back when that is undone.
TEST_F(TilesPanelTest, ThePatternTableMarksTheTilesNoBlockUses) {
    // Reads the mark from the table's image, where a tile pixel is one image pixel. It also checks
    // on each call that a pixel in the middle of the tile isn't in the mark's colour, so that a
    // tile filled with it can't pass as marked.
    const auto marked = [&](int tile) {
        const PatternPixel corner = TileCorner(tile);
        const QImage& table = window->imgPatternTable->Image();
        // The mark's corner pixel, and a pixel of the tile clear of it.
        const bool mark = (table.pixel(corner.x + 7, corner.y + 0) | 0xFF000000u) == kUnusedMark;
        EXPECT_NE(table.pixel(corner.x + 4, corner.y + 4) | 0xFF000000u, kUnusedMark);
        return mark;
    };
    EXPECT_FALSE(marked(0x3F));
    EXPECT_TRUE(marked(0x40));
    EXPECT_TRUE(marked(0xFF));
    QuelmoDocument& doc = window->Document();
    doc.SelectTile(0x40);
    doc.SetCell(0, 0);
    doc.SelectTile(0x10); // the picked tile's frame covers its mark
    EXPECT_FALSE(marked(0x40)) << "block 0 holds it now";
    EXPECT_TRUE(marked(0)) << "block 0 held the only tile 0";
    doc.UndoStack().undo();
    EXPECT_TRUE(marked(0x40));
    EXPECT_FALSE(marked(0));
}

TEST_F(TilesPanelTest, ZoomsFromTwoToThirtyTwoTimes) {
    View()->setFocus();
    Trigger(*window, "actZoomIn");
    EXPECT_EQ(View()->Scale(), 9);
    // Forty steps are more than the range needs, 23 up from 9 to 32 and 30 down from 32 to 2, so
    // both loops run into the limit and must stay there.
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
    // The whole viewport is compared, so nothing else may change its look between the two grabs.
    const QImage before = View()->viewport()->grab().toImage();
    window->dckTiles->chkPixelGrid()->setChecked(true);
    EXPECT_TRUE(View()->PixelGrid());
    EXPECT_NE(View()->viewport()->grab().toImage(), before);
}

// The selection commands: the fixture's tile t has every pixel t % 4, and
// the tiles' panel has the keyboard, as they need.
class TileSelectionTest : public TilesPanelTest {
  protected:
    void SetUp() override {
        TilesPanelTest::SetUp();
        window->activateWindow();
        // Keyboard focus takes effect only in the active window, so the wait comes before the view
        // is given the focus; without it the commands would stay disabled.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        View()->setFocus();
        QApplication::processEvents();
    }
    QuelmoDocument& Doc() const { return window->Document(); }
    void Select(QRect cells) const { window->Tools().SelectTiles(cells); }
    // Gives the encoded bytes of a tile with a single value in all its pixels. Filled(1) therefore
    // equals the fixture's tiles 1, 5, 9 and so on.
    static TileBytes Filled(int value) {
        TileIndices pixels;
        pixels.fill(std::uint8_t(value));
        return EncodeTile(pixels);
    }
};

TEST_F(TileSelectionTest, ShiftDragSelectsWholeTilesAndEnablesTheCommands) {
    EXPECT_FALSE(window->Action("actCopyTiles")->isEnabled()) << "nothing selected yet";
    EXPECT_TRUE(window->Action("actPasteTiles")->isEnabled());
    QWidget* surface = View()->viewport();
    const QImage before = surface->grab().toImage();
    const auto at = [&](int tile) { return View()->TileRect(tile).topLeft() + QPoint(20, 20); };
    // The drag runs up and to the left, from tile 18 (column 2, row 1) to tile 1 (column 1, row
    // 0). The selection must still come out as a rectangle from its top left, with both end tiles
    // inside: column 1, row 0, two by two.
    QTest::mousePress(surface, Qt::LeftButton, Qt::ShiftModifier, at(18));
    QMouseEvent move(QEvent::MouseMove, at(1), surface->mapToGlobal(at(1)), Qt::NoButton,
                     Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(surface, &move);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::ShiftModifier, at(1));
    EXPECT_EQ(window->Tools().TileSelection(), QRect(1, 0, 2, 2));
    EXPECT_EQ(View()->Selection(), QRect(1, 0, 2, 2)) << "the view frames it";
    const QImage framed = surface->grab().toImage();
    const QPoint corner = View()->TileRect(1).topLeft();
    bool edgeDrawn = false; // a dashed line: some of its pixels differ from any tile colour
    // A dashed line leaves gaps, so one pixel of the edge proves nothing. Sixteen along the top
    // are compared with the grab made before the selection, and one that differs is enough.
    for (int x = 0; x < 16; ++x)
        edgeDrawn =
            edgeDrawn || framed.pixel(corner + QPoint(x, 0)) != before.pixel(corner + QPoint(x, 0));
    EXPECT_TRUE(edgeDrawn);
    EXPECT_EQ(framed.pixel(corner + QPoint(20, 20)), before.pixel(corner + QPoint(20, 20)))
        << "inside, the tiles show";
    EXPECT_EQ(Doc().UndoStack().count(), 0) << "selecting draws nothing";
    EXPECT_TRUE(window->Action("actCopyTiles")->isEnabled());
    // Moving the focus to the block's image must disable the tile commands although tiles are
    // still selected.
    window->imgTSABlock->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(window->Action("actFlipTilesHorizontally")->isEnabled())
        << "away from the panel its keys are free";
    EXPECT_FALSE(window->Action("actPasteTiles")->isEnabled());
}

TEST_F(TileSelectionTest, CopyGivesTheOwnFormAPngAndHexText) {
    Select(QRect(1, 0, 2, 1)); // tiles 1 and 2
    Trigger(*window, "actCopyTiles");
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    const std::vector<TileBytes> tiles = {Filled(1), Filled(2)};
    // The form starts with the width and height in tiles, one byte each, then the tiles' bytes.
    // The length is passed in so that the array doesn't depend on a terminating zero.
    QByteArray own("\x02\x01", 2);
    for (const TileBytes& tile : tiles)
        own.append(reinterpret_cast<const char*>(tile.data()), kBytesPerTile);
    EXPECT_EQ(copied->data(QStringLiteral("application/x-quelmo-tiles")), own);
    EXPECT_EQ(copied->text().toStdString(), TilesHexText(tiles));
    QImage png;
    ASSERT_TRUE(png.loadFromData(copied->data(QStringLiteral("image/png")), "PNG"));
    const std::array<TColor32, 4> colours = CurrentTileColours(Doc());
    EXPECT_EQ(png.size(), QSize(16, 8));
    // The picture is two tiles wide, so its first pixel belongs to tile 1 and its last, (15, 7),
    // to tile 2.
    EXPECT_EQ(png.pixel(0, 0) | 0xFF000000u, colours[1]);
    EXPECT_EQ(png.pixel(15, 7) | 0xFF000000u, colours[2]);
    EXPECT_EQ(Doc().UndoStack().count(), 0);
}

// A clipboard content and the function that builds it. It is a function because the clipboard
// takes ownership of the data it is given, and because the pictures need the colours in use at the
// time of the paste.
struct PasteCase {
    const char* name;
    std::function<QMimeData*(const TileColourSet& colours)> clip;
};

// Each form pastes tile 3's pixels (all 3) over tile 16 (all 0), at the
// selection, as one step.
TEST_F(TileSelectionTest, PastesEachForm) {
    // The cases below hold this by reference, so it has to outlive the loop that runs them.
    const TileBytes three = Filled(3);
    const std::vector<PasteCase> cases = {
        {"Own",
         [&](const TileColourSet&) {
             auto* data = new QMimeData;
             QByteArray own("\x01\x01", 2);
             own.append(reinterpret_cast<const char*>(three.data()), kBytesPerTile);
             data->setData(QStringLiteral("application/x-quelmo-tiles"), own);
             data->setText(QStringLiteral("not hex")); // the own form wins
             return data;
         }},
        {"Png",
         [&](const TileColourSet& colours) {
             auto* data = new QMimeData;
             // The last argument is the only difference from the indexed case further down; both
             // pictures must paste the same pixels.
             data->setData(QStringLiteral("image/png"), TilesPng({&three, 1}, 1, colours, false));
             return data;
         }},
        {"IndexedPng",
         [&](const TileColourSet& colours) {
             auto* data = new QMimeData;
             data->setData(QStringLiteral("image/png"), TilesPng({&three, 1}, 1, colours, true));
             return data;
         }},
        {"Hex",
         [&](const TileColourSet&) {
             auto* data = new QMimeData;
             data->setText(QString::fromStdString(TilesHexText({&three, 1})));
             return data;
         }},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Column 0 of row 1 is tile 16, whose pixels are 0 before the paste.
        Select(QRect(0, 1, 1, 1));
        QGuiApplication::clipboard()->setMimeData(c.clip(CurrentTileColours(Doc())));
        Trigger(*window, "actPasteTiles");
        EXPECT_EQ(Doc().TilePixelAt(16, 0, 0), 3);
        EXPECT_EQ(Doc().TilePixelAt(16, 7, 7), 3);
        EXPECT_EQ(Doc().TilePixelAt(17, 0, 0), 1) << "the tile beside keeps its pixels";
        // The count is 1 in each round, although the undo below leaves its step on the stack: the
        // next paste drops the undone step when it is pushed.
        EXPECT_EQ(Doc().UndoStack().count(), 1);
        EXPECT_TRUE(window->isWindowModified());
        Doc().UndoStack().undo();
        EXPECT_EQ(Doc().TilePixelAt(16, 0, 0), 0);
    }
}

TEST_F(TileSelectionTest, APngInOtherColoursIsRefusedNamingItsPixel) {
    const std::array<TColor32, 4> colours = CurrentTileColours(Doc());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(colours[0]));
    QRgb stranger = qRgb(1, 2, 3);
    // Steps on until the colour is none of the four in the palette, so the test holds whatever the
    // palette is. With four colours this takes four steps at most.
    while (std::find(colours.begin(), colours.end(), stranger | 0xFF000000u) != colours.end())
        ++stranger;
    image.setPixel(5, 2, stranger);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data);
    Select(QRect(0, 0, 1, 1));
    Trigger(*window, "actPasteTiles");
    EXPECT_TRUE(window->StatusBar->currentMessage().startsWith("Pixel (5, 2) is #"))
        << window->StatusBar->currentMessage().toStdString();
    EXPECT_EQ(Doc().UndoStack().count(), 0);
    EXPECT_TRUE(dialogs->errors.isEmpty()) << "a refusal, not an error box";
}

// A command and the place where it takes the marked pixel. The selection is one picture of 16 x 16
// pixels: flipped horizontally, (0, 0) goes to (15, 0), which is pixel (7, 0) of tile 1. Shifts
// wrap round the whole selection, so a shift left ends at the same place.
struct ChangeCase {
    const char* name;
    const char* action;
    TilePixelPlace to; // where the marked pixel of tile 0's (0, 0) goes
};

// Over tiles 0, 1, 16 and 17, tile 0's pixel (0, 0) marked 3: each change
// moves it as the whole selection's pixels go, as one step.
TEST_F(TileSelectionTest, FlipsRotationAndShiftsAreOneStepEach) {
    const std::vector<ChangeCase> cases = {
        {"FlipHorizontally", "actFlipTilesHorizontally", {1, 7, 0}},
        {"FlipVertically", "actFlipTilesVertically", {16, 0, 7}},
        {"Rotate", "actRotateTiles", {1, 7, 0}},
        {"ShiftLeft", "actShiftTilesLeft", {1, 7, 0}},
        {"ShiftRight", "actShiftTilesRight", {0, 1, 0}},
        {"ShiftUp", "actShiftTilesUp", {16, 0, 7}},
        {"ShiftDown", "actShiftTilesDown", {0, 0, 1}},
    };
    const std::vector<TilePixelValue> mark = {{0, 0, 0, 3}};
    // Without the mark the values are 0 and 1 over 0 and 1, and a vertical flip would change
    // nothing. Drawing it is the first step on the stack, so each command below makes the count 2.
    ASSERT_TRUE(Doc().DrawTilePixels(mark));
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Select(QRect(0, 0, 2, 2));
        Trigger(*window, c.action);
        EXPECT_EQ(Doc().TilePixelAt(c.to.tile, c.to.x, c.to.y), 3);
        EXPECT_NE(Doc().TilePixelAt(0, 0, 0), 3);
        EXPECT_EQ(Doc().UndoStack().count(), 2);
        Doc().UndoStack().undo();
        EXPECT_EQ(Doc().TilePixelAt(0, 0, 0), 3);
        // After the undo the target has its own value again, t % 4: 1 in tile 1, 0 in tiles 0 and
        // 16.
        EXPECT_EQ(Doc().TilePixelAt(c.to.tile, c.to.x, c.to.y), c.to.tile % 4);
    }
    Select(QRect(0, 0, 2, 1));
    Trigger(*window, "actRotateTiles");
    // The index is checked and not the count: the last case's undone step is still on the stack,
    // so the count would be 2 whether or not the rotation was refused.
    EXPECT_EQ(Doc().UndoStack().index(), 1) << "only a square turns";
    EXPECT_EQ(window->StatusBar->currentMessage(),
              "Only a square selection can be rotated; this one is 2x1 tiles");
}

TEST_F(TileSelectionTest, CutClearsTheTilesAndUndoBringsThemBack) {
    Select(QRect(1, 0, 2, 1));
    Trigger(*window, "actCutTiles");
    EXPECT_EQ(Doc().TilePixelAt(1, 4, 4), 0);
    EXPECT_EQ(Doc().TilePixelAt(2, 4, 4), 0);
    // Tile 3 lies just right of the selection and must keep its pixels.
    EXPECT_EQ(Doc().TilePixelAt(3, 4, 4), 3);
    EXPECT_EQ(Doc().UndoStack().count(), 1);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(
        QStringLiteral("application/x-quelmo-tiles")));
    // The undo brings the tiles back but must leave the clipboard alone, as the paste below relies
    // on it.
    Doc().UndoStack().undo();
    EXPECT_EQ(Doc().TilePixelAt(1, 4, 4), 1);
    EXPECT_EQ(Doc().TilePixelAt(2, 4, 4), 2);
    // And pasted back elsewhere, where the pointer was, with no selection.
    window->Tools().SelectTiles(std::nullopt);
    Trigger(*window, "actPasteTiles");
    // Tiles 1 and 2 land on tiles 0 and 1, so each of the two now shows a value one higher than
    // its own.
    EXPECT_EQ(Doc().TilePixelAt(0, 0, 0), 1) << "at tile 0 without a pointer";
    EXPECT_EQ(Doc().TilePixelAt(1, 0, 0), 2);
    EXPECT_EQ(window->Tools().TileSelection(), QRect(0, 0, 2, 1)) << "the pasted tiles selected";
}

// Each command on tiles names its own step in the undo history.
TEST_F(TileSelectionTest, EachStepOnTilesIsNamed) {
    // Builds the tool's event directly, without a mouse event or a screen position, so these drags
    // depend on neither scale nor scroll. The pixel is the same in each event; only the tile
    // changes.
    const auto tileEvent = [](int tile, Qt::KeyboardModifiers modifiers) {
        ToolEvent event;
        event.view = ToolView::Tiles;
        event.tile = tile;
        event.pixel = QPoint(3, 3);
        event.button = Qt::LeftButton;
        event.buttons = Qt::LeftButton;
        event.modifiers = modifiers;
        return event;
    };
    const auto drag = [&](int from, int to, Qt::KeyboardModifiers modifiers) {
        ToolManager& tools = window->Tools();
        tools.Press(tileEvent(from, modifiers));
        tools.Move(tileEvent(to, modifiers));
        ToolEvent release = tileEvent(to, modifiers);
        // On release no button is held any more, while the button field still names the one let
        // go.
        release.buttons = Qt::NoButton;
        tools.Release(release);
    };
    struct NameCase {
        const char* name;
        std::function<void()> step;
        const char* text;
    };
    const auto trigger = [&](const char* action) {
        // The action is captured by value because the returned function runs long after this
        // call's parameter is gone.
        return [this, action] {
            Select(QRect(0, 0, 2, 2));
            Trigger(*window, action);
        };
    };
    const std::vector<NameCase> cases = {
        {"Pencil", [&] { drag(0, 0, Qt::NoModifier); }, "Draw Pixels"},
        {"FlipHorizontally", trigger("actFlipTilesHorizontally"), "Flip Tiles Horizontally"},
        {"FlipVertically", trigger("actFlipTilesVertically"), "Flip Tiles Vertically"},
        {"Rotate", trigger("actRotateTiles"), "Rotate Tiles"},
        {"ShiftLeft", trigger("actShiftTilesLeft"), "Shift Tiles Left"},
        {"ShiftRight", trigger("actShiftTilesRight"), "Shift Tiles Right"},
        {"ShiftUp", trigger("actShiftTilesUp"), "Shift Tiles Up"},
        {"ShiftDown", trigger("actShiftTilesDown"), "Shift Tiles Down"},
        {"Cut", trigger("actCutTiles"), "Cut Tiles"},
        {"Paste",
         [&] {
             Select(QRect(1, 0, 1, 1));
             Trigger(*window, "actCopyTiles");
             // This is tile 4 * 16 + 4 = 68, whose pixels are 0, so pasting tile 1 really changes
             // it. The copy before it must add no step, or the count would be wrong.
             Select(QRect(4, 4, 1, 1));
             Trigger(*window, "actPasteTiles");
         },
         "Paste Tiles"},
        {"Move",
         [&] {
             Select(QRect(1, 0, 1, 1));
             // The drag starts on a selected tile, so Shift moves the selection instead of
             // starting a new one. Tile 20 has value 0 and tile 1 has value 1, so the move shows.
             drag(1, 20, Qt::ShiftModifier);
         },
         "Move Tiles"},
    };
    // A mark that each change moves: the tiles are of one value each.
    const std::vector<TilePixelValue> mark = {{0, 0, 0, 3}};
    ASSERT_TRUE(Doc().DrawTilePixels(mark));
    // Tile 0 is all 0 at the pencil's pixel, so the drawing colour must be another one for the
    // stroke to change anything.
    window->Tools().SetDrawingColour(2);
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.step();
        ASSERT_EQ(Doc().UndoStack().count(), 2);
        EXPECT_EQ(Doc().UndoStack().undoText(), QString::fromUtf8(c.text));
        Doc().UndoStack().undo();
        // Pasting and moving can leave tiles selected, so the selection is dropped before the next
        // case.
        window->Tools().SelectTiles(std::nullopt);
    }
}

// A drag the view loses the mouse in (its grab taken, the keyboard gone
// elsewhere, the window no longer active) ends there: the moves after it
// draw nothing, and what it drew stays one step.
TEST_F(TileSelectionTest, ADragCutShortEnds) {
    QWidget* surface = View()->viewport();
    const auto at = [&](int x) { return View()->TileRect(0).topLeft() + QPoint(x * 8 + 4, 4); };
    // Has no parent, so it is a window of its own that can take the activation. It is declared
    // outside the cases because they hold it by reference.
    QWidget other;
    struct LossCase {
        const char* name;
        std::function<void()> lose;
    };
    const std::vector<LossCase> cases = {
        {"GrabLost",
         [&] {
             QEvent ungrab(QEvent::UngrabMouse);
             QApplication::sendEvent(surface, &ungrab);
         }},
        {"FocusOut", [&] { window->dckTiles->chkPixelGrid()->setFocus(Qt::OtherFocusReason); }},
        {"WindowDeactivated",
         [&] {
             other.show();
             other.activateWindow();
             // A failed ASSERT leaves only this function, not the test.
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
         }},
    };
    window->dckTiles->chkPixelGrid()->setFocusPolicy(Qt::StrongFocus);
    Swatches()->Swatch(2)->click();
    for (const LossCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, at(0));
        c.lose();
        // The move still reports the left button as held, so the view can't tell from the event
        // that the drag is over; it must have ended it when the mouse was lost.
        QMouseEvent move(QEvent::MouseMove, at(5), surface->mapToGlobal(at(5)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &move);
        QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, at(5));
        EXPECT_EQ(Doc().TilePixelAt(0, 0, 0), 2);
        EXPECT_EQ(Doc().TilePixelAt(0, 5, 0), 0) << "nothing drawn after the loss";
        EXPECT_EQ(Doc().UndoStack().count(), 1);
        // Undo comes first, to take the pixel back out of the tile; clearing only empties the
        // history and would leave it drawn for the next case.
        Doc().UndoStack().undo();
        Doc().UndoStack().clear();
        // Two of the cases take the focus or the activation away, so both are given back before
        // the next drag begins.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        View()->setFocus();
    }
}

} // namespace
} // namespace quelmo::testing
