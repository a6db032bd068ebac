// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include <QUndoCommand>

namespace quelmo {

class QuelmoDocument;

// One cell edit: which cell of which block of which level, and its tile
// before and after. Undo and redo go to that level and block first, so the
// changed cell is always on screen.
class SetBlockCellCommand : public QUndoCommand {
  public:
    SetBlockCellCommand(QuelmoDocument& document, std::int32_t level, std::int32_t block, int row,
                        int column, std::uint8_t oldTile, std::uint8_t newTile);

    void undo() override;
    void redo() override;

  private:
    void Write(std::uint8_t tile);

    QuelmoDocument& document_;
    std::int32_t level_;
    std::int32_t block_;
    int row_;
    int column_;
    std::uint8_t oldTile_;
    std::uint8_t newTile_;
};

} // namespace quelmo
