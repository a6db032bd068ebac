// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "views/RoomView.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

Bitmap32 Blank(const SheetRegion& region) {
    return Bitmap32(region.width, region.height);
}

// Five rooms of 3 x 2 cells of 16 x 8 pixels, two to a row: 96 x 48
// pixels, the place after room 4 empty.
constexpr RoomViewLayout kStrip{3, 2, 16, 8, 5, 2};

class RoomStripView : public ::testing::Test {
  protected:
    void SetUp() override {
        view.resize(300, 200);
        view.show();
        view.SetRoom(kStrip, Blank);
        view.SetZoom(1);
        QApplication::processEvents();
    }
    RoomView view;
};

// A viewport pixel names the room, row and column under it, as
// ComposeRoomSheet places the rooms; the place after the last room, none.
TEST_F(RoomStripView, APixelNamesItsRoomRowAndColumn) {
    const struct {
        QPoint pixel;
        std::optional<RoomViewCell> cell; // row, column, room
    } cases[] = {
        {{0, 0}, RoomViewCell{0, 0, 0}},   {{47, 15}, RoomViewCell{1, 2, 0}},
        {{48, 0}, RoomViewCell{0, 0, 1}},  {{95, 8}, RoomViewCell{1, 2, 1}},
        {{16, 16}, RoomViewCell{0, 1, 2}}, {{40, 47}, RoomViewCell{1, 2, 4}},
        {{48, 32}, std::nullopt},          {{96, 0}, std::nullopt},
        {{0, 48}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(view.CellAtViewportPixel(c.pixel), c.cell) << c.pixel.x() << "," << c.pixel.y();
}

struct WheelCase {
    const char* name;
    RoomViewLayout layout;
    bool across; // the wheel down scrolls across
};

class RoomWheel : public ::testing::TestWithParam<WheelCase> {};

// Rooms side by side in one row scroll across with the wheel; one room
// wider than the view keeps the wheel for up and down, as it always had.
TEST_P(RoomWheel, ScrollsAcrossOnlyRoomsInOneRow) {
    const WheelCase& c = GetParam();
    RoomView view;
    view.resize(120, 100);
    view.show();
    view.SetRoom(c.layout, Blank);
    view.SetZoom(1);
    QApplication::processEvents();
    ASSERT_GT(view.horizontalScrollBar()->maximum(), 0);
    ASSERT_EQ(view.verticalScrollBar()->maximum(), 0);
    const QPointF at(20, 20);
    QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_EQ(view.horizontalScrollBar()->value() > 0, c.across);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, RoomWheel,
    ::testing::Values(WheelCase{"OneWideRoom", RoomViewLayout{20, 2, 16, 16}, false},
                      WheelCase{"RoomsInOneRow", RoomViewLayout{4, 2, 16, 16, 5, 5}, true}),
    CaseName());

} // namespace
} // namespace quelmo::testing
