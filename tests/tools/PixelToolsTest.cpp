// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
