// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SetBlockCellCommand.h"

#include "editor/QuelmoDocument.h"
#include "render/Captions.h"

namespace quelmo {

// Undo step for one tile in one block cell. It holds both tiles, so undo and redo write a stored
// value without reading the cell first. Pushing it on a QUndoStack runs redo, which puts the new
// tile in.
SetBlockCellCommand::SetBlockCellCommand(QuelmoDocument& document, std::int32_t level,
                                         std::int32_t block, int row, int column,
                                         std::uint8_t oldTile, std::uint8_t newTile)
    : document_(document), level_(level), block_(block), row_(row), column_(column),
      oldTile_(oldTile), newTile_(newTile) {
    // Set once, so the text names the new tile for undo as well.
    setText(QStringLiteral("Put Tile $") + BlockNumberText(newTile));
}

void SetBlockCellCommand::undo() {
    document_.WriteCell(level_, block_, row_, column_, oldTile_);
}

void SetBlockCellCommand::redo() {
    document_.WriteCell(level_, block_, row_, column_, newTile_);
}

} // namespace quelmo
