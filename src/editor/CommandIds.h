// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quelmo {

// The ids of the undo commands that merge (QUndoCommand::id), one list so
// that no two kinds share one; a command that never merges keeps -1.
enum class CommandId : int {
    Colour = 1, // typing in one palette box: edits of one colour byte
    RoomStroke, // the puts of one drag in the rooms
    TileStroke, // the pixels of one drag on the tiles
};

} // namespace quelmo
