// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "views/BytesView.h"

namespace quelmo::testing {
namespace {

// An NROM image: the iNES header, 16 KiB of PRG and 8 KiB of CHR.
RomImage NromImage() {
    RomImage rom(16 + 16384 + 8192, 0);
    const std::uint8_t header[] = {'N', 'E', 'S', 0x1A, 1, 1};
    std::copy(std::begin(header), std::end(header), rom.begin());
    for (std::size_t at = 16; at < rom.size(); ++at)
        rom[at] = std::uint8_t(at);
    return rom;
}

// The margin names a row's first byte by its file position, and in PRG by
// its PRG offset and CPU address too; CHR rows give the CHR offset.
TEST(BytesModel, TheMarginGivesFilePositionPrgOffsetAndCpuAddress) {
    const RomImage rom = NromImage();
    const struct {
        std::int64_t row;
        const char* margin;
    } cases[] = {
        {0, "ROM $0000"},
        {1, "ROM $0010 (PRG $0000, CPU $8000)"},
        {0x2B5, "ROM $2B50 (PRG $2B40, CPU $AB40)"},
        {0x400, "ROM $4000 (PRG $3FF0, CPU $BFF0)"},
        {0x401, "ROM $4010 (CHR $0000)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ByteRowMargin(rom, c.row).toStdString(), c.margin) << "row " << c.row;
}

TEST(BytesModel, ARowShowsItsBytesAndTheLastRowStopsAtTheEnd) {
    RomImage rom(20, 0);
    rom[1] = 0x0B;
    rom[15] = 0xFF;
    rom[19] = 0xA3;
    EXPECT_EQ(ByteRowCount(rom), 2);
    EXPECT_EQ(ByteRowText(rom, 0).toStdString(), "00 0B 00 00 00 00 00 00 00 00 00 00 00 00 00 FF");
    EXPECT_EQ(ByteRowText(rom, 1).toStdString(), "00 00 00 A3");
}

class BytesViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        view.resize(700, 300);
        view.show();
        QApplication::processEvents();
    }
    RomImage rom = NromImage();
    BytesView view{[this]() -> const RomImage& { return rom; }};
};

// A click on a marked byte reports its mark; one beside it, or on a byte
// with no mark, nothing.
TEST_F(BytesViewTest, AClickOnAMarkedByteReportsItsMark) {
    const ByteMark cell{ByteMark::Kind::BlockCell, 3, -1, 1, 0};
    view.SetMarks({{0x22, cell}});
    QSignalSpy clicked(&view, &BytesView::MarkClicked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.ByteRect(0x21).center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      view.ByteRect(0x22).topRight() + QPoint(4, 0));
    EXPECT_TRUE(clicked.isEmpty());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.ByteRect(0x22).center());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].value<ByteMark>(), cell);
}

// 64 MiB is four million rows: the scroll bar spans them, any byte scrolls
// into view, and the image is read where it lies, so a change of its size
// shows at once.
TEST_F(BytesViewTest, AWholeLargeImageScrollsWithoutACopy) {
    rom.assign(64u << 20, 0x5A);
    view.Refresh();
    const std::int64_t last = std::int64_t(rom.size()) - 1;
    EXPECT_GE(view.verticalScrollBar()->maximum(), (64 << 20) / 16 - 40);
    view.ScrollTo(last);
    ASSERT_FALSE(view.ByteRect(last).isEmpty());
    EXPECT_EQ(view.PositionAt(view.ByteRect(last).center()), last);
    EXPECT_FALSE(view.grab().isNull());
    rom.resize(32);
    view.Refresh();
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
}

} // namespace
} // namespace quelmo::testing
