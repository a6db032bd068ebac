// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "tools/Tool.h"

namespace quelmo {

// Fill, in the tile view and the block view: a left press gives the drawing colour to the pixel
// under the pointer and to every pixel of its colour joined to it left,
// right, up or down, within its tile: one undo step.
class FillTool : public Tool {
  public:
    // `colour` gives the drawing colour, 0..3.
    FillTool(QuelmoDocument& document, std::function<int()> colour)
        : Tool(document), colour_(std::move(colour)) {}

    ToolKind Kind() const override { return ToolKind::Fill; }
    bool Serves(ToolView view) const override {
        return view == ToolView::Tiles || view == ToolView::Block;
    }
    bool DrawsPixels() const override { return true; }
    bool Press(const ToolEvent& event) override;

  private:
    std::function<int()> colour_;
};

} // namespace quelmo
