// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "views/BlockSheetView.h"
#include "views/RoomView.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

// A room of 20 x 15 cells of 16 x 16 pixels, bigger than the view at every
// zoom, each pixel a colour of its own: where it is in the room.
constexpr RoomViewLayout kRoom{20, 15, 16, 16};

std::uint32_t RoomColour(std::int64_t x, std::int64_t y) {
    return 0xFF000000u | std::uint32_t(x) << 12 | std::uint32_t(y);
}

Bitmap32 DrawRoom(const SheetRegion& region) {
    Bitmap32 part(region.width, region.height);
    for (int y = 0; y < region.height; ++y)
        for (int x = 0; x < region.width; ++x)
            part.SetPixel(x, y, RoomColour(region.left + x, region.top + y));
    return part;
}

class ZoomedRoom : public ::testing::Test {
  protected:
    void SetUp() override {
        view.resize(200, 150);
        view.show();
        view.SetRoom(kRoom, DrawRoom);
        QApplication::processEvents();
    }

    void Wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    }

    RoomView view;
};

struct ClickCase {
    const char* name;
    int row;
    int column;
    int scrollX; // viewport pixels, before the click
    int scrollY;
    QPoint inCell; // the pixel clicked, from the cell's top left, at zoom 3
};

class ClickAtZoom3 : public ZoomedRoom, public ::testing::WithParamInterface<ClickCase> {};

// At zoom 3 a cell is 48 screen pixels: its first and last pixels are its
// own, wherever the view is scrolled to. (QTest takes the point 0,0 for the
// middle of the view.)
TEST_P(ClickAtZoom3, LandsInTheCellUnderThePointer) {
    const ClickCase& c = GetParam();
    view.SetZoom(3);
    ASSERT_EQ(view.Scale(), 3);
    view.horizontalScrollBar()->setValue(c.scrollX);
    view.verticalScrollBar()->setValue(c.scrollY);
    ASSERT_EQ(view.horizontalScrollBar()->value(), c.scrollX);
    ASSERT_EQ(view.verticalScrollBar()->value(), c.scrollY);
    QSignalSpy clicked(&view, &RoomView::CellClicked);
    const QPoint at = QPoint(c.column * 48, c.row * 48) + c.inCell - QPoint(c.scrollX, c.scrollY);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 0) << "the one room shown";
    EXPECT_EQ(clicked[0][1].toInt(), c.row);
    EXPECT_EQ(clicked[0][2].toInt(), c.column);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ClickAtZoom3,
    ::testing::Values(ClickCase{"FirstColumnOfTheFirstCell", 0, 0, 0, 0, {0, 1}},
                      ClickCase{"LastPixelOfACell", 1, 2, 0, 0, {47, 47}},
                      ClickCase{"FirstPixelOfTheNext", 1, 3, 0, 0, {0, 0}},
                      ClickCase{"ScrolledByPartOfACell", 4, 6, 250, 170, {2, 45}},
                      ClickCase{"NearTheEnd", 14, 18, 700, 560, {10, 10}}),
    CaseName());

// The tools get every press, move and release with its cell (or none), its
// buttons and its modifiers; a drag cut short says so, once.
TEST_F(ZoomedRoom, ReportsThePointerForTheTools) {
    std::vector<RoomViewPointer> pressed, moved, released;
    QObject::connect(&view, &RoomView::Pressed,
                     [&](const RoomViewPointer& p) { pressed.push_back(p); });
    QObject::connect(&view, &RoomView::Moved,
                     [&](const RoomViewPointer& p) { moved.push_back(p); });
    QObject::connect(&view, &RoomView::Released,
                     [&](const RoomViewPointer& p) { released.push_back(p); });
    QSignalSpy lost(&view, &RoomView::PointerLost);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::AltModifier, QPoint(20, 35));
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 5),
                     view.viewport()->mapToGlobal(QPoint(150, 5)), Qt::NoButton, Qt::LeftButton,
                     Qt::AltModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 5));
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].cell, (RoomViewCell{2, 1, 0}));
    EXPECT_EQ(pressed[0].button, Qt::LeftButton);
    EXPECT_EQ(pressed[0].modifiers, Qt::AltModifier);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].cell, (RoomViewCell{0, 9, 0}));
    EXPECT_EQ(moved[0].buttons, Qt::LeftButton);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].cell, std::nullopt) << "outside the view";
    EXPECT_EQ(lost.count(), 0);

    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 35));
    QEvent ungrab(QEvent::UngrabMouse);
    QApplication::sendEvent(view.viewport(), &ungrab);
    QApplication::sendEvent(view.viewport(), &ungrab);
    EXPECT_EQ(lost.count(), 1);
}

// The block sheet's click at zoom 3 too: blocks of 16 x 8 pixels, 16 to a row.
TEST(ZoomedSheet, AClickAtZoom3LandsOnTheBlockUnderThePointer) {
    BlockSheetView view;
    view.resize(300, 200);
    view.show();
    view.SetSheet(
        SheetLayout{1000, 16, 16, 8},
        [](const SheetRegion& region, std::optional<std::int32_t>) { return DrawRoom(region); });
    view.SetZoom(3);
    view.horizontalScrollBar()->setValue(0);
    view.verticalScrollBar()->setValue(24 * 10 + 5); // row 10, 5 pixels into it
    QApplication::processEvents();
    QSignalSpy clicked(&view, &BlockSheetView::BlockClicked);
    // Row 10's last pixel, then row 11's first, in column 2.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2 * 48, 18));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(2 * 48 + 47, 19));
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked[0][0].toInt(), 10 * 16 + 2);
    EXPECT_EQ(clicked[1][0].toInt(), 11 * 16 + 2);
}

// Ctrl+wheel steps the zoom a notch at a time within 1x to 8x, keeping the
// room pixel under the pointer where it was; a wheel without Ctrl scrolls.
TEST_F(ZoomedRoom, CtrlWheelStepsTheZoomAroundThePointer) {
    ASSERT_EQ(view.Scale(), 1) << "the room does not fit: 1 to 1";
    EXPECT_EQ(view.Zoom(), 0);
    QSignalSpy zoomed(&view, &RoomView::ZoomChanged);
    const QPoint at(120, 90);
    view.horizontalScrollBar()->setValue(30);
    view.verticalScrollBar()->setValue(20);
    const QPoint roomPixel = at + QPoint(30, 20);
    for (int zoom = 2; zoom <= 8; ++zoom) {
        Wheel(at, 120, Qt::ControlModifier);
        ASSERT_EQ(view.Zoom(), zoom);
        EXPECT_EQ(view.Scale(), zoom);
        EXPECT_EQ((view.horizontalScrollBar()->value() + at.x()) / zoom, roomPixel.x()) << zoom;
        EXPECT_EQ((view.verticalScrollBar()->value() + at.y()) / zoom, roomPixel.y()) << zoom;
    }
    Wheel(at, 120, Qt::ControlModifier);
    EXPECT_EQ(view.Zoom(), 8) << "8x at most";
    EXPECT_EQ(zoomed.count(), 7);
    Wheel(at, 60, Qt::ControlModifier); // half a notch each: one step
    Wheel(at, -180, Qt::ControlModifier);
    EXPECT_EQ(view.Zoom(), 7);
    const int top = view.verticalScrollBar()->value();
    Wheel(at, -120, Qt::NoModifier);
    EXPECT_EQ(view.Zoom(), 7);
    EXPECT_GT(view.verticalScrollBar()->value(), top) << "scrolled";
    view.StepZoom(-20);
    EXPECT_EQ(view.Zoom(), 1) << "1x at least";
}

// At a device pixel ratio of 2 every room pixel is a square of whole device
// pixels of its own colour (nothing blurred), however the view is scrolled.
TEST_F(ZoomedRoom, ADevicePixelRatioOf2DrawsWholeSharpPixels) {
    for (int zoom : {1, 3}) {
        view.SetZoom(zoom);
        view.horizontalScrollBar()->setValue(7);
        view.verticalScrollBar()->setValue(5);
        QWidget* viewport = view.viewport();
        QImage image(viewport->size() * 2, QImage::Format_RGB32);
        image.setDevicePixelRatio(2);
        image.fill(Qt::black);
        viewport->render(&image);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(image.pixel(x, y), RoomColour((x / 2 + 7) / zoom, (y / 2 + 5) / zoom))
                    << "device pixel " << x << "," << y << " at " << zoom << "x";
    }
}

} // namespace
} // namespace quelmo::testing
