// SPDX-License-Identifier: GPL-3.0-or-later
#include "nes/TileTransforms.h"

#include <algorithm>
#include <utility>

namespace quelmo {

// Rearranges pixel values in rectangular grids and converts between such grids and lists of tiles.
// GridOfTiles joins tiles into one grid, so that a transform can carry pixels across tile borders,
// and TilesOfGrid cuts a grid back up in the same row-by-row order. The flips, Rotated and Shifted
// write each pixel to its new place in a fresh grid and leave their input as it was, while
// FloodFill edits its grid in place.
PixelGrid GridOfTiles(const std::vector<TileIndices>& tiles, int columns) {
    if (columns <= 0)
        return {};
    // Rounds up: 5 tiles in 4 columns give (5 + 3) / 4 = 2 rows, and the 3 places left over keep
    // the 0 the grid starts with.
    const int rows = int((tiles.size() + std::size_t(columns) - 1) / std::size_t(columns));
    PixelGrid grid(columns * kTileSide, rows * kTileSide);
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        const int left = int(t % std::size_t(columns)) * kTileSide;
        const int top = int(t / std::size_t(columns)) * kTileSide;
        for (int y = 0; y < kTileSide; ++y)
            for (int x = 0; x < kTileSide; ++x)
                grid.At(left + x, top + y) = tiles[t][std::size_t(y * kTileSide + x)];
    }
    return grid;
}

std::vector<TileIndices> TilesOfGrid(const PixelGrid& grid) {
    std::vector<TileIndices> tiles;
    // Takes whole tiles only: a grid 20 pixels wide yields tiles at left 0 and 8, and its last 4
    // columns are dropped.
    for (int top = 0; top + kTileSide <= grid.height; top += kTileSide)
        for (int left = 0; left + kTileSide <= grid.width; left += kTileSide) {
            TileIndices& tile = tiles.emplace_back();
            for (int y = 0; y < kTileSide; ++y)
                for (int x = 0; x < kTileSide; ++x)
                    tile[std::size_t(y * kTileSide + x)] = grid.At(left + x, top + y);
        }
    return tiles;
}

PixelGrid FlippedHorizontally(const PixelGrid& grid) {
    PixelGrid flipped(grid.width, grid.height);
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x)
            flipped.At(grid.width - 1 - x, y) = grid.At(x, y);
    return flipped;
}

PixelGrid FlippedVertically(const PixelGrid& grid) {
    PixelGrid flipped(grid.width, grid.height);
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x)
            flipped.At(x, grid.height - 1 - y) = grid.At(x, y);
    return flipped;
}

std::optional<PixelGrid> Rotated(const PixelGrid& grid, bool clockwise) {
    if (grid.width != grid.height)
        return std::nullopt;
    const int n = grid.width;
    // With n = 8, the bottom left pixel (0, 7) goes to (0, 0) clockwise and to (7, 7) the other
    // way.
    PixelGrid turned(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Clockwise, the left column becomes the top row.
            if (clockwise)
                turned.At(n - 1 - y, x) = grid.At(x, y);
            else
                turned.At(y, n - 1 - x) = grid.At(x, y);
        }
    return turned;
}

PixelGrid Shifted(const PixelGrid& grid, int dx, int dy) {
    // An empty side would make wrap divide by zero.
    if (grid.width == 0 || grid.height == 0)
        return grid;
    // The remainder of a negative number is not positive in C++, hence the second step: -3 with
    // side 8 gives -3, then 5. The 64-bit sum cannot overflow for extreme shifts.
    const auto wrap = [](std::int64_t v, int side) { return int(((v % side) + side) % side); };
    PixelGrid moved(grid.width, grid.height);
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x)
            moved.At(wrap(std::int64_t(x) + dx, grid.width),
                     wrap(std::int64_t(y) + dy, grid.height)) = grid.At(x, y);
    return moved;
}

std::int64_t FloodFill(PixelGrid& grid, int x, int y, std::uint8_t value, FillArea area) {
    if (x < 0 || y < 0 || x >= grid.width || y >= grid.height)
        return 0;
    const std::uint8_t old = grid.At(x, y);
    // Without this, filled pixels would still match `old` and be queued forever.
    if (old == value)
        return 0;
    int left = 0, top = 0, right = grid.width, bottom = grid.height;
    if (area == FillArea::Tile) {
        // Rounds down to the tile's edge: x = 13 gives left 8 and right 16, or less where the grid
        // ends sooner.
        left = x - x % kTileSide;
        top = y - y % kTileSide;
        right = std::min(right, left + kTileSide);
        bottom = std::min(bottom, top + kTileSide);
    }
    std::int64_t changed = 0;
    std::vector<std::pair<int, int>> pending{{x, y}};
    grid.At(x, y) = value;
    while (!pending.empty()) {
        const auto [px, py] = pending.back();
        pending.pop_back();
        // Each pixel is queued once, so counting removals counts the changed pixels.
        ++changed;
        for (const auto& [nx, ny] : {std::pair{px - 1, py}, std::pair{px + 1, py},
                                     std::pair{px, py - 1}, std::pair{px, py + 1}}) {
            if (nx < left || ny < top || nx >= right || ny >= bottom || grid.At(nx, ny) != old)
                continue;
            // Marked as it is queued, so no pixel is queued twice.
            grid.At(nx, ny) = value;
            pending.emplace_back(nx, ny);
        }
    }
    return changed;
}

} // namespace quelmo
