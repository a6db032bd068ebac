// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/SelectTilesTool.h"

#include <algorithm>

namespace quelmo {

namespace {

constexpr int kTableSide = 16;

QPoint CellOf(int tile) {
    return {tile % kTableSide, tile / kTableSide};
}

} // namespace

bool SelectTilesTool::Press(const ToolEvent& event) {
    if (event.button != Qt::LeftButton || event.tile < 0)
        return false;
    anchor_ = event.tile;
    Span(event.tile);
    return true;
}

void SelectTilesTool::Move(const ToolEvent& event) {
    // Off the tiles the rectangle stays as it was last.
    if (anchor_ && event.tile >= 0)
        Span(event.tile);
}

void SelectTilesTool::Release(const ToolEvent& event) {
    if (event.button != Qt::LeftButton || !anchor_)
        return;
    Move(event);
    anchor_.reset();
}

std::optional<QString> SelectTilesTool::HoverText(const ToolEvent&) const {
    if (!anchor_ || !selection_)
        return std::nullopt;
    return QStringLiteral("Selecting %1x%2 tiles")
        .arg(selection_->width())
        .arg(selection_->height());
}

void SelectTilesTool::Span(int tile) {
    const QPoint a = CellOf(*anchor_);
    const QPoint b = CellOf(tile);
    Select(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))));
}

void SelectTilesTool::Select(std::optional<QRect> cells) {
    if (cells)
        cells = *cells & QRect(0, 0, kTableSide, kTableSide);
    if (cells && cells->isEmpty())
        cells.reset();
    if (cells == selection_)
        return;
    selection_ = cells;
    if (changed_)
        changed_();
}

} // namespace quelmo
