// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "editor/QuelmoDocument.h"
#include "tools/ModifierTable.h"
#include "tools/ToolManager.h"
#include "views/ToolPalette.h"

namespace quelmo::testing {
namespace {

// Checks that the ticks of a ToolPalette follow the tool in charge, whether it changes by a click,
// a modifier key, a pointer move or a call to the manager. Clicks go from an action to
// ToolManager, and the ticks are then read back from the actions, so both directions are covered.
// The document has no ROM open, which leaves the palette tool unable to work. Members are declared
// in order of dependence, because the manager refers to the document and the strip to both.
class ToolPaletteTest : public ::testing::Test {
  protected:
    ToolKind Ticked() const {
        // Gives the first ticked kind in table order and does not notice a second one. The
        // function returns a value, so it records a failure and goes on instead of using a fatal
        // assertion.
        for (const ToolKind kind : kToolKinds)
            if (palette.Action(kind)->isChecked())
                return kind;
        ADD_FAILURE() << "nothing ticked";
        return ToolKind::Pick;
    }
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(type, key, modifiers);
        // Delivers the event directly and at once, so the strip needs neither focus nor a running
        // event loop.
        QApplication::sendEvent(&palette, &event);
    }

    QuelmoDocument doc;
    ToolManager tools{doc};
    ToolPalette palette{tools, doc};
};

// The tick follows the tool in charge: the chosen one, the quick tool while
// its modifier is held, and the view the pointer went to.
TEST_F(ToolPaletteTest, TicksTheToolInCharge) {
    EXPECT_TRUE(palette.isHidden()) << "nothing to edit yet";
    EXPECT_EQ(Ticked(), ToolKind::Put) << "the block view's";
    // The press of a modifier key comes without its own flag, so the strip has to add the key to
    // the modifiers reported.
    Key(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(Ticked(), ToolKind::Pick);
    Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier);
    EXPECT_EQ(Ticked(), ToolKind::Put) << "no palette to give without attribute bytes";
    // Here the release still carries the flag of the key let go, so the strip has to take it away.
    Key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    Key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(Ticked(), ToolKind::Put);
    ToolEvent room;
    room.view = ToolView::Room;
    // Only the view is filled in; a move is enough to make it the last view, with no cell under
    // the pointer.
    tools.Move(room);
    EXPECT_EQ(Ticked(), ToolKind::Pick) << "the room view's";
    Key(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(Ticked(), ToolKind::Put);
    // Systems differ in whether a modifier key's release still carries it.
    Key(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(Ticked(), ToolKind::Pick);
    EXPECT_FALSE(palette.Action(ToolKind::Palette)->isEnabled());
}

// Two strips of some kinds each: the one with the tool in charge ticks it,
// the other none; a click on one ticks it and clears the other.
TEST_F(ToolPaletteTest, StripsOfSomeKindsTickOnlyTheirOwn) {
    static constexpr ToolKind kCells[] = {ToolKind::Pick, ToolKind::Put};
    static constexpr ToolKind kPixels[] = {ToolKind::Draw, ToolKind::Fill};
    // Both strips share the manager with the fixture's own, so a choice made through one has to
    // reach the others.
    ToolPalette cells(tools, doc, nullptr, kCells);
    ToolPalette pixels(tools, doc, nullptr, kPixels);
    // A kind left out of the strip has no action, so callers must expect a null pointer.
    EXPECT_EQ(cells.Action(ToolKind::Draw), nullptr);
    EXPECT_TRUE(cells.Action(ToolKind::Put)->isChecked());
    EXPECT_FALSE(pixels.Action(ToolKind::Draw)->isChecked());
    EXPECT_FALSE(pixels.Action(ToolKind::Fill)->isChecked());
    pixels.Action(ToolKind::Draw)->trigger();
    EXPECT_EQ(tools.Chosen(ToolView::Block), ToolKind::Draw);
    EXPECT_TRUE(pixels.Action(ToolKind::Draw)->isChecked());
    // A strip must be able to show no tick at all, since Draw is not among its kinds.
    EXPECT_FALSE(cells.Action(ToolKind::Put)->isChecked());
    EXPECT_FALSE(cells.Action(ToolKind::Pick)->isChecked());
    cells.Action(ToolKind::Put)->trigger();
    EXPECT_TRUE(cells.Action(ToolKind::Put)->isChecked());
    EXPECT_FALSE(pixels.Action(ToolKind::Draw)->isChecked());
}

TEST_F(ToolPaletteTest, AClickChoosesTheKindInEveryViewThatHasIt) {
    palette.Action(ToolKind::Rectangle)->trigger();
    EXPECT_EQ(tools.Chosen(ToolView::PatternTable), ToolKind::Rectangle);
    EXPECT_EQ(tools.Chosen(ToolView::Block), ToolKind::Put);
    // Triggering a checkable action ticks it by itself, so the strip has to set the ticks again
    // from the tool in charge, here still the block view's.
    EXPECT_EQ(Ticked(), ToolKind::Put) << "the block view has no rectangle";
    palette.Action(ToolKind::Pick)->trigger();
    EXPECT_EQ(tools.Chosen(ToolView::Block), ToolKind::Pick);
    EXPECT_EQ(tools.Chosen(ToolView::PatternTable), ToolKind::Pick);
    EXPECT_EQ(Ticked(), ToolKind::Pick);
    // Goes past the strip's actions, so the tick can only change because the strip listens to the
    // manager.
    tools.Choose(ToolView::Block, ToolKind::Put);
    EXPECT_EQ(Ticked(), ToolKind::Put) << "a choice made elsewhere shows";
}

} // namespace
} // namespace quelmo::testing
