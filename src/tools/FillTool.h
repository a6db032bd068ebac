// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>

#include <QRect>

#include "tools/Tool.h"

namespace quelmo {

// Fill, in the tile view and the block view: a left press gives the drawing colour to the pixel
// under the pointer and to every pixel of its colour joined to it left,
// right, up or down, within its tile: one undo step. In the tile view, a
// press inside the tile selection fills across the selection instead.
class FillTool : public Tool {
  public:
    // `colour` gives the drawing colour, 0..3; `selection` the tile view's
    // selected tiles (ToolManager::TileSelection).
    FillTool(QuelmoDocument& document, std::function<int()> colour,
             std::function<std::optional<QRect>()> selection = {})
        : Tool(document), colour_(std::move(colour)), selection_(std::move(selection)) {}

    ToolKind Kind() const override { return ToolKind::Fill; }
    bool Serves(ToolView view) const override {
        return view == ToolView::Tiles || view == ToolView::Block;
    }
    bool DrawsPixels() const override { return true; }
    bool Press(const ToolEvent& event) override;

  private:
    std::function<int()> colour_;
    std::function<std::optional<QRect>()> selection_;
};

} // namespace quelmo
