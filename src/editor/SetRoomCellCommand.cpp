// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SetRoomCellCommand.h"

#include "editor/CommandIds.h"
#include "editor/QuelmoDocument.h"
#include "render/Captions.h"

namespace quelmo {

// Puts block numbers into room cells as one undo step, which grows while puts of the same stroke
// are pushed. The changes stay in the order they were made: redo replays them forwards with the
// new values, undo backwards with the old ones.
SetRoomCellCommand::SetRoomCellCommand(QuelmoDocument& document, std::int32_t level,
                                       std::uint64_t stroke, const RoomCellChange& change)
    : document_(document), level_(level), stroke_(stroke), changes_{change} {
    setText(QStringLiteral("Put Block $") + BlockNumberText(change.after));
}

SetRoomCellCommand::SetRoomCellCommand(QuelmoDocument& document, std::int32_t level,
                                       std::uint64_t stroke, std::vector<RoomCellChange> changes,
                                       const QString& text)
    : document_(document), level_(level), stroke_(stroke), changes_(std::move(changes)) {
    setText(text);
}

void SetRoomCellCommand::Write(bool forward) {
    if (changes_.empty())
        return;
    // The room of the first put, either way.
    document_.GoTo(Place::OfRoom(level_, changes_.front().room));
    std::vector<RoomCellValue> cells;
    cells.reserve(changes_.size());
    // The order matters when a cell is put twice: after 5 to 7 and 7 to 9, undo writes 7 and then
    // 5, so 5 remains; forwards it would end on 7.
    if (forward)
        for (const RoomCellChange& change : changes_)
            cells.push_back({change.room, change.row, change.column, change.after});
    else
        for (auto it = changes_.rbegin(); it != changes_.rend(); ++it)
            cells.push_back({it->room, it->row, it->column, it->before});
    document_.SetRoomCells(cells);
}

void SetRoomCellCommand::undo() {
    Write(false);
}

void SetRoomCellCommand::redo() {
    Write(true);
}

int SetRoomCellCommand::id() const {
    return stroke_ != 0 ? int(CommandId::RoomStroke) : -1; // a step of its own merges with nothing
}

// Qt calls this only for equal ids other than -1, so stroke 0 does not get here. The newer puts go
// at the end, which keeps the list in the order Write depends on.
bool SetRoomCellCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const SetRoomCellCommand*>(other);
    if (next->stroke_ != stroke_ || next->level_ != level_)
        return false;
    changes_.insert(changes_.end(), next->changes_.begin(), next->changes_.end());
    return true;
}

} // namespace quelmo
