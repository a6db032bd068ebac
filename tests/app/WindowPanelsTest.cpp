// SPDX-License-Identifier: GPL-3.0-or-later
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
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
        Trigger(*window, "actBlockSheet");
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
    // Three rooms of 4 by 3 cells, all of block 1, from $1050.
    void UseRooms() {
        romPath = dir.Write("rooms.nes", MakeRom() + std::string(4 * 3 * 3, '\1'));
        definitionPath =
            dir.Write("rooms.ini", std::string(kDefinition) +
                                       "RoomLocation=1050\r\nRoomWidth=4\r\nRoomHeight=3\r\n"
                                       "NumberOfRooms=3\r\n");
    }
    // Both panels shown, the rooms in front of their tab group.
    void ShowBothPanels() {
        ShowPanel();
        Trigger(*window, "actRooms");
        QApplication::processEvents();
        ASSERT_TRUE(window->dckSheets->OnRoomsTab());
    }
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
    Trigger(*window, "actBlockSheet"); // hidden
    QApplication::processEvents();
    EXPECT_EQ(window->size(), FirstSize());
    EXPECT_EQ(window->ClientArea->geometry(), client);
}

// Each panel alone, docked, lets the window be resized, and hidden again
// gives the editor's size back.
struct LonePanelCase {
    const char* name;
    const char* command; // what shows and hides it
};

class LonePanel : public WindowPanelsTest, public ::testing::WithParamInterface<LonePanelCase> {};

TEST_P(LonePanel, LetsTheWindowBeResized) {
    UseRooms();
    OpenBoth();
    Trigger(*window, GetParam().command);
    QApplication::processEvents();
    window->resize(1400, 900);
    QApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(1400, 900));
    for (QDockWidget* dock : window->findChildren<QDockWidget*>())
        dock->hide();
    QApplication::processEvents();
    EXPECT_EQ(window->size(), FirstSize());
}

INSTANTIATE_TEST_SUITE_P(Panels, LonePanel,
                         ::testing::Values(LonePanelCase{"BlockSheet", "actBlockSheet"},
                                           LonePanelCase{"Rooms", "actRooms"},
                                           LonePanelCase{"Bytes", "actBytes"}),
                         CaseName());

// The window's size, the panel's place and each view's zoom hold in the
// next run; the zoom commands act on the view the panel shows.
TEST_F(WindowPanelsTest, SizePlaceAndZoomSurviveARestart) {
    OpenBoth();
    ShowPanel();
    window->addDockWidget(Qt::BottomDockWidgetArea, window->dckSheets);
    window->resize(1000, 720);
    const int fit = window->dckSheets->Blocks()->Scale();
    ASSERT_LT(fit, 7);
    Trigger(*window, "actZoomIn");
    Trigger(*window, "actZoomIn");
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
    Trigger(*window, "actActualSize");
    Trigger(*window, "actZoomOut");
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
    Trigger(*window, "actRooms");
    QApplication::processEvents();
    const int fit = window->dckSheets->Rooms()->Scale();
    ASSERT_LT(fit, 8);
    Trigger(*window, "actZoomIn");
    EXPECT_EQ(window->dckSheets->Rooms()->Zoom(), fit + 1);
    EXPECT_EQ(window->dckSheets->Blocks()->Zoom(), 0);

    Restart();
    OpenBoth();
    QApplication::processEvents();
    EXPECT_TRUE(window->dckSheets->OnRoomsTab());
    EXPECT_EQ(window->dckSheets->Rooms()->Zoom(), fit + 1);
    window->dckSheets->raise(); // the sheet's tab, beside the rooms'
    QApplication::processEvents();
    EXPECT_FALSE(window->dckSheets->OnRoomsTab());

    Restart();
    OpenBoth();
    EXPECT_FALSE(window->dckSheets->OnRoomsTab());
    EXPECT_TRUE(window->dckSheets->HasRoomsTab());
}

// Tabbed, the two panels show and hide together as one panel's tabs: F2
// brings both, the sheet in front, and hides both; F3 brings both, the rooms
// in front. Apart, each key has its own panel.
TEST_F(WindowPanelsTest, TabbedPanelsComeAndGoTogether) {
    UseRooms();
    OpenBoth();
    QDockWidget* sheet = window->dckSheets;
    QDockWidget* rooms = window->dckSheets->RoomsDock();
    auto expectShown = [&](bool sheetShown, bool roomsShown, bool roomsInFront, const char* step) {
        QApplication::processEvents();
        EXPECT_EQ(!sheet->isHidden(), sheetShown) << step;
        EXPECT_EQ(!rooms->isHidden(), roomsShown) << step;
        EXPECT_EQ(window->dckSheets->OnRoomsTab(), roomsInFront) << step;
    };
    Trigger(*window, "actRooms");
    expectShown(true, true, true, "F3");
    Trigger(*window, "actBlockSheet");
    expectShown(false, false, false, "F2 hides both");
    Trigger(*window, "actBlockSheet");
    expectShown(true, true, false, "F2 shows both");

    window->addDockWidget(Qt::LeftDockWidgetArea, rooms);
    Trigger(*window, "actBlockSheet");
    expectShown(false, true, true, "F2 apart");
    rooms->close();
    Trigger(*window, "actRooms");
    expectShown(false, true, true, "F3 apart");
}

struct PlacesCase {
    const char* name;
    Qt::DockWidgetArea sheetArea;
    bool sheetFloating;
    Qt::DockWidgetArea roomsArea;
    bool roomsFloating;
};

class PanelPlaces : public WindowPanelsTest, public ::testing::WithParamInterface<PlacesCase> {};

// Each panel docks in its own area or floats apart from the other, and both
// are there again in the next run: the rooms' once the files with rooms
// are open.
TEST_P(PanelPlaces, HoldInTheNextRun) {
    const PlacesCase& c = GetParam();
    UseRooms();
    OpenBoth();
    ShowBothPanels();
    QDockWidget* sheet = window->dckSheets;
    QDockWidget* rooms = window->dckSheets->RoomsDock();
    window->addDockWidget(c.sheetArea, sheet);
    window->addDockWidget(c.roomsArea, rooms);
    sheet->setFloating(c.sheetFloating);
    rooms->setFloating(c.roomsFloating);
    QApplication::processEvents();
    ASSERT_FALSE(window->tabifiedDockWidgets(sheet).contains(rooms));

    Restart();
    sheet = window->dckSheets;
    rooms = window->dckSheets->RoomsDock();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(rooms->isHidden()) << "no rooms to show yet";
    OpenBoth();
    QApplication::processEvents();
    EXPECT_TRUE(rooms->isVisible());
    const struct {
        QDockWidget* dock;
        Qt::DockWidgetArea area;
        bool floating;
    } expected[] = {{sheet, c.sheetArea, c.sheetFloating}, {rooms, c.roomsArea, c.roomsFloating}};
    for (const auto& panel : expected) {
        EXPECT_EQ(panel.dock->isFloating(), panel.floating)
            << panel.dock->objectName().toStdString();
        if (!panel.floating) {
            EXPECT_EQ(window->dockWidgetArea(panel.dock), panel.area)
                << panel.dock->objectName().toStdString();
        }
    }
    // A docked panel lets the window be resized; floating both, it keeps its size.
    window->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(window->size() == FirstSize(), c.sheetFloating && c.roomsFloating);
}

INSTANTIATE_TEST_SUITE_P(
    Panels, PanelPlaces,
    ::testing::Values(PlacesCase{"SheetLeftRoomsBottom", Qt::LeftDockWidgetArea, false,
                                 Qt::BottomDockWidgetArea, false},
                      PlacesCase{"SheetBottomRoomsFloating", Qt::BottomDockWidgetArea, false,
                                 Qt::RightDockWidgetArea, true},
                      PlacesCase{"SheetFloatingRoomsLeft", Qt::RightDockWidgetArea, true,
                                 Qt::LeftDockWidgetArea, false},
                      PlacesCase{"BothFloating", Qt::RightDockWidgetArea, true,
                                 Qt::RightDockWidgetArea, true}),
    CaseName());

// A state kept by a run that had one panel for both views is of another
// version: the panels are then as at a first run, hidden, the rooms tabbed
// with the sheet on the right.
TEST_F(WindowPanelsTest, AStateOfTheSinglePanelGivesTheFirstLayout) {
    UseRooms();
    OpenBoth();
    ShowBothPanels();
    window->addDockWidget(Qt::LeftDockWidgetArea, window->dckSheets);
    QApplication::processEvents();
    const QByteArray unversioned = window->saveState();
    window->close();
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quelmo", "Quelmo")
        .setValue("Window/State", unversioned);

    Restart();
    for (QDockWidget* dock :
         {static_cast<QDockWidget*>(window->dckSheets), window->dckSheets->RoomsDock()})
        EXPECT_TRUE(dock->isHidden()) << dock->objectName().toStdString();
    EXPECT_EQ(window->size(), FirstSize());
    OpenBoth();
    ShowBothPanels();
    EXPECT_EQ(window->dockWidgetArea(window->dckSheets), Qt::RightDockWidgetArea);
    EXPECT_TRUE(
        window->tabifiedDockWidgets(window->dckSheets).contains(window->dckSheets->RoomsDock()));
}

// With the rooms tabbed behind the sheet, a block dragged from the sheet
// raises the rooms as it hovers over their tab, and the drop on a room cell
// puts the block there.
TEST_F(WindowPanelsTest, ADragReachesTheRoomsByTheirTab) {
    UseRooms();
    OpenBoth();
    ShowBothPanels();
    window->dckSheets->raise();
    QApplication::processEvents();
    ASSERT_FALSE(window->dckSheets->OnRoomsTab());
    QTabBar* bar = nullptr;
    int roomsTab = -1;
    for (QTabBar* each : window->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
        for (int tab = 0; tab < each->count(); ++tab)
            if (each->isVisible() && each->tabText(tab) == "Rooms") {
                bar = each;
                roomsTab = tab;
            }
    ASSERT_NE(bar, nullptr) << "no tab for the rooms";
    std::unique_ptr<QMimeData> block(BlockDragData(12));
    const QPoint overTab = bar->tabRect(roomsTab).center();
    QDragEnterEvent enter(overTab, Qt::CopyAction, block.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &enter);
    QDragMoveEvent move(overTab, Qt::CopyAction, block.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->dckSheets->OnRoomsTab(); }, 3000))
        << "the rooms stay behind the sheet";

    RoomView* rooms = window->dckSheets->Rooms();
    rooms->horizontalScrollBar()->setValue(0);
    rooms->verticalScrollBar()->setValue(0);
    const int scale = rooms->Scale();
    const QPoint cell(rooms->Layout().cellWidth * scale / 2,
                      rooms->Layout().cellHeight * scale / 2);
    for (QEvent::Type type : {QEvent::DragEnter, QEvent::DragMove}) {
        QDragMoveEvent over(cell, Qt::CopyAction, block.get(), Qt::LeftButton, Qt::NoModifier,
                            type);
        QApplication::sendEvent(rooms->viewport(), &over);
    }
    QDropEvent drop(cell, Qt::CopyAction, block.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rooms->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(std::uint8_t(window->Document().RomData()[0x1050]), 12);
}

// At a device pixel ratio of 2, the sheet at 1x draws each NES pixel as two
// by two device pixels of its colour, and the current block's frame, one NES
// pixel wide, as two device pixels.
TEST_F(WindowPanelsTest, ADevicePixelRatioOf2KeepsPixelsWholeAndFramesTwoPixelsWide) {
    OpenBoth();
    ShowPanel();
    BlockSheetView* sheet = window->dckSheets->Blocks();
    Trigger(*window, "actActualSize");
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
