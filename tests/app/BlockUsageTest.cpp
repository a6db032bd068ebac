// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoomViewFixture.h"

namespace quelmo::testing {
namespace {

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
