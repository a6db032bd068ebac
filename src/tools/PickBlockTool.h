// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/Tool.h"

namespace quelmo {

// Pick (the eyedropper) for blocks: a left release on a block of the sheet
// makes it current, on a room cell the block the cell holds. A cell outside
// the file, or naming no block of the table, picks nothing.
class PickBlockTool : public Tool {
  public:
    using Tool::Tool;
    ToolKind Kind() const override { return ToolKind::Pick; }
    bool Serves(ToolView view) const override {
        return view == ToolView::Sheet || view == ToolView::Room;
    }
    void Release(const ToolEvent& event) override;
};

} // namespace quelmo
