// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>

namespace quelmo {

// The views a tool works in.
enum class ToolView { PatternTable, Block, Sheet, Room, Tiles };
inline constexpr ToolView kToolViews[] = {ToolView::PatternTable, ToolView::Block, ToolView::Sheet,
                                          ToolView::Room, ToolView::Tiles};

// What a tool does, as the tool palette and the modifier table name it. Each
// view has at most one tool of a kind (the pattern table's Pick picks a
// tile, the sheet's picks a block).
enum class ToolKind { Pick, Put, Rectangle, Palette, Line, Fill, Draw };

// A pointer event in a view's own terms. The pattern table and the block
// view give the pixel of the view (floored: left of the view is -1); the
// sheet gives the block under the pointer and the room view the room, row and
// column of the cell (room -1: over no cell); the tile view the tile under
// the pointer (-1: over none) and, in `pixel`, the pixel of it (0..7 each
// way).
struct ToolEvent {
    ToolView view = ToolView::Block;
    QPoint pixel;
    std::int32_t block = -1;
    std::int32_t room = -1;
    int row = 0;
    int column = 0;
    int tile = -1;
    Qt::MouseButton button = Qt::NoButton; // the one pressed or released
    Qt::MouseButtons buttons;              // those held
    Qt::KeyboardModifiers modifiers;
    // A pattern table event: the same point on the block view, in its pixels,
    // where a drag of tiles may end.
    std::optional<QPoint> blockPixel;
};

// A key pressed in a view that has the keyboard.
struct ToolKey {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text; // the character, for keys that layouts put elsewhere
};

// What a view frames over its picture, in its cells (tiles of the pattern
// table, cells of the block): the keyboard's cell cursor of the block view,
// the picked rectangle of the pattern table.
struct ToolOverlay {
    std::optional<QRect> cells;
    bool operator==(const ToolOverlay&) const = default;
};

} // namespace quelmo
