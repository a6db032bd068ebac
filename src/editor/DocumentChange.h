// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bitset>
#include <cstdint>

namespace quelmo {

// What a step of the document changed, as QuelmoDocument::Changed tells it:
// each view looks at the parts it shows and draws those anew.
struct DocumentChange {
    enum Part : std::uint32_t {
        // Editing (re)started: everything is new. Set alone.
        EditingStarted = 1u << 0,
        // Another level is current (`level`), with its block 0, tiles, block
        // list and rooms: all of them are new. Set alone.
        Level = 1u << 1,
        Block = 1u << 2,      // another block is current: `block`
        PickedTile = 1u << 3, // the picked tiles: `tile` at their top left
        // Another palette is current (`palette`), or a colour changed by undo
        // or redo: the palette boxes are to be filled anew.
        Palette = 1u << 4,
        Room = 1u << 5,       // another room is shown: `room`
        BlockCells = 1u << 6, // the look of block `block` (-1: of any block)
        Attribute = 1u << 7,  // with BlockCells: block `block`'s attribute byte
        Colours = 1u << 8,    // a palette byte or game colour, with Tiles
        Tiles = 1u << 9,      // the tiles were decoded again
        RoomCells = 1u << 10, // cells of room `room`; -1: any room may have
        Modified = 1u << 11,  // IsModified is now `modified`
        Usage = 1u << 12,     // Usage() changed
        // With Tiles: pixels of the slots in `tiles` changed, and only those
        // slots were decoded again.
        TilePixels = 1u << 13,
    };

    std::uint32_t parts = 0;
    std::int32_t level = -1;
    std::int32_t block = -1;
    std::int32_t room = -1;
    int palette = -1;
    int tile = -1;
    bool modified = false;
    std::bitset<256> tiles{}; // with TilePixels: the slots whose pixels changed

    bool Has(std::uint32_t anyOf) const { return (parts & anyOf) != 0; }

    static DocumentChange Of(std::uint32_t parts) { return {parts}; }
    static DocumentChange OfLevel(std::int32_t level) { return {Level, level}; }
    static DocumentChange OfBlock(std::int32_t block) { return {Block, -1, block}; }
    static DocumentChange OfBlockCells(std::int32_t block, std::uint32_t also = 0) {
        return {BlockCells | also, -1, block};
    }
    static DocumentChange OfTile(int tile) { return {PickedTile, -1, -1, -1, -1, tile}; }
    static DocumentChange OfPalette(int palette) { return {Palette, -1, -1, -1, palette}; }
    static DocumentChange OfRoom(std::int32_t room) { return {Room, -1, -1, room}; }
    static DocumentChange OfRoomCells(std::int32_t room) { return {RoomCells, -1, -1, room}; }
    static DocumentChange OfModified(bool modified) {
        return {Modified, -1, -1, -1, -1, -1, modified};
    }
};

} // namespace quelmo
