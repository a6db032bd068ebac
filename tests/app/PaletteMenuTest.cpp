// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTest>

#include "FakeDialogs.h"
#include "support/CaseName.h"
#include "views/ImageView.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

// Four blocks of the given shape at $10, the test game's tiles at $50, and a
// Quadrants attribute byte per block at $1050; with `colours`, the game's 16
// colour numbers at $1060 too.
std::string PaletteDefinition(int rows, int columns, bool colours) {
    std::string text = "[General]\nTSADataHeight=" + std::to_string(rows) +
                       "\nTSADataWidth=" + std::to_string(columns) +
                       "\nNumberOfBlocksToLoad=4\nTSADataLocation=10\nPatternTableLocation=50\n"
                       "AttributeLocation=1050\nAttributeFormat=Quadrants\n";
    if (colours)
        text += "BackgroundPaletteLocation=1060\n";
    return text;
}

std::string PaletteRom() {
    return MakeRom() + std::string(16, '\0') + std::string(16, '\x0F');
}

struct QuarterCase {
    const char* name;
    int rows;
    int columns;
    bool enabled[4]; // top left, top right, bottom left, bottom right
};

class QuarterCommands : public EditorTest, public ::testing::WithParamInterface<QuarterCase> {};

// Only the quarters the block has can be given a palette: a block of two
// rows has no bottom quarters, one of two columns no right ones.
TEST_P(QuarterCommands, AreEnabledForTheQuartersTheBlockHas) {
    const QuarterCase& c = GetParam();
    romPath = dir.Write("quarters.nes", PaletteRom());
    definitionPath = dir.Write("quarters.ini", PaletteDefinition(c.rows, c.columns, false));
    OpenBoth();
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    for (int q = 0; q < 4; ++q) {
        const QAction* action =
            window->Action(QStringLiteral("actGiveQuarterPalette%1").arg(q).toLatin1().constData());
        ASSERT_NE(action, nullptr) << q;
        EXPECT_TRUE(action->isVisible()) << q;
        EXPECT_EQ(action->isEnabled(), c.enabled[q]) << q;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, QuarterCommands,
    ::testing::Values(QuarterCase{"FourByFour", 4, 4, {true, true, true, true}},
                      QuarterCase{"TwoRows", 2, 4, {true, true, false, false}},
                      QuarterCase{"TwoColumns", 4, 2, {true, false, true, false}},
                      QuarterCase{"TwoByTwo", 2, 2, {true, false, false, false}}),
    CaseName());

// Ctrl+Shift+click on a cell gives its quarter the current palette; Shift
// alone names no tool of the block view, so the click puts the picked tile.
TEST_F(EditorTest, ACtrlShiftClickGivesTheCellsQuarterThePalette) {
    romPath = dir.Write("quarters.nes", PaletteRom());
    definitionPath = dir.Write("quarters.ini", PaletteDefinition(4, 4, true));
    OpenBoth();
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    window->Document().SelectPalette(2);
    window->Document().SelectTile(9);
    const QPoint bottomRight(3 * 16 + 4, 2 * 16 + 4); // row 2, column 3
    QTest::mouseClick(window->imgTSABlock, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier,
                      bottomRight);
    EXPECT_EQ(window->Document().RomData()[0x1050], 0x80) << "bits 7-6: the bottom right";
    EXPECT_NE(window->Document().TSABlocks()[0][2][3], 9) << "no tile is put";
    QTest::mouseClick(window->imgTSABlock, Qt::LeftButton, Qt::ShiftModifier, bottomRight);
    EXPECT_EQ(window->Document().TSABlocks()[0][2][3], 9);
    EXPECT_EQ(window->Document().RomData()[0x1050], 0x80);
}

// With game palettes the palette boxes edit the game's colours, which Save
// ROM writes: Save Current Palette Config would write keys that colour
// nothing, so it waits, and its status tip says why.
TEST_F(EditorTest, SavePaletteConfigWaitsWhileTheGameHasPalettes) {
    romPath = dir.Write("colours.nes", PaletteRom());
    definitionPath = dir.Write("colours.ini", PaletteDefinition(2, 2, true));
    OpenBoth();
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    ASSERT_TRUE(window->Document().HasGamePalettes());
    EXPECT_FALSE(window->Action("mnuSaveCurrentPaletteConfig")->isEnabled());
    EXPECT_TRUE(window->Action("mnuSaveCurrentPaletteConfig")->statusTip().contains("Save ROM"));
    EXPECT_FALSE(window->WindowShortcuts().contains(
        window->Action("mnuSaveCurrentPaletteConfig")->shortcut()));
    // A menu shows no status tip for a disabled item of its own accord.
    QMenu* file = window->Menu("mnuFile");
    file->popup(window->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    QTest::mouseMove(file,
                     file->actionGeometry(window->Action("mnuSaveCurrentPaletteConfig")).center());
    EXPECT_EQ(window->StatusBar->currentMessage(),
              window->Action("mnuSaveCurrentPaletteConfig")->statusTip());
    file->hide();
    EXPECT_TRUE(window->StatusBar->currentMessage().isEmpty());

    // Attributes alone leave the definition's colours in use.
    definitionPath = dir.Write("attributes.ini", PaletteDefinition(2, 2, false));
    OpenDefinition(definitionPath);
    ASSERT_FALSE(window->Document().HasGamePalettes());
    EXPECT_TRUE(window->Action("mnuSaveCurrentPaletteConfig")->isEnabled());
    EXPECT_TRUE(window->Action("mnuSaveCurrentPaletteConfig")->statusTip().isEmpty());
}

// A game colour typed into a box is written as each key goes up; the box
// keeps what is typed (no leading zero put in under the cursor), and undo
// fills it anew.
TEST_F(EditorTest, TypingAGameColourKeepsTheBoxText) {
    romPath = dir.Write("colours.nes", PaletteRom());
    definitionPath = dir.Write("colours.ini", PaletteDefinition(2, 2, true));
    OpenBoth();
    ASSERT_TRUE(window->Document().HasGamePalettes());
    QLineEdit* box = window->txtPal[1];
    box->clear();
    QTest::keyClicks(box, "3");
    EXPECT_EQ(window->Document().PaletteByte(2), 0x03);
    EXPECT_EQ(box->text(), "3");
    Trigger(*window, "mnuUndo");
    EXPECT_EQ(box->text(), "0F");
}

} // namespace
} // namespace quelmo::testing
