// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/TileUse.h"

namespace quelmo {

// Answers which blocks hold a given tile and which tiles no block holds, both by reading the whole
// block table anew on each call. The first search leaves a block at its first match, so a block is
// listed once however many of its cells hold the tile.
std::vector<std::int32_t> BlocksUsingTile(const BlockTable& blocks, int tile) {
    std::vector<std::int32_t> users;
    for (std::size_t block = 0; block < blocks.size(); ++block) {
        const ConstTSADataStr grid = blocks[block];
        bool uses = false;
        for (int row = 0; row < grid.Rows() && !uses; ++row)
            for (int column = 0; column < grid.Columns() && !uses; ++column)
                uses = grid[row][column] == tile;
        if (uses)
            users.push_back(std::int32_t(block));
    }
    return users;
}

std::bitset<256> UnusedTiles(const BlockTable& blocks) {
    std::bitset<256> unused;
    // Starts with every tile marked and clears those found, so an empty table leaves all 256
    // marked.
    unused.set();
    for (std::size_t block = 0; block < blocks.size(); ++block) {
        const ConstTSADataStr grid = blocks[block];
        for (int row = 0; row < grid.Rows(); ++row)
            for (int column = 0; column < grid.Columns(); ++column)
                unused.reset(grid[row][column]);
    }
    return unused;
}

} // namespace quelmo
