// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "nes/Bitmap32.h"
#include "render/BlockImage.h"
#include "rom/BlockTable.h"

namespace quelmo {

inline constexpr int kDefaultSheetColumns = 16;

// Every block of the table drawn as the block view draws it (ComposeBlock),
// `columns` blocks to a row, left to right then top to bottom, with no gaps:
// block b's corner is at ((b % columns) * W * 8, (b / columns) * H * 8) for
// blocks of H x W cells, the shape of block 0. The sheet is always `columns`
// blocks wide. Block pixels are opaque (alpha FF, as the view shows them);
// the places after the last block are transparent (every byte 0).
// Raises "The table has no blocks to draw.", "The blocks have no cells to
// draw.", "There must be 1 or more blocks to a row, not <columns>." or
// CheckImageSize's text, each before anything is allocated.
[[nodiscard]] Bitmap32 ComposeBlockSheet(const BlockTable& blocks, const Bitmap32* strip,
                                         int columns);

// As above, each block drawn by DrawBlock in the palettes `palettesOf` gives
// for its number.
[[nodiscard]] Bitmap32
ComposeBlockSheet(const BlockTable& blocks, const PaletteStrips& strips,
                  const std::function<CellPalettes(std::size_t block)>& palettesOf, int columns);

} // namespace quelmo
