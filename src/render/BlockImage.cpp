// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/BlockImage.h"

#include "nes/PatternStrip.h"
#include "rom/Attributes.h"

namespace quelmo {

int CellPalettes::At(int row, int column) const {
    return CellPalette(format, attribute, row, column);
}

Bitmap32 ComposeBlock(ConstTSADataStr block, const Bitmap32* strip) {
    // With the same strip in all four places, the palette chosen for a cell makes no difference.
    return ComposeBlock(block, PaletteStrips{strip, strip, strip, strip}, CellPalettes{});
}

Bitmap32 ComposeBlock(ConstTSADataStr block, const PaletteStrips& strips, CellPalettes palettes) {
    // A new bitmap starts with every pixel 0, and DrawBlock skips cells without a strip, so those
    // cells stay 0.
    Bitmap32 bitmap(block.Columns() * 8, block.Rows() * 8);
    DrawBlock(bitmap, 0, 0, block, strips, palettes);
    return bitmap;
}

void DrawBlock(Bitmap32& target, int x, int y, ConstTSADataStr block, const PaletteStrips& strips,
               CellPalettes palettes) {
    for (int r = 0; r < block.Rows(); ++r)
        for (int c = 0; c < block.Columns(); ++c) {
            // The palette number indexes an array of four, so At must return 0 to 3.
            const Bitmap32* strip = strips[std::size_t(palettes.At(r, c))];
            // The cell's value is a tile number, and tile n starts at column n * 8 of the strip:
            // tile $41 (65) is copied from column 520.
            if (strip)
                target.CopyRect(x + c * 8, y + r * 8, *strip, block[r][c] * 8, 0, 8, 8);
        }
}

GameStrips BuildGameStrips(const TSADataFileStr& def, std::int32_t currentLevel,
                           const RomImage& rom, const NESPaletteTable& NESPalette) {
    GameStrips strips;
    const auto position = BackgroundPalettePosition(def, currentLevel);
    // All four pointers are still null here, which StripsFor takes to mean that there are no game
    // palettes.
    if (!position)
        return strips;
    const BackgroundPalettes palettes = ReadBackgroundPalettes(rom, *position);
    // The same tiles are decoded four times; only the colours change.
    for (int p = 0; p < 4; ++p)
        BuildPatternStrip(strips[std::size_t(p)], def, currentLevel, rom,
                          GamePaletteColours(palettes, p, NESPalette));
    return strips;
}

PaletteStrips StripsFor(const GameStrips& game, const Bitmap32* plain) {
    // Testing the first strip is enough, since BuildGameStrips fills all four or none. The
    // pointers returned do not own the strips, so `game` and `plain` must outlive them.
    if (!game[0])
        return {plain, plain, plain, plain};
    return {game[0].get(), game[1].get(), game[2].get(), game[3].get()};
}

CellPalettes BlockCellPalettes(const TSADataFileStr& def, std::int32_t currentLevel,
                               const RomImage& rom, std::int64_t block) {
    const auto position = AttributePosition(def, currentLevel, block);
    if (!position)
        return {};
    return {CurrentGamePalettes(def, currentLevel).AttributeFormat, ReadRomByte(rom, *position)};
}

std::optional<BlockCell> CellAtViewPixel(int x, int y, int columns, int rows, int zoom) {
    const int cellPixels = 8 * zoom;
    // Negative pixels are refused before the division, which rounds towards zero: -3 / 16 is 0 and
    // would pass for the first cell.
    if (cellPixels <= 0 || x < 0 || y < 0)
        return std::nullopt;
    // At zoom 2 a cell is 16 pixels wide, so pixel (35, 10) is in row 0, column 2.
    const BlockCell cell{y / cellPixels, x / cellPixels};
    if (cell.row >= rows || cell.column >= columns)
        return std::nullopt;
    return cell;
}

} // namespace quelmo
