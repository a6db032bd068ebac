// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/Tool.h"

namespace quelmo {

// Palette: where the table has attribute bytes, a release over a cell of the
// block view gives the cell's block (or its quarter) the current palette.
class GivePaletteTool : public Tool {
  public:
    using Tool::Tool;
    ToolKind Kind() const override { return ToolKind::Palette; }
    bool Serves(ToolView view) const override { return view == ToolView::Block; }
    bool Ready() const override;
    void Release(const ToolEvent& event) override;
};

} // namespace quelmo
