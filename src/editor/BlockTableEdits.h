// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QString>

#include "editor/BlockClipboard.h"
#include "rom/BlockTable.h"

namespace quelmo {

class QuelmoDocument;

// A cell of a block, and the tile it is to hold.
struct CellValue {
    int row = 0;
    int column = 0;
    std::uint8_t tile = 0;
};

// The current level's block table, as edited, and its write-back into the
// image: the table keeps its edits until a block move, a save or a write to
// bytes it lies on writes them back. QuelmoDocument's comments tell what each
// step does.
class BlockTableEdits {
  public:
    explicit BlockTableEdits(QuelmoDocument& document);

    const BlockTable& Blocks() const { return blocks_; }
    void StoreBlocks();
    void PutTiles(int row, int column);
    void SetCell(int row, int column);
    void FillBlock();
    std::optional<BlockClip> CopyBlock() const;
    void PasteBlock(const BlockClip& clip);
    void ReplaceBlocks(BlockTable blocks);
    void SetBlockCells(std::int32_t block, std::span<const CellValue> cells);

    // Whether `position` is a cell of the current table inside the image.
    bool OnTableCells(std::int64_t position) const;
    // Around a write to image bytes of which some are table cells: first the
    // table's own edits go into the image, then the table is read again, so
    // that neither the write nor the table's write-back undoes the other.
    void StoreBlocksBeforeWrite(bool onTable);
    void ReadBlocksAfterWrite(bool onTable);
    // Before an edit reads the byte it changes: when the byte is a table
    // cell, the table's edits go into the image first, so that the edit (and
    // its undo) starts from the cell's value rather than an older one.
    void StoreBlocksBeforeRead(std::int64_t position);
    // The current block, or nothing when there is none.
    std::optional<TSADataStr> CurrentGrid();

  private:
    friend class QuelmoDocument;

    // Records a change of the current block's cells as one step, unless it
    // changes nothing.
    void PushCells(std::vector<std::uint8_t> cells, const QString& text);

    QuelmoDocument& doc_;
    BlockTable blocks_;
    // The table's write-back may change the image: a cell was edited or an
    // image byte written since the table was read or last written back.
    bool storeDue_ = false;
    // The image bytes the table's cells lie on, from `first` on; built at the
    // first write after the table was read, as most tables are never asked.
    struct TableBytes {
        std::int64_t first = 0;
        std::vector<bool> cells;
    };
    mutable std::optional<TableBytes> tableBytes_;
};

} // namespace quelmo
