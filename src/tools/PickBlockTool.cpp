// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/PickBlockTool.h"

#include "editor/QuelmoDocument.h"

namespace quelmo {

// A left release ends in SelectBlock, with the index taken from the event on the sheet and looked
// up in the document for a room cell.
void PickBlockTool::Release(const ToolEvent& event) {
    if (event.button != Qt::LeftButton)
        return;
    if (event.view == ToolView::Sheet) {
        if (event.block >= 0)
            document_.SelectBlock(event.block);
        return;
    }
    if (event.room < 0 || !document_.HasRooms())
        return;
    const int block = document_.RoomCellBlock(event.room, event.row, event.column);
    // Checked at both ends because a cell may name a block past the table.
    if (block >= 0 && block < document_.BlockCount())
        document_.SelectBlock(block);
}

} // namespace quelmo
