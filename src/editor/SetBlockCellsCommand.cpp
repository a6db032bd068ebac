// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SetBlockCellsCommand.h"

#include <utility>

#include "editor/QuelmoDocument.h"

namespace quelmo {

// Undo step that hands a block's full cell list, old or new, to the document in one call. Both
// vectors are moved into the command, which so owns its snapshots: later edits cannot alter what
// undo brings back.
SetBlockCellsCommand::SetBlockCellsCommand(QuelmoDocument& document, std::int32_t level,
                                           std::int32_t block, std::vector<std::uint8_t> oldCells,
                                           std::vector<std::uint8_t> newCells, const QString& text)
    : document_(document), level_(level), block_(block), oldCells_(std::move(oldCells)),
      newCells_(std::move(newCells)) {
    setText(text);
}

void SetBlockCellsCommand::undo() {
    document_.WriteCells(level_, block_, oldCells_);
}

void SetBlockCellsCommand::redo() {
    document_.WriteCells(level_, block_, newCells_);
}

} // namespace quelmo
