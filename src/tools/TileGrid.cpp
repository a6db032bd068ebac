// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/TileGrid.h"

#include <cstdlib>

namespace quelmo {

QPoint TileGridPoint(int tile, QPoint pixel) {
    return {tile % 16 * 8 + pixel.x(), tile / 16 * 8 + pixel.y()};
}

std::optional<GridPixel> TileGridPixel(QPoint point) {
    if (point.x() < 0 || point.y() < 0 || point.x() >= kTileGridSide || point.y() >= kTileGridSide)
        return std::nullopt;
    return GridPixel{point.y() / 8 * 16 + point.x() / 8, QPoint(point.x() % 8, point.y() % 8)};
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
