// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/TileBytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quelmo {

// Converts tiles between their two bit planes and 64 separate pixel values, and finds and reads
// tiles in the file. DecodeTile and EncodeTile visit each pixel through TilePixel and
// SetTilePixel. PatternTableBytes and PatternTileMap both walk the pieces: the first gathers the
// bytes of the tiles, the second records their positions and answers questions about slots from
// those alone.
int TilePixel(const TileBytes& tile, int x, int y) {
    const unsigned bit = 7u - unsigned(x & 7);
    const std::size_t row = std::size_t(y & 7);
    return int(((tile[row] >> bit) & 1u) | (((tile[row + kTileSide] >> bit) & 1u) << 1));
}

void SetTilePixel(TileBytes& tile, int x, int y, int value) {
    // Bit 7 is the leftmost pixel: x = 2 gives the mask 0x20. Value 2 then clears that bit in byte
    // `row` and sets it in byte `row + 8`.
    const auto mask = std::uint8_t(0x80u >> unsigned(x & 7));
    const std::size_t row = std::size_t(y & 7);
    for (const std::size_t plane : {std::size_t(0), std::size_t(kTileSide)}) {
        // `plane` is a byte offset, 0 or 8, so it is turned into the shift 0 or 1 here.
        const bool set = (value >> (plane ? 1 : 0)) & 1;
        tile[row + plane] =
            std::uint8_t(set ? tile[row + plane] | mask : tile[row + plane] & ~mask);
    }
}

TileIndices DecodeTile(const TileBytes& tile) {
    TileIndices pixels{};
    for (int y = 0; y < kTileSide; ++y)
        for (int x = 0; x < kTileSide; ++x)
            pixels[std::size_t(y * kTileSide + x)] = std::uint8_t(TilePixel(tile, x, y));
    return pixels;
}

TileBytes EncodeTile(const TileIndices& pixels) {
    TileBytes tile{};
    for (int y = 0; y < kTileSide; ++y)
        for (int x = 0; x < kTileSide; ++x)
            SetTilePixel(tile, x, y, pixels[std::size_t(y * kTileSide + x)]);
    return tile;
}

TileBytes ReadTileBytes(std::span<const std::uint8_t> file, std::int64_t position) {
    TileBytes tile{};
    if (position >= 0 && position + kBytesPerTile <= std::int64_t(file.size())) {
        std::copy_n(file.data() + position, kBytesPerTile, tile.data());
        return tile;
    }
    // A tile across an end of the file keeps the bytes that exist: at position -4, bytes 0..3 stay
    // 0 and bytes 4..15 come from file positions 0..11.
    for (std::int64_t i = 0; i < kBytesPerTile; ++i) {
        const std::int64_t at = position + i;
        if (at >= 0 && at < std::int64_t(file.size()))
            tile[std::size_t(i)] = file[std::size_t(at)];
    }
    return tile;
}

std::string PatternTableBytes(std::span<const std::uint8_t> file,
                              const std::vector<PatternPiece>& pieces) {
    std::int64_t filled = 0;
    // The furthest end counts, not the sum of the lengths; a slot that no piece fills below it
    // stays zero.
    for (const PatternPiece& piece : pieces)
        filled = std::max(filled, piece.firstSlot + piece.tiles);
    std::string bytes(std::size_t(filled * kBytesPerTile), '\0');
    for (const PatternPiece& piece : pieces) {
        char* const out = bytes.data() + piece.firstSlot * kBytesPerTile;
        const std::int64_t first = piece.start;
        const std::int64_t length = piece.tiles * kBytesPerTile;
        // Positions wrap like signed 32-bit numbers, so only a run that
        // neither wraps nor leaves the file is copied whole.
        if (first >= 0 && first + length <= std::int64_t(file.size()) &&
            first + length <= std::int64_t(INT32_MAX) + 1) {
            std::memcpy(out, file.data() + first, std::size_t(length));
            continue;
        }
        // Each tile's position is worked out by itself, so one tile may wrap or lie outside the
        // file while its neighbours are read normally.
        for (std::int64_t k = 0; k < piece.tiles; ++k) {
            const TileBytes tile = ReadTileBytes(file, PatternTileOffset(piece.start, k));
            std::copy(tile.begin(), tile.end(), out + k * kBytesPerTile);
        }
    }
    return bytes;
}

PatternTileMap::PatternTileMap(const std::vector<PatternPiece>& pieces, std::int64_t fileSize)
    : fileSize_(fileSize) {
    for (const PatternPiece& piece : pieces) {
        // Positions are recorded even when they lie outside the file; StateOf tells the two cases
        // apart later.
        for (std::int64_t k = 0; k < piece.tiles; ++k)
            positions_[std::size_t(piece.firstSlot + k)] = PatternTileOffset(piece.start, k);
        slotCount_ = int(std::max<std::int64_t>(slotCount_, piece.firstSlot + piece.tiles));
    }
}

SlotBytes PatternTileMap::StateOf(int slot) const {
    const std::optional<std::int32_t> position = PositionOf(slot);
    if (!position)
        return SlotBytes::Missing;
    // The sum is made in 64 bits, as a position near INT32_MAX plus 16 would overflow 32.
    return *position >= 0 && std::int64_t(*position) + kBytesPerTile <= fileSize_
               ? SlotBytes::InFile
               : SlotBytes::OutsideFile;
}

std::optional<std::int32_t> PatternTileMap::PositionOf(int slot) const {
    if (slot < 0 || slot >= kPatternSlots)
        return std::nullopt;
    return positions_[std::size_t(slot)];
}

std::vector<int> PatternTileMap::SlotsSharingBytes(int slot) const {
    std::vector<int> sharing;
    const std::optional<std::int32_t> own = PositionOf(slot);
    if (!own)
        return sharing;
    for (int other = 0; other < kPatternSlots; ++other) {
        const std::optional<std::int32_t> position = positions_[std::size_t(other)];
        // Two runs of 16 bytes overlap when each starts before the other ends: 100 and 115 share
        // byte 115, 100 and 116 share nothing. The slot itself passes too.
        if (position && std::int64_t(*position) < std::int64_t(*own) + kBytesPerTile &&
            std::int64_t(*own) < std::int64_t(*position) + kBytesPerTile)
            sharing.push_back(other);
    }
    return sharing;
}

} // namespace quelmo
