// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "definitions/Definition.h"
#include "rom/Attributes.h"
#include "rom/BlockTable.h"

namespace quelmo {

// A nametable as NES Screen Tool saves it (.nam): 32 x 30 tile numbers row
// by row, then the 64 attribute bytes. Each attribute byte covers 4 x 4
// tiles (rows of eight bytes), two bits per 2 x 2 quarter: bits 1-0 top
// left, 3-2 top right, 5-4 bottom left, 7-6 bottom right. A file of the 960
// tile numbers alone is read too.
inline constexpr int kNametableColumns = 32;
inline constexpr int kNametableRows = 30;
inline constexpr std::size_t kNametableTileBytes = 960;
inline constexpr std::size_t kNametableBytes = 1024;

// Raises "The nametable has N bytes; a .nam file has 1,024 (or 960, without
// attributes)." unless `size` is one of those.
void CheckNametableSize(std::size_t size);

// Blocks fit a nametable when they cover whole 2 x 2 quarters of the
// attribute grid and at least one fits on the screen: an even height up to
// 30 tiles and an even width up to 32. Raises "Blocks of W x H tiles do not
// fit a nametable: ..." naming the shapes that do otherwise.
void CheckNametableShape(int height, int width);

// How many blocks of height x width tiles a nametable holds, left to right
// and top to bottom: 16 x 15 of 2 x 2 tiles, 8 x 7 of 4 x 4. Call after
// CheckNametableShape.
[[nodiscard]] std::size_t NametablePlaces(int height, int width);

// The attribute bytes of a table's blocks and how they are read.
struct BlockAttributes {
    AttributeFormatKind format = AttributeFormatKind::Palette;
    std::vector<std::uint8_t> bytes; // by block
};

// The 1,024 bytes of a nametable holding `blocks`, block k at the k-th
// place; blocks beyond NametablePlaces are left out. Places without a block
// are tile 0 in palette 0. With `attributes`, every quarter of a block gets
// the palette of its cells (CellPalette); without, palette 0. Raises
// CheckNametableShape's refusal.
[[nodiscard]] std::string BlocksNametable(const BlockTable& blocks,
                                          const BlockAttributes* attributes);

// Reads the blocks back from a nametable that BlocksNametable's layout
// holds (1,024 or 960 bytes, checked): block k's cells from the k-th place,
// for the first min(blocks.size(), NametablePlaces) blocks; the rest of the
// nametable is ignored. With `attributes` and a file of 1,024 bytes, the
// palette of each quarter of a read block goes into that block's attribute
// byte (WithCellPalette of the quarter's top-left cell), every other bit
// staying. Returns how many blocks were read. Raises CheckNametableSize's
// and CheckNametableShape's refusals, before anything changes.
std::size_t ReadNametableBlocks(std::string_view nametable, BlockTable& blocks,
                                BlockAttributes* attributes);

// A room of width x height blocks as the screen shows it, from the top left
// corner: each cell's block (`cells` row by row, block numbers) drawn at its
// place, in its palettes as BlocksNametable gives them. A cell naming no
// block of the table (or -1, outside the file) is tile 0 in palette 0, and
// counted in `unnamed`. Raises CheckNametableShape's refusal, and "A room of
// W x H blocks of A x B tiles is C x D tiles; a nametable is 32 x 30." when
// it does not fit.
[[nodiscard]] std::string RoomNametable(const std::vector<int>& cells, int width, int height,
                                        const BlockTable& blocks, const BlockAttributes* attributes,
                                        std::size_t& unnamed);

// The 16 bytes of a .pal file: the four background palettes, four colour
// numbers each.
[[nodiscard]] std::string PaletteFileBytes(const BackgroundPalettes& palettes);

// The background palettes of a .pal file of 16 bytes, or of 32 (background
// then sprites, as NES Screen Tool saves the whole palette memory: the
// sprites' half is ignored). Raises "The palette file has N bytes; a .pal
// file has 16 (or 32, with the sprites' palettes)." otherwise.
[[nodiscard]] BackgroundPalettes ReadPaletteFile(std::string_view bytes);

} // namespace quelmo
