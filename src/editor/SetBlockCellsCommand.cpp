// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SetBlockCellsCommand.h"

#include <utility>

#include "editor/QuelmoDocument.h"

namespace quelmo {

// Swaps the whole cell contents of one block between two stored lists. Undo and redo pass their
// list to Write, which turns the flat list into cells with rows and columns.
SetBlockCellsCommand::SetBlockCellsCommand(QuelmoDocument& document, std::int32_t level,
                                           std::int32_t block, std::vector<std::uint8_t> oldCells,
                                           std::vector<std::uint8_t> newCells, const QString& text)
    : document_(document), level_(level), block_(block), oldCells_(std::move(oldCells)),
      newCells_(std::move(newCells)) {
    setText(text);
}

void SetBlockCellsCommand::Write(const std::vector<std::uint8_t>& tiles) {
    document_.GoTo(Place::OfBlock(level_, block_));
    // The width is read after GoTo, from the blocks then current; zero would make the divisions
    // below fail.
    const int columns = document_.TSABlocks().Columns();
    if (columns <= 0)
        return;
    std::vector<CellValue> cells;
    cells.reserve(tiles.size());
    // With 4 columns, k = 6 becomes row 1, column 2.
    for (std::size_t k = 0; k < tiles.size(); ++k)
        cells.push_back({int(k) / columns, int(k) % columns, tiles[k]});
    document_.SetBlockCells(block_, cells);
}

void SetBlockCellsCommand::undo() {
    Write(oldCells_);
}

void SetBlockCellsCommand::redo() {
    Write(newCells_);
}

} // namespace quelmo
