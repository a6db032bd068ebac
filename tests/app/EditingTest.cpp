// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include "EditingFixture.h"

namespace quelmo::testing {
namespace {

// Edits tiles through the window's own commands and checks undo, redo and the unsaved-changes
// mark. Each test calls OpenBoth before its first Put, which writes one tile into the current
// block. The outcome is then read from the document, the action texts or the window's modified
// flag, so an edit is followed from the command to what the user sees.
TEST_F(EditingTest, TheEditMenuSitsBetweenFileAndHelpAndNamesTheEdit) {
    QStringList menus;
    for (QAction* a : window->menuBar()->actions())
        if (a->isVisible())
            menus.append(a->text());
    EXPECT_EQ(menus, (QStringList{"File", "Edit", "&View", "Help"}));
    EXPECT_FALSE(window->Action("actUndo")->isEnabled());
    EXPECT_FALSE(window->Action("mnuRedo")->isEnabled());
    OpenBoth();
    Put(0x16);
    Put(0x16); // the tile the cell holds already: nothing to record
    EXPECT_EQ(window->Action("actUndo")->text(), "Undo Put Tile $16");
    EXPECT_EQ(window->Action("mnuUndo")->text(), "Undo Put Tile $16\tCtrl+Z");
    EXPECT_TRUE(window->Action("mnuUndo")->isEnabled());
    Trigger(*window, "mnuUndo");
    EXPECT_EQ(TopLeft(), 0);
    EXPECT_FALSE(window->Action("actUndo")->isEnabled()) << "one edit, undone once";
    EXPECT_EQ(window->Action("actRedo")->text(), "Redo Put Tile $16");
    Trigger(*window, "mnuRedo");
    EXPECT_EQ(TopLeft(), 0x16);
}

// Undo and redo reach the window's actions from a palette box, and bring the
// edited block back on screen.
TEST_F(EditingTest, ShortcutsWorkFromAPaletteBoxAndGoBackToTheBlock) {
    OpenBoth();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Put(0x21);
    // Two steps away from block 0, so the first Ctrl+Z has to bring that block back as well as its
    // tile.
    Trigger(*window, "actNextBlock");
    Trigger(*window, "actNextBlock");
    QLineEdit* box = window->txtPal[1];
    box->setFocus();
    box->clear();
    // Typing gives the box an undo history of its own. If the box took Ctrl+Z, the "2" would go
    // and the tile would stay.
    QTest::keyClicks(box, "2");
    const struct {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        int block;
        int tile;
    } steps[] = {
        {"Ctrl+Z", Qt::ControlModifier, Qt::Key_Z, 0, 0},
        {"Ctrl+Shift+Z", Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, 0, 0x21},
        {"Ctrl+Z again", Qt::ControlModifier, Qt::Key_Z, 0, 0},
        {"Ctrl+Y", Qt::ControlModifier, Qt::Key_Y, 0, 0x21},
    };
    // The steps build on each other in one window: the tile goes from 0x21 to 0, 0x21, 0 and 0x21
    // again.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        QTest::keyClick(box, s.key, s.modifiers);
        EXPECT_EQ(window->Document().CurrentBlock(), s.block);
        EXPECT_EQ(window->lblTSABlock->text(), "TSA Block: 00");
        EXPECT_EQ(TopLeft(), s.tile);
        EXPECT_EQ(box->text(), "2") << "the box's own undo never runs";
    }
}

TEST_F(EditingTest, TheTitleMarksUnsavedChangesByTheBytes) {
    OpenBoth();
    EXPECT_FALSE(window->isWindowModified());
    Put(0x30);
    EXPECT_TRUE(window->isWindowModified());
    Trigger(*window, "actUndo");
    EXPECT_FALSE(window->isWindowModified()) << "undone is unchanged";
    // The redo makes the image differ again, so the mark cleared below is the work of the save.
    Trigger(*window, "actRedo");
    Trigger(*window, "actSaveROM");
    EXPECT_FALSE(window->isWindowModified());
}

} // namespace
} // namespace quelmo::testing
