// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/RoomEdits.h"

#include <algorithm>
#include <unordered_map>

#include "definitions/Error.h"
#include "editor/QuelmoDocument.h"
#include "editor/SetRoomCellCommand.h"
#include "rom/TableLimits.h"

namespace quelmo {

namespace {

// The other levels' rooms counted with the current level's are bounded all
// together, as one level's are: past the bound, further levels are left out.
constexpr std::int64_t kMostSharedRoomCells = 4 * kMaxTableCells;

} // namespace

// Reads, edits, counts and draws the rooms of the current level, whose cells are single bytes in
// the ROM image that name blocks. TakeRooms sets the layout, the levels counted along with it and
// blocksOnRooms_, and has to run again when the level or the definition changes; the other methods
// rely on what it left. PutBlockInRoom and PutRoomCells work out changes and push them as undo
// commands, while SetRoomCells and ReplaceRooms write the bytes, keep the usage counts in step and
// tell the document. Room bytes may also be block table bytes, so blocks are stored before such
// bytes are read or written and read again afterwards.
RoomEdits::RoomEdits(QuelmoDocument& document) : doc_(document) {}

bool RoomEdits::HasRooms() const {
    return doc_.editing_ && roomLayout_.has_value();
}

void RoomEdits::SetRoomCells(std::span<const RoomCellValue> changes) {
    if (!HasRooms() || changes.empty())
        return;
    const RoomLayout& layout = *roomLayout_;
    // True when at least one changed cell is also a byte of the block table. blocksOnRooms_ is
    // tested first, so the usual ROM, where the two lie apart, skips the search.
    const bool onTable =
        blocksOnRooms_ && std::any_of(changes.begin(), changes.end(), [&](const RoomCellValue& c) {
            return doc_.table_.OnTableCells(
                ::quelmo::RoomCellPosition(layout, c.room, c.row, c.column));
        });
    doc_.table_.StoreBlocksBeforeWrite(onTable); // before the counts are taken apart
    // The rooms whose bytes change are taken out of the counts before the
    // writes and put back after them; with many (rooms laid over each other)
    // all are counted afresh.
    constexpr std::size_t kMostRooms = 64;
    std::vector<std::int32_t> touched;
    bool recount = false;
    for (const RoomCellValue& change : changes) {
        const std::int64_t position =
            ::quelmo::RoomCellPosition(layout, change.room, change.row, change.column);
        if (OtherLevelRoomsAt(position)) { // counted apart: all are counted again
            recount = true;
            break;
        }
        const auto range = RoomsAt(layout, position);
        // The position lies in no room, so no count depends on it.
        if (!range)
            continue;
        // A room dropped here would be neither taken out nor put back.
        if (std::size_t(range->last - range->first) >= kMostRooms) {
            recount = true;
            break;
        }
        // The range includes its last room. Rooms laid over each other share the byte, so one
        // change can alter the counts of several.
        for (std::int32_t r = range->first; r <= range->last; ++r)
            touched.push_back(r);
        // Sorting out duplicates only past 256 entries keeps the list short at little cost. A long
        // stroke in one room shrinks to a single entry and goes on; more than 64 different rooms
        // end in a recount.
        if (touched.size() > 4 * kMostRooms) { // the same rooms again and again
            std::sort(touched.begin(), touched.end());
            touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
            if (touched.size() > kMostRooms) {
                recount = true;
                break;
            }
        }
    }
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    recount = recount || touched.size() > kMostRooms;
    // AddRoomUsage counts the bytes as they are now, so the -1 pass has to see the old ones and
    // the +1 pass below the new ones. When a cell goes from 5 to 9, the whole room is taken out
    // with its 5 and put back with its 9.
    if (!recount)
        for (const std::int32_t r : touched)
            AddRoomUsage(doc_.RomData(), layout, r, -1, usage_);
    for (const RoomCellValue& change : changes)
        doc_.WriteRom(::quelmo::RoomCellPosition(layout, change.room, change.row, change.column),
                      change.block);
    // After a break above touched is incomplete, so it must not be used here; the recount does
    // without it.
    if (recount)
        RecountUsage();
    else
        for (const std::int32_t r : touched)
            AddRoomUsage(doc_.RomData(), layout, r, +1, usage_);
    doc_.table_.ReadBlocksAfterWrite(onTable);
    std::vector<std::int32_t> rooms;
    for (const RoomCellValue& change : changes)
        rooms.push_back(change.room);
    // Each changed room is told of once, however many of its cells changed.
    std::sort(rooms.begin(), rooms.end());
    rooms.erase(std::unique(rooms.begin(), rooms.end()), rooms.end());
    for (const std::int32_t room : rooms) {
        doc_.TellRoomCells(room);
    }
    doc_.TellUsage();
    doc_.UpdateModified();
}

// Rebuilds all that is known of the rooms from the definition and the current level, and goes back
// to room 0. Levels that share the block table are counted too, since a block unused here may be
// in use there.
void RoomEdits::TakeRooms() {
    roomLayout_ = RoomLayoutOf(CurrentRoomKeys(doc_.definition_, doc_.currentLevel_));
    doc_.currentRoom_ = 0;
    blocksOnRooms_ = false;
    roomLevels_.clear();
    if (roomLayout_) {
        // The current level goes in first and without a limit check. So roomLevels_ is never empty
        // while there is a layout, and NextUse may divide by its size.
        roomLevels_.push_back({doc_.currentLevel_, *roomLayout_});
        // The levels that show the same blocks: a block they use is not free.
        std::int64_t cells = std::int64_t(roomLayout_->Count) * roomLayout_->CellsPerRoom();
        for (std::int32_t level = 0;
             LevelsInUse(doc_.definition_) && level < doc_.definition_.NumberOfLevels; ++level) {
            if (level == doc_.currentLevel_ ||
                !LevelsShareTable(doc_.definition_, doc_.currentLevel_, level))
                continue;
            const auto layout = RoomLayoutOf(CurrentRoomKeys(doc_.definition_, level));
            if (!layout || RoomLimitText(layout->Count, layout->Height, layout->Width) ||
                std::any_of(roomLevels_.begin(), roomLevels_.end(),
                            [&](const LevelRooms& taken) { return taken.layout == *layout; }))
                continue; // no rooms, or the same rooms counted already
            // Added up in 64 bits, as count times cells could overflow 32. The current level's own
            // cells are in the sum from the start, so they use up part of the bound.
            cells += std::int64_t(layout->Count) * layout->CellsPerRoom();
            if (cells > kMostSharedRoomCells)
                break;
            roomLevels_.push_back({level, *layout});
        }
        // The current level was put in first and may belong further back. NextUse steps through
        // the levels in this order and numbers the uses by it.
        std::sort(roomLevels_.begin(), roomLevels_.end(),
                  [](const LevelRooms& a, const LevelRooms& b) { return a.level < b.level; });
        // Looks for one block table byte inside the rooms of any counted level. One is enough, so
        // the callback returns false as soon as the flag is up.
        ForEachBlockCellPositions(doc_.definition_, doc_.currentLevel_,
                                  [&](std::int32_t, std::span<const std::int32_t> positions) {
                                      for (const std::int32_t position : positions)
                                          for (const LevelRooms& rooms : roomLevels_)
                                              if (InRoomSpan(rooms.layout, position))
                                                  blocksOnRooms_ = true;
                                      return !blocksOnRooms_;
                                  });
    }
    // Run without a layout as well, to clear the counts of the level shown before.
    RecountUsage();
}

// usage_ ends up with the uses of all counted levels together, while otherUses_ and
// otherLevelsUsing_ hold the other levels' part. If block 7 is used 3 times here and 2 times in
// one other level, they hold 5, 2 and 1.
void RoomEdits::RecountUsage() {
    otherUses_.clear();
    otherLevelsUsing_.clear();
    if (!roomLayout_) {
        usage_ = BlockUsage();
        return;
    }
    const std::int32_t count = doc_.BlockCount();
    usage_ = CountBlockUsage(doc_.RomData(), *roomLayout_, count);
    // With a single level the two other lists stay empty, which LevelsUsing takes as the sign that
    // usage_ is the current level's alone.
    if (roomLevels_.size() < 2)
        return;
    otherUses_.assign(usage_.Uses.size(), 0);
    otherLevelsUsing_.assign(usage_.Uses.size(), 0);
    // A cell is a byte: only blocks 0 to 255 can be used.
    const std::int32_t named = std::min(count, 256);
    for (const LevelRooms& rooms : roomLevels_) {
        // Already in usage_ from the first count; adding it again would double its uses.
        if (rooms.level == doc_.currentLevel_)
            continue;
        const BlockUsage other = CountBlockUsage(doc_.RomData(), rooms.layout, named);
        for (std::size_t b = 0; b < other.Uses.size(); ++b) {
            otherUses_[b] += other.Uses[b];
            otherLevelsUsing_[b] += other.Uses[b] > 0 ? 1 : 0;
            usage_.Uses[b] += other.Uses[b];
            usage_.Rooms[b] += other.Rooms[b];
        }
    }
}

// SetRoomCells changes usage_ without touching otherUses_, so the current level's share is found
// by subtraction. With 5 uses in all and 2 elsewhere the answer is 1 + 1 = 2; once the current
// level drops its 3, 2 > 2 fails and 1 is left. Levels with equal layouts count as one, as
// TakeRooms keeps only the first.
std::uint32_t RoomEdits::LevelsUsing(std::int32_t block) const {
    if (block < 0 || std::size_t(block) >= usage_.Uses.size())
        return 0;
    const auto b = std::size_t(block);
    if (otherUses_.empty())
        return usage_.Uses[b] > 0 ? 1 : 0;
    return otherLevelsUsing_[b] + (usage_.Uses[b] > otherUses_[b] ? 1 : 0);
}

// The current level is skipped, since SetRoomCells adjusts its counts room by room; a hit in
// another level's rooms forces a full recount.
bool RoomEdits::OtherLevelRoomsAt(std::int64_t position) const {
    return std::any_of(roomLevels_.begin(), roomLevels_.end(), [&](const LevelRooms& rooms) {
        return rooms.level != doc_.currentLevel_ && RoomsAt(rooms.layout, position);
    });
}

std::optional<FoundUse> RoomEdits::NextUse(std::int32_t block,
                                           std::optional<BlockUse> after) const {
    // The total covers all counted levels, so a zero ends the search without reading a room.
    if (!HasRooms() || block < 0 || std::size_t(block) >= usage_.Uses.size() ||
        usage_.Uses[std::size_t(block)] == 0)
        return std::nullopt;
    const std::size_t levels = roomLevels_.size();
    std::size_t start = 0;
    if (after) {
        const auto at = std::find_if(roomLevels_.begin(), roomLevels_.end(),
                                     [&](const LevelRooms& r) { return r.level == after->level; });
        if (at == roomLevels_.end())
            after.reset(); // a level no longer counted: from the start
        else
            start = std::size_t(at - roomLevels_.begin());
    }
    // On from the use shown in its level, then through the levels after it,
    // round to the start of its own.
    for (std::size_t k = 0; k <= levels; ++k) {
        // With three levels and a start at index 1 the order is 1, 2, 0, 1. The first visit goes
        // on from the given use, and the last one starts at the level's beginning and so finds the
        // uses before it, or that same use if it is the only one.
        const std::size_t i = (start + k) % levels;
        const RoomLayout& layout = roomLevels_[i].layout;
        const std::optional<RoomCellPlace> from =
            k == 0 && after ? std::optional<RoomCellPlace>(after->place) : std::nullopt;
        const auto place = NextBlockInRooms(doc_.RomData(), layout, block, from);
        if (!place)
            continue;
        // The use's number among all uses, in level order. If the first level holds 3 uses and
        // this is the second one in the next level, before is 1 + 3 and the number shown is 5.
        std::size_t before = BlockUsesBefore(doc_.RomData(), layout, block, *place);
        // The place given is the first cell of the room after the last one, so all of the level's
        // uses lie before it.
        for (std::size_t j = 0; j < i; ++j)
            before += BlockUsesBefore(doc_.RomData(), roomLevels_[j].layout, block,
                                      {roomLevels_[j].layout.Count, 0, 0});
        return FoundUse{
            {roomLevels_[i].level, *place}, before + 1, usage_.Uses[std::size_t(block)]};
    }
    return std::nullopt;
}

bool RoomEdits::RoomBytesAt(std::int64_t position) const {
    return HasRooms() && (RoomsAt(*roomLayout_, position) || OtherLevelRoomsAt(position));
}

// Gives -1 where there is no cell to read, also for a cell the layout puts outside the image. A
// block is 0 to 255, so -1 cannot be mistaken for one.
int RoomEdits::RoomCellBlock(std::int32_t room, int row, int column) const {
    if (!HasRooms() || room < 0 || room >= roomLayout_->Count || row < 0 || column < 0 ||
        row >= roomLayout_->Height || column >= roomLayout_->Width)
        return -1;
    const std::int64_t position = ::quelmo::RoomCellPosition(*roomLayout_, room, row, column);
    return InImage(doc_.RomData(), position) ? doc_.RomData()[std::size_t(position)] : -1;
}

std::int64_t RoomEdits::RoomCellPosition(std::int32_t room, int row, int column) const {
    if (!HasRooms())
        return -1;
    // The qualified name reaches the free function; unqualified, this member would hide it.
    return ::quelmo::RoomCellPosition(*roomLayout_, room, row, column);
}

std::vector<int> RoomEdits::RoomCells(std::int32_t room) const {
    if (!HasRooms() || room < 0 || room >= roomLayout_->Count)
        return {};
    return ReadRoom(doc_.RomData(), *roomLayout_, room);
}

// Writes nothing itself, but pushes a change that holds the old and the new byte. A block number
// past 255 is refused, as it would not fit the cell's byte.
void RoomEdits::PutBlockInRoom(std::int32_t room, int row, int column, std::uint64_t stroke) {
    if (!HasRooms() || doc_.currentBlock_ < 0 || doc_.currentBlock_ > 255 ||
        doc_.currentBlock_ >= doc_.BlockCount())
        return;
    // If the cell is also a block table byte, an edited block may not have reached the image yet.
    // Storing it first makes the old value read below the one that undo has to bring back.
    if (blocksOnRooms_)
        doc_.table_.StoreBlocksBeforeRead(RoomCellPosition(room, row, column));
    const int old = RoomCellBlock(room, row, column);
    // A cell that does not exist or already shows the block leaves no empty step on the undo
    // stack.
    if (old < 0 || old == doc_.currentBlock_)
        return;
    doc_.undoStack_.push(new SetRoomCellCommand(
        doc_, doc_.currentLevel_, stroke,
        RoomCellChange{room, row, column, std::uint8_t(old), std::uint8_t(doc_.currentBlock_)}));
}

// Searches the current level's rooms only, where NextUse goes through the other counted levels
// too.
std::vector<RoomCellPlace> RoomEdits::FindUses(std::int32_t block) const {
    if (!HasRooms())
        return {};
    return FindBlockInRooms(doc_.RomData(), *roomLayout_, block);
}

std::vector<std::vector<std::int32_t>> RoomEdits::RoomsUsingEachBlock() const {
    if (!HasRooms())
        return {};
    return RoomsUsingBlocks(doc_.RomData(), *roomLayout_, doc_.BlockCount());
}

void RoomEdits::ReplaceRooms(const std::vector<RoomCellValues>& rooms) {
    const std::int64_t cells = HasRooms() ? roomLayout_->CellsPerRoom() : 0;
    // The whole shape is checked before anything is changed, so a wrong number of rooms or cells
    // raises the error with the ROM and the undo stack as they were.
    if (rooms.size() != std::size_t(doc_.RoomCount()) ||
        std::any_of(rooms.begin(), rooms.end(),
                    [&](const RoomCellValues& room) { return std::int64_t(room.size()) != cells; }))
        RaiseRangeCheckError();
    if (!HasRooms())
        return;
    doc_.undoStack_.clear(); // its puts would undo into the new cells
    const RoomLayout& layout = *roomLayout_;
    // Whether a write hits the block table is known only cell by cell, so the blocks are stored
    // whenever it could happen. They are read back below only if a written cell did hit it.
    doc_.table_.StoreBlocksBeforeWrite(blocksOnRooms_);
    bool onTable = false;
    for (std::int32_t room = 0; room < layout.Count; ++room)
        for (int row = 0; row < layout.Height; ++row)
            for (int column = 0; column < layout.Width; ++column) {
                const auto& value =
                    rooms[std::size_t(room)]
                         [std::size_t(row) * std::size_t(layout.Width) + std::size_t(column)];
                const std::int64_t position = ::quelmo::RoomCellPosition(layout, room, row, column);
                // A cell without a value keeps the byte it has.
                if (value) {
                    onTable = onTable || (blocksOnRooms_ && doc_.table_.OnTableCells(position));
                    doc_.WriteRom(position, *value);
                }
            }
    doc_.table_.ReadBlocksAfterWrite(onTable);
    // Any room may have changed, so the counts are built anew.
    RecountUsage();
    doc_.TellRoomCells(-1);
    doc_.TellUsage();
    doc_.UpdateModified();
}

// Does as one undoable step what ReplaceRooms does for good. Returns true only if a command was
// pushed, and false when there are no rooms or no byte would change.
bool RoomEdits::PutRoomCells(const std::vector<RoomCellValues>& rooms, const QString& text) {
    const std::int64_t cells = HasRooms() ? roomLayout_->CellsPerRoom() : 0;
    if (rooms.size() != std::size_t(doc_.RoomCount()) ||
        std::any_of(rooms.begin(), rooms.end(),
                    [&](const RoomCellValues& room) { return std::int64_t(room.size()) != cells; }))
        RaiseRangeCheckError();
    if (!HasRooms())
        return false;
    const RoomLayout& layout = *roomLayout_;
    // Rooms that share bytes write them in turn, as ReplaceRooms does: a
    // byte's change holds the last value written, at the place of its first.
    std::vector<RoomCellChange> changes;
    std::unordered_map<std::int64_t, std::size_t> changeAt;
    for (std::int32_t room = 0; room < layout.Count; ++room)
        for (int row = 0; row < layout.Height; ++row)
            for (int column = 0; column < layout.Width; ++column) {
                const auto& value =
                    rooms[std::size_t(room)]
                         [std::size_t(row) * std::size_t(layout.Width) + std::size_t(column)];
                const std::int64_t position = ::quelmo::RoomCellPosition(layout, room, row, column);
                if (!value || !InImage(doc_.RomData(), position))
                    continue;
                // The byte read as before may belong to a block whose edit is not in the image
                // yet.
                if (blocksOnRooms_)
                    doc_.table_.StoreBlocksBeforeRead(position);
                // For a position already seen emplace changes nothing and gives the index of its
                // first change, so each byte has one entry, and before is always the byte from
                // ahead of all writes.
                const auto [at, added] = changeAt.emplace(position, changes.size());
                if (added)
                    changes.push_back(RoomCellChange{
                        room, row, column, doc_.RomData()[std::size_t(position)], *value});
                else
                    changes[at->second].after = *value;
            }
    // Done after the loop, as a later room can take a change back. If a shared byte holds 5, room
    // 0 sets 9 and room 1 sets 5 again, the entry ends as 5 to 5 and is dropped.
    std::erase_if(changes, [](const RoomCellChange& c) { return c.before == c.after; });
    if (changes.empty())
        return false;
    doc_.undoStack_.push(
        new SetRoomCellCommand(doc_, doc_.currentLevel_, 0, std::move(changes), text));
    return true;
}

// The palette lookup keeps a pointer to this object, so a painter must not outlive it; the methods
// below use theirs within a single call.
RoomPainter RoomEdits::Painter(bool grid) const {
    return RoomPainter{
        doc_.table_.Blocks(), doc_.BlockStrips(),
        [this](std::size_t block) { return doc_.BlockPalettes(std::int32_t(block)); }, grid};
}

Bitmap32 RoomEdits::ComposeRoomImage(std::int32_t room, bool grid) const {
    // For a room that does not exist RoomCells gives an empty list, and that is what gets drawn.
    return ComposeRoom(RoomCells(room), doc_.RoomWidth(), doc_.RoomHeight(), Painter(grid));
}

Bitmap32 RoomEdits::ComposeRoomImageRegion(std::int32_t room, const SheetRegion& region,
                                           bool grid) const {
    return ComposeRoomRegion(RoomCells(room), doc_.RoomWidth(), doc_.RoomHeight(), Painter(grid),
                             region);
}

Bitmap32 RoomEdits::ComposeRoomSheetImage(int columns, bool grid) const {
    // The sheet is drawn straight from the layout, which must not be dereferenced when there is
    // none.
    if (!HasRooms())
        throw QuelmoError("There are no rooms to draw.");
    return ComposeRoomSheet(doc_.RomData(), *roomLayout_, Painter(grid), columns);
}

} // namespace quelmo
