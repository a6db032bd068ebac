// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ShapeTool.h"

#include "editor/QuelmoDocument.h"
#include "tools/TileGrid.h"

namespace quelmo {

// Draws a shape straight into the document and reshapes it as the pointer moves. Press opens a
// stroke, and Move hands each point to ShowTo, which takes the shape from ShapePoints, restores
// pixels it has left and paints those it covers under the same stroke id. A nonzero stroke_ marks
// the drag, and ending it only forgets the bookkeeping.
bool ShapeTool::Press(const ToolEvent& event) {
    if (stroke_ != 0)
        return true; // another button while the shape is dragged
    const std::optional<QPoint> point = PlanePoint(document_, event);
    if (event.button != Qt::LeftButton || !point)
        return false;
    stroke_ = newStroke_();
    view_ = event.view;
    anchor_ = *point;
    originals_.clear();
    shown_.clear();
    ShowTo(anchor_);
    return true;
}

void ShapeTool::Move(const ToolEvent& event) {
    if (stroke_ == 0)
        return;
    if (const std::optional<QPoint> point = PlanePoint(document_, event))
        ShowTo(*point);
}

void ShapeTool::Release(const ToolEvent& event) {
    if (event.button == Qt::LeftButton)
        Cancel();
}

void ShapeTool::Cancel() {
    stroke_ = 0; // the shape drawn last stays
    originals_.clear();
    shown_.clear();
}

void ShapeTool::ShowTo(QPoint to) {
    std::set<int> covered;
    constexpr int kRow = 65536;
    // Points off the plane are dropped before a key is made, so x and y are not negative and the
    // key splits back cleanly: (3, 2) gives 131075.
    for (const QPoint& point : ShapePoints(anchor_, to))
        if (PlanePixel(document_, view_, point))
            covered.insert(point.y() * kRow + point.x());
    const auto value = std::uint8_t(colour_() & 3);
    std::vector<TilePixelValue> pixels;
    const auto pixelAt = [this](int key) {
        return *PlanePixel(document_, view_, QPoint(key % kRow, key / kRow));
    };
    for (const int key : shown_)
        if (!covered.contains(key)) {
            const GridPixel at = pixelAt(key);
            pixels.push_back({at.tile, at.pixel.x(), at.pixel.y(), originals_[key]});
        }
    for (const int key : covered) {
        const GridPixel at = pixelAt(key);
        // Recorded only the first time the shape covers the point; on a later move the document
        // would return the colour drawn.
        if (!originals_.contains(key))
            originals_[key] = std::uint8_t(
                document_.TilePixelAt(at.tile, at.pixel.x(), at.pixel.y()).value_or(0));
        pixels.push_back({at.tile, at.pixel.x(), at.pixel.y(), value});
    }
    shown_ = std::move(covered);
    if (!pixels.empty())
        document_.DrawTilePixels(pixels, stroke_);
}

} // namespace quelmo
