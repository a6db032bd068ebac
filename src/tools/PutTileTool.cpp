// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/PutTileTool.h"

#include "editor/QuelmoDocument.h"
#include "tools/PlaceText.h"

namespace quelmo {

// Hands the block cell under the release to PutTiles, whichever button came up; without a cell
// nothing changes.
void PutTileTool::Release(const ToolEvent& event) {
    if (const auto cell = BlockCellAtPixel(document_, event.pixel))
        document_.PutTiles(cell->row, cell->column);
}

} // namespace quelmo
