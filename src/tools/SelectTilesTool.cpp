// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/SelectTilesTool.h"

#include <algorithm>
#include <vector>

#include "editor/QuelmoDocument.h"

namespace quelmo {

namespace {

// Keeps a rectangle of selected tiles and lets a drag either span a new one or move its tiles.
// Press chooses by whether its tile lies inside the selection. Spanning stores each new rectangle
// through Select at once; moving only updates under_, from which Frame shows the target, until
// Release has MoveTiles write the pixels. anchor_ is set only while a drag runs, and Cancel drops
// the drag but keeps the selection as it stands.
constexpr int kTableSide = 16;

QPoint CellOf(int tile) {
    return {tile % kTableSide, tile / kTableSide};
}

} // namespace

bool SelectTilesTool::Press(const ToolEvent& event) {
    if (event.button != Qt::LeftButton || event.tile < 0)
        return false;
    anchor_ = event.tile;
    under_ = event.tile;
    // Decided before Span, which replaces the selection this test looks at.
    moving_ = selection_ && selection_->contains(CellOf(event.tile));
    if (!moving_)
        Span(event.tile);
    return true;
}

void SelectTilesTool::Move(const ToolEvent& event) {
    // Off the tiles the rectangle stays as it was last.
    if (!anchor_ || event.tile < 0)
        return;
    // Pointer moves within one tile leave the frame where it is, so they raise no change.
    const bool moved = under_ != event.tile;
    under_ = event.tile;
    if (!moving_)
        Span(event.tile);
    else if (moved && changed_)
        changed_();
}

void SelectTilesTool::Cancel() {
    anchor_.reset();
    // moving_ is cleared before the callback, so a Frame call made from it gets the plain
    // selection again.
    if (std::exchange(moving_, false) && changed_)
        changed_();
}

std::optional<QRect> SelectTilesTool::Frame() const {
    if (!moving_ || !anchor_ || !selection_)
        return selection_;
    // Tiles pushed over the edge are cut off: columns 14 to 15 moved right by one are framed as
    // column 15 alone.
    return selection_->translated(CellOf(under_) - CellOf(*anchor_)) &
           QRect(0, 0, kTableSide, kTableSide);
}

void SelectTilesTool::Release(const ToolEvent& event) {
    if (event.button != Qt::LeftButton || !anchor_)
        return;
    // Takes in the release position while anchor_ is still set, since Move and Span need it.
    Move(event);
    const int from = *std::exchange(anchor_, std::nullopt);
    if (std::exchange(moving_, false)) {
        MoveTiles(CellOf(under_) - CellOf(from));
        if (changed_) // the frame is the selection's again, moved or not
            changed_();
    }
}

std::optional<QString> SelectTilesTool::HoverText(const ToolEvent&) const {
    if (!anchor_ || !selection_)
        return std::nullopt;
    if (moving_) {
        const QPoint by = CellOf(under_) - CellOf(*anchor_);
        return QStringLiteral("Moving %1x%2 tiles by %3, %4")
            .arg(selection_->width())
            .arg(selection_->height())
            .arg(by.x())
            .arg(by.y());
    }
    return QStringLiteral("Selecting %1x%2 tiles")
        .arg(selection_->width())
        .arg(selection_->height());
}

void SelectTilesTool::MoveTiles(QPoint by) {
    if (by.isNull() || !selection_)
        return;
    const QRect from = *selection_;
    const QRect to = from.translated(by) & QRect(0, 0, kTableSide, kTableSide);
    // The tiles left go blank first, then the moved ones are written, so that
    // where the two overlap the moved pixels win: one step.
    std::vector<TilePixelValue> pixels;
    std::vector<TilePixelValue> moved;
    for (int row = from.top(); row <= from.bottom(); ++row)
        for (int column = from.left(); column <= from.right(); ++column) {
            const int tile = row * kTableSide + column;
            const QPoint target = QPoint(column, row) + by;
            for (int y = 0; y < kTileSide; ++y)
                for (int x = 0; x < kTileSide; ++x) {
                    pixels.push_back({tile, x, y, 0});
                    // A target outside the table is dropped. Its index would otherwise run into
                    // the next row: column 16 of row 0 computes to tile 16, the first of row 1.
                    if (to.contains(target))
                        moved.push_back(
                            {target.y() * kTableSide + target.x(), x, y,
                             std::uint8_t(document_.TilePixelAt(tile, x, y).value_or(0))});
                }
        }
    pixels.insert(pixels.end(), moved.begin(), moved.end());
    // The selection follows only if the document took the pixels; otherwise it stays on the tiles
    // where they are.
    if (document_.DrawTilePixels(pixels, 0, QStringLiteral("Move Tiles")))
        Select(to);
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
    // An empty rectangle becomes no selection, so there is one form of "nothing" to compare below.
    if (cells && cells->isEmpty())
        cells.reset();
    // Span comes here on every pointer move, so an unchanged rectangle must not raise the
    // callback.
    if (cells == selection_)
        return;
    selection_ = cells;
    if (changed_)
        changed_();
}

} // namespace quelmo
