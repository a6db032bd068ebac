// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SetBlockCellCommand.h"

#include "editor/QuelmoDocument.h"
#include "render/Captions.h"

namespace quelmo {

// Puts one tile number into one cell of a block, or puts the old one back, through the document.
// Write goes to the block's level before it sets the cell, because SetBlockCells is told the block
// but not the level.
SetBlockCellCommand::SetBlockCellCommand(QuelmoDocument& document, std::int32_t level,
                                         std::int32_t block, int row, int column,
                                         std::uint8_t oldTile, std::uint8_t newTile)
    : document_(document), level_(level), block_(block), row_(row), column_(column),
      oldTile_(oldTile), newTile_(newTile) {
    setText(QStringLiteral("Put Tile $") + BlockNumberText(newTile));
}

void SetBlockCellCommand::Write(std::uint8_t tile) {
    document_.GoTo(Place::OfBlock(level_, block_));
    const CellValue cell{row_, column_, tile};
    document_.SetBlockCells(block_, {&cell, 1});
}

void SetBlockCellCommand::undo() {
    Write(oldTile_);
}

void SetBlockCellCommand::redo() {
    Write(newTile_);
}

} // namespace quelmo
