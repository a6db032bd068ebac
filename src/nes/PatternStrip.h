// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "definitions/Definition.h"
#include "nes/Bitmap32.h"
#include "nes/NesPalette.h"
#include "rom/Attributes.h"
#include "rom/RomImage.h"

namespace quelmo {

inline constexpr int kStripWidth = 2048;
inline constexpr int kStripHeight = 8;

// The colours of pixel values 0..3: the NES colours of PaletteByte1..4.
std::array<TColor32, 4> TileColours(const TSADataFileStr& def, const NESPaletteTable& NESPalette);

// The colours of pixel values 0..3 in game palette `palette` (0..3): value 0
// shows palette 0's colour 0, the backdrop, whatever the palette, as on the
// NES; values 1..3 the palette's own colours 1..3.
std::array<TColor32, 4> GamePaletteColours(const BackgroundPalettes& palettes, int palette,
                                           const NESPaletteTable& NESPalette);

// Decodes tiles in one set of colours, four pixels at a time: a table holds
// the four colours of every pair of plane nibbles (4 KiB, built once).
class TileDecoder {
  public:
    explicit TileDecoder(const std::array<TColor32, 4>& colours);
    // As DrawTile, with the decoder's colours.
    void Draw(const RomImage& RomData, std::int32_t offset, Bitmap32& target, int x) const;

  private:
    // [plane 1 nibble << 4 | plane 0 nibble]: the colours of the four pixels,
    // leftmost (highest bit) first.
    std::array<std::array<TColor32, 4>, 256> quads_;
};

// Decodes the 16-byte tile at `offset` of the ROM image into the 8x8 pixels of
// `target` at columns x..x+7, rows 0..7. Bytes outside the image read as 0.
void DrawTile(const RomImage& RomData, std::int32_t offset, Bitmap32& target, int x,
              const std::array<TColor32, 4>& colours);

// Creates `PatternStrip` (2048 x 8) if needed and decodes the 256 tiles of the
// current pattern table into it. Slots the build does not reach keep their
// pixels.
void BuildPatternStrip(std::unique_ptr<Bitmap32>& PatternStrip, const TSADataFileStr& def,
                       std::int32_t CurrentLevel, const RomImage& RomData,
                       const NESPaletteTable& NESPalette);

// As above, in the given colours of pixel values 0..3.
void BuildPatternStrip(std::unique_ptr<Bitmap32>& PatternStrip, const TSADataFileStr& def,
                       std::int32_t CurrentLevel, const RomImage& RomData,
                       const std::array<TColor32, 4>& colours);

// The ROM position of the first byte of the tile that the strip build puts
// in `slot` (0..255), or nothing when no pattern-table piece supplies it.
// The position may lie outside the image.
std::optional<std::int32_t> TileSourcePosition(const TSADataFileStr& def, std::int32_t CurrentLevel,
                                               int slot);

} // namespace quelmo
