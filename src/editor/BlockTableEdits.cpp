// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/BlockTableEdits.h"

#include <algorithm>

#include "definitions/Error.h"
#include "editor/QuelmoDocument.h"
#include "editor/SetBlockAttributeCommand.h"
#include "editor/SetBlockCellCommand.h"
#include "editor/SetBlockCellsCommand.h"
#include "render/Captions.h"

namespace quelmo {

// Holds the current level's block cells apart from the image and keeps the two in step. PutTiles,
// SetCell, FillBlock and PasteBlock don't touch the table themselves but push undo commands, while
// SetBlockCells and ReplaceBlocks change it in place and set storeDue_. StoreBlocks writes the
// table into the image when that flag is set. Code that writes image bytes under the table has to
// call StoreBlocksBeforeWrite first and ReadBlocksAfterWrite afterwards.
BlockTableEdits::BlockTableEdits(QuelmoDocument& document) : doc_(document) {}

// Answers from a map of flags that the first call to get this far builds and later calls reuse; it
// is mutable because the method is const. The map describes one level's table, so it must be
// dropped when the table's positions change.
bool BlockTableEdits::OnTableCells(std::int64_t position) const {
    if (!doc_.editing_ || !InImage(doc_.RomData(), position))
        return false;
    if (!tableBytes_) {
        // These starting values leave last below first when no cell lies in the image; the map
        // then stays empty and the lookup finds nothing.
        std::int64_t first = std::int64_t(doc_.RomData().size());
        std::int64_t last = -1;
        ForEachBlockCellPositions(doc_.definition_, doc_.currentLevel_,
                                  [&](std::int32_t, std::span<const std::int32_t> positions) {
                                      for (const std::int32_t p : positions)
                                          if (InImage(doc_.RomData(), p)) {
                                              first = std::min<std::int64_t>(first, p);
                                              last = std::max<std::int64_t>(last, p);
                                          }
                                      return true;
                                  });
        TableBytes bytes;
        if (last >= first) {
            bytes.first = first;
            // One flag for each byte from the first cell to the last, so cells between $100 and
            // $10F take 16 flags however large the image is.
            bytes.cells.assign(std::size_t(last - first + 1), false);
            ForEachBlockCellPositions(doc_.definition_, doc_.currentLevel_,
                                      [&](std::int32_t, std::span<const std::int32_t> positions) {
                                          for (const std::int32_t p : positions)
                                              if (InImage(doc_.RomData(), p))
                                                  bytes.cells[std::size_t(p - first)] = true;
                                          return true;
                                      });
        }
        tableBytes_ = std::move(bytes);
    }
    // A position before the first cell gives a negative k, which must be ruled out before the cast
    // to an unsigned type would make it huge.
    const std::int64_t k = position - tableBytes_->first;
    return k >= 0 && std::size_t(k) < tableBytes_->cells.size() &&
           tableBytes_->cells[std::size_t(k)];
}

void BlockTableEdits::StoreBlocksBeforeWrite(bool onTable) {
    if (onTable)
        StoreBlocks();
}

void BlockTableEdits::StoreBlocksBeforeRead(std::int64_t position) {
    // With nothing due the image already agrees with the table, and the lookup of the position can
    // be skipped.
    if (storeDue_)
        StoreBlocksBeforeWrite(OnTableCells(position));
}

void BlockTableEdits::ReadBlocksAfterWrite(bool onTable) {
    if (!onTable)
        return;
    // Read into a fresh table and swapped in afterwards, so that an exception while reading leaves
    // the present cells in place.
    BlockTable read;
    LoadTSABlocks(doc_.definition_, doc_.currentLevel_, doc_.RomData(), read);
    blocks_.swap(read);
    storeDue_ = false; // the table is the image's again
    doc_.TellBlockCells(-1);
    doc_.TellBlockCells(doc_.currentBlock_);
}

void BlockTableEdits::StoreBlocks() {
    // Every block move comes here: with no cell edited and no byte of the
    // image written since the table was read or last written back, the
    // write-back would put every byte back as it is.
    if (!storeDue_)
        return;
    StoreTSABlocks(doc_.definition_, doc_.currentLevel_, blocks_, doc_.WritableRom());
    // Cleared only after the write-back, so that one that throws remains due.
    storeDue_ = false;
    if (doc_.rooms_.BlocksOnRooms() && doc_.HasRooms()) {
        doc_.rooms_.RecountUsage();
        doc_.TellRoomCells(-1);
        doc_.TellUsage();
    }
}

// The result is a view into blocks_, not a copy: a write through it changes the table, and it
// should not be kept across a swap of the table.
std::optional<TSADataStr> BlockTableEdits::CurrentGrid() {
    if (doc_.currentBlock_ < 0 || std::size_t(doc_.currentBlock_) >= blocks_.size())
        return std::nullopt;
    return blocks_[std::size_t(doc_.currentBlock_)];
}

void BlockTableEdits::PushCells(std::vector<std::uint8_t> cells, const QString& text) {
    const auto grid = CurrentGrid();
    if (!grid || cells.size() != grid->Cells().size())
        return;
    // The command needs the old cells for its undo, so they are copied out of the view before
    // anything is pushed.
    std::vector<std::uint8_t> old(grid->Cells().begin(), grid->Cells().end());
    if (old == cells)
        return;
    doc_.undoStack_.push(new SetBlockCellsCommand(doc_, doc_.currentLevel_, doc_.currentBlock_,
                                                  std::move(old), std::move(cells), text));
}

void BlockTableEdits::PutTiles(int row, int column) {
    if (doc_.selectionColumns_ == 1 && doc_.selectionRows_ == 1) {
        SetCell(row, column);
        return;
    }
    const auto grid = CurrentGrid();
    if (!grid || row < 0 || column < 0 || row >= grid->Rows() || column >= grid->Columns())
        return;
    // A selection that hangs over the block's edge is cut off there: 2 x 2 tiles put at the last
    // row and column change just one cell.
    const int rows = std::min(doc_.selectionRows_, grid->Rows() - row);
    const int columns = std::min(doc_.selectionColumns_, grid->Columns() - column);
    // Starts from the whole block, so that cells outside the selection keep their tiles in the
    // step.
    std::vector<std::uint8_t> cells(grid->Cells().begin(), grid->Cells().end());
    // Tiles are numbered 16 to a row, so from tile $85 the cell one down and one right gets $96.
    // The mask wraps numbers past $FF round to $00.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            cells[std::size_t(row + r) * std::size_t(grid->Columns()) + std::size_t(column + c)] =
                std::uint8_t((doc_.selectedTile_ + 16 * r + c) & 0xFF);
    PushCells(std::move(cells), QStringLiteral("Put %1\u00D7%2 Tiles").arg(columns).arg(rows));
}

void BlockTableEdits::FillBlock() {
    const auto grid = CurrentGrid();
    if (!grid)
        return;
    const std::uint8_t tile = std::uint8_t(doc_.selectedTile_ & 0xFF);
    PushCells(std::vector<std::uint8_t>(grid->Cells().size(), tile),
              QStringLiteral("Fill Block with Tile $") + BlockNumberText(tile));
}

std::optional<BlockClip> BlockTableEdits::CopyBlock() const {
    if (doc_.currentBlock_ < 0 || std::size_t(doc_.currentBlock_) >= blocks_.size())
        return std::nullopt;
    // The cells come from the table, so a copy has edits that are not yet in the image; the
    // attribute below is read from the image.
    const ConstTSADataStr grid = blocks_[std::size_t(doc_.currentBlock_)];
    BlockClip clip{grid.Rows(), grid.Columns(), {grid.Cells().begin(), grid.Cells().end()}, {}};
    const auto position = doc_.AttributePositionOf(doc_.currentBlock_);
    if (doc_.HasAttributes() && position && InImage(doc_.RomData(), *position))
        clip.attribute = doc_.RomData()[std::size_t(*position)];
    return clip;
}

void BlockTableEdits::PasteBlock(const BlockClip& clip) {
    // A clip of another shape is dropped whole, without a step.
    const auto grid = CurrentGrid();
    if (!grid || clip.rows != grid->Rows() || clip.columns != grid->Columns() ||
        clip.cells.size() != grid->Cells().size())
        return;
    // The attribute byte may itself be a cell of the table. Storing first lets the comparison
    // below see that cell's edited value.
    const auto position = doc_.AttributePositionOf(doc_.currentBlock_);
    if (clip.attribute && doc_.HasAttributes() && position)
        StoreBlocksBeforeRead(*position);
    // An attribute that is missing, out of reach or already the same leaves a paste of cells
    // alone, which needs no macro.
    const bool newAttribute = clip.attribute && doc_.HasAttributes() && position &&
                              InImage(doc_.RomData(), *position) &&
                              doc_.RomData()[std::size_t(*position)] != *clip.attribute;
    const QString text = QStringLiteral("Paste Block");
    if (!newAttribute) {
        PushCells(clip.cells, text);
        return;
    }
    const std::uint8_t attribute = *clip.attribute;
    const AttributeFormatKind format =
        CurrentGamePalettes(doc_.definition_, doc_.currentLevel_).AttributeFormat;
    // The macro makes cells and attribute one step to undo. PushCells may add nothing to it when
    // the cells are already equal, and the attribute is still set.
    doc_.undoStack_.beginMacro(text);
    PushCells(clip.cells, text);
    doc_.undoStack_.push(new SetBlockAttributeCommand(
        doc_, doc_.currentLevel_, doc_.currentBlock_, doc_.RomData()[std::size_t(*position)],
        attribute, CellPalette(format, attribute, 0, 0)));
    doc_.undoStack_.endMacro();
}

void BlockTableEdits::SetCell(int row, int column) {
    if (doc_.currentBlock_ < 0 || std::size_t(doc_.currentBlock_) >= blocks_.size())
        return;
    const TSADataStr grid = blocks_[std::size_t(doc_.currentBlock_)];
    if (row < 0 || column < 0 || row >= grid.Rows() || column >= grid.Columns())
        return;
    const std::uint8_t tile = std::uint8_t(doc_.selectedTile_ & 0xFF);
    // Putting the tile a cell already has leaves no empty step in the undo list.
    if (grid[row][column] == tile)
        return;
    // push() runs the command's redo(), which writes the cell.
    doc_.undoStack_.push(new SetBlockCellCommand(doc_, doc_.currentLevel_, doc_.currentBlock_, row,
                                                 column, grid[row][column], tile));
}

void BlockTableEdits::ReplaceBlocks(BlockTable blocks) {
    // The loops and the swap below rely on equal shapes. The check comes before the undo list is
    // cleared, so a refused table costs the user no history.
    if (blocks.size() != blocks_.size() ||
        (!blocks.empty() &&
         (blocks.Rows() != blocks_.Rows() || blocks.Columns() != blocks_.Columns())))
        RaiseRangeCheckError();
    doc_.undoStack_.clear(); // its edits would undo into the new cells
    // The file's bytes of every cell that changes are set aside first.
    ForEachBlockCellPositions(doc_.definition_, doc_.currentLevel_,
                              [&](std::int32_t b, std::span<const std::int32_t> positions) {
                                  if (std::size_t(b) >= blocks_.size())
                                      return false;
                                  // Cells and positions of a block run in the same order, so k
                                  // names one cell in all three.
                                  const auto before = blocks_[std::size_t(b)].Cells();
                                  const auto after = blocks[std::size_t(b)].Cells();
                                  for (std::size_t k = 0; k < positions.size() && k < before.size();
                                       ++k)
                                      if (before[k] != after[k])
                                          doc_.saved_.Keep(doc_.RomData(), positions[k]);
                                  return true;
                              });
    // Must follow the walk above, which compares against the old cells in blocks_. Afterwards the
    // parameter holds the old table and frees it on return.
    blocks_.swap(blocks);
    storeDue_ = true;
    doc_.TellBlockCells(doc_.currentBlock_);
    doc_.UpdateModified();
}

// Works on the block it is given, which need not be the current one. Cells outside the block are
// passed over and the rest still written.
void BlockTableEdits::SetBlockCells(std::int32_t block, std::span<const CellValue> cells) {
    if (block < 0 || std::size_t(block) >= blocks_.size())
        return;
    TSADataStr grid = blocks_[std::size_t(block)];
    for (const CellValue& cell : cells) {
        if (cell.row < 0 || cell.column < 0 || cell.row >= grid.Rows() ||
            cell.column >= grid.Columns())
            continue;
        // The image still has its old byte here, as the new tile reaches it only with the next
        // StoreBlocks. A cell without a position changes in the table with nothing set aside.
        if (const auto position =
                CellPosition(doc_.definition_, doc_.currentLevel_, block, cell.row, cell.column))
            doc_.saved_.Keep(doc_.RomData(), *position);
        grid[cell.row][cell.column] = cell.tile;
    }
    // Set even when every cell was passed over; the cost is one write-back that changes nothing.
    storeDue_ = true;
    doc_.TellBlockCells(block);
    doc_.UpdateModified();
}

} // namespace quelmo
