// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoomViewFixture.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

struct DropCase {
    const char* name;
    bool sideBySide;
    std::int32_t room;
    int row;
    int column;
};

class RoomDrop : public RoomViewTest, public ::testing::WithParamInterface<DropCase> {};

// A block dragged from the sheet and dropped on a room cell becomes current
// and is put there, as one undo step; something else dropped is refused.
TEST_P(RoomDrop, PutsTheBlockAsOneStep) {
    const DropCase& c = GetParam();
    OpenAndShowRooms();
    if (c.sideBySide)
        ShowSideBySide(0);
    else
        window->cbRoomChange(c.room);
    const QPoint at = c.sideBySide ? CentreIn(c.room, c.row, c.column) : Centre(c.row, c.column);
    const int before = Byte(RoomByte(c.room, c.row, c.column));
    const int steps = window->Document().UndoStack().count();

    QMimeData text;
    text.setText(QStringLiteral("12"));
    EXPECT_FALSE(Drop(text, at));
    EXPECT_EQ(window->Document().UndoStack().count(), steps);

    std::unique_ptr<QMimeData> block(BlockDragData(12));
    EXPECT_TRUE(Drop(*block, at));
    EXPECT_EQ(Byte(RoomByte(c.room, c.row, c.column)), 12);
    EXPECT_EQ(Doc().CurrentBlock(), 12);
    EXPECT_EQ(window->Document().UndoStack().count(), steps + 1);
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(Status().startsWith(QStringLiteral("Room %1, row %2, column %3: block $0C")
                                        .arg(c.room)
                                        .arg(c.row)
                                        .arg(c.column)))
        << Status().toStdString();
    Trigger(*window, "actUndo");
    EXPECT_EQ(Byte(RoomByte(c.room, c.row, c.column)), before);
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Views, RoomDrop,
                         ::testing::Values(DropCase{"OneRoom", false, 2, 0, 1},
                                           DropCase{"SideBySide", true, 1, 2, 3}),
                         CaseName());
// A click or a Ctrl+click on a cell makes its block current, after the usual
// write-back; a cell naming no block of the table selects nothing.
TEST_F(RoomViewTest, AClickMakesTheCellsBlockCurrent) {
    OpenAndShowRooms();
    window->Document().SelectTile(0x2A);
    window->imgTSABlockMouseUp(0, 0);
    ASSERT_EQ(Byte(kBlocksAt), 0) << "not written back yet";
    // Ctrl, the eyedropper of every view, picks the same.
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ControlModifier, Centre(1, 2));
    EXPECT_EQ(Doc().CurrentBlock(), 6);
    EXPECT_EQ(window->lblTSABlock->text(), "TSA Block: 06");
    EXPECT_EQ(Byte(kBlocksAt), 0x2A);
    EXPECT_EQ(Byte(RoomByte(0, 1, 2)), 6) << "a click puts nothing";
    window->cbRoomChange(1);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, Centre(1, 1));
    EXPECT_EQ(Doc().CurrentBlock(), 6);
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

struct PutCase {
    const char* name;
    bool tool;
    Qt::KeyboardModifiers modifiers;
};

class RoomPut : public RoomViewTest, public ::testing::WithParamInterface<PutCase> {};

// Alt, or the put tool, puts the current block into the cells a press and
// a drag pass, as one undo step that goes back to the room; the block
// selected stays.
TEST_P(RoomPut, PutsTheCurrentBlockAsOneStep) {
    const PutCase& c = GetParam();
    OpenAndShowRooms();
    window->Document().SelectBlock(12);
    window->cbRoomChange(2);
    if (c.tool)
        Trigger(*window, "actPutBlockInRooms");
    const int steps = window->Document().UndoStack().count();
    QTest::mousePress(Viewport(), Qt::LeftButton, c.modifiers, Centre(0, 1));
    for (QPoint at : {Centre(0, 2), Centre(1, 2), Centre(1, 2), Centre(2, 2)}) {
        QMouseEvent move(QEvent::MouseMove, at, Viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, c.modifiers);
        QApplication::sendEvent(Viewport(), &move);
    }
    QTest::mouseRelease(Viewport(), Qt::LeftButton, c.modifiers, Centre(2, 2));
    const int changed[][2] = {{0, 1}, {0, 2}, {1, 2}, {2, 2}};
    for (const auto& cell : changed)
        EXPECT_EQ(Byte(RoomByte(2, cell[0], cell[1])), 12) << cell[0] << "," << cell[1];
    EXPECT_EQ(Byte(RoomByte(2, 2, 3)), 10) << "a cell the drag never reached";
    EXPECT_EQ(Doc().CurrentBlock(), 12);
    EXPECT_EQ(window->Document().UndoStack().count(), steps + 1);
    EXPECT_TRUE(window->isWindowModified());
    ExpectRoomShown();

    window->cbRoomChange(0);
    Trigger(*window, "actUndo");
    EXPECT_EQ(Doc().CurrentRoom(), 2) << "undo goes to the room";
    for (const auto& cell : changed)
        EXPECT_EQ(Byte(RoomByte(2, cell[0], cell[1])), kRooms[2][cell[0]][cell[1]]);
    ExpectRoomShown();
    Trigger(*window, "actRedo");
    for (const auto& cell : changed)
        EXPECT_EQ(Byte(RoomByte(2, cell[0], cell[1])), 12);
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, RoomPut,
                         ::testing::Values(PutCase{"AltDrag", false, Qt::AltModifier},
                                           PutCase{"PutTool", true, Qt::NoModifier}),
                         CaseName());
// The put tool is in the Edit menu, its caption naming the modifier.
TEST_F(RoomViewTest, ThePutToolIsInTheEditMenu) {
    OpenBoth();
    EXPECT_TRUE(window->Menu("mnuEdit")->actions().contains(window->Action("actPutBlockInRooms")));
    EXPECT_TRUE(window->Action("actPutBlockInRooms")->isCheckable());
    EXPECT_TRUE(window->Action("actPutBlockInRooms")->isVisible());
    EXPECT_TRUE(window->Action("actPutBlockInRooms")->text().contains("Alt+Click"));
}

// The tool palette and Edit > Put Block in Rooms are one choice for the room
// view; the palette ticks the room view's tool once the pointer is there.
TEST_F(RoomViewTest, ThePaletteAndThePutCommandAgree) {
    OpenAndShowRooms();
    auto* palette = window->findChild<ToolPalette*>("ToolPalette");
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->isVisible());
    EXPECT_TRUE(palette->Action(ToolKind::Put)->isChecked()) << "the block view's tool";
    QTest::mouseMove(Viewport(), Centre(0, 1));
    EXPECT_TRUE(palette->Action(ToolKind::Pick)->isChecked());
    Trigger(*window, "actPutBlockInRooms");
    EXPECT_TRUE(palette->Action(ToolKind::Put)->isChecked());
    palette->Action(ToolKind::Pick)->trigger();
    EXPECT_FALSE(window->Action("actPutBlockInRooms")->isChecked());
    palette->Action(ToolKind::Put)->trigger();
    EXPECT_TRUE(window->Action("actPutBlockInRooms")->isChecked());
    window->Document().SelectBlock(12);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, Centre(0, 1));
    EXPECT_EQ(Byte(RoomByte(0, 0, 1)), 12);
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

} // namespace
} // namespace quelmo::testing
