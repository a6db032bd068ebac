// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QUndoCommand>

namespace quelmo {

class QuelmoDocument;

// A change of several cells of one block at once (a tile rectangle, a
// paste, a fill): which block of which level, and all its cells, row by row,
// before and after. Undo and redo go to that level and block first, as a
// single cell edit does.
class SetBlockCellsCommand : public QUndoCommand {
  public:
    SetBlockCellsCommand(QuelmoDocument& document, std::int32_t level, std::int32_t block,
                         std::vector<std::uint8_t> oldCells, std::vector<std::uint8_t> newCells,
                         const QString& text);

    void undo() override;
    void redo() override;

  private:
    void Write(const std::vector<std::uint8_t>& tiles);

    QuelmoDocument& document_;
    std::int32_t level_;
    std::int32_t block_;
    std::vector<std::uint8_t> oldCells_;
    std::vector<std::uint8_t> newCells_;
};

} // namespace quelmo
