// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/RectangleShapeTool.h"

#include <algorithm>

namespace quelmo {

// Lists the points of the rectangle between two corners, which are sorted first so that a drag may
// go in any direction.
std::vector<QPoint> RectangleShapeTool::ShapePoints(QPoint from, QPoint to) const {
    const int left = std::min(from.x(), to.x());
    const int right = std::max(from.x(), to.x());
    const int top = std::min(from.y(), to.y());
    const int bottom = std::max(from.y(), to.y());
    const bool filled = filled_();
    std::vector<QPoint> points;
    // Corners (0, 0) and (2, 2) give 8 points as an outline and 9 filled; equal corners give one.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (filled || y == top || y == bottom || x == left || x == right)
                points.emplace_back(x, y);
    return points;
}

} // namespace quelmo
