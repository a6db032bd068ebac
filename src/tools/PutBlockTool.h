// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "tools/Tool.h"

namespace quelmo {

// Put, in the room view: a left press starts a stroke that puts the current
// block into the cell pressed and into every other cell the pointer enters
// until the button comes up, across rooms side by side too. A stroke is one
// undo step.
class PutBlockTool : public Tool {
  public:
    // `newStroke` gives each stroke its id (nonzero, never given twice).
    PutBlockTool(QuelmoDocument& document, std::function<std::uint64_t()> newStroke)
        : Tool(document), newStroke_(std::move(newStroke)) {}
    ToolKind Kind() const override { return ToolKind::Put; }
    bool Serves(ToolView view) const override { return view == ToolView::Room; }
    bool Press(const ToolEvent& event) override;
    void Move(const ToolEvent& event) override;
    void Release(const ToolEvent& event) override;
    bool Holding() const override { return stroke_ != 0; }
    void Cancel() override;

  private:
    struct Cell {
        std::int32_t room;
        int row;
        int column;
        bool operator==(const Cell&) const = default;
    };
    void PutAt(const ToolEvent& event);

    std::function<std::uint64_t()> newStroke_;
    std::uint64_t stroke_ = 0; // the stroke going on, 0: none
    std::optional<Cell> last_; // the cell it put into last
};

} // namespace quelmo
