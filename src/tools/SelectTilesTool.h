// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <QRect>

#include "tools/Tool.h"

namespace quelmo {

// Shift+drag in the tile view: selects a rectangle of whole tiles, in tiles
// of the 16 x 16 table, from the tile the press was on to the one under the
// pointer. The selection stays with the tool (the clipboard and transform
// commands work on it) until another is made; the document knows nothing of
// it. A Shift+drag that starts inside the selection moves its tiles instead,
// by whole tiles, as one undo step: the tiles it leaves get value 0, and the
// selection follows them. Only the modifier puts it in charge: the strip's
// Rectangle draws.
class SelectTilesTool : public Tool {
  public:
    SelectTilesTool(QuelmoDocument& document, std::function<void()> changed)
        : Tool(document), changed_(std::move(changed)) {}
    ToolKind Kind() const override { return ToolKind::Rectangle; }
    bool Serves(ToolView view) const override { return view == ToolView::Tiles; }
    bool QuickOnly() const override { return true; }
    bool Press(const ToolEvent& event) override;
    void Move(const ToolEvent& event) override;
    void Release(const ToolEvent& event) override;
    void Cancel() override;
    std::optional<QString> HoverText(const ToolEvent& event) const override;

    // The selected tiles, as columns and rows of the table; nothing at first.
    const std::optional<QRect>& Selection() const { return selection_; }
    // What the view frames: the selection, or during a move where its tiles
    // would go.
    std::optional<QRect> Frame() const;
    // Clipped to the table; an empty rectangle clears it.
    void Select(std::optional<QRect> cells);

  private:
    void Span(int tile);
    void MoveTiles(QPoint by);

    std::function<void()> changed_;
    std::optional<int> anchor_; // the tile the drag began on
    bool moving_ = false;       // ... inside the selection, which it moves
    int under_ = -1;            // the tile under the pointer during a move
    std::optional<QRect> selection_;
};

} // namespace quelmo
