// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/PencilTool.h"

#include <cstdlib>
#include <vector>

#include "editor/QuelmoDocument.h"

namespace quelmo {

namespace {

constexpr int kGridSide = 16 * 8;

} // namespace

QPoint TileGridPoint(int tile, QPoint pixel) {
    return {tile % 16 * 8 + pixel.x(), tile / 16 * 8 + pixel.y()};
}

std::optional<GridPixel> TileGridPixel(QPoint point) {
    if (point.x() < 0 || point.y() < 0 || point.x() >= kGridSide || point.y() >= kGridSide)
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

bool PencilTool::Press(const ToolEvent& event) {
    if (stroke_ != 0)
        return true; // another button while the stroke goes on
    if (event.button != Qt::LeftButton || event.tile < 0)
        return false;
    stroke_ = newStroke_();
    last_.reset();
    DrawTo(event);
    return true;
}

void PencilTool::Move(const ToolEvent& event) {
    if (stroke_ != 0)
        DrawTo(event);
}

void PencilTool::Release(const ToolEvent& event) {
    if (event.button == Qt::LeftButton)
        Cancel();
}

void PencilTool::Cancel() {
    stroke_ = 0;
    last_.reset();
}

void PencilTool::DrawTo(const ToolEvent& event) {
    if (event.tile < 0)
        return; // outside the tiles: the line picks up where it comes back
    const QPoint point = TileGridPoint(event.tile, event.pixel);
    if (point == last_)
        return;
    const auto value = std::uint8_t(colour_() & 3);
    std::vector<TilePixelValue> pixels;
    for (const QPoint& on : last_ ? LinePoints(*last_, point) : std::vector<QPoint>{point})
        if (const auto at = TileGridPixel(on))
            pixels.push_back({at->tile, at->pixel.x(), at->pixel.y(), value});
    last_ = point;
    document_.DrawTilePixels(pixels, stroke_);
}

} // namespace quelmo
