// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/BlockImage.h"
#include "support/CaseName.h"
#include "tools/PencilTool.h"
#include "tools/ToolFixture.h"
#include "tools/ToolManager.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

// The fixture's tiles are blank: every pixel 0.
class PixelToolsTest : public ToolFixture {
  protected:
    static ToolEvent TileEvent(int tile, int x, int y,
                               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ToolEvent event = Event(ToolView::Tiles, QPoint(x, y), modifiers);
        event.tile = tile;
        return event;
    }
    static ToolEvent Outside() {
        ToolEvent event = Event(ToolView::Tiles, QPoint());
        event.tile = -1;
        return event;
    }
    std::uint8_t Rom(std::size_t position) const { return doc.RomData()[position]; }

    ToolManager tools{doc};
};

TEST_F(PixelToolsTest, ADragDrawsEveryPixelItPassesAsOneStep) {
    tools.SetDrawingColour(1);
    tools.Press(TileEvent(0, 0, 0));
    tools.Move(TileEvent(1, 2, 0)); // across the edge into tile 1, skipping pixels
    tools.Move(Outside());
    tools.Move(TileEvent(1, 2, 2)); // back in: from where it left
    ToolEvent up = TileEvent(1, 2, 2);
    up.buttons = Qt::NoButton;
    tools.Release(up);
    EXPECT_EQ(Rom(0), 0xFF) << "tile 0's top row, plane 0";
    EXPECT_EQ(Rom(8), 0x00) << "plane 1 keeps 0: colour 1";
    EXPECT_EQ(Rom(16 + 0), 0xE0) << "tile 1's top row, to pixel 2";
    EXPECT_EQ(Rom(16 + 1), 0x20);
    EXPECT_EQ(Rom(16 + 2), 0x20);
    EXPECT_EQ(doc.UndoStack().count(), 1);
    doc.UndoStack().undo();
    EXPECT_EQ(Rom(0), 0x00);
    EXPECT_EQ(Rom(16 + 2), 0x00);

    tools.Move(TileEvent(3, 0, 0));
    EXPECT_EQ(Rom(48), 0x00) << "a move without a press draws nothing";
    tools.Press(TileEvent(3, 0, 0));
    tools.Release(TileEvent(3, 0, 0));
    tools.Press(TileEvent(3, 1, 0));
    tools.Release(TileEvent(3, 1, 0));
    EXPECT_EQ(doc.UndoStack().count(), 2) << "two clicks, two steps";
}

TEST_F(PixelToolsTest, CtrlPicksThePixelsColour) {
    tools.SetDrawingColour(3);
    tools.Press(TileEvent(5, 6, 7));
    tools.Release(TileEvent(5, 6, 7));
    tools.SetDrawingColour(0);
    tools.Press(TileEvent(5, 6, 7, Qt::ControlModifier));
    tools.Release(TileEvent(5, 6, 7, Qt::ControlModifier));
    EXPECT_EQ(tools.DrawingColour(), 3);
    EXPECT_EQ(doc.UndoStack().count(), 1) << "picking draws nothing";
    tools.Choose(ToolView::Tiles, ToolKind::Pick);
    tools.Press(TileEvent(5, 0, 0));
    EXPECT_EQ(tools.DrawingColour(), 0) << "chosen, it picks without Ctrl";
}

TEST_F(PixelToolsTest, TheHoverNamesTheTileAndThePixel) {
    tools.SetDrawingColour(2);
    tools.Press(TileEvent(0x21, 4, 1));
    tools.Release(TileEvent(0x21, 4, 1));
    const std::optional<QString> text = tools.HoverText(TileEvent(0x21, 4, 1));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->startsWith(QStringLiteral("Tile $21, "))) << text->toStdString();
    EXPECT_TRUE(text->endsWith(QStringLiteral("; pixel (4, 1): colour 3"))) << text->toStdString();
    EXPECT_EQ(tools.HoverText(Outside()), QString());
}

struct ShapeCase {
    std::string name;
    bool filled;
    // Pixels of tile 0 and the values they end with.
    std::vector<std::pair<QPoint, int>> expected;
};

// Rectangle, chosen in the tool strip, draws a rectangle from corner to
// pointer, each move drawing it anew: the pixels the shape leaves get their values back, and the
// drag is one step.
TEST_F(PixelToolsTest, TheRectangleFollowsThePointerAsOneStep) {
    const std::vector<ShapeCase> cases = {
        {"Outline", false, {{{1, 1}, 2}, {{3, 1}, 2}, {{1, 3}, 2}, {{3, 2}, 2}, {{2, 2}, 0}}},
        {"Filled", true, {{{1, 1}, 2}, {{3, 3}, 2}, {{2, 2}, 2}, {{4, 4}, 0}}},
    };
    const std::vector<TilePixelValue> kept = {{0, 2, 1, 3}}; // on the outline
    ASSERT_TRUE(doc.DrawTilePixels(kept));
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        tools.SetDrawingColour(2);
        tools.SetFilledShapes(c.filled);
        tools.Choose(ToolView::Tiles, ToolKind::Rectangle);
        tools.Press(TileEvent(0, 1, 1));
        tools.Move(TileEvent(17, 2, 2)); // (10, 10) of the plane, in tile 17
        EXPECT_EQ(doc.TilePixelAt(17, 2, 2), 2);
        EXPECT_EQ(doc.TilePixelAt(1, 1, 1), 2) << "across tile 1 on its way";
        tools.Move(TileEvent(0, 3, 3));
        tools.Release(TileEvent(0, 3, 3));
        for (const auto& [pixel, value] : c.expected)
            EXPECT_EQ(doc.TilePixelAt(0, pixel.x(), pixel.y()), value)
                << pixel.x() << ", " << pixel.y();
        EXPECT_EQ(doc.TilePixelAt(17, 2, 2), 0) << "left behind: as it was";
        EXPECT_EQ(doc.TilePixelAt(1, 1, 1), 0);
        EXPECT_EQ(doc.UndoStack().count(), 2);
        EXPECT_EQ(tools.TileSelection(), std::nullopt) << "the strip's Rectangle draws";
        doc.UndoStack().undo();
        EXPECT_EQ(doc.TilePixelAt(0, 1, 1), 0);
        EXPECT_EQ(doc.TilePixelAt(0, 2, 1), 3) << "the pixel under the outline comes back";
    }
}

// Shift+drag selects whole tiles, from the pressed tile to the one under the
// pointer, whichever way; off the tiles it stays; it makes no step.
TEST_F(PixelToolsTest, ShiftDragSelectsARectangleOfTiles) {
    int told = 0;
    QObject::connect(&tools, &ToolManager::OverlayChanged, [&](ToolView view) {
        if (view == ToolView::Tiles)
            ++told;
    });
    EXPECT_EQ(tools.TileSelection(), std::nullopt);
    const auto shift = Qt::ShiftModifier;
    tools.Press(TileEvent(35, 4, 4, shift)); // column 3, row 2
    EXPECT_EQ(tools.TileSelection(), QRect(3, 2, 1, 1));
    tools.Move(TileEvent(1, 0, 0)); // the modifier may go mid-drag
    tools.Move(Outside());
    EXPECT_EQ(tools.TileSelection(), QRect(1, 0, 3, 3));
    tools.Release(TileEvent(1, 0, 0, shift));
    EXPECT_EQ(tools.Overlay(ToolView::Tiles).cells, QRect(1, 0, 3, 3));
    EXPECT_EQ(told, 2);
    EXPECT_EQ(doc.UndoStack().count(), 0);

    tools.Press(TileEvent(200, 0, 0)); // the pencil, without Shift
    tools.Release(TileEvent(200, 0, 0));
    EXPECT_EQ(tools.TileSelection(), QRect(1, 0, 3, 3)) << "drawing keeps the selection";
    tools.SelectTiles(QRect(15, 14, 4, 4));
    EXPECT_EQ(tools.TileSelection(), QRect(15, 14, 1, 2)) << "clipped to the table";
    tools.SelectTiles(QRect());
    EXPECT_EQ(tools.TileSelection(), std::nullopt);
}

struct MoveCase {
    const char* name;
    int to;                            // the tile the drag from tile 1 ends on
    QRect selected;                    // where the selection follows
    std::vector<TilePixelValue> after; // pixels checked after the move
};

// A Shift+drag from inside the selection moves its tiles, by whole tiles, as
// one step: what it leaves is blank, and where old and new places overlap
// the moved pixels win.
TEST_F(PixelToolsTest, ShiftDragInsideTheSelectionMovesItsTiles) {
    const std::vector<MoveCase> cases = {
        {"Apart",
         17,
         QRect(1, 1, 2, 1),
         {{17, 1, 1, 2}, {18, 0, 0, 3}, {0, 1, 1, 0}, {1, 0, 0, 0}}},
        {"Overlapping",
         1,
         QRect(1, 0, 2, 1),
         {{1, 1, 1, 2}, {1, 0, 0, 0}, {2, 0, 0, 3}, {0, 1, 1, 0}}},
        {"OffTheEdge", 15, QRect(15, 0, 1, 1), {{15, 1, 1, 2}, {1, 0, 0, 0}, {16, 0, 0, 0}}},
    };
    const std::vector<TilePixelValue> marks = {{0, 1, 1, 2}, {1, 0, 0, 3}};
    ASSERT_TRUE(doc.DrawTilePixels(marks));
    const auto shift = Qt::ShiftModifier;
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        tools.SelectTiles(QRect(0, 0, 2, 1));
        tools.Press(TileEvent(0, 3, 3, shift));
        tools.Move(TileEvent(c.to, 3, 3, shift));
        EXPECT_EQ(tools.TileSelection(), QRect(0, 0, 2, 1)) << "it moves on the release";
        EXPECT_EQ(tools.Overlay(ToolView::Tiles).cells, c.selected) << "the frame shows where";
        tools.Release(TileEvent(c.to, 3, 3, shift));
        for (const TilePixelValue& pixel : c.after)
            EXPECT_EQ(doc.TilePixelAt(pixel.tile, pixel.x, pixel.y), pixel.value)
                << "tile " << pixel.tile << " (" << pixel.x << ", " << pixel.y << ")";
        EXPECT_EQ(tools.TileSelection(), c.selected);
        EXPECT_EQ(doc.UndoStack().count(), 2);
        doc.UndoStack().undo();
        EXPECT_EQ(doc.TilePixelAt(0, 1, 1), 2);
        EXPECT_EQ(doc.TilePixelAt(1, 0, 0), 3);
    }
    tools.SelectTiles(QRect(0, 0, 2, 1));
    tools.Press(TileEvent(5, 0, 0, shift)); // outside it: a new selection
    tools.Release(TileEvent(5, 0, 0, shift));
    EXPECT_EQ(tools.TileSelection(), QRect(5, 0, 1, 1));
    EXPECT_EQ(doc.UndoStack().index(), 1);
}

TEST_F(PixelToolsTest, TheLineJoinsPressAndPointer) {
    tools.Choose(ToolView::Tiles, ToolKind::Line);
    tools.SetDrawingColour(1);
    tools.Press(TileEvent(0, 0, 0));
    tools.Move(TileEvent(0, 7, 0));
    tools.Move(TileEvent(0, 7, 7));
    tools.Release(TileEvent(0, 7, 7));
    EXPECT_EQ(doc.TilePixelAt(0, 4, 4), 1);
    EXPECT_EQ(doc.TilePixelAt(0, 4, 0), 0) << "the first line went";
    EXPECT_EQ(doc.TilePixelAt(0, 4, 5), 0);
    EXPECT_EQ(doc.UndoStack().count(), 1);
}

// Tile 0 has a wall of colour 1 at x = 3: a fill stops at it and at the
// tile's edges, leaving the tile beside, of the same colour, as it is.
TEST_F(PixelToolsTest, AFillStaysInItsTile) {
    std::vector<TilePixelValue> wall;
    for (int y = 0; y < 8; ++y)
        wall.push_back({0, 3, y, 1});
    ASSERT_TRUE(doc.DrawTilePixels(wall));
    tools.Choose(ToolView::Tiles, ToolKind::Fill);
    tools.SetDrawingColour(2);
    tools.Press(TileEvent(0, 7, 0)); // at the edge shared with tile 1
    tools.Release(TileEvent(0, 7, 0));
    EXPECT_EQ(Rom(8), 0x0F) << "plane 1 of the top row: x 4 to 7";
    EXPECT_EQ(Rom(8 + 7), 0x0F);
    EXPECT_EQ(Rom(0), 0x10) << "plane 0: the wall alone";
    EXPECT_EQ(doc.TilePixelAt(1, 0, 0), 0) << "the next tile is not reached";
    EXPECT_EQ(doc.UndoStack().count(), 2);
    tools.Press(TileEvent(0, 5, 5));
    EXPECT_EQ(doc.UndoStack().count(), 2) << "a fill in its own colour changes nothing";
}

// Inside the tile selection a fill spreads across it, and no further; a
// fill outside it stays in its tile, as ever.
TEST_F(PixelToolsTest, AFillInsideTheSelectionSpreadsAcrossIt) {
    tools.SelectTiles(QRect(0, 0, 2, 1)); // tiles 0 and 1
    tools.Choose(ToolView::Tiles, ToolKind::Fill);
    tools.SetDrawingColour(1);
    tools.Press(TileEvent(1, 0, 7));
    for (const int tile : {0, 1})
        EXPECT_EQ(doc.TilePixelAt(tile, 7, 7), 1) << "tile " << tile;
    for (const int tile : {2, 16})
        EXPECT_EQ(doc.TilePixelAt(tile, 0, 0), 0) << "tile " << tile;
    EXPECT_EQ(doc.UndoStack().count(), 1);
    tools.Press(TileEvent(5, 0, 0));
    EXPECT_EQ(doc.TilePixelAt(5, 7, 7), 1);
    EXPECT_EQ(doc.TilePixelAt(6, 0, 0), 0) << "outside the selection: its tile alone";
}

// Draw in the block view: the pencil on the current block's pixels, drawing
// on the tile the cell holds, so every block that uses it changes; the hover
// names the tile and its users.
TEST_F(PixelToolsTest, TheBlockViewDrawsOnTheTilesOfItsCells) {
    doc.SelectBlock(3);
    doc.SelectTile(1);
    doc.SetCell(1, 1); // block 3 now uses tile 1 too
    doc.SelectBlock(0);
    doc.SetPaletteByte(4, 0x30); // colour 3 white, the others stay black
    const auto pixels = [&](std::int32_t block) {
        return ComposeBlock(doc.TSABlocks()[std::size_t(block)], doc.BlockStrips(),
                            doc.BlockPalettes(block));
    };
    const Bitmap32 block3 = pixels(3);
    const Bitmap32 block2 = pixels(2);
    EXPECT_EQ(tools.KindInCharge(ToolView::Block, {}), ToolKind::Put) << "until Draw is chosen";
    tools.Choose(ToolKind::Draw);
    EXPECT_EQ(tools.Chosen(ToolView::Tiles), ToolKind::Put) << "the tiles have no Draw";
    tools.SetDrawingColour(3);
    const int zoom = doc.TSADataFile().TSABlockSizeMultiplier;
    // Cell (0, 1) holds tile 1: its pixel (2, 5), then a drag along row 5.
    const QPoint start = CellPixel(0, 1) - QPoint(1, 1) + QPoint(2 * zoom, 5 * zoom);
    tools.Press(Event(ToolView::Block, start));
    tools.Move(Event(ToolView::Block, start + QPoint(3 * zoom, 0)));
    tools.Release(Event(ToolView::Block, start + QPoint(3 * zoom, 0)));
    EXPECT_EQ(Rom(16 + 5), 0x3C) << "tile 1, row 5, pixels 2 to 5: plane 0";
    EXPECT_EQ(Rom(16 + 8 + 5), 0x3C);
    EXPECT_EQ(doc.UndoStack().count(), 3) << "the put, the colour, then one stroke";
    EXPECT_NE(pixels(3), block3) << "block 3 shares the tile";
    EXPECT_EQ(pixels(2), block2);

    const std::optional<QString> text = tools.HoverText(Event(ToolView::Block, start));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, QStringLiteral("Tile $01, used by 2 blocks; pixel (2, 5): colour 4"));
    tools.Choose(ToolKind::Put);
    EXPECT_NE(tools.HoverText(Event(ToolView::Block, start)), text)
        << "the block's own hover, with Put";
}

struct LineCase {
    std::string name;
    QPoint from;
    QPoint to;
};

TEST(LinePointsTest, JoinBothEndsWithNeighbours) {
    const std::vector<LineCase> cases = {
        {"OnePoint", {3, 3}, {3, 3}},   {"Across", {0, 0}, {7, 0}},  {"Down", {2, 9}, {2, 1}},
        {"Diagonal", {0, 0}, {5, 5}},   {"Shallow", {0, 0}, {9, 2}}, {"Steep", {4, 0}, {1, 11}},
        {"Backwards", {20, 7}, {3, 2}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QPoint> points = LinePoints(c.from, c.to);
        ASSERT_FALSE(points.empty());
        EXPECT_EQ(points.front(), c.from);
        EXPECT_EQ(points.back(), c.to);
        const int longest =
            std::max(std::abs(c.to.x() - c.from.x()), std::abs(c.to.y() - c.from.y()));
        EXPECT_EQ(points.size(), std::size_t(longest + 1)) << "one point a step, no more";
        for (std::size_t i = 1; i < points.size(); ++i) {
            EXPECT_LE(std::abs(points[i].x() - points[i - 1].x()), 1);
            EXPECT_LE(std::abs(points[i].y() - points[i - 1].y()), 1);
        }
    }
}

} // namespace
} // namespace quelmo::testing
