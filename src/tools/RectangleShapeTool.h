// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/ShapeTool.h"

namespace quelmo {

// Rectangle, in the tile view: a rectangle of the drawing colour with
// corners where the left button went down and at the pointer, its outline or,
// when `filled` says so, all of it.
class RectangleShapeTool : public ShapeTool {
  public:
    RectangleShapeTool(QuelmoDocument& document, std::function<std::uint64_t()> newStroke,
                       std::function<int()> colour, std::function<bool()> filled)
        : ShapeTool(document, std::move(newStroke), std::move(colour)), filled_(std::move(filled)) {
    }
    ToolKind Kind() const override { return ToolKind::Rectangle; }
    // Not the block view's: Shift there puts tiles, as it always did.
    bool Serves(ToolView view) const override { return view == ToolView::Tiles; }

  protected:
    std::vector<QPoint> ShapePoints(QPoint from, QPoint to) const override;

  private:
    std::function<bool()> filled_;
};

} // namespace quelmo
