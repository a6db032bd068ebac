// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "tools/Tool.h"

namespace quelmo {

// Pick, in the tile view: a left press takes the value of the pixel under
// the pointer as the drawing colour. A pixel of a slot no piece supplies
// gives nothing.
class EyedropperTool : public Tool {
  public:
    // `setColour` makes 0..3 the drawing colour.
    EyedropperTool(QuelmoDocument& document, std::function<void(int)> setColour)
        : Tool(document), setColour_(std::move(setColour)) {}

    ToolKind Kind() const override { return ToolKind::Pick; }
    bool Serves(ToolView view) const override { return view == ToolView::Tiles; }
    bool Press(const ToolEvent& event) override;

  private:
    std::function<void(int)> setColour_;
};

} // namespace quelmo
