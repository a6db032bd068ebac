// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SetRoomCellCommand.h"

#include "editor/QuelmoDocument.h"
#include "render/Captions.h"

namespace quelmo {

namespace {

// Any number the other commands do not use; they do not merge.
constexpr int kRoomCellCommandId = 0x526F6F6D; // "Room"

} // namespace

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

void SetRoomCellCommand::undo() {
    document_.WriteRoomCells(level_, changes_, false);
}

void SetRoomCellCommand::redo() {
    document_.WriteRoomCells(level_, changes_, true);
}

int SetRoomCellCommand::id() const {
    return stroke_ != 0 ? kRoomCellCommandId : -1; // a step of its own merges with nothing
}

bool SetRoomCellCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const SetRoomCellCommand*>(other);
    if (next->stroke_ != stroke_ || next->level_ != level_)
        return false;
    changes_.insert(changes_.end(), next->changes_.begin(), next->changes_.end());
    return true;
}

} // namespace quelmo
