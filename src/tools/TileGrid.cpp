// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/TileGrid.h"

#include <cstdlib>

#include "editor/QuelmoDocument.h"

namespace quelmo {

// Maps between tiles with their pixels and the flat planes the pixel tools draw on, and lists the
// points of a line. PlanePoint takes an event to a plane point and PlanePixel takes such a point
// to a tile pixel; both must treat a view's plane alike.
QPoint TileGridPoint(int tile, QPoint pixel) {
    return {tile % 16 * 8 + pixel.x(), tile / 16 * 8 + pixel.y()};
}

std::optional<GridPixel> TileGridPixel(QPoint point) {
    if (point.x() < 0 || point.y() < 0 || point.x() >= kTileGridSide || point.y() >= kTileGridSide)
        return std::nullopt;
    // Point (20, 9) is in tile column 2 of row 1, so it gives tile 18 and pixel (4, 1).
    return GridPixel{point.y() / 8 * 16 + point.x() / 8, QPoint(point.x() % 8, point.y() % 8)};
}

std::optional<QPoint> PlanePoint(const QuelmoDocument& document, const ToolEvent& event) {
    if (event.view == ToolView::Tiles) {
        if (event.tile < 0)
            return std::nullopt;
        return TileGridPoint(event.tile, event.pixel);
    }
    const int zoom = document.TSADataFile().TSABlockSizeMultiplier;
    // The zoom is tested before it divides. Negative pixels are refused here because integer
    // division rounds toward zero, which would bring -1 at zoom 2 onto the plane as 0.
    if (event.view != ToolView::Block || zoom <= 0 || event.pixel.x() < 0 || event.pixel.y() < 0)
        return std::nullopt;
    const QPoint point(event.pixel.x() / zoom, event.pixel.y() / zoom);
    if (!PlanePixel(document, event.view, point))
        return std::nullopt;
    return point;
}

std::optional<GridPixel> PlanePixel(const QuelmoDocument& document, ToolView view, QPoint point) {
    if (view == ToolView::Tiles)
        return TileGridPixel(point);
    const BlockTable& blocks = document.TSABlocks();
    const std::int32_t block = document.CurrentBlock();
    if (view != ToolView::Block || block < 0 || std::size_t(block) >= blocks.size() ||
        point.x() < 0 || point.y() < 0 || point.x() >= blocks.Columns() * 8 ||
        point.y() >= blocks.Rows() * 8)
        return std::nullopt;
    // The cell names the tile, so two cells holding the same tile lead to the same tile pixels.
    const int tile = blocks[std::size_t(block)][point.y() / 8][point.x() / 8];
    return GridPixel{tile, QPoint(point.x() % 8, point.y() % 8)};
}

std::vector<QPoint> LinePoints(QPoint from, QPoint to) {
    std::vector<QPoint> points;
    const int dx = std::abs(to.x() - from.x());
    const int dy = -std::abs(to.y() - from.y());
    const int stepX = from.x() < to.x() ? 1 : -1;
    const int stepY = from.y() < to.y() ? 1 : -1;
    int error = dx + dy;
    QPoint at = from;
    for (;;) {
        points.push_back(at);
        if (at == to)
            break;
        // Taken once for both tests, as the first may change error. When both pass, the step is
        // diagonal: (0, 0) to (3, 1) visits (1, 0) and (2, 1) on the way.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            at.rx() += stepX;
        }
        if (twice <= dx) {
            error += dx;
            at.ry() += stepY;
        }
    }
    return points;
}

} // namespace quelmo
