// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/Tool.h"

namespace quelmo {

// Put: a release over a cell of the block view puts the picked tiles there,
// the picked tile or the whole picked rectangle from that cell on.
class PutTileTool : public Tool {
  public:
    using Tool::Tool;
    ToolKind Kind() const override { return ToolKind::Put; }
    bool Serves(ToolView view) const override { return view == ToolView::Block; }
    void Release(const ToolEvent& event) override;
};

} // namespace quelmo
