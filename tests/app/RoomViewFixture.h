// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QAction>
#include <QApplication>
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
#include "tools/ToolManager.h"
#include "views/BlockSheetView.h"
#include "views/RoomView.h"
#include "views/SheetDock.h"
#include "views/ToolPalette.h"

namespace quelmo::testing {

// Three rooms of 4 x 3 cells right after the test game's tiles. Block 1 is
// used five times in rooms 0 and 2, blocks 11 to 15 nowhere, and room 1
// names block $20, which the table of 16 blocks does not have.
inline constexpr int kRoomsAt = 0x1050;
inline constexpr int kRoomWidth = 4;
inline constexpr int kRoomHeight = 3;
inline constexpr std::uint8_t kRooms[3][kRoomHeight][kRoomWidth] = {
    {{1, 2, 3, 1}, {4, 5, 6, 7}, {1, 1, 0, 0}},
    {{9, 9, 9, 9}, {2, 0x20, 3, 8}, {0, 0, 0, 0}},
    {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 10}},
};

inline std::string MakeRoomsRom() {
    std::string rom = MakeRom();
    EXPECT_EQ(rom.size(), std::size_t(kRoomsAt));
    for (const auto& room : kRooms)
        for (const auto& row : room)
            for (std::uint8_t cell : row)
                rom.push_back(char(cell));
    return rom;
}

inline int RoomByte(std::int32_t room, int row, int column) {
    return kRoomsAt + room * kRoomWidth * kRoomHeight + row * kRoomWidth + column;
}

inline const std::string kRoomsDefinition = std::string(kDefinition) +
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

} // namespace quelmo::testing
