// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "nes/Bitmap32.h"
#include "render/RoomImage.h"
#include "render/SheetRegion.h"
#include "rom/Rooms.h"

namespace quelmo {

class QuelmoDocument;

// The rooms of one level.
struct LevelRooms {
    std::int32_t level = 0;
    RoomLayout layout;
};

// A room cell of a level that holds a block.
struct BlockUse {
    std::int32_t level = 0;
    RoomCellPlace place;
    bool operator==(const BlockUse&) const = default;
};

// A use as Find Uses steps to it: use `number` (from 1) of `count`.
struct FoundUse {
    BlockUse use;
    std::size_t number = 0;
    std::size_t count = 0;
};

// A cell of a room, and the block number it is to hold.
struct RoomCellValue {
    std::int32_t room = 0;
    int row = 0;
    int column = 0;
    std::uint8_t block = 0;
};

// The current table's rooms, read from and written to the image directly,
// and how often the rooms of the levels that show the same blocks use each
// block. QuelmoDocument's comments tell what each step does.
class RoomEdits {
  public:
    explicit RoomEdits(QuelmoDocument& document);

    bool HasRooms() const;
    std::uint32_t LevelsUsing(std::int32_t block) const;
    std::optional<FoundUse> NextUse(std::int32_t block, std::optional<BlockUse> after) const;
    int RoomCellBlock(std::int32_t room, int row, int column) const;
    std::int64_t RoomCellPosition(std::int32_t room, int row, int column) const;
    std::vector<int> RoomCells(std::int32_t room) const;
    void PutBlockInRoom(std::int32_t room, int row, int column, std::uint64_t stroke);
    void SetRoomCells(std::span<const RoomCellValue> changes);
    std::vector<RoomCellPlace> FindUses(std::int32_t block) const;
    std::vector<std::vector<std::int32_t>> RoomsUsingEachBlock() const;
    void ReplaceRooms(const std::vector<RoomCellValues>& rooms);
    bool PutRoomCells(const std::vector<RoomCellValues>& rooms, const QString& text);
    RoomPainter Painter(bool grid) const;
    Bitmap32 ComposeRoomImage(std::int32_t room, bool grid) const;
    Bitmap32 ComposeRoomImageRegion(std::int32_t room, const SheetRegion& region, bool grid) const;
    Bitmap32 ComposeRoomSheetImage(int columns, bool grid) const;

    // The rooms of the table now current, their usage counted afresh.
    void TakeRooms();
    void RecountUsage();
    // Whether rooms of UsageLevels hold `position`: a write there is counted
    // and shown anew.
    bool RoomBytesAt(std::int64_t position) const;
    // Whether the block table's cells lie among room bytes.
    bool BlocksOnRooms() const { return blocksOnRooms_; }

  private:
    friend class QuelmoDocument;

    // Whether the rooms of UsageLevels other than the current one hold
    // `position` (their counts are kept apart from the current level's).
    bool OtherLevelRoomsAt(std::int64_t position) const;

    QuelmoDocument& doc_;
    std::optional<RoomLayout> roomLayout_; // of the current table
    BlockUsage usage_;
    std::vector<LevelRooms> roomLevels_;          // UsageLevels
    std::vector<std::uint32_t> otherUses_;        // the uses of the other levels' rooms, by block
    std::vector<std::uint32_t> otherLevelsUsing_; // how many other levels use each block
    bool blocksOnRooms_ = false;                  // the block table's cells lie among room bytes
};

} // namespace quelmo
