// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "definitions/Definition.h"
#include "nes/Bitmap32.h"
#include "nes/NesPalette.h"
#include "rom/BlockTable.h"
#include "rom/RomImage.h"

namespace quelmo {

// The strip each palette's tiles are taken from, by palette 0..3. Without game
// palettes all four are the one strip of PaletteByte1-4.
using PaletteStrips = std::array<const Bitmap32*, 4>;

// Which palette each cell of one block is drawn in.
struct CellPalettes {
    AttributeFormatKind format = AttributeFormatKind::Palette;
    std::uint8_t attribute = 0; // 0: palette 0 for every cell
    [[nodiscard]] int At(int row, int column) const;
};

// The block's cells as tiles copied from the strip: W*8 x H*8 pixels, row r
// of the block at the top, column c at the left.
[[nodiscard]] Bitmap32 ComposeBlock(ConstTSADataStr block, const Bitmap32* strip);

// As above, each cell from the strip of its palette. A cell whose strip is
// null stays 0.
[[nodiscard]] Bitmap32 ComposeBlock(ConstTSADataStr block, const PaletteStrips& strips,
                                    CellPalettes palettes);

// Draws the block's cells with their top left corner at (x, y) of `target`,
// clipped to it, each from the strip of its palette: what ComposeBlock
// composes, without a bitmap of its own. Cells whose strip is null are left
// as they are.
void DrawBlock(Bitmap32& target, int x, int y, ConstTSADataStr block, const PaletteStrips& strips,
               CellPalettes palettes);

// The current table's tiles decoded once in each of the game's four
// palettes; all null when the definition gives no game palettes.
using GameStrips = std::array<std::unique_ptr<Bitmap32>, 4>;
[[nodiscard]] GameStrips BuildGameStrips(const TSADataFileStr& def, std::int32_t currentLevel,
                                         const RomImage& rom, const NESPaletteTable& NESPalette);

// The strips cells are drawn from: the game's, or `plain` for every palette
// when there are none.
[[nodiscard]] PaletteStrips StripsFor(const GameStrips& game, const Bitmap32* plain);

// The palettes of block `block`'s cells, its attribute byte read from the
// image (0 outside it); palette 0 everywhere when the table has no attributes.
[[nodiscard]] CellPalettes BlockCellPalettes(const TSADataFileStr& def, std::int32_t currentLevel,
                                             const RomImage& rom, std::int64_t block);

struct BlockCell {
    int row = 0;
    int column = 0;
};

// The cell under a view pixel for a block of `columns` x `rows` cells shown
// `zoom` times enlarged, or nothing when the pixel lies outside the block.
[[nodiscard]] std::optional<BlockCell> CellAtViewPixel(int x, int y, int columns, int rows,
                                                       int zoom);

} // namespace quelmo
