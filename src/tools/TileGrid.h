// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include <QPoint>

#include "tools/ToolEvent.h"

namespace quelmo {

class QuelmoDocument;

// The pixel tools' plane: the pattern table's 128 x 128 pixels, its tiles
// 16 to a row, so that a line or a rectangle may cross from tile to tile.
inline constexpr int kTileGridSide = 16 * 8;

// The point of the pattern table's 128 x 128 pixels that pixel (x, y) of
// `tile` is, and back: 16 tiles to a row.
QPoint TileGridPoint(int tile, QPoint pixel);
struct GridPixel {
    int tile = 0;
    QPoint pixel;
};
std::optional<GridPixel> TileGridPixel(QPoint point);

// The plane a pixel tool draws on in a view: the pattern table's pixels in
// the tile view, the current block's in the block view (cell by cell, 8
// pixels each). The point under an event, or nothing off the plane.
std::optional<QPoint> PlanePoint(const QuelmoDocument& document, const ToolEvent& event);
// The tile and its pixel at a point of `view`'s plane, or nothing off it.
std::optional<GridPixel> PlanePixel(const QuelmoDocument& document, ToolView view, QPoint point);

// The pixels of the straight line from `from` to `to`, both ends among them,
// each next to the one before (Bresenham's line).
std::vector<QPoint> LinePoints(QPoint from, QPoint to);

} // namespace quelmo
