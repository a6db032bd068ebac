// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

#include "EditingFixture.h"
#include "support/CaseName.h"
#include "views/BlockSheetView.h"
#include "views/ImageView.h"
#include "views/SheetDock.h"

namespace quelmo::testing {
namespace {

// Opens a ROM and a definition in the editor window, moves the pointer over the pattern table, the
// block view or the block sheet, and compares the status bar's message. The parameterised test
// covers corner cells with and without an iNES header and with tables that lie outside the file.
// The two tests after it cover what changes later: edits under a resting pointer, and the pointer
// leaving a view.
QUELMO_PRINT_CASES_BY_NAME()

// What the status bar says over the views, with and without an iNES header.
enum class Over { PatternTable, Block, Sheet };

struct HoverCase {
    const char* name;
    bool header;
    const char* definition; // null: the standard one
    Over view;
    // Pixels after enlargement: a tile takes 16 x 16 in the pattern table and a cell 16 x 16 in
    // the block view.
    QPoint at; // in the view's pixels; the sheet's in its viewport
    const char* text;
};

// EditingTest is already a fixture class, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second ::testing::Test base.
class HoverText : public EditingTest, public ::testing::WithParamInterface<HoverCase> {};

TEST_P(HoverText, SaysWhatIsUnderThePointer) {
    const HoverCase& c = GetParam();
    // An iNES file starts with the letters NES, so changing the first byte hides the header
    // without moving any data. The ROM offsets stay the same and just the PRG and CPU part of the
    // text goes.
    std::string rom = MakeRom();
    if (!c.header)
        rom[0] = 'X';
    romPath = dir.Write("game.nes", rom);
    if (c.definition)
        definitionPath = dir.Write("hover.ini", c.definition);
    // Both paths must be set before this call, which opens them.
    OpenBoth();
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    // The first two views are driven through the window's own handlers. The sheet gets a real
    // mouse move on its viewport, so its dock has to be opened and laid out first.
    switch (c.view) {
    case Over::PatternTable:
        window->imgPatternTableMouseMove(c.at.x(), c.at.y());
        break;
    case Over::Block:
        window->imgTSABlockMouseMove(c.at.x(), c.at.y());
        break;
    case Over::Sheet:
        Trigger(*window, "actBlockSheet");
        QApplication::processEvents(); // laid out
        QTest::mouseMove(window->dckSheets->Blocks()->viewport(), c.at);
        break;
    }
    EXPECT_EQ(window->StatusBar->currentMessage(), c.text);
}

// The block table starts at $FFFE, past the end of the test ROM, so even its first cell is
// outside; such cells read as tile $00. The single pattern piece is too short to reach tile $FF.
const char* const kFarTable = "[General]\nTSADataHeight=2\nTSADataWidth=2\nTSADataLocation=FFFE\n"
                              "NumberOfBlocksToLoad=1\nNumberOfPatternTableLocations=1\n"
                              "PatternTableLocation1=50\nPatternTableNumberOfTiles1=10\n";

// The expected offsets follow from the standard definition, with blocks at $10 and tiles at $50. A
// tile has 16 bytes: pixel (255, 0) is column 15, tile $0F, at $50 + $F0 = $140. A block has 4
// cells: sheet pixel 127 is in block 3, whose first cell is at $10 + 3 * 4 = $1C. PRG is the ROM
// offset less the $10 header bytes, and CPU adds $8000 to that.
INSTANTIATE_TEST_SUITE_P(
    Corners, HoverText,
    ::testing::Values(
        HoverCase{"TableTopLeft",
                  true,
                  nullptr,
                  Over::PatternTable,
                  {0, 0},
                  "Tile $00, ROM $0050 (PRG $0040, CPU $8040), used by 1 block"},
        HoverCase{"TableBottomRight",
                  true,
                  nullptr,
                  Over::PatternTable,
                  {255, 255},
                  "Tile $FF, ROM $1040 (PRG $1030, CPU $9030), used by no block"},
        HoverCase{"TableNoHeader",
                  false,
                  nullptr,
                  Over::PatternTable,
                  {255, 0},
                  "Tile $0F, ROM $0140, used by 1 block"},
        HoverCase{"TableNoPiece",
                  true,
                  kFarTable,
                  Over::PatternTable,
                  {255, 255},
                  "Tile $FF, not supplied by any pattern-table piece, used by no block"},
        HoverCase{"BlockTopLeft",
                  true,
                  nullptr,
                  Over::Block,
                  {0, 0},
                  "Block $00, row 0, column 0: tile $00 at ROM $0010 (PRG $0000, CPU $8000)"},
        HoverCase{"BlockBottomRight",
                  true,
                  nullptr,
                  Over::Block,
                  {31, 31},
                  "Block $00, row 1, column 1: tile $03 at ROM $0013 (PRG $0003, CPU $8003)"},
        HoverCase{"BlockNoHeader",
                  false,
                  nullptr,
                  Over::Block,
                  {31, 0},
                  "Block $00, row 0, column 1: tile $01 at ROM $0011"},
        HoverCase{"BlockOutsideTheFile",
                  true,
                  kFarTable,
                  Over::Block,
                  {31, 31},
                  "Block $00, row 1, column 1: tile $00, outside the file"},
        // The sheet of 16 blocks of 2 x 2 is drawn twice enlarged: 32 x 32
        // screen pixels a block.
        HoverCase{"SheetBlockThree",
                  true,
                  nullptr,
                  Over::Sheet,
                  {3 * 32 + 31, 31},
                  "Block $03: first cell at ROM $001C (PRG $000C, CPU $800C)"},
        HoverCase{"SheetNoHeader",
                  false,
                  nullptr,
                  Over::Sheet,
                  {15 * 32, 0},
                  "Block $0F: first cell at ROM $004C"},
        HoverCase{"SheetOutsideTheFile",
                  true,
                  kFarTable,
                  Over::Sheet,
                  {5, 5},
                  "Block $00: first cell outside the file"}),
    CaseName());

// The text over the block view follows the cell under the pointer through
// puts, undo and redo, without the pointer moving; once it has left the view,
// they bring no text back.
TEST_F(EditingTest, BlockHoverTextFollowsEditsUnderThePointer) {
    OpenBoth();
    // Rests the pointer on row 0, column 0, the cell whose tile the puts below change.
    QTest::mouseMove(window->imgTSABlock, QPoint(2, 2));
    const QString cell = "Block $00, row 0, column 0: tile $%1 at ROM $0010 (PRG $0000, CPU $8000)";
    ASSERT_EQ(window->StatusBar->currentMessage(), cell.arg("00"));
    // sendEvent delivers at once and doesn't take ownership, so one event on the stack will do.
    QEvent leave(QEvent::Leave);
    // The steps build on each other: 00, 0D, 0B, back to 0D, forward to 0B. The last undo changes
    // the cell again, but with the pointer gone the message must stay empty.
    const struct {
        const char* name;
        std::function<void()> step;
        QString text;
    } steps[] = {
        {"put", [&] { Put(0x0D); }, cell.arg("0D")},
        {"another put", [&] { Put(0x0B); }, cell.arg("0B")},
        {"undo", [&] { Trigger(*window, "actUndo"); }, cell.arg("0D")},
        {"redo", [&] { Trigger(*window, "actRedo"); }, cell.arg("0B")},
        {"leave", [&] { QCoreApplication::sendEvent(window->imgTSABlock, &leave); }, QString()},
        {"undo after leaving", [&] { Trigger(*window, "actUndo"); }, QString()},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.step();
        EXPECT_EQ(window->StatusBar->currentMessage().toStdString(), s.text.toStdString());
    }
}

TEST_F(EditingTest, LeavingAViewBringsTheRomNameBack) {
    OpenBoth();
    // Pixel (20, 4) is column 20 / 16 = 1 of row 0: tile $01, at $50 + $10 = $60.
    QTest::mouseMove(window->imgPatternTable, QPoint(20, 4));
    EXPECT_EQ(window->StatusBar->currentMessage(),
              "Tile $01, ROM $0060 (PRG $0050, CPU $8050), used by 1 block");
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window->imgPatternTable, &leave);
    // The name is not sent as a message: the message is cleared, and StatusPanel holds the name.
    EXPECT_TRUE(window->StatusBar->currentMessage().isEmpty());
    EXPECT_EQ(window->StatusPanel->text(), "game.nes");
}

} // namespace
} // namespace quelmo::testing
