// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QPoint>
#include <QRect>

#include "tools/ToolEvent.h"

namespace quelmo {

class QuelmoDocument;

// The block view's keyboard: a cell cursor that the arrows move, and keys
// that act where it is. It follows the pointer: a release over a cell puts
// the cursor there, so that the keys go on from it.
class CellCursor {
  public:
    explicit CellCursor(QuelmoDocument& document) : document_(document) {}

    // Arrows move the cursor, Enter and Space put the picked tiles at it, [
    // and ] step the picked tile. Keys with Ctrl or Alt are the window's
    // shortcuts, and nothing is taken without a ROM. Says whether it took the
    // key; a document step may throw QuelmoError after the key was taken.
    bool Key(const ToolKey& key);
    // A release of any tool over a cell of the block view.
    void Follow(const ToolEvent& release);

    // The cell it is on (column, row), kept inside the current table's
    // blocks, which another definition may make smaller.
    QPoint Cell() const;
    // Where it shows: nothing without blocks to show. It stays where it is
    // shown, so a table of smaller blocks moves it for good.
    std::optional<QRect> Frame() const;

  private:
    QuelmoDocument& document_;
    mutable QPoint cell_; // column, row
};

} // namespace quelmo
