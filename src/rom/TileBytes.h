// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rom/PatternPieces.h"

namespace quelmo {

inline constexpr int kBytesPerTile = 16;
inline constexpr int kTileSide = 8;
inline constexpr int kPixelsPerTile = kTileSide * kTileSide;

// An NES tile as the ROM holds it: plane 0 in bytes 0..7 and plane 1 in
// bytes 8..15, one byte a row, bit 7 the leftmost pixel. A pixel's value
// 0..3 is its plane 0 bit plus twice its plane 1 bit.
using TileBytes = std::array<std::uint8_t, kBytesPerTile>;

// The 64 pixel values 0..3 of a tile, row by row (pixel (x, y) at 8y + x).
using TileIndices = std::array<std::uint8_t, kPixelsPerTile>;

// The value 0..3 of pixel (x, y), x and y 0..7.
[[nodiscard]] int TilePixel(const TileBytes& tile, int x, int y);

// Gives pixel (x, y) value & 3, changing its two bits alone.
void SetTilePixel(TileBytes& tile, int x, int y, int value);

[[nodiscard]] TileIndices DecodeTile(const TileBytes& tile);
// Values are taken & 3.
[[nodiscard]] TileBytes EncodeTile(const TileIndices& pixels);

// Where a slot of the pattern table reads its 16 bytes.
enum class SlotBytes {
    Missing,     // no piece supplies the slot
    OutsideFile, // the piece places it, but some of its bytes lie outside the file
    InFile,
};

// Where each of the 256 slots of a pattern table reads its tile, as
// decoding the table finds it (PatternPieces): what a tile edit writes to,
// and what an export reads.
class PatternTileMap {
  public:
    PatternTileMap(const std::vector<PatternPiece>& pieces, std::int64_t fileSize);

    // The slots the pieces fill, from slot 0 (they fill slots in turn).
    [[nodiscard]] int SlotCount() const { return slotCount_; }
    [[nodiscard]] SlotBytes StateOf(int slot) const;
    // The position of the slot's first byte; nothing when it is missing
    // (or not 0..255). It may lie outside the file.
    [[nodiscard]] std::optional<std::int32_t> PositionOf(int slot) const;
    // Every slot whose 16 bytes share a byte with `slot`'s, `slot` among
    // them, in order: the slots a write to `slot` changes. Empty for a
    // missing slot.
    [[nodiscard]] std::vector<int> SlotsSharingBytes(int slot) const;

  private:
    std::array<std::optional<std::int32_t>, kPatternSlots> positions_{};
    std::int64_t fileSize_ = 0;
    int slotCount_ = 0;
};

// The tile at `position` of the file; bytes outside it read as 0, as the
// decoder reads them.
[[nodiscard]] TileBytes ReadTileBytes(std::span<const std::uint8_t> file, std::int64_t position);

// The bytes of the tiles the pieces place, 16 a slot in slot order, for the
// slots they fill from slot 0 (PatternTileMap::SlotCount); bytes outside the
// file read as 0. A piece that lies in the file is copied in one run.
[[nodiscard]] std::string PatternTableBytes(std::span<const std::uint8_t> file,
                                            const std::vector<PatternPiece>& pieces);

} // namespace quelmo
