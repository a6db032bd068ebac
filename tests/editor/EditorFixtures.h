// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

// Pieces of the small games the document tests open.
namespace quelmo::testing {

// The first $60 bytes of a game: 16 blocks of 2 x 2 at $10, block b holding
// tiles 4b to 4b + 3.
inline std::string CountingBlocks() {
    std::string rom(0x60, '\0');
    for (int i = 0; i < 64; ++i)
        rom[std::size_t(0x10 + i)] = char(i);
    return rom;
}

// Tiles 0 to count - 1 of a pattern table, every pixel of tile t of value t % 4.
inline std::string ValueTiles(int count) {
    std::string tiles;
    for (int t = 0; t < count; ++t) {
        tiles += std::string(8, (t & 1) ? char(0xFF) : char(0));
        tiles += std::string(8, (t & 2) ? char(0xFF) : char(0));
    }
    return tiles;
}

// The counting blocks, a second table of 4 blocks at $50 (tiles $80 to $8F),
// and 256 tiles at $60 whose pixels all have value t % 4.
inline std::string TwoTablesRom() {
    std::string rom = CountingBlocks();
    for (int i = 0; i < 16; ++i)
        rom[std::size_t(0x50 + i)] = char(0x80 + i);
    return rom + ValueTiles(256);
}

} // namespace quelmo::testing
