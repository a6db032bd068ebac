// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/CellCursor.h"

#include <algorithm>

#include "editor/QuelmoDocument.h"
#include "tools/PlaceText.h"

namespace quelmo {

// Keeps a cell position that may be out of date and clamps it against the current table when it is
// used. Key and Frame store the clamped cell back, while Cell only reports it. Follow replaces the
// position with the cell under a release, and leaves it alone when there is none.
QPoint CellCursor::Cell() const {
    const BlockTable& blocks = document_.TSABlocks();
    // The inner max keeps the upper bound at 0 for an empty table, since std::clamp needs bounds
    // in order.
    return {std::clamp(cell_.x(), 0, std::max(0, blocks.Columns() - 1)),
            std::clamp(cell_.y(), 0, std::max(0, blocks.Rows() - 1))};
}

std::optional<QRect> CellCursor::Frame() const {
    const BlockTable& blocks = document_.TSABlocks();
    if (blocks.empty() || blocks.Rows() <= 0 || blocks.Columns() <= 0)
        return std::nullopt;
    cell_ = Cell();
    return QRect(cell_, QSize(1, 1));
}

void CellCursor::Follow(const ToolEvent& release) {
    if (const auto cell = BlockCellAtPixel(document_, release.pixel))
        cell_ = {cell->column, cell->row};
}

bool CellCursor::Key(const ToolKey& key) {
    if (!document_.IsEditing() || (key.modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QPoint steps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    const int arrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
    for (int k = 0; k < 4; ++k) {
        if (key.key != arrows[k])
            continue;
        // Clamped before the step, so that it starts from the cell shown, and after it, so that an
        // arrow at the edge stays there.
        cell_ = Cell() + steps[k];
        cell_ = Cell();
        return true;
    }
    if (key.key == Qt::Key_Return || key.key == Qt::Key_Enter || key.key == Qt::Key_Space) {
        cell_ = Cell();
        document_.PutTiles(cell_.y(), cell_.x());
        return true;
    }
    // By the character, so that layouts with [ and ] elsewhere work too.
    if (key.text == QStringLiteral("[") || key.text == QStringLiteral("]")) {
        // Adding 255 steps back by one modulo 256: from tile 0, (0 + 255) & 0xFF is 255.
        const int step = key.text == QStringLiteral("]") ? 1 : 255;
        document_.SelectTile((document_.SelectedTile() + step) & 0xFF);
        return true;
    }
    return false;
}

} // namespace quelmo
