// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include <QUndoCommand>

namespace quelmo {

class QuelmoDocument;

// One put of a block number into a room cell, with its value before and
// after.
struct RoomCellChange {
    std::int32_t room = 0;
    int row = 0;
    int column = 0;
    std::uint8_t before = 0;
    std::uint8_t after = 0;
};

// The puts of one stroke on one level: a put merges into the command before
// it when both belong to the same nonzero stroke, so a drag is one undo step;
// stroke 0 is a step of its own. Undo
// and redo go to that level and the room of the put first, so the changed
// cells are on screen.
class SetRoomCellCommand : public QUndoCommand {
  public:
    SetRoomCellCommand(QuelmoDocument& document, std::int32_t level, std::uint64_t stroke,
                       const RoomCellChange& change);
    // Many puts at once, as one step named `text`.
    SetRoomCellCommand(QuelmoDocument& document, std::int32_t level, std::uint64_t stroke,
                       std::vector<RoomCellChange> changes, const QString& text);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

  private:
    void Write(bool forward);

    QuelmoDocument& document_;
    std::int32_t level_;
    std::uint64_t stroke_;
    std::vector<RoomCellChange> changes_;
};

} // namespace quelmo
