// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/ShapeTool.h"

namespace quelmo {

// Line, in the tile view and the block view: a straight line of the drawing
// colour from where the left button went down to the pointer, across tiles
// too.
class LineTool : public ShapeTool {
  public:
    using ShapeTool::ShapeTool;
    ToolKind Kind() const override { return ToolKind::Line; }
    bool Serves(ToolView view) const override {
        return view == ToolView::Tiles || view == ToolView::Block;
    }

  protected:
    std::vector<QPoint> ShapePoints(QPoint from, QPoint to) const override;
};

} // namespace quelmo
