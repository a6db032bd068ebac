// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoomViewFixture.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

struct SideBySideCase {
    const char* name;
    int perRow;  // 0: All
    int columns; // what quelmo-cli render --rooms --columns takes
};

class RoomsSideBySide : public RoomViewTest,
                        public ::testing::WithParamInterface<SideBySideCase> {};

// Side by side, the view shows the rooms of the level as the command-line
// tool draws them, and the hover names the room of the cell; off again, it
// shows the current room alone.
TEST_P(RoomsSideBySide, ShowTheLevelAsTheCommandLineDrawsIt) {
    const SideBySideCase& c = GetParam();
    OpenAndShowRooms();
    EXPECT_TRUE(window->Menu("mnuView")->actions().contains(window->Action("actRoomsSideBySide")));
    EXPECT_FALSE(window->Action("actRoomsSideBySide")->isChecked()) << "one room to start with";
    EXPECT_FALSE(window->dckSheets->sbRoomsPerRow()->isVisible());
    ShowSideBySide(c.perRow);
    EXPECT_TRUE(window->dckSheets->sbRoomsPerRow()->isVisible());
    window->dckSheets->chkRoomGrid()->setChecked(true);
    QApplication::processEvents();
    const Bitmap32 sheet = Doc().ComposeRoomSheetImage(c.columns, true);
    ASSERT_EQ(View()->Layout().Width(), sheet.Width());
    ASSERT_EQ(View()->Layout().Height(), sheet.Height());
    const QImage shown = Shown(Viewport());
    const int scale = View()->Scale();
    ASSERT_GE(shown.width(), sheet.Width() * scale) << "the test wants the whole level in view";
    ASSERT_GE(shown.height(), sheet.Height() * scale);
    for (int y = 0; y < sheet.Height() * scale; ++y)
        for (int x = 0; x < sheet.Width() * scale; ++x)
            ASSERT_EQ(shown.pixel(x, y), sheet.Pixel(x / scale, y / scale) | 0xFF000000u)
                << "viewport pixel " << x << "," << y;

    QTest::mouseMove(Viewport(), CentreIn(2, 2, 3));
    EXPECT_EQ(Status(), "Room 2, row 2, column 3: block $0A at ROM $1073 (PRG $1063, CPU $9063)");
    QTest::mouseMove(Viewport(), CentreIn(1, 1, 1));
    EXPECT_TRUE(Status().startsWith("Room 1, row 1, column 1: block $20"))
        << Status().toStdString();
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, CentreIn(0, 1, 2));
    EXPECT_EQ(Doc().CurrentBlock(), 6);

    window->Action("actRoomsSideBySide")->setChecked(false);
    EXPECT_EQ(View()->Layout().rooms, 1);
    ExpectRoomShown();
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, RoomsSideBySide,
                         ::testing::Values(SideBySideCase{"AllInOneRow", 0, 3},
                                           SideBySideCase{"TwoToARow", 2, 2},
                                           SideBySideCase{"OneToARow", 1, 1}),
                         CaseName());

// An Alt+drag from one room into the next puts the block into the cells of
// both, as one undo step.
TEST_F(RoomViewTest, AStrokeAcrossTwoRoomsSideBySideIsOneStep) {
    OpenAndShowRooms();
    ShowSideBySide(0);
    window->Document().SelectBlock(12);
    const int steps = window->Document().UndoStack().count();
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::AltModifier, CentreIn(0, 1, 3));
    for (QPoint at : {CentreIn(1, 1, 0), CentreIn(1, 2, 0)}) {
        QMouseEvent move(QEvent::MouseMove, at, Viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::AltModifier);
        QApplication::sendEvent(Viewport(), &move);
    }
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::AltModifier, CentreIn(1, 2, 0));
    const int changed[][3] = {{0, 1, 3}, {1, 1, 0}, {1, 2, 0}};
    for (const auto& cell : changed)
        EXPECT_EQ(Byte(RoomByte(cell[0], cell[1], cell[2])), 12)
            << "room " << cell[0] << ", " << cell[1] << "," << cell[2];
    EXPECT_EQ(Byte(RoomByte(0, 1, 2)), 6) << "a cell the drag never reached";
    EXPECT_EQ(window->Document().UndoStack().count(), steps + 1);
    Trigger(*window, "actUndo");
    for (const auto& cell : changed)
        EXPECT_EQ(Byte(RoomByte(cell[0], cell[1], cell[2])), kRooms[cell[0]][cell[1]][cell[2]]);
    Trigger(*window, "actRedo");
    for (const auto& cell : changed)
        EXPECT_EQ(Byte(RoomByte(cell[0], cell[1], cell[2])), 12);
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

// Side by side in a view narrower than the level, the current room is the
// one in the middle of the view as it scrolls, the wheel scrolls across,
// and a room chosen in the list scrolls into view.
TEST_F(RoomViewTest, TheRoomListFollowsTheScroll) {
    OpenAndShowRooms();
    View()->setFixedWidth(View()->width() - View()->viewport()->width() + 90);
    ShowSideBySide(0);
    ASSERT_EQ(View()->Scale(), 1);
    QScrollBar* across = View()->horizontalScrollBar();
    ASSERT_GT(across->maximum(), 64) << "the view is too wide for the test";
    across->setValue(across->maximum());
    EXPECT_EQ(Doc().CurrentRoom(), 2);
    EXPECT_EQ(window->dckSheets->cbRoom()->currentIndex(), 2);
    across->setValue(0);
    EXPECT_EQ(Doc().CurrentRoom(), 0);
    QWheelEvent wheel(QPointF(40, 20), Viewport()->mapToGlobal(QPointF(40, 20)), QPoint(),
                      QPoint(0, -120 * 5), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Viewport(), &wheel);
    EXPECT_GT(across->value(), 0) << "the wheel scrolls across";
    across->setValue(0);

    for (int room : {2, 1, 0}) {
        window->cbRoomChange(room);
        EXPECT_EQ(Doc().CurrentRoom(), room);
        EXPECT_EQ(View()->RoomAtMiddle(), room);
    }
    window->cbRoomChange(2);
    QTest::mouseMove(Viewport(), QPoint(80, 8));
    EXPECT_TRUE(Status().startsWith("Room 2, row 0, column 3:")) << Status().toStdString();
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

// Side by side, Find Uses frames the cell in its room of the strip.
TEST_F(RoomViewTest, FindUsesFramesTheCellAmongTheRoomsSideBySide) {
    OpenAndShowRooms();
    ShowSideBySide(2);
    window->Document().SelectBlock(10); // once: room 2, row 2, column 3
    Trigger(*window, "actFindUses");
    EXPECT_EQ(Status(), "Block $0A: use 1 of 1, room 2, row 2, column 3");
    EXPECT_EQ(Doc().CurrentRoom(), 2);
    QApplication::processEvents();
    const QImage shown = Shown(Viewport());
    const RoomViewLayout& layout = View()->Layout();
    const int scale = View()->Scale();
    const QPoint corner = CentreIn(2, 2, 3) - QPoint(layout.cellWidth / 2, layout.cellHeight / 2) *
                                                  scale; // the cell's top left
    EXPECT_EQ(shown.pixel(corner), kOpaqueRed);
    EXPECT_EQ(shown.pixel(corner + QPoint(layout.cellWidth * scale - 1, 0)), kOpaqueRed);
    EXPECT_NE(shown.pixel(corner - QPoint(layout.cellWidth * scale, 0)), kOpaqueRed)
        << "only the cell found is framed";
}

} // namespace
} // namespace quelmo::testing
