// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "editor/QuelmoDocument.h"
#include "render/PatternTableImage.h"
#include "support/TempDir.h"
#include "tools/ToolEvent.h"

namespace quelmo::testing {

// 256 tiles at 0; 16 blocks of 2 x 2 at $1000, block b's cells holding
// 4b..4b+3; one attribute byte a block at $1040, all palette 0; two rooms
// of 4 x 3 at $1050, row by row, cell k of room r holding block (r * 12 + k)
// % 16; the game's background palettes at $1068.
inline constexpr std::size_t kBlocks = 0x1000;
inline constexpr std::size_t kAttributes = 0x1040;
inline constexpr std::size_t kRooms = 0x1050;

inline std::string MakeToolRom() {
    std::string rom(kBlocks, '\0');
    for (int i = 0; i < 64; ++i)
        rom += char(i);
    rom += std::string(16, '\0');
    for (int k = 0; k < 24; ++k)
        rom += char(k % 16);
    return rom + std::string(16, '\x0F');
}

inline const char* const kToolDefinition =
    "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=1\n"
    "RoomLocation=1050\nRoomWidth=4\nRoomHeight=3\nNumberOfRooms=2\n"
    "[Level0]\nPatternTableLocation=0\nTSADataLocation=1000\nNumberOfBlocksToLoad=16\n"
    "AttributeLocation=1040\nBackgroundPaletteLocation=1068\n";

class ToolFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        doc.OpenDefinition(dir.Write("game.ini", kToolDefinition));
        doc.OpenRom(dir.Write("game.nes", MakeToolRom()));
        ASSERT_TRUE(doc.IsEditing());
    }

    // A pixel inside cell (row, column) of the block view, and inside a tile
    // of the pattern table view.
    QPoint CellPixel(int row, int column) const {
        const int cell = 8 * doc.TSADataFile().TSABlockSizeMultiplier;
        return {column * cell + 1, row * cell + 1};
    }
    static QPoint TilePixel(int tile) {
        constexpr int size = 8 * kPatternViewScale;
        return {(tile % 16) * size + 1, (tile / 16) * size + 1};
    }

    static ToolEvent Event(ToolView view, QPoint pixel,
                           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ToolEvent event;
        event.view = view;
        event.pixel = pixel;
        event.button = Qt::LeftButton;
        event.buttons = Qt::LeftButton;
        event.modifiers = modifiers;
        return event;
    }
    static ToolEvent RoomEvent(std::int32_t room, int row, int column,
                               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ToolEvent event = Event(ToolView::Room, {}, modifiers);
        event.room = room;
        event.row = row;
        event.column = column;
        return event;
    }
    static ToolEvent SheetEvent(std::int32_t block,
                                Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ToolEvent event = Event(ToolView::Sheet, {}, modifiers);
        event.block = block;
        return event;
    }

    int Cell(int row, int column) const {
        return doc.TSABlocks()[std::size_t(doc.CurrentBlock())][row][column];
    }
    int RoomCell(std::int32_t room, int row, int column) const {
        return doc.RoomCellBlock(room, row, column);
    }

    TempDir dir;
    QuelmoDocument doc;
};

} // namespace quelmo::testing
