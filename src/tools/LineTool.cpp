// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/LineTool.h"

#include "tools/TileGrid.h"

namespace quelmo {

// Supplies the line's points from LinePoints; ShapeTool is the base that declares the tool's
// constructors.
std::vector<QPoint> LineTool::ShapePoints(QPoint from, QPoint to) const {
    return LinePoints(from, to);
}

} // namespace quelmo
