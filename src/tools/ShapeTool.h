// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include <QPoint>

#include "tools/Tool.h"

namespace quelmo {

// What the line and the rectangle share in the tile view: a left press
// anchors the shape, each move draws it anew from the anchor to the pointer
// (the pixels it leaves get their values back), and the release keeps the
// last one. All of it is one stroke, so one undo step.
class ShapeTool : public Tool {
  public:
    // `newStroke` gives each stroke its id (nonzero, never given twice);
    // `colour` the drawing colour, 0..3.
    ShapeTool(QuelmoDocument& document, std::function<std::uint64_t()> newStroke,
              std::function<int()> colour)
        : Tool(document), newStroke_(std::move(newStroke)), colour_(std::move(colour)) {}

    bool DrawsPixels() const override { return true; }
    bool Press(const ToolEvent& event) override;
    void Move(const ToolEvent& event) override;
    void Release(const ToolEvent& event) override;
    bool Holding() const override { return stroke_ != 0; }
    void Cancel() override;

  protected:
    // The points of the view's pixel plane (PlanePoint) the shape covers, from
    // `from` to `to`; points off the plane are left out by the caller.
    virtual std::vector<QPoint> ShapePoints(QPoint from, QPoint to) const = 0;

  private:
    void ShowTo(QPoint to);

    std::function<std::uint64_t()> newStroke_;
    std::function<int()> colour_;
    std::uint64_t stroke_ = 0;
    ToolView view_ = ToolView::Tiles; // of the stroke
    QPoint anchor_;
    // Keyed y * 65536 + x: the values before the stroke of the points it
    // touched, and the points the shape drawn last covers.
    std::map<int, std::uint8_t> originals_;
    std::set<int> shown_;
};

} // namespace quelmo
