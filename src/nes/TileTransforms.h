// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel work on tiles for the drawing tools: flips, rotation, shifts and
// flood fill on rectangles of pixel values, and the conversion between such
// a rectangle and the tiles it covers.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "rom/TileBytes.h"

namespace quelmo {

// A rectangle of pixel values 0..3, row by row: one tile is 8 x 8, a
// selection of C x R tiles 8C x 8R.
struct PixelGrid {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> values; // width * height

    PixelGrid() = default;
    PixelGrid(int w, int h, std::uint8_t value = 0)
        : width(w), height(h), values(std::size_t(w) * std::size_t(h), value) {}

    [[nodiscard]] std::uint8_t At(int x, int y) const {
        return values[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    std::uint8_t& At(int x, int y) {
        return values[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    bool operator==(const PixelGrid&) const = default;
};

// The tiles laid out `columns` to a row, row by row; a last row that is not
// full is padded with pixels of value 0.
[[nodiscard]] PixelGrid GridOfTiles(const std::vector<TileIndices>& tiles, int columns);
// The tiles of a grid whose sides are multiples of 8, row by row.
[[nodiscard]] std::vector<TileIndices> TilesOfGrid(const PixelGrid& grid);

[[nodiscard]] PixelGrid FlippedHorizontally(const PixelGrid& grid);
[[nodiscard]] PixelGrid FlippedVertically(const PixelGrid& grid);

// A square grid turned a quarter turn, clockwise or not; nothing for a grid
// that is not square, whose turn would not fit where it was.
[[nodiscard]] std::optional<PixelGrid> Rotated(const PixelGrid& grid, bool clockwise);

// The grid moved by (dx, dy) pixels, what leaves one edge coming back at the
// other.
[[nodiscard]] PixelGrid Shifted(const PixelGrid& grid, int dx, int dy);

// How far a flood fill spreads.
enum class FillArea {
    Tile, // the 8 x 8 tile of the grid under the start pixel
    Grid, // the whole grid
};

// Gives `value` to the pixel (x, y) and to every pixel of the same value
// reached from it through left, right, up and down neighbours, stopping at
// the edge of `area`. Returns how many pixels changed; 0 for a start pixel
// outside the grid or already of `value`.
std::int64_t FloodFill(PixelGrid& grid, int x, int y, std::uint8_t value, FillArea area);

} // namespace quelmo
