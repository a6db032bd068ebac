// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "support/CaseName.h"
#include "tools/ModifierTable.h"
#include "tools/ToolFixture.h"
#include "tools/ToolManager.h"

namespace quelmo::testing {
namespace {

// Checks which tool ToolManager puts in charge of a view: the one the held modifiers name if the
// view has it, otherwise the one chosen for that view. The fixture's tests start from its small
// ROM with nothing chosen, then question the manager directly or send it events and read the
// document and the signals. A kind that a view lacks is passed over there, so one request can give
// different tools in different views. The last test needs no document and checks the modifier
// table by itself.
QUELMO_PRINT_CASES_BY_NAME()

class ToolManagerTest : public ToolFixture {
  protected:
    // Built before SetUp opens the ROM, so the manager cannot settle in its constructor which
    // tools are able to work.
    ToolManager tools{doc};
};

struct InChargeCase {
    std::string name;
    ToolView view;
    Qt::KeyboardModifiers modifiers;
    ToolKind kind;
};

TEST_F(ToolManagerTest, TheModifierPutsItsToolInChargeWhereTheViewHasIt) {
    const auto ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    // Modifiers count as a whole combination: Ctrl+Alt does not fall back to Ctrl's pick but
    // leaves the block view's own tool, Put.
    const std::vector<InChargeCase> cases = {
        {"PatternTablePlain", ToolView::PatternTable, {}, ToolKind::Pick},
        {"PatternTableShift", ToolView::PatternTable, shift, ToolKind::Rectangle},
        {"PatternTableAltHasNoPut", ToolView::PatternTable, alt, ToolKind::Pick},
        {"BlockPlain", ToolView::Block, {}, ToolKind::Put},
        {"BlockCtrl", ToolView::Block, ctrl, ToolKind::Pick},
        {"BlockCtrlShift", ToolView::Block, ctrl | shift, ToolKind::Palette},
        {"BlockShiftHasNoRectangle", ToolView::Block, shift, ToolKind::Put},
        {"BlockCtrlAltIsNoQuickTool", ToolView::Block, ctrl | alt, ToolKind::Put},
        {"SheetPlain", ToolView::Sheet, {}, ToolKind::Pick},
        {"SheetAlt", ToolView::Sheet, alt, ToolKind::Pick},
        {"RoomPlain", ToolView::Room, {}, ToolKind::Pick},
        {"RoomCtrl", ToolView::Room, ctrl, ToolKind::Pick},
        {"RoomAlt", ToolView::Room, alt, ToolKind::Put},
        {"TilesPlainDraws", ToolView::Tiles, {}, ToolKind::Put},
        {"TilesCtrlPicksTheColour", ToolView::Tiles, ctrl, ToolKind::Pick},
        {"TilesCtrlShiftHasNoPalette", ToolView::Tiles, ctrl | shift, ToolKind::Put},
    };
    for (const InChargeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tools.KindInCharge(c.view, c.modifiers), c.kind);
    }
}

TEST_F(ToolManagerTest, AChoiceHoldsInTheViewsThatHaveTheTool) {
    QSignalSpy chosen(&tools, &ToolManager::ChosenChanged);
    tools.Choose(ToolKind::Put);
    EXPECT_EQ(tools.Chosen(ToolView::Room), ToolKind::Put);
    EXPECT_EQ(tools.Chosen(ToolView::Block), ToolKind::Put);
    EXPECT_EQ(tools.Chosen(ToolView::PatternTable), ToolKind::Pick) << "no put there";
    EXPECT_EQ(chosen.count(), 1);
    tools.Choose(ToolKind::Put);
    EXPECT_EQ(chosen.count(), 1) << "no change, no signal";
    tools.Choose(ToolKind::Pick);
    EXPECT_EQ(tools.Chosen(ToolView::Block), ToolKind::Pick);
    EXPECT_EQ(tools.Chosen(ToolView::Room), ToolKind::Pick);
    EXPECT_EQ(tools.KindInCharge(ToolView::Block, Qt::AltModifier), ToolKind::Put)
        << "the modifier still brings its tool";
    // The sheet has no put, so asking for it by view leaves Pick in place.
    tools.Choose(ToolView::Sheet, ToolKind::Put);
    EXPECT_EQ(tools.Chosen(ToolView::Sheet), ToolKind::Pick);
    // The block view has no rectangle and keeps the Pick chosen above; it does not go back to the
    // Put it started with.
    tools.Choose(ToolKind::Rectangle);
    EXPECT_EQ(tools.Chosen(ToolView::PatternTable), ToolKind::Rectangle);
    EXPECT_EQ(tools.Chosen(ToolView::Block), ToolKind::Pick);
}

TEST_F(ToolManagerTest, AChosenRectangleDragsWithoutShift) {
    tools.Choose(ToolKind::Rectangle);
    tools.Press(Event(ToolView::PatternTable, TilePixel(0)));
    // Tile 35 lies at row 2, column 3 of the 16-wide table, so the drag from tile 0 spans 4
    // columns and 3 rows.
    tools.Release(Event(ToolView::PatternTable, TilePixel(35)));
    EXPECT_EQ(doc.SelectionColumns(), 4);
    EXPECT_EQ(doc.SelectionRows(), 3);
}

TEST_F(ToolManagerTest, TheLastViewIsTold) {
    QSignalSpy moved(&tools, &ToolManager::InChargeChanged);
    EXPECT_EQ(tools.LastView(), ToolView::Block);
    tools.Move(RoomEvent(0, 1, 1));
    // Still in the room view, so this move sends no second signal.
    tools.Move(RoomEvent(0, 1, 2));
    EXPECT_EQ(tools.LastView(), ToolView::Room);
    EXPECT_EQ(moved.count(), 1);
}

TEST(ModifierTableTest, EachModifierNamesOneKindAndEachKindOneModifier) {
    for (std::size_t i = 0; i < std::size(kQuickTools); ++i)
        for (std::size_t j = i + 1; j < std::size(kQuickTools); ++j) {
            // With j starting at i + 1, each pair is compared once and no entry meets itself.
            EXPECT_NE(kQuickTools[i].modifiers, kQuickTools[j].modifiers);
            EXPECT_NE(kQuickTools[i].kind, kQuickTools[j].kind);
        }
    // Evaluated while compiling, so a table that breaks this stops the build.
    static_assert(QuickToolOf(Qt::ControlModifier) == ToolKind::Pick);
    static_assert(!QuickToolOf(Qt::NoModifier));
    // The keypad flag has to be dropped before the lookup, or Shift together with it would match
    // no entry.
    EXPECT_EQ(QuickToolOf(Qt::ShiftModifier | Qt::KeypadModifier), ToolKind::Rectangle);
}

} // namespace
} // namespace quelmo::testing
