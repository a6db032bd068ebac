// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoomViewFixture.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

// Without RoomLocation nothing of the rooms shows: no rooms' panel, no room
// commands, and the sheet's hover as it was.
TEST_F(RoomViewTest, WithoutRoomsTheWindowIsAsBefore) {
    definitionPath = dir.Write("plain.ini", kDefinition);
    OpenBoth();
    Trigger(*window, "actBlockSheet");
    QApplication::processEvents();
    QDockWidget* rooms = window->dckSheets->RoomsDock();
    EXPECT_TRUE(rooms->isHidden());
    EXPECT_FALSE(window->dckSheets->HasRoomsTab());
    for (QAction* action : {window->Action("actRooms"), window->Action("actNextRoom"),
                            window->Action("actPreviousRoom"), window->Action("actFindUses"),
                            window->Action("actPutBlockInRooms")})
        EXPECT_FALSE(action->isVisible()) << action->objectName().toStdString();
    window->sheetBlocksMouseMove(1);
    EXPECT_EQ(Status(), "Block $01: first cell at ROM $0014 (PRG $0004, CPU $8004)");
    // Hidden, the commands take no keys: F3 and Ctrl+F find nothing to show.
    QTest::keyClick(window.get(), Qt::Key_F3);
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(rooms->isHidden());
    EXPECT_TRUE(window->dckSheets->isVisible());
    EXPECT_TRUE(dialogs->errors.isEmpty());
}

// With rooms in one level only, the tab stays for the other and says it
// has none.
TEST_F(RoomViewTest, ALevelWithoutRoomsSaysSo) {
    definitionPath =
        dir.Write("levels.ini", "[General]\r\nTSADataHeight=2\r\nTSADataWidth=2\r\n"
                                "PatternTableLocation=50\r\nNumberOfLevels=2\r\n"
                                "[Level0]\r\nNumberOfBlocksToLoad=16\r\nTSADataLocation=10\r\n"
                                "[Level1]\r\nNumberOfBlocksToLoad=16\r\nTSADataLocation=10\r\n"
                                "RoomLocation=1050\r\nRoomWidth=4\r\nRoomHeight=3\r\n"
                                "NumberOfRooms=3\r\n");
    OpenAndShowRooms();
    EXPECT_TRUE(window->dckSheets->lblNoRooms()->isVisible());
    EXPECT_EQ(window->dckSheets->lblNoRooms()->text(), "This level has no rooms.");
    EXPECT_FALSE(window->Action("actFindUses")->isEnabled());
    EXPECT_TRUE(window->Action("actFindUses")->isVisible());
    window->FormKeyUp(kVkPageUp);
    QApplication::processEvents();
    EXPECT_FALSE(window->dckSheets->lblNoRooms()->isVisible());
    EXPECT_TRUE(View()->isVisible());
    EXPECT_TRUE(window->Action("actFindUses")->isEnabled());
    EXPECT_EQ(window->dckSheets->cbRoom()->count(), 3);
    ExpectRoomShown();
}

// F3 shows the rooms' panel with room 0; the buttons, the list
// and the keys step through the rooms, wrapping at both ends.
TEST_F(RoomViewTest, ShowsTheCurrentRoomAndStepsThroughThem) {
    OpenAndShowRooms();
    SheetDock* dock = window->dckSheets;
    EXPECT_TRUE(dock->RoomsDock()->isVisible());
    EXPECT_TRUE(dock->OnRoomsTab());
    EXPECT_EQ(window->Action("actRooms")->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(dock->cbRoom()->count(), 3);
    EXPECT_EQ(dock->cbRoom()->currentText(), "Room 0");
    ExpectRoomShown();

    dock->cmdNextRoom()->click();
    EXPECT_EQ(Doc().CurrentRoom(), 1);
    EXPECT_EQ(dock->cbRoom()->currentIndex(), 1);
    ExpectRoomShown(); // with the hatched cell of block $20
    Type(Qt::Key_Right, Qt::AltModifier);
    Type(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Doc().CurrentRoom(), 0) << "after the last room comes the first";
    dock->cmdPreviousRoom()->click();
    EXPECT_EQ(Doc().CurrentRoom(), 2);
    Type(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Doc().CurrentRoom(), 1);
    window->cbRoomChange(2);
    EXPECT_EQ(Doc().CurrentRoom(), 2);
    dock->chkRoomGrid()->setChecked(true);
    ExpectRoomShown();
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}
struct HoverCase {
    const char* name;
    std::int32_t room;
    int row;
    int column;
    const char* text;
};

class RoomHover : public RoomViewTest, public ::testing::WithParamInterface<HoverCase> {};

// The status bar names the cell under the pointer, its block and where it is.
TEST_P(RoomHover, NamesTheCellItsBlockAndPosition) {
    const HoverCase& c = GetParam();
    OpenAndShowRooms();
    window->cbRoomChange(c.room);
    QTest::mouseMove(Viewport(), Centre(c.row, c.column));
    EXPECT_EQ(Status(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, RoomHover,
    ::testing::Values(
        HoverCase{"Block", 0, 1, 2,
                  "Room 0, row 1, column 2: block $06 at ROM $1056 (PRG $1046, CPU $9046)"},
        HoverCase{"LastCell", 2, 2, 3,
                  "Room 2, row 2, column 3: block $0A at ROM $1073 (PRG $1063, CPU $9063)"},
        HoverCase{
            "BeyondTheTable", 1, 1, 1,
            "Room 1, row 1, column 1: block $20 at ROM $1061 (PRG $1051, CPU $9051), beyond the "
            "table's 16 blocks"}),
    CaseName());
// The panel's contents are made after the first frame. Made after an
// editing start that came first (files on the command line), a room change
// and the put tool, they show the room chosen, take the tool, and reach the
// document.
TEST_F(RoomViewTest, ThePanelMadeAfterTheEditingStartShowsAndPutsAsBefore) {
    NewWindowNotShown();
    OpenBoth();
    ASSERT_FALSE(window->dckSheets->HasContent());
    window->Document().SelectBlock(12);
    window->cbRoomChange(2);
    Trigger(*window, "actPutBlockInRooms");
    ShowFirstFrame();
    Trigger(*window, "actRooms");
    QApplication::processEvents();
    ASSERT_TRUE(window->dckSheets->RoomsPage()->isVisible());
    EXPECT_EQ(window->dckSheets->cbRoom()->currentIndex(), 2);
    ExpectRoomShown();
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, Centre(0, 1));
    EXPECT_EQ(Byte(RoomByte(2, 0, 1)), 12);
    window->dckSheets->cmdNextRoom()->click();
    EXPECT_EQ(Doc().CurrentRoom(), 0) << "the next room after the last is the first";
}
// An edit of a block shows at once in the room, whichever way it comes.
TEST_F(RoomViewTest, ABlockEditRedrawsTheRoom) {
    OpenAndShowRooms();
    window->Document().SelectBlock(1); // four times in room 0
    const QImage before = Shown(Viewport());
    window->Document().SelectTile(0x30); // pixel value 0 where 3 was
    window->imgTSABlockMouseUp(20, 20);
    QApplication::processEvents();
    EXPECT_NE(Shown(Viewport()), before);
    ExpectRoomShown();
    Trigger(*window, "actUndo");
    ExpectRoomShown();
    EXPECT_EQ(Shown(Viewport()), before);
}
// A put, its undo and its redo each say anew what is under a pointer that
// has not moved: the room cell's block, or the sheet block's uses.
TEST_F(RoomViewTest, EditsUndoAndRedoRenewTheHoverText) {
    OpenAndShowRooms();
    Trigger(*window, "actBlockSheet");
    Trigger(*window, "actRooms");
    QApplication::processEvents();
    window->Document().SelectBlock(12);
    window->cbRoomChange(2);
    const struct {
        const char* name;
        std::function<void()> hover;
        const char* before; // and after the undo
        const char* after;  // and after the redo
    } cases[] = {
        {"RoomCell", [&] { QTest::mouseMove(Viewport(), Centre(2, 3)); },
         "Room 2, row 2, column 3: block $0A at ROM $1073 (PRG $1063, CPU $9063)",
         "Room 2, row 2, column 3: block $0C at ROM $1073 (PRG $1063, CPU $9063)"},
        {"SheetBlock", [&] { window->sheetBlocksMouseMove(10); },
         "Block $0A: first cell at ROM $0038 (PRG $0028, CPU $8028), used 1 time in 1 room",
         "Block $0A: first cell at ROM $0038 (PRG $0028, CPU $8028), unused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.hover();
        EXPECT_EQ(Status(), c.before);
        // An Alt+click put on room 2's last cell, with the pointer left where it was.
        AltClickRoomCell(2, 2, 3);
        ASSERT_EQ(Byte(RoomByte(2, 2, 3)), 12);
        EXPECT_EQ(Status(), c.after);
        Trigger(*window, "actUndo");
        EXPECT_EQ(Status(), c.before);
        Trigger(*window, "actRedo");
        EXPECT_EQ(Status(), c.after);
        Trigger(*window, "actUndo");
    }
}

} // namespace
} // namespace quelmo::testing
