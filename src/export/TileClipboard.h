// SPDX-License-Identifier: GPL-3.0-or-later
// Tiles in the forms other programs take them: hex text, raw CHR bytes and
// PNG images in a palette. Shared by the clipboard of the tile editor and
// quelmo-cli's export and apply of tiles.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>

#include "nes/Bitmap32.h"
#include "rom/TileBytes.h"

namespace quelmo {

// The colours of pixel values 0..3.
using TileColourSet = std::array<TColor32, 4>;

// Tiles laid out in a picture, `columns` to a row.
struct TileSheet {
    int columns = 0;
    int rows = 0;
    std::vector<TileBytes> tiles; // columns * rows, row by row
};

// One line a tile: its 16 bytes as two upper-case hex digits each, with a
// space between bytes, and a newline after each line.
[[nodiscard]] std::string TilesHexText(std::span<const TileBytes> tiles);

// The tiles of hex text: each line that is not blank holds one tile's 16
// bytes, two hex digits a byte, with or without spaces (or tabs) between
// them. Raises "Line <n> of the hex text: ..." naming what is wrong.
[[nodiscard]] std::vector<TileBytes> TilesFromHexText(std::string_view text);

// The tiles one after another, 16 bytes each: the CHR form.
[[nodiscard]] std::string TilesChrBytes(std::span<const TileBytes> tiles);

// The tiles of CHR bytes. Raises "The CHR data is <n> bytes, not a multiple
// of 16 (a tile's bytes)." when it is cut inside a tile.
[[nodiscard]] std::vector<TileBytes> TilesFromChrBytes(std::string_view bytes);

// The tiles as a PNG picture `columns` tiles wide, the last row filled out
// with tiles of value 0: RGB pixels in
// `colours`, or with `indexed` an indexed PNG whose palette is `colours` and
// whose pixels are the tiles' values.
[[nodiscard]] QByteArray TilesPng(std::span<const TileBytes> tiles, int columns,
                                  const TileColourSet& colours, bool indexed);

// The tiles of a PNG picture whose sides are multiples of 8, row by row. An
// indexed PNG's pixels are taken as the values of its palette indices,
// which must be 0..3; any other picture's as the value of the first of
// `colours` with the pixel's RGB (alpha is not looked at). Raises "The image
// is not a PNG Quelmo can read.", "The image is <w>x<h> pixels: tiles need
// sides that are multiples of 8.", or, for the first pixel (row by row) that
// fits none, "Pixel (x, y) is palette index <i>; tiles use indices 0 to 3."
// or "Pixel (x, y) is #RRGGBB, none of the palette's four colours (...)".
[[nodiscard]] TileSheet TilesFromPng(const QByteArray& png, const TileColourSet& colours);

} // namespace quelmo
