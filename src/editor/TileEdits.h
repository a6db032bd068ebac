// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>

#include <QString>

#include "rom/PatternPieces.h"
#include "rom/TileBytes.h"

namespace quelmo {

class QuelmoDocument;

// A pixel of a tile of the current pattern table (slot 0..255, x and y
// 0..7), and the value 0..3 it is to hold.
struct TilePixelValue {
    int tile = 0;
    int x = 0;
    int y = 0;
    std::uint8_t value = 0;
};

// The slots of the pattern table, one bit each.
using TileSet = std::bitset<kPatternSlots>;

// The pixels of the current pattern table's tiles, read from and written to
// the image at each slot's file position, and the strips they are decoded
// into. QuelmoDocument's comments tell what each step does.
class TileEdits {
  public:
    explicit TileEdits(QuelmoDocument& document);

    PatternTileMap TileMap() const;
    std::optional<int> TilePixelAt(int tile, int x, int y) const;
    bool DrawTilePixels(std::span<const TilePixelValue> pixels, std::uint64_t stroke,
                        const QString& text);
    void SetTilePixels(std::span<const TilePixelValue> pixels);

  private:
    // Decodes the given slots again into the pattern table's strip and the
    // game palettes' strips, leaving every other slot's pixels as they are.
    void RedrawSlots(const TileSet& changed);

    QuelmoDocument& doc_;
};

} // namespace quelmo
