// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/TileRectangleTool.h"

#include <utility>

#include "editor/QuelmoDocument.h"
#include "render/HoverText.h"
#include "render/PatternTableImage.h"
#include "tools/PlaceText.h"

namespace quelmo {

// Spans a rectangle of pattern table tiles and can put it into the block with the same drag. Press
// selects one tile and keeps it as the anchor, Move stretches the selection from there, and
// Release settles it before any put. Without an anchor, a release over the table just selects the
// tile there.
bool TileRectangleTool::Press(const ToolEvent& event) {
    anchor_.reset();
    const auto tile = TileAtViewPixel(event.pixel.x(), event.pixel.y());
    if (!tile || !document_.IsEditing())
        return false;
    document_.SelectTiles(*tile, *tile);
    anchor_ = *tile;
    return true;
}

void TileRectangleTool::Move(const ToolEvent& event) {
    if (!anchor_)
        return;
    if (const auto tile = TileAtViewPixel(event.pixel.x(), event.pixel.y()))
        document_.SelectTiles(*anchor_, *tile);
}

void TileRectangleTool::Release(const ToolEvent& event) {
    const auto tile = TileAtViewPixel(event.pixel.x(), event.pixel.y());
    // Taken out before the returns below, so each release ends the drag.
    const auto anchor = std::exchange(anchor_, std::nullopt);
    if (!anchor) {
        if (tile)
            document_.SelectTile(*tile);
        return;
    }
    // Outside the table the rectangle stays as the pointer left it.
    if (tile)
        document_.SelectTiles(*anchor, *tile);
    // Only a release that carries a block pixel goes on to put tiles.
    if (!event.blockPixel)
        return;
    if (const auto cell = BlockCellAtPixel(document_, *event.blockPixel))
        document_.PutTiles(cell->row, cell->column);
}

std::optional<QString> TileRectangleTool::HoverText(const ToolEvent&) const {
    if (!anchor_)
        return std::nullopt;
    return TileRectangleHoverText(document_.SelectedTile(), document_.SelectionColumns(),
                                  document_.SelectionRows());
}

} // namespace quelmo
