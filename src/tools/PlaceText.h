// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QString>

#include "render/BlockImage.h"
#include "tools/ToolEvent.h"

namespace quelmo {

class QuelmoDocument;

// What the status bar says of the place under the pointer: the tile of the
// pattern table, the cell of the block, the block of the sheet, the room cell,
// each with its ROM position. Nothing leaves the bar as it is (no ROM, or a
// place that holds nothing); an empty text clears it (off the block's cells).
[[nodiscard]] std::optional<QString> PlaceText(const QuelmoDocument& document,
                                               const ToolEvent& event);

// What the status bar says over the block while a pixel tool is in charge:
// the tile under the pointer, how many blocks of the current table use it
// (drawing on it changes them all) and the pixel's colour.
[[nodiscard]] std::optional<QString> TileUseText(const QuelmoDocument& document,
                                                 const ToolEvent& event);

// The cell of the current block under a pixel of the block view, or nothing
// (outside the block, or without a current block).
[[nodiscard]] std::optional<BlockCell> BlockCellAtPixel(const QuelmoDocument& document,
                                                        QPoint pixel);

} // namespace quelmo
