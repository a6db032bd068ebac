// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/Nametable.h"

#include <algorithm>

#include "definitions/Error.h"

namespace quelmo {

namespace {

// Width first, as the screen's 32 x 30.
std::string Shape(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// The shift of the pair of bits holding the palette of the quarter at tile
// (row, column), in the attribute byte of its 4 x 4 tiles.
int QuarterShift(int row, int column) {
    // Either tile row and either column of a quarter give the same shift, since the halving drops
    // the odd tile. Tile (6, 1) has row % 4 = 2 and column % 4 = 1, so the shift is 2 * (2 * 1 +
    // 0) = 4, the bottom left pair.
    return 2 * (2 * ((row % 4) / 2) + (column % 4) / 2);
}

// The attribute bytes follow the 960 tiles. Tile (29, 31), the last one, gives 960 + 7 * 8 + 7 =
// 1023, the last byte of a full nametable. The index is therefore out of range in a file of tiles
// alone.
std::size_t AttributeIndex(int row, int column) {
    return kNametableTileBytes + std::size_t(row / 4) * 8 + std::size_t(column / 4);
}

void SetQuarterPalette(std::string& nametable, int row, int column, int palette) {
    char& byte = nametable[AttributeIndex(row, column)];
    const int shift = QuarterShift(row, column);
    // Only the quarter's own two bits are cleared and set, because blocks of 2 x 2 tiles share a
    // byte with their neighbours and are drawn one after another. Palette 2 at shift 4 turns $FF
    // into $CF, then $EF.
    byte = char((static_cast<unsigned char>(byte) & ~(3 << shift)) | ((palette & 3) << shift));
}

// Needs the full 1,024 bytes; ReadNametableBlocks calls it only after testing for them.
int QuarterPalette(std::string_view nametable, int row, int column) {
    return (static_cast<unsigned char>(nametable[AttributeIndex(row, column)]) >>
            QuarterShift(row, column)) &
           3;
}

// Draws block `block` with its top-left tile at (row, column).
void PutBlock(std::string& nametable, const BlockTable& blocks, std::size_t block, int row,
              int column, const BlockAttributes* attributes) {
    // Nothing is range-checked here: the caller must pass a block of the table and a place where
    // the whole grid lies inside the 32 x 30 tiles.
    const ConstTSADataStr grid = blocks[block];
    for (int r = 0; r < grid.Rows(); ++r)
        for (int c = 0; c < grid.Columns(); ++c)
            nametable[std::size_t(row + r) * kNametableColumns + std::size_t(column + c)] =
                char(grid[r][c]);
    // A block beyond the end of the attribute list keeps palette 0, from the zeros that both
    // callers fill the nametable with.
    if (!attributes || block >= attributes->bytes.size())
        return;
    // One step per 2 x 2 quarter. This works only while the block's shape, and so its row and
    // column, are even; an odd start would straddle two quarters. CheckNametableShape rules that
    // out.
    for (int r = 0; r < grid.Rows(); r += 2)
        for (int c = 0; c < grid.Columns(); c += 2)
            SetQuarterPalette(nametable, row + r, column + c,
                              CellPalette(attributes->format, attributes->bytes[block], r, c));
}

} // namespace

void CheckNametableSize(std::size_t size) {
    if (size != kNametableBytes && size != kNametableTileBytes)
        throw QuelmoError("The nametable has " + std::to_string(size) +
                          " bytes; a .nam file has 1,024 (or 960, without attributes).");
}

void CheckNametableShape(int height, int width) {
    // The tests for more than 0 also protect the divisions by width and height that follow in the
    // callers and in NametablePlaces.
    const bool fits = height > 0 && width > 0 && height % 2 == 0 && width % 2 == 0 &&
                      height <= kNametableRows && width <= kNametableColumns;
    if (!fits)
        throw QuelmoError("Blocks of " + Shape(width, height) +
                          " tiles do not fit a nametable: its palettes are given to 2 x 2 "
                          "tiles, so a block must be an even number of tiles wide (up to 32) "
                          "and high (up to 30), such as 2 x 2 or 4 x 4.");
}

std::size_t NametablePlaces(int height, int width) {
    // Each division drops the part of a block that would hang over the edge. Blocks 4 high and 6
    // wide give 32 / 6 = 5 across and 30 / 4 = 7 down, so 35 places.
    return std::size_t(kNametableColumns / width) * std::size_t(kNametableRows / height);
}

std::string BlocksNametable(const BlockTable& blocks, const BlockAttributes* attributes) {
    std::string nametable(kNametableBytes, '\0');
    // An empty table gives a blank screen before its shape is looked at, so it is not refused.
    if (blocks.empty())
        return nametable;
    CheckNametableShape(blocks.Rows(), blocks.Columns());
    const int across = kNametableColumns / blocks.Columns();
    const std::size_t count =
        std::min(blocks.size(), NametablePlaces(blocks.Rows(), blocks.Columns()));
    // Places run left to right, then down. With 4 x 4 blocks there are 8 across, so block 10 goes
    // to row 10 / 8 * 4 = 4 and column 10 % 8 * 4 = 8.
    for (std::size_t b = 0; b < count; ++b)
        PutBlock(nametable, blocks, b, int(b / std::size_t(across)) * blocks.Rows(),
                 int(b % std::size_t(across)) * blocks.Columns(), attributes);
    return nametable;
}

std::size_t ReadNametableBlocks(std::string_view nametable, BlockTable& blocks,
                                BlockAttributes* attributes) {
    CheckNametableSize(nametable.size());
    if (blocks.empty())
        return 0;
    const int height = blocks.Rows();
    const int width = blocks.Columns();
    CheckNametableShape(height, width);
    const int across = kNametableColumns / width;
    // A file of 960 bytes has no palettes to read, so the caller's attribute bytes then stay as
    // they are.
    const bool palettes = attributes && nametable.size() == kNametableBytes;
    const std::size_t count = std::min(blocks.size(), NametablePlaces(height, width));
    for (std::size_t b = 0; b < count; ++b) {
        const int row = int(b / std::size_t(across)) * height;
        const int column = int(b % std::size_t(across)) * width;
        TSADataStr grid = blocks[b];
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                grid[r][c] = static_cast<unsigned char>(
                    nametable[std::size_t(row + r) * kNametableColumns + std::size_t(column + c)]);
        // The tiles of such a block have been read already; only its palettes are skipped.
        if (!palettes || b >= attributes->bytes.size())
            continue;
        std::uint8_t& byte = attributes->bytes[b];
        if (attributes->format == AttributeFormatKind::Palette) {
            // One palette to a block: its top-left quarter gives it.
            byte = WithCellPalette(attributes->format, byte, 0, 0,
                                   QuarterPalette(nametable, row, column));
            // The loop below would go on to the other quarters, which a format with one palette to
            // a block has no room for.
            continue;
        }
        // Each call starts from the byte the previous one returned, so the quarters build up in it
        // one by one.
        for (int r = 0; r < height; r += 2)
            for (int c = 0; c < width; c += 2)
                byte = WithCellPalette(attributes->format, byte, r, c,
                                       QuarterPalette(nametable, row + r, column + c));
    }
    return count;
}

std::string RoomNametable(const std::vector<int>& cells, int width, int height,
                          const BlockTable& blocks, const BlockAttributes* attributes,
                          std::size_t& unnamed) {
    // Reset before any return or refusal, so that a count left from an earlier call is not taken
    // for this one.
    unnamed = 0;
    std::string nametable(kNametableBytes, '\0');
    if (blocks.empty())
        return nametable;
    CheckNametableShape(blocks.Rows(), blocks.Columns());
    // Worked out in 64 bits, so that a large room is refused and does not overflow. A room of 16 x
    // 15 blocks of 2 x 2 tiles is exactly 32 x 30 and passes; one of 17 blocks across is 34 tiles
    // wide and does not.
    const std::int64_t rows = std::int64_t(height) * blocks.Rows();
    const std::int64_t columns = std::int64_t(width) * blocks.Columns();
    if (rows > kNametableRows || columns > kNametableColumns)
        throw QuelmoError("A room of " + Shape(width, height) + " blocks of " +
                          Shape(blocks.Columns(), blocks.Rows()) + " tiles is " +
                          Shape(int(columns), int(rows)) + " tiles; a nametable is 32 x 30.");
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const std::size_t at = std::size_t(r) * std::size_t(width) + std::size_t(c);
            // A list shorter than the room counts as cells without a block.
            const int block = at < cells.size() ? cells[at] : -1;
            // The one test of block numbers before PutBlock, which makes none itself. A skipped
            // cell keeps the zeros of the fill.
            if (block < 0 || std::size_t(block) >= blocks.size()) {
                ++unnamed;
                continue;
            }
            PutBlock(nametable, blocks, std::size_t(block), r * blocks.Rows(), c * blocks.Columns(),
                     attributes);
        }
    return nametable;
}

std::string PaletteFileBytes(const BackgroundPalettes& palettes) {
    std::string bytes;
    // Colour k of palette p lands at byte 4 * p + k, the order ReadPaletteFile expects.
    for (const auto& palette : palettes)
        for (std::uint8_t colour : palette)
            bytes += char(colour);
    return bytes;
}

BackgroundPalettes ReadPaletteFile(std::string_view bytes) {
    if (bytes.size() != 16 && bytes.size() != 32)
        throw QuelmoError("The palette file has " + std::to_string(bytes.size()) +
                          " bytes; a .pal file has 16 (or 32, with the sprites' palettes).");
    BackgroundPalettes palettes{};
    // The size check above lets these 16 reads go without a test. Byte 6 becomes palettes[1][2].
    for (std::size_t i = 0; i < 16; ++i)
        palettes[i / 4][i % 4] = static_cast<unsigned char>(bytes[i]);
    return palettes;
}

} // namespace quelmo
