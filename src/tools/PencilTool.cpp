// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/PencilTool.h"

#include <vector>

#include "editor/QuelmoDocument.h"

namespace quelmo {

// Runs a stroke from press to release: Press takes a new id, DrawTo passes it with each batch of
// pixels, and Cancel ends the stroke without taking back what was drawn. A nonzero stroke_ is what
// marks a stroke as going on.
bool PencilTool::Press(const ToolEvent& event) {
    if (stroke_ != 0)
        return true; // another button while the stroke goes on
    if (event.button != Qt::LeftButton || !PlanePoint(document_, event))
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
    const std::optional<QPoint> on = PlanePoint(document_, event);
    if (!on)
        return; // off the plane: the line picks up where it comes back
    const QPoint point = *on;
    // Moves within one pixel add nothing.
    if (point == last_)
        return;
    const auto value = std::uint8_t(colour_() & 3);
    std::vector<TilePixelValue> pixels;
    for (const QPoint& step : last_ ? LinePoints(*last_, point) : std::vector<QPoint>{point})
        if (const auto at = PlanePixel(document_, event.view, step))
            pixels.push_back({at->tile, at->pixel.x(), at->pixel.y(), value});
    // Set before the document call, so that if it throws, the next line still starts here.
    last_ = point;
    document_.DrawTilePixels(pixels, stroke_);
}

} // namespace quelmo
