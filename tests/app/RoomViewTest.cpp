// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>

#include "FakeDialogs.h"
#include "render/SheetRegion.h"
#include "support/CaseName.h"
#include "tools/ToolManager.h"
#include "views/BlockSheetView.h"
#include "views/RoomView.h"
#include "views/SheetDock.h"
#include "views/ToolPalette.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

// Three rooms of 4 x 3 cells right after the test game's tiles. Block 1 is
// used five times in rooms 0 and 2, blocks 11 to 15 nowhere, and room 1
// names block $20, which the table of 16 blocks does not have.
constexpr int kRoomsAt = 0x1050;
constexpr int kRoomWidth = 4;
constexpr int kRoomHeight = 3;
const std::uint8_t kRooms[3][kRoomHeight][kRoomWidth] = {
    {{1, 2, 3, 1}, {4, 5, 6, 7}, {1, 1, 0, 0}},
    {{9, 9, 9, 9}, {2, 0x20, 3, 8}, {0, 0, 0, 0}},
    {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 10}},
};

std::string MakeRoomsRom() {
    std::string rom = MakeRom();
    EXPECT_EQ(rom.size(), std::size_t(kRoomsAt));
    for (const auto& room : kRooms)
        for (const auto& row : room)
            for (std::uint8_t cell : row)
                rom.push_back(char(cell));
    return rom;
}

int RoomByte(std::int32_t room, int row, int column) {
    return kRoomsAt + room * kRoomWidth * kRoomHeight + row * kRoomWidth + column;
}

const std::string kRoomsDefinition = std::string(kDefinition) +
                                     "RoomLocation=1050\r\nRoomWidth=4\r\nRoomHeight=3\r\n"
                                     "NumberOfRooms=3\r\n";

class RoomViewTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        romPath = dir.Write("rooms.nes", MakeRoomsRom());
        definitionPath = dir.Write("rooms.ini", kRoomsDefinition);
    }

    RoomView* View() const { return window->dckSheets->Rooms(); }
    const QuelmoDocument& Doc() const { return window->Document(); }
    std::uint8_t Byte(int position) const { return std::uint8_t(Doc().RomData()[position]); }

    void OpenAndShowRooms() {
        OpenBoth();
        ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
        Trigger(*window, "actRooms");
        QApplication::processEvents();
        ASSERT_TRUE(window->dckSheets->RoomsPage()->isVisible());
    }

    // The middle of a cell on the view's viewport.
    QPoint Centre(int row, int column) const {
        const RoomViewLayout& layout = View()->Layout();
        const int scale = View()->Scale();
        return QPoint((column * layout.cellWidth + layout.cellWidth / 2) * scale -
                          View()->horizontalScrollBar()->value(),
                      (row * layout.cellHeight + layout.cellHeight / 2) * scale -
                          View()->verticalScrollBar()->value());
    }

    QWidget* Viewport() const { return View()->viewport(); }
    // An Alt+click on a cell of `room`, given to the tools with the pointer
    // left where it is.
    void AltClickRoomCell(std::int32_t room, int row, int column) {
        ToolEvent event;
        event.view = ToolView::Room;
        event.room = room;
        event.row = row;
        event.column = column;
        event.button = Qt::LeftButton;
        event.modifiers = Qt::AltModifier;
        window->Tools().Press(event);
        window->Tools().Release(event);
    }

    // View > Rooms Side by Side with `perRow` rooms to a row (0: All).
    void ShowSideBySide(int perRow) {
        window->Action("actRoomsSideBySide")->setChecked(true);
        window->dckSheets->sbRoomsPerRow()->setValue(perRow);
        QApplication::processEvents();
    }

    // The middle of a cell of room `room` of the rooms side by side.
    QPoint CentreIn(int room, int row, int column) const {
        const RoomViewLayout& layout = View()->Layout();
        const QPoint corner(int((room % layout.roomsPerRow) * layout.RoomWidth()),
                            int((room / layout.roomsPerRow) * layout.RoomHeight()));
        return Centre(row, column) + corner * View()->Scale();
    }

    // Drags `data` from elsewhere onto a viewport pixel and drops it there;
    // whether the view took it.
    bool Drop(const QMimeData& data, QPoint at) {
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &drop);
        return drop.isAccepted();
    }
    // Keys reach the window through the focused control, as typing does.
    void Type(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window.get(), key, modifiers);
    }
    QString Status() const { return window->StatusBar->currentMessage(); }

    // What a widget shows on the screen: what was last painted.
    QImage Shown(QWidget* widget) const {
        const QPoint at = widget->mapTo(window.get(), QPoint(0, 0));
        return window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The view shows the current room as the document composes it (what
    // quelmo-cli draws), enlarged, with `framed` outlined in red.
    void ExpectRoomShown(std::optional<RoomViewCell> framed = std::nullopt) {
        QApplication::processEvents();
        const Bitmap32 room = Doc().ComposeRoomImage(Doc().CurrentRoom(),
                                                     window->dckSheets->chkRoomGrid()->isChecked());
        const QImage shown = Shown(Viewport());
        const int scale = View()->Scale();
        const RoomViewLayout& layout = View()->Layout();
        int compared = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const int rx = x / scale, ry = y / scale;
                if (rx >= room.Width() || ry >= room.Height())
                    continue;
                const bool edge =
                    framed && rx / layout.cellWidth == framed->column &&
                    ry / layout.cellHeight == framed->row &&
                    (rx % layout.cellWidth == 0 || rx % layout.cellWidth == layout.cellWidth - 1 ||
                     ry % layout.cellHeight == 0 ||
                     ry % layout.cellHeight == layout.cellHeight - 1);
                const QRgb expected = edge ? kOpaqueRed : room.Pixel(rx, ry) | 0xFF000000u;
                ASSERT_EQ(shown.pixel(x, y), expected)
                    << "viewport pixel " << x << "," << y << " of room " << Doc().CurrentRoom();
                ++compared;
            }
        }
        EXPECT_EQ(compared, room.Width() * room.Height() * scale * scale) << "not all shown";
    }
};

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

// Find Uses of Block goes through the cells holding the current block in
// order, room by room, framing each and saying which use it is; then it
// starts again.
TEST_F(RoomViewTest, FindUsesWalksThroughTheCellsOfTheBlock) {
    OpenAndShowRooms();
    window->dckSheets->RoomsDock()->close();
    window->Document().SelectBlock(1);
    const struct {
        std::int32_t room;
        int row;
        int column;
        const char* text;
    } expected[] = {
        {0, 0, 0, "Block $01: use 1 of 5, room 0, row 0, column 0"},
        {0, 0, 3, "Block $01: use 2 of 5, room 0, row 0, column 3"},
        {0, 2, 0, "Block $01: use 3 of 5, room 0, row 2, column 0"},
        {0, 2, 1, "Block $01: use 4 of 5, room 0, row 2, column 1"},
        {2, 0, 0, "Block $01: use 5 of 5, room 2, row 0, column 0"},
        {0, 0, 0, "Block $01: use 1 of 5, room 0, row 0, column 0"},
    };
    for (const auto& use : expected) {
        Trigger(*window, "actFindUses");
        EXPECT_EQ(Status(), use.text);
        EXPECT_EQ(Doc().CurrentRoom(), use.room);
        EXPECT_TRUE(window->dckSheets->RoomsDock()->isVisible());
        ExpectRoomShown(RoomViewCell{use.row, use.column});
    }
    EXPECT_EQ(window->Action("actFindUses")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    window->Document().SelectBlock(11);
    Trigger(*window, "actFindUses");
    EXPECT_EQ(Status(), "Block $0B is used in no room");
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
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

// Two levels show the same blocks, level 0 with room 0 of the file and level
// 1 with room 2: the counts and Find Uses take both levels' rooms.
TEST_F(RoomViewTest, UsageAndFindUsesTakeEveryLevelWithTheTable) {
    const std::string levels = "[General]\nTSADataHeight=2\nTSADataWidth=2\n"
                               "TSABlockSizeMultiplier=2\nNumberOfLevels=2\nRoomWidth=4\n"
                               "RoomHeight=3\nNumberOfRooms=1\n"
                               "[Level0]\nNumberOfBlocksToLoad=16\nTSADataLocation=10\n"
                               "PatternTableLocation=50\nRoomLocation=1050\n"
                               "[Level1]\nNumberOfBlocksToLoad=16\nTSADataLocation=10\n"
                               "PatternTableLocation=50\nRoomLocation=1068\n";
    definitionPath = dir.Write("levels.ini", levels);
    OpenAndShowRooms();
    window->sheetBlocksMouseMove(10);
    EXPECT_TRUE(Status().endsWith("used 1 time in 1 room of 1 level")) << Status().toStdString();
    window->Document().SelectBlock(1);
    window->sheetBlocksMouseMove(1);
    EXPECT_TRUE(Status().endsWith("used 5 times in 2 rooms of 2 levels")) << Status().toStdString();
    const char* const expected[] = {
        "Block $01: use 1 of 5, level 0, room 0, row 0, column 0",
        "Block $01: use 2 of 5, level 0, room 0, row 0, column 3",
        "Block $01: use 3 of 5, level 0, room 0, row 2, column 0",
        "Block $01: use 4 of 5, level 0, room 0, row 2, column 1",
        "Block $01: use 5 of 5, level 1, room 0, row 0, column 0",
        "Block $01: use 1 of 5, level 0, room 0, row 0, column 0",
    };
    for (const char* text : expected) {
        Trigger(*window, "actFindUses");
        EXPECT_EQ(Status(), text);
        EXPECT_EQ(Doc().CurrentBlock(), 1);
        EXPECT_EQ(Doc().CurrentLevel(), Status().contains(QStringLiteral("level 1")) ? 1 : 0);
    }
    EXPECT_EQ(Doc().CurrentLevel(), 0);
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

// With rooms, the sheet's hover says how often a block is used, and the
// sheet marks the blocks no room uses; a put that uses one takes its mark.
TEST_F(RoomViewTest, TheSheetTellsBlockUsage) {
    OpenBoth();
    Trigger(*window, "actBlockSheet");
    QApplication::processEvents();
    const struct {
        std::int32_t block;
        const char* usage;
    } hovers[] = {
        {1, ", used 5 times in 2 rooms"},
        {10, ", used 1 time in 1 room"},
        {9, ", used 4 times in 1 room"},
        {11, ", unused"},
    };
    for (const auto& hover : hovers) {
        window->sheetBlocksMouseMove(hover.block);
        EXPECT_TRUE(Status().endsWith(hover.usage)) << Status().toStdString();
    }

    BlockSheetView* sheet = window->dckSheets->Blocks();
    const SheetLayout& layout = sheet->Layout();
    const int scale = sheet->Scale();
    // The top-right pixel of block b, where the mark is.
    auto markShown = [&](std::int32_t block) {
        QApplication::processEvents();
        const QImage shown = Shown(sheet->viewport());
        const QPoint corner(((block % 16) + 1) * layout.blockWidth * scale - 1 - scale,
                            (block / 16) * layout.blockHeight * scale + scale);
        return shown.pixel(corner) == kUnusedMark;
    };
    for (std::int32_t block = 0; block < 16; ++block)
        EXPECT_EQ(markShown(block), block >= 11) << "block " << block;
    window->Document().SelectBlock(13);
    AltClickRoomCell(Doc().CurrentRoom(), 2, 3);
    EXPECT_FALSE(markShown(13));
    EXPECT_TRUE(markShown(11));
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

} // namespace
} // namespace quelmo::testing
