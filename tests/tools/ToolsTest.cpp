// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/HoverText.h"
#include "support/CaseName.h"
#include "tools/ModifierTable.h"
#include "tools/ToolFixture.h"
#include "tools/ToolManager.h"

// The tools driven as the views drive them, without widgets: events in,
// document, status text and frames out.

namespace quelmo::testing {
namespace {

// Sends presses, moves, releases and keys to a ToolManager and checks what they leave in the
// document, the status text and the framed cells. A press may begin a drag, moves extend it and
// the release finishes it; on the block view a release alone already acts. The manager keeps the
// cell cursor and any drag under way, while picked tiles, the current block and the undo stack
// live in the document. Tests that loop over cases therefore call SetUp again and build a new
// manager each round, so that neither kind of state carries over.
QUELMO_PRINT_CASES_BY_NAME()

class ToolsTest : public ToolFixture {
  protected:
    // Sends no move in between, so the press and the release see the same place and the same
    // modifiers.
    void Click(const ToolEvent& event) {
        tools.Press(event);
        tools.Release(event);
    }
    ToolManager tools{doc};
};

// A release over cell (0, 1) of block 2 with the picked tile 7, by the
// modifiers held.
struct BlockReleaseCase {
    std::string name;
    Qt::KeyboardModifiers modifiers;
    int cell;       // what cell (0, 1) holds after
    int pickedTile; // the tile picked after
    int palette;    // block 2's attribute byte after
};

TEST_F(ToolsTest, AReleaseOverABlockCellDoesWhatItsModifiersSay) {
    // Block 2 holds tiles 4 * 2 to 4 * 2 + 3, so cell (0, 1) starts as 9. A 9 afterwards means
    // that no tile was written, a 7 that the picked tile was put.
    const std::vector<BlockReleaseCase> cases = {
        {"PlainPutsThePickedTile", Qt::NoModifier, 7, 7, 0},
        {"CtrlPicksTheCellsTile", Qt::ControlModifier, 9, 9, 0},
        {"CtrlShiftGivesTheCurrentPalette", Qt::ControlModifier | Qt::ShiftModifier, 9, 7, 2},
        {"AltPuts", Qt::AltModifier, 7, 7, 0},
        // The block view has no rectangle tool: its chosen tool acts.
        {"ShiftPutsAsThereIsNoRectangleHere", Qt::ShiftModifier, 7, 7, 0},
        {"KeypadIsNoModifier", Qt::KeypadModifier, 7, 7, 0},
    };
    for (const BlockReleaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes and opens the ROM again, so a tile or attribute byte changed by the last case is
        // back at its first value.
        SetUp();
        doc.SelectBlock(2);
        doc.SelectTile(7);
        doc.SelectPalette(2);
        // A new manager has its cell cursor at (0, 0) again, so the frame checked below must come
        // from this case's release.
        ToolManager fresh(doc);
        const ToolEvent at = Event(ToolView::Block, CellPixel(0, 1), c.modifiers);
        fresh.Press(at);
        fresh.Release(at);
        EXPECT_EQ(Cell(0, 1), c.cell);
        EXPECT_EQ(doc.SelectedTile(), c.pickedTile);
        EXPECT_EQ(doc.RomData()[kAttributes + 2], c.palette) << "block 2's attribute byte";
        // QRect takes x before y, so row 0, column 1 is written (1, 0).
        EXPECT_EQ(fresh.Overlay(ToolView::Block).cells, QRect(1, 0, 1, 1))
            << "the cell cursor follows every release";
    }
}

TEST_F(ToolsTest, AReleaseOffTheBlockDoesNothing) {
    doc.SelectTile(7);
    // Taken after the tile is picked, so only the clicks could change the count.
    const int before = doc.UndoStack().count();
    Click(Event(ToolView::Block, {-1, 3}));
    // The block has rows 0 and 1, so row 2 is the first one below it.
    Click(Event(ToolView::Block, CellPixel(2, 0)));
    EXPECT_EQ(doc.UndoStack().count(), before);
    EXPECT_EQ(tools.Overlay(ToolView::Block).cells, QRect(0, 0, 1, 1));
}

TEST_F(ToolsTest, APatternTableClickPicksTheTile) {
    Click(Event(ToolView::PatternTable, TilePixel(37)));
    EXPECT_EQ(doc.SelectedTile(), 37);
    Click(Event(ToolView::PatternTable, TilePixel(40), Qt::ControlModifier));
    EXPECT_EQ(doc.SelectedTile(), 40);
    Click(Event(ToolView::PatternTable, {-1, 5}));
    EXPECT_EQ(doc.SelectedTile(), 40) << "outside the table nothing is picked";
    // Tile 40 is 2 * 16 + 8, which is column 8 of row 2. The click outside left the frame there.
    EXPECT_EQ(tools.Overlay(ToolView::PatternTable).cells, QRect(8, 2, 1, 1));
}

// Shift+drag from tile 1 to tile 18 picks the 2 x 2 rectangle at 1; where
// the release lands decides what else happens.
struct RectangleCase {
    std::string name;
    std::optional<QPoint> releasedAt; // on the pattern table; nothing: beyond it
    std::optional<QPoint> onBlock;    // the release's point on the block view
    int cellAfter;                    // cell (0, 0) of block 0
};

TEST_F(ToolsTest, AShiftDragPicksARectangleOfTiles) {
    // Tile 1 is at row 0, column 1 and tile 18 at row 1, column 2, so the rectangle holds tiles 1,
    // 2, 17 and 18. Cell (0, 0) of block 0 starts as tile 0 and becomes 1 only when the release is
    // over the block.
    const std::vector<RectangleCase> cases = {
        {"InTheTable", TilePixel(18), std::nullopt, 0},
        {"BeyondTheTableKeepsWhatThePointerMade", std::nullopt, std::nullopt, 0},
        {"OnTheBlockPutsItThere", std::nullopt, QPoint(1, 1), 1},
    };
    for (const RectangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ToolManager fresh(doc);
        fresh.Press(Event(ToolView::PatternTable, TilePixel(1), Qt::ShiftModifier));
        ToolEvent move = Event(ToolView::PatternTable, TilePixel(18), Qt::ShiftModifier);
        // This move already makes the whole rectangle, which is why a release beyond the table can
        // still keep it.
        fresh.Move(move);
        EXPECT_EQ(fresh.HoverText(move), TileRectangleHoverText(1, 2, 2));
        // The modifier may go before the button: the drag holds the pointer.
        ToolEvent release = Event(ToolView::PatternTable, c.releasedAt.value_or(QPoint(-40, 3)));
        // The event belongs to the pattern table view even when the pointer is over the block, so
        // the place on the block travels separately in blockPixel. A point at x = -500 is off the
        // block.
        release.blockPixel = c.onBlock.value_or(QPoint(-500, 3));
        fresh.Release(release);
        EXPECT_EQ(doc.SelectedTile(), 1);
        EXPECT_EQ(doc.SelectionColumns(), 2);
        EXPECT_EQ(doc.SelectionRows(), 2);
        EXPECT_EQ(fresh.Overlay(ToolView::PatternTable).cells, QRect(1, 0, 2, 2));
        EXPECT_EQ(Cell(0, 0), c.cellAfter);
        EXPECT_NE(fresh.HoverText(release), TileRectangleHoverText(1, 2, 2))
            << "after the drag the status bar names the place again";
    }
}

TEST_F(ToolsTest, AShiftReleaseWithoutADragPicksOneTile) {
    doc.SelectTiles(0, 17);
    // No press came before, so there is no starting tile to span from, and the release counts as a
    // plain pick in spite of Shift.
    tools.Release(Event(ToolView::PatternTable, TilePixel(5), Qt::ShiftModifier));
    EXPECT_EQ(doc.SelectedTile(), 5);
    EXPECT_EQ(doc.SelectionColumns(), 1);
}

TEST_F(ToolsTest, TheCellCursorMovesAndActsByKeys) {
    doc.SelectTile(0);
    // Gives back whether the manager took the key; a false leaves it for others to handle.
    const auto key = [&](int code, QString text = {}, Qt::KeyboardModifiers mods = {}) {
        return tools.Key(ToolView::Block, ToolKey{code, mods, text});
    };
    EXPECT_TRUE(key(Qt::Key_Right));
    EXPECT_TRUE(key(Qt::Key_Right)) << "an arrow at the edge is taken, and stays there";
    EXPECT_TRUE(key(Qt::Key_Down));
    // From (0, 0) the arrows lead to (0, 1), stay there at the right edge, then go down to (1, 1).
    EXPECT_EQ(tools.Overlay(ToolView::Block).cells, QRect(1, 1, 1, 1));
    // The key code is 0 here, so the bracket has to be recognised by the text it types.
    EXPECT_TRUE(key(0, QStringLiteral("[")));
    EXPECT_EQ(doc.SelectedTile(), 255) << "[ steps back, wrapping";
    // Return puts the picked tile into the cell under the cursor, and Space below does the same.
    EXPECT_TRUE(key(Qt::Key_Return));
    EXPECT_EQ(Cell(1, 1), 255);
    // Steps on from 255, which wraps to tile 0, so the next put writes 0 over the 255.
    EXPECT_TRUE(key(0, QStringLiteral("]")));
    EXPECT_TRUE(key(Qt::Key_Space));
    EXPECT_EQ(Cell(1, 1), 0);
    EXPECT_FALSE(key(Qt::Key_Left, {}, Qt::ControlModifier)) << "the window's shortcut";
    EXPECT_FALSE(key(Qt::Key_A, QStringLiteral("a")));
    EXPECT_FALSE(tools.Key(ToolView::PatternTable, ToolKey{Qt::Key_Left, {}, {}}));
    // A release alone moves the cursor from (1, 1) to (0, 0), and the arrow after it then reaches
    // (0, 1).
    tools.Release(Event(ToolView::Block, CellPixel(0, 0)));
    EXPECT_TRUE(key(Qt::Key_Right));
    EXPECT_EQ(tools.Overlay(ToolView::Block).cells, QRect(1, 0, 1, 1))
        << "the keys go on from the cell clicked";
}

TEST_F(ToolsTest, WithoutARomNothingIsTakenOrFramed) {
    QuelmoDocument empty;
    ToolManager none(empty);
    EXPECT_FALSE(none.Key(ToolView::Block, ToolKey{Qt::Key_Right, {}, {}}));
    EXPECT_EQ(none.Overlay(ToolView::Block).cells, std::nullopt);
    EXPECT_EQ(none.HoverText(Event(ToolView::PatternTable, TilePixel(3))), std::nullopt);
    // Whether a tool can work is part of the question, not just whether the view has it: with a
    // ROM open the same modifiers give Palette.
    EXPECT_EQ(none.KindInCharge(ToolView::Block, Qt::ControlModifier | Qt::ShiftModifier),
              ToolKind::Put)
        << "no palette to give without attribute bytes";
    // The choice is accepted without a signal of failure here; it is passed over when the tool in
    // charge is worked out.
    none.Choose(ToolKind::Palette);
    EXPECT_EQ(none.KindInCharge(ToolView::Block, Qt::NoModifier), ToolKind::Put)
        << "the chosen palette cannot work: the view's first tool does";
}

TEST_F(ToolsTest, TheHoverTextNamesThePlace) {
    doc.SelectBlock(1);
    // An empty text and no text differ: the empty one clears the status bar, while std::nullopt,
    // as for block 16 below, offers nothing to show.
    EXPECT_EQ(tools.HoverText(Event(ToolView::Block, CellPixel(5, 5))), QString())
        << "off the cells the bar is cleared";
    // Block 1 holds tiles 4 to 7, and row 1, column 0 is its third cell, tile 6.
    const auto cell = tools.HoverText(Event(ToolView::Block, CellPixel(1, 0)));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->contains(QStringLiteral("$06"))) << cell->toStdString();
    const auto room = tools.HoverText(RoomEvent(1, 0, 0));
    ASSERT_TRUE(room);
    EXPECT_TRUE(room->contains(QStringLiteral("Room 1"))) << room->toStdString();
    EXPECT_TRUE(tools.HoverText(SheetEvent(3)));
    EXPECT_EQ(tools.HoverText(SheetEvent(16)), std::nullopt) << "no block 16";
}

TEST_F(ToolsTest, RoomAndSheetClicksPickTheBlock) {
    Click(RoomEvent(1, 0, 1)); // cell 1 of room 1: block 13
    EXPECT_EQ(doc.CurrentBlock(), 13);
    Click(RoomEvent(0, 1, 0, Qt::ControlModifier)); // cell 4 of room 0
    EXPECT_EQ(doc.CurrentBlock(), 4);
    Click(SheetEvent(9));
    EXPECT_EQ(doc.CurrentBlock(), 9);
    Click(SheetEvent(2, Qt::ControlModifier));
    EXPECT_EQ(doc.CurrentBlock(), 2);
    ToolEvent right = RoomEvent(0, 0, 3);
    // Only button changes; buttons still includes the left one from the helper. The pick must go
    // by button, or the current block would become 3.
    right.button = Qt::RightButton;
    Click(right);
    EXPECT_EQ(doc.CurrentBlock(), 2) << "the left button picks";
    EXPECT_EQ(RoomCell(1, 0, 1), 13) << "picking writes nothing";
}

// A put stroke, by Alt or by the chosen tool: every cell the pointer enters
// gets the current block, and the stroke is one undo step.
TEST_F(ToolsTest, APutStrokeIsOneUndoStep) {
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "chosen" : "Alt");
        // Opens the ROM again so that both rounds start from the same room cells.
        SetUp();
        ToolManager fresh(doc);
        const Qt::KeyboardModifiers held = chosen ? Qt::NoModifier : Qt::AltModifier;
        if (chosen)
            fresh.Choose(ToolView::Room, ToolKind::Put);
        doc.SelectBlock(9);
        const int before = doc.UndoStack().count();
        fresh.Press(RoomEvent(0, 0, 0, held));
        fresh.Move(RoomEvent(0, 0, 1, Qt::NoModifier)); // the drag holds on without Alt
        // Room -1 stands for a place outside the rooms. Passing over it writes nothing and does
        // not end the stroke, which goes on in room 1.
        ToolEvent off = RoomEvent(-1, 0, 0);
        fresh.Move(off);
        fresh.Move(RoomEvent(1, 2, 3));
        fresh.Release(RoomEvent(1, 2, 3));
        EXPECT_EQ(RoomCell(0, 0, 0), 9);
        EXPECT_EQ(RoomCell(0, 0, 1), 9);
        EXPECT_EQ(RoomCell(1, 2, 3), 9);
        // The three cells lie in two rooms and still make a single step.
        EXPECT_EQ(doc.UndoStack().count(), before + 1);
        EXPECT_EQ(doc.CurrentBlock(), 9) << "the release put, it did not pick";
        // The next stroke is a step of its own.
        fresh.Press(RoomEvent(0, 2, 0, held));
        fresh.Release(RoomEvent(0, 2, 0, held));
        EXPECT_EQ(doc.UndoStack().count(), before + 2);
        // The first undo takes back the second stroke, the next one all three cells of the first.
        doc.UndoStack().undo();
        doc.UndoStack().undo();
        EXPECT_EQ(RoomCell(0, 0, 0), 0);
        // Row 2, column 3 is cell 2 * 4 + 3 = 11, and (12 + 11) % 16 gives block 7.
        EXPECT_EQ(RoomCell(1, 2, 3), (12 + 11) % 16);
    }
}

TEST_F(ToolsTest, AStrokeEndsWithItsButtonOrWhenThePointerIsTaken) {
    tools.Choose(ToolView::Room, ToolKind::Put);
    doc.SelectBlock(9);
    const int before = doc.UndoStack().count();
    tools.Press(RoomEvent(0, 0, 0));
    ToolEvent right = RoomEvent(0, 0, 1);
    right.button = Qt::RightButton;
    // Comes in the middle of the left button's stroke; neither this press nor its release may end
    // it.
    tools.Press(right);
    tools.Release(right);
    tools.Move(RoomEvent(0, 0, 2));
    EXPECT_EQ(RoomCell(0, 0, 2), 9) << "another button leaves the stroke going";
    // Ends the stroke but keeps what it has put, so the count below is still one step higher.
    tools.Cancel(ToolView::Room);
    // The event still reports the left button as held, which must not be enough to start or resume
    // a stroke without a press.
    tools.Move(RoomEvent(0, 0, 3));
    EXPECT_EQ(RoomCell(0, 0, 3), 3) << "no stroke after the pointer was taken";
    EXPECT_EQ(doc.UndoStack().count(), before + 1);
    // A block other than 9 is needed, since cell (0, 0) already holds 9 from the first stroke and
    // putting 9 again would show nothing.
    doc.SelectBlock(10);
    tools.Press(RoomEvent(0, 0, 0)); // the cell put last by the old stroke
    tools.Release(RoomEvent(0, 0, 0));
    EXPECT_EQ(RoomCell(0, 0, 0), 10);
    EXPECT_EQ(doc.UndoStack().count(), before + 2);
}

} // namespace
} // namespace quelmo::testing
