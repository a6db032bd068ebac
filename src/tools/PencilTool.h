// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "tools/TileGrid.h"
#include "tools/Tool.h"

namespace quelmo {

// Put, in the tile view: the pencil. A left press starts a stroke that gives
// the pixel pressed the drawing colour, and every pixel the pointer passes
// until the button comes up (a line between two moves, so that a quick drag
// leaves no gaps), across tiles too. A stroke is one undo step.
class PencilTool : public Tool {
  public:
    // `newStroke` gives each stroke its id (nonzero, never given twice);
    // `colour` the drawing colour, 0..3.
    PencilTool(QuelmoDocument& document, std::function<std::uint64_t()> newStroke,
               std::function<int()> colour)
        : Tool(document), newStroke_(std::move(newStroke)), colour_(std::move(colour)) {}

    ToolKind Kind() const override { return ToolKind::Put; }
    bool Serves(ToolView view) const override { return view == ToolView::Tiles; }
    bool Press(const ToolEvent& event) override;
    void Move(const ToolEvent& event) override;
    void Release(const ToolEvent& event) override;
    bool Holding() const override { return stroke_ != 0; }
    void Cancel() override;

  private:
    void DrawTo(const ToolEvent& event);

    std::function<std::uint64_t()> newStroke_;
    std::function<int()> colour_;
    std::uint64_t stroke_ = 0;   // the stroke going on, 0: none
    std::optional<QPoint> last_; // the grid point drawn last
};

} // namespace quelmo
