// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/PutBlockTool.h"

#include "editor/QuelmoDocument.h"

namespace quelmo {

bool PutBlockTool::Press(const ToolEvent& event) {
    if (stroke_ != 0)
        return true; // another button while the stroke goes on
    if (event.button != Qt::LeftButton)
        return false;
    stroke_ = newStroke_();
    last_.reset();
    PutAt(event);
    return true;
}

void PutBlockTool::Move(const ToolEvent& event) {
    if (stroke_ != 0)
        PutAt(event);
}

void PutBlockTool::Release(const ToolEvent& event) {
    if (event.button == Qt::LeftButton)
        Cancel();
}

void PutBlockTool::Cancel() {
    stroke_ = 0;
    last_.reset();
}

void PutBlockTool::PutAt(const ToolEvent& event) {
    if (event.room < 0)
        return;
    const Cell cell{event.room, event.row, event.column};
    if (cell == last_)
        return; // a stroke puts into a cell once as it enters it
    last_ = cell;
    if (document_.HasRooms())
        document_.PutBlockInRoom(cell.room, cell.row, cell.column, stroke_);
}

} // namespace quelmo
