// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "tools/TileGrid.h"
#include "tools/Tool.h"

namespace quelmo {

// The pencil: Put in the tile view, Draw in the block view. A left press
// starts a stroke that gives the pixel pressed the drawing colour, and every
// pixel the pointer passes until the button comes up (a line between two
// moves, so that a quick drag leaves no gaps), across tiles too. A stroke is
// one undo step.
class PencilTool : public Tool {
  public:
    // `newStroke` gives each stroke its id (nonzero, never given twice);
    // `colour` the drawing colour, 0..3.
    PencilTool(QuelmoDocument& document, ToolKind kind, ToolView view,
               std::function<std::uint64_t()> newStroke, std::function<int()> colour)
        : Tool(document), kind_(kind), view_(view), newStroke_(std::move(newStroke)),
          colour_(std::move(colour)) {}

    ToolKind Kind() const override { return kind_; }
    bool Serves(ToolView view) const override { return view == view_; }
    bool DrawsPixels() const override { return true; }
    bool Press(const ToolEvent& event) override;
    void Move(const ToolEvent& event) override;
    void Release(const ToolEvent& event) override;
    bool Holding() const override { return stroke_ != 0; }
    void Cancel() override;

  private:
    void DrawTo(const ToolEvent& event);

    ToolKind kind_;
    ToolView view_;
    std::function<std::uint64_t()> newStroke_;
    std::function<int()> colour_;
    std::uint64_t stroke_ = 0;   // the stroke going on, 0: none
    std::optional<QPoint> last_; // the point of the plane drawn last
};

} // namespace quelmo
