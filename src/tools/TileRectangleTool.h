// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "tools/Tool.h"

namespace quelmo {

// Rectangle, in the pattern table: a press on a tile starts picking a
// rectangle of tiles, which the pointer grows until the release; released
// over a cell of the block view, the rectangle is put there at once. A
// release without a drag picks the one tile, as Pick does.
class TileRectangleTool : public Tool {
  public:
    using Tool::Tool;
    ToolKind Kind() const override { return ToolKind::Rectangle; }
    bool Serves(ToolView view) const override { return view == ToolView::PatternTable; }
    bool Press(const ToolEvent& event) override;
    void Move(const ToolEvent& event) override;
    void Release(const ToolEvent& event) override;
    void Cancel() override { anchor_.reset(); }
    std::optional<QString> HoverText(const ToolEvent& event) const override;

    bool Dragging() const { return anchor_.has_value(); }

  private:
    std::optional<int> anchor_; // the tile the drag began on
};

} // namespace quelmo
