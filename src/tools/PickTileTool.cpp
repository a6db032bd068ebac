// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/PickTileTool.h"

#include "editor/QuelmoDocument.h"
#include "render/PatternTableImage.h"
#include "tools/PlaceText.h"

namespace quelmo {

// Acts on the release alone, whichever button it was: a pattern table pixel becomes a tile here,
// while for a block cell the document looks the tile up itself.
void PickTileTool::Release(const ToolEvent& event) {
    if (event.view == ToolView::PatternTable) {
        if (const auto tile = TileAtViewPixel(event.pixel.x(), event.pixel.y()))
            document_.SelectTile(*tile);
    } else if (const auto cell = BlockCellAtPixel(document_, event.pixel)) {
        document_.PickCellTile(cell->row, cell->column);
    }
}

} // namespace quelmo
