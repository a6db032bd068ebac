// SPDX-License-Identifier: GPL-3.0-or-later
#include <QImage>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include "FakeDialogs.h"
#include "support/CaseName.h"
#include "views/BlockSheetView.h"
#include "views/RoomView.h"
#include "views/SheetDock.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

class WindowPanelsTest : public EditorTest {
  protected:
    void ShowPanel() {
        window->actBlockSheet->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(window->dckSheets->isVisible());
    }
    // The window closes, and a new one opens, as the next run does.
    void Restart() {
        window->close();
        NewWindowNotShown();
        ShowFirstFrame();
        QApplication::processEvents();
    }
    QSize FirstSize() const { return QSize(480, 372 + window->menuBar()->height()); }
};

struct DockCase {
    const char* name;
    Qt::DockWidgetArea area;
};

class DockedPanel : public WindowPanelsTest, public ::testing::WithParamInterface<DockCase> {};

// Docked on a side or under the editor, the panel takes every pixel of a
// larger window that the editor, the menus and the status bar do not: the
// editor keeps its size, at the top left unless the panel is to its left.
TEST_P(DockedPanel, TakesEveryPixelTheEditorDoesNot) {
    OpenBoth();
    ShowPanel();
    window->addDockWidget(GetParam().area, window->dckSheets);
    window->resize(1000, 700);
    QApplication::processEvents();
    ASSERT_EQ(window->size(), QSize(1000, 700));
    const QRect client = window->ClientArea->geometry();
    const QRect panel = window->dckSheets->geometry();
    const int top = window->menuBar()->height();
    const int bottom = window->StatusBar->y(); // the first pixel under the panels
    EXPECT_EQ(client.size(), QSize(480, 353));
    constexpr int kSeparator = 8; // the handle between the editor and the panel, at most
    switch (GetParam().area) {
    case Qt::RightDockWidgetArea:
        EXPECT_EQ(client.topLeft(), QPoint(0, top));
        EXPECT_LE(panel.left() - client.right(), kSeparator);
        EXPECT_EQ(panel.right(), window->width() - 1);
        EXPECT_EQ(panel.top(), top);
        EXPECT_EQ(panel.bottom() + 1, bottom);
        break;
    case Qt::LeftDockWidgetArea:
        EXPECT_EQ(client.top(), top);
        EXPECT_EQ(panel.left(), 0);
        EXPECT_LE(client.left() - panel.right(), kSeparator);
        EXPECT_EQ(panel.bottom() + 1, bottom);
        break;
    default:
        EXPECT_EQ(client.topLeft(), QPoint(0, top));
        EXPECT_LE(panel.top() - client.bottom(), kSeparator);
        EXPECT_EQ(panel.left(), 0);
        EXPECT_EQ(panel.right(), window->width() - 1);
        EXPECT_EQ(panel.bottom() + 1, bottom);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Areas, DockedPanel,
                         ::testing::Values(DockCase{"Right", Qt::RightDockWidgetArea},
                                           DockCase{"Left", Qt::LeftDockWidgetArea},
                                           DockCase{"Bottom", Qt::BottomDockWidgetArea}),
                         CaseName());

// With no panel docked (none shown, or the panel floating) the window is the
// editor's size, as it always was, and a resize changes nothing.
TEST_F(WindowPanelsTest, WithoutADockedPanelTheWindowKeepsItsFirstSize) {
    OpenBoth();
    const QRect client = window->ClientArea->geometry();
    EXPECT_EQ(window->size(), FirstSize());
    window->resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(window->size(), FirstSize());
    ShowPanel();
    window->resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(900, 700));
    window->dckSheets->setFloating(true);
    QApplication::processEvents();
    EXPECT_EQ(window->size(), FirstSize());
    EXPECT_EQ(window->ClientArea->geometry(), client);
    window->dckSheets->setFloating(false);
    window->actBlockSheet->trigger(); // hidden
    QApplication::processEvents();
    EXPECT_EQ(window->size(), FirstSize());
    EXPECT_EQ(window->ClientArea->geometry(), client);
}

// The window's size, the panel's place and each view's zoom hold in the
// next run; the zoom commands act on the view the panel shows.
TEST_F(WindowPanelsTest, SizePlaceAndZoomSurviveARestart) {
    OpenBoth();
    ShowPanel();
    window->addDockWidget(Qt::BottomDockWidgetArea, window->dckSheets);
    window->resize(1000, 720);
    const int fit = window->dckSheets->Blocks()->Scale();
    ASSERT_LT(fit, 7);
    window->actZoomIn->trigger();
    window->actZoomIn->trigger();
    EXPECT_EQ(window->dckSheets->Blocks()->Zoom(), fit + 2);
    EXPECT_EQ(window->dckSheets->Rooms()->Zoom(), 0) << "the rooms' view does not show";
    QApplication::processEvents();

    Restart();
    EXPECT_TRUE(window->dckSheets->isVisible());
    EXPECT_EQ(window->dockWidgetArea(window->dckSheets), Qt::BottomDockWidgetArea);
    EXPECT_EQ(window->size(), QSize(1000, 720));
    EXPECT_EQ(window->dckSheets->Blocks()->Zoom(), fit + 2);
    EXPECT_EQ(window->dckSheets->Blocks()->Scale(), fit + 2);
    EXPECT_EQ(window->dckSheets->Rooms()->Zoom(), 0);
    window->actActualSize->trigger();
    window->actZoomOut->trigger();
    EXPECT_EQ(window->dckSheets->Blocks()->Zoom(), 1) << "1x at least";

    window->dckSheets->setFloating(true);
    QApplication::processEvents();
    Restart();
    EXPECT_TRUE(window->dckSheets->isFloating());
    EXPECT_EQ(window->size(), FirstSize());
    EXPECT_EQ(window->dckSheets->Blocks()->Zoom(), 1);
}

// The tab the panel showed holds too, once the files are open again, and
// the zoom commands act on the rooms when their tab shows.
TEST_F(WindowPanelsTest, TheTabAndTheRoomsZoomSurviveARestart) {
    romPath = dir.Write("rooms.nes", MakeRom() + std::string(4 * 3 * 3, '\1'));
    definitionPath =
        dir.Write("rooms.ini", std::string(kDefinition) + "RoomLocation=1050\r\nRoomWidth=4\r\n"
                                                          "RoomHeight=3\r\nNumberOfRooms=3\r\n");
    OpenBoth();
    window->actRooms->trigger();
    QApplication::processEvents();
    const int fit = window->dckSheets->Rooms()->Scale();
    ASSERT_LT(fit, 8);
    window->actZoomIn->trigger();
    EXPECT_EQ(window->dckSheets->Rooms()->Zoom(), fit + 1);
    EXPECT_EQ(window->dckSheets->Blocks()->Zoom(), 0);

    Restart();
    OpenBoth();
    QApplication::processEvents();
    EXPECT_TRUE(window->dckSheets->OnRoomsTab());
    EXPECT_EQ(window->dckSheets->Rooms()->Zoom(), fit + 1);
    ShowPanel(); // the sheet, tabbed with the rooms, in front

    Restart();
    OpenBoth();
    EXPECT_FALSE(window->dckSheets->OnRoomsTab());
    EXPECT_TRUE(window->dckSheets->HasRoomsTab());
}

// At a device pixel ratio of 2, the sheet at 1x draws each NES pixel as two
// by two device pixels of its colour, and the current block's frame, one NES
// pixel wide, as two device pixels.
TEST_F(WindowPanelsTest, ADevicePixelRatioOf2KeepsPixelsWholeAndFramesTwoPixelsWide) {
    OpenBoth();
    ShowPanel();
    BlockSheetView* sheet = window->dckSheets->Blocks();
    window->actActualSize->trigger();
    window->Document().SelectBlock(0);
    sheet->horizontalScrollBar()->setValue(0);
    sheet->verticalScrollBar()->setValue(0);
    QWidget* viewport = sheet->viewport();
    const QImage single = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage doubled(viewport->size() * 2, QImage::Format_RGB32);
    doubled.setDevicePixelRatio(2);
    viewport->render(&doubled);
    const QRgb red = QColor(Qt::red).rgb();
    ASSERT_EQ(single.pixel(0, 0), red) << "block 0 is framed";
    int framePixels = 0;
    for (int y = 0; y < doubled.height(); ++y)
        for (int x = 0; x < doubled.width(); ++x) {
            ASSERT_EQ(doubled.pixel(x, y), single.pixel(x / 2, y / 2))
                << "device pixel " << x << "," << y;
            framePixels += doubled.pixel(x, y) == red;
        }
    // Block 0 is 16 x 16 NES pixels: its frame is 60 of them.
    EXPECT_EQ(framePixels, 60 * 4);
}

} // namespace
} // namespace quelmo::testing
