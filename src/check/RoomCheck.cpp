// SPDX-License-Identifier: GPL-3.0-or-later
// The rooms: their counts and their cells.
#include "check/TableCheck.h"

#include "rom/Rooms.h"
#include "rom/TableLimits.h"

namespace quelmo {

// Walks every cell of every room and tallies three things: cells outside the ROM image, cells
// naming a block beyond the count, and cells lying on the block table's own bytes. Room counts
// over the limit end the check before the walk. A finished walk can be stored in scope.roomWalks,
// and a level with an equal key takes it from there. The findings are written after that from the
// tallies and the current scope, so a reused walk is still reported under the right level.
template <typename Table>
void CheckRooms(const TSADataFileStr& def, const Table& table, const TableScope& scope,
                bool countsUsable, const RomImage& rom, FindingList& out) {
    const std::optional<RoomLayout> layout = RoomLayoutOf(table.Rooms);
    if (!layout)
        return;
    const std::string key(key::RoomLocation.name);
    // Must come before the walk, whose loops run Count times Height times Width times.
    if (const auto text = RoomLimitText(layout->Count, layout->Height, layout->Width)) {
        out.Add(FindingCode::CapExceeded, scope.level,
                PlaceIn(scope, std::string(key::NumberOfRooms.name)), KeyOwner(scope) + *text);
        return;
    }
    const std::int64_t size = std::int64_t(rom.size());
    const std::int64_t blocks = table.NumberOfBlocksToLoad;
    // What the walk finds depends on the rooms' keys and on the table's
    // bytes; of levels alike in both, the first walks and the rest look up.
    std::optional<RoomWalkKey> walkKey;
    if (!table.ManuallySpecifyBlockLocations && scope.roomWalks)
        walkKey = RoomWalkKey{table.Rooms.RoomLocation.value_or(0),
                              table.Rooms.RoomWidth,
                              table.Rooms.RoomHeight,
                              table.Rooms.NumberOfRooms,
                              table.Rooms.RoomStep.value_or(-1),
                              table.Rooms.RoomStep.has_value(),
                              table.Rooms.RoomCellOrder == CellOrderKind::Columns,
                              countsUsable,
                              blocks,
                              table.TSADataLocation,
                              table.GamePalettes.AttributeLocation.value_or(0),
                              table.GamePalettes.AttributeLocation.has_value(),
                              table.GamePalettes.AttributeStep,
                              table.Rooms.RoomLineStep.value_or(0)};
    RoomWalk walk;
    const RoomWalk* walked = nullptr;
    if (walkKey) {
        const auto found = scope.roomWalks->find(*walkKey);
        if (found != scope.roomWalks->end())
            walked = &found->second;
    }
    if (walked) {
        // Copied, so that both branches leave their result in the same variable for the findings
        // below.
        walk = *walked;
    } else {
        std::vector<bool> tableByte;
        // The flags stay an empty vector when the counts cannot be used, which is why the test on
        // the table's bytes below checks countsUsable before it indexes.
        if (countsUsable)
            tableByte = TableAndAttributeBytes(def, table, scope, size, out);
        for (std::int32_t room = 0; room < layout->Count; ++room) {
            // Height is widened before the multiplication, so the product is formed in 64 bits.
            out.Walked(std::int64_t(layout->Height) * layout->Width);
            for (int row = 0; row < layout->Height; ++row)
                for (int column = 0; column < layout->Width; ++column) {
                    const std::int64_t pos = RoomCellPosition(*layout, room, row, column);
                    if (pos < 0 || pos >= size) {
                        walk.outside.Add(room, row, column, pos);
                        // Leaves the cell out of the other two tallies, whose tests index the ROM
                        // and the flags with this position.
                        continue;
                    }
                    // Blocks count from 0: with 64 blocks, $3F is the last valid number and $40 is
                    // tallied. The same cell may be tallied as lying on the table as well.
                    if (countsUsable && rom[std::size_t(pos)] >= blocks)
                        walk.beyond.Add(room, row, column, pos);
                    if (countsUsable && tableByte[std::size_t(pos)])
                        walk.onTable.Add(room, row, column, pos);
                }
        }
        // Stored even when nothing was found, so a clean result also spares the next level its
        // walk.
        if (walkKey)
            scope.roomWalks->emplace(*walkKey, walk);
    }
    const RoomWalk::First& outside = walk.outside;
    const RoomWalk::First& beyond = walk.beyond;
    const RoomWalk::First& onTable = walk.onTable;
    // Picks singular or plural for all three messages.
    auto cellsText = [](std::int64_t n) {
        return std::to_string(n) + (n == 1 ? " room cell" : " room cells");
    };
    const std::string rooms = scope.level ? "Level " + std::to_string(*scope.level) + "'s rooms"
                                          : std::string("The rooms");
    if (outside.count > 0)
        out.Add(FindingCode::RoomOutsideFile, scope.level, PlaceIn(scope, key, outside.position),
                rooms + " have " + cellsText(outside.count) + " outside the ROM image, which is " +
                    std::to_string(size) + " bytes; the first is in room " +
                    std::to_string(outside.room) + " at " + DollarHex(outside.position) +
                    ". Such cells are drawn hatched and are never saved.");
    // This tally can only rise when the counts are usable, so the block count in the text is
    // meaningful. Its first position passed the range test, so the ROM byte can be read again here
    // to name the block.
    if (beyond.count > 0)
        out.Add(FindingCode::RoomBlockOutOfRange, scope.level, PlaceIn(scope, key, beyond.position),
                rooms + " have " + cellsText(beyond.count) +
                    " naming a block at or above the block count, " + std::to_string(blocks) +
                    "; the first is room " + std::to_string(beyond.room) + ", row " +
                    std::to_string(beyond.row) + ", column " + std::to_string(beyond.column) +
                    ": " + BlockText(rom[std::size_t(beyond.position)]) + " at " +
                    DollarHex(beyond.position) + ". Such cells are drawn hatched.");
    // Separate from the finding above: a single cell can both name too high a block and share its
    // byte with the table, and then counts in each.
    if (onTable.count > 0)
        out.Add(FindingCode::RoomsOnBlocks, scope.level, PlaceIn(scope, key, onTable.position),
                rooms + " have " + cellsText(onTable.count) +
                    " on cells or attribute bytes of the block table; the first is in room " +
                    std::to_string(onTable.room) + " at " + DollarHex(onTable.position) +
                    ". Editing either changes the other, and saving writes the block's cell over "
                    "the room's.");
}

// Other source files see only the declaration, so both table types must be instantiated here.
template void CheckRooms(const TSADataFileStr&, const TSADataFileStr&, const TableScope&, bool,
                         const RomImage&, FindingList&);
template void CheckRooms(const TSADataFileStr&, const LevelsStr&, const TableScope&, bool,
                         const RomImage&, FindingList&);

} // namespace quelmo
