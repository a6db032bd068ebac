// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/Tool.h"

namespace quelmo {

// Pick (the eyedropper) for tiles: a release over the pattern table picks the
// tile there, over a cell of the block view the tile the cell holds. A
// release outside the view (the button went down on it) picks nothing.
class PickTileTool : public Tool {
  public:
    using Tool::Tool;
    ToolKind Kind() const override { return ToolKind::Pick; }
    bool Serves(ToolView view) const override {
        return view == ToolView::PatternTable || view == ToolView::Block;
    }
    void Release(const ToolEvent& event) override;
};

} // namespace quelmo
