// SPDX-License-Identifier: GPL-3.0-or-later
#include "nes/PatternStrip.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rom/PatternPieces.h"

namespace quelmo {

namespace {

// A tile is two planes of 8 bytes. Bytes r and r + 8 together give row r, one bit of each per
// pixel.
constexpr int kTileBytes = 16;
constexpr int kTileSize = 8;

} // namespace

std::array<TColor32, 4> TileColours(const TSADataFileStr& def, const NESPaletteTable& NESPalette) {
    return {NESColour(NESPalette, def.PaletteByte1), NESColour(NESPalette, def.PaletteByte2),
            NESColour(NESPalette, def.PaletteByte3), NESColour(NESPalette, def.PaletteByte4)};
}

std::array<TColor32, 4> GamePaletteColours(const BackgroundPalettes& palettes, int palette,
                                           const NESPaletteTable& NESPalette) {
    // The mask keeps the index within the four palettes: 5 picks palette 1. The palette's own
    // colour 0 is not read.
    const auto& own = palettes[std::size_t(palette & 3)];
    return {NESColour(NESPalette, palettes[0][0]), NESColour(NESPalette, own[1]),
            NESColour(NESPalette, own[2]), NESColour(NESPalette, own[3])};
}

TileDecoder::TileDecoder(const std::array<TColor32, 4>& colours) {
    for (unsigned index = 0; index < 256; ++index) {
        // The low nibble of the index comes from plane 0 and the high nibble from plane 1; Draw
        // must build its indexes the same way.
        const unsigned plane0 = index & 15u;
        const unsigned plane1 = index >> 4;
        for (unsigned k = 0; k < 4; ++k) {
            const unsigned bit = 3u - k;
            // Plane 0 supplies bit 0 of the pixel value and plane 1 bit 1. For index 0x6A the
            // nibbles are 1010 and 0110, so the four pixels take colours 1, 2, 3 and 0.
            quads_[index][k] = colours[((plane0 >> bit) & 1u) | (((plane1 >> bit) & 1u) << 1)];
        }
    }
}

void DrawTile(const RomImage& RomData, std::int32_t offset, Bitmap32& target, int x,
              const std::array<TColor32, 4>& colours) {
    // Builds the whole 256-entry table for a single tile. To draw many tiles in the same colours,
    // keep one TileDecoder, as BuildPatternStrip does.
    TileDecoder(colours).Draw(RomData, offset, target, x);
}

void TileDecoder::Draw(const RomImage& RomData, std::int32_t offset, Bitmap32& target,
                       int x) const {
    std::uint8_t bytes[kTileBytes];
    // Widened so that adding kTileBytes to an offset near the 32-bit limit cannot overflow.
    const std::int64_t first = offset;
    const bool inImage = first >= 0 && first + kTileBytes <= std::int64_t(RomData.size());
    if (inImage && target.Height() >= kTileSize && x >= 0 &&
        std::int64_t(x) + kTileSize <= target.Width()) {
        // The common case, a whole tile from inside the image: no copy, no clip.
        const std::uint8_t* const planes = RomData.data() + first;
        // The conditions above guarantee all 16 source bytes, 8 rows and 8 columns, so nothing in
        // this loop checks bounds.
        for (int r = 0; r < kTileSize; ++r) {
            const unsigned plane0 = planes[r];
            const unsigned plane1 = planes[r + kTileSize];
            TColor32* const line = target.ScanLine(r) + x;
            // Plane 1's high nibble already sits in the upper half of the index, so it is masked
            // and not shifted. With plane bytes 0xA5 and 0x6C the left half uses entry 0x6A and
            // the right half entry 0xC5.
            std::memcpy(line, quads_[(plane0 >> 4) | (plane1 & 0xF0u)].data(),
                        4 * sizeof(TColor32));
            std::memcpy(line + 4, quads_[(plane0 & 15u) | ((plane1 & 15u) << 4)].data(),
                        4 * sizeof(TColor32));
        }
        return;
    }
    if (inImage) {
        std::copy_n(RomData.begin() + first, kTileBytes, bytes);
    } else {
        // Part of the tile lies outside the image: those bytes read as 0.
        for (std::int64_t i = 0; i < kTileBytes; ++i) {
            // At offset -4, bytes 0 to 3 become 0 and byte 4 is the first byte of the image.
            const std::int64_t pos = first + i;
            bytes[i] =
                pos >= 0 && pos < std::int64_t(RomData.size()) ? RomData[std::size_t(pos)] : 0;
        }
    }

    // Clip once per tile, not per pixel.
    const int rows = std::min(kTileSize, target.Height());
    // The tile columns that land on the target form the range firstColumn to endColumn, end
    // excluded. With x = -3 drawing starts at tile column 3; with x five short of the width it
    // ends before column 5.
    const int firstColumn = int(std::clamp<std::int64_t>(-std::int64_t(x), 0, kTileSize));
    const int endColumn =
        int(std::clamp<std::int64_t>(std::int64_t(target.Width()) - x, 0, kTileSize));
    // The tile lies wholly left or right of the target. Leaving here also keeps the row pointer
    // below from being formed outside the row.
    if (firstColumn >= endColumn)
        return;
    for (int r = 0; r < rows; ++r) {
        const unsigned plane0 = bytes[r];
        const unsigned plane1 = bytes[r + kTileSize];
        const TColor32* const left = quads_[(plane0 >> 4) | (plane1 & 0xF0u)].data();
        const TColor32* const right = quads_[(plane0 & 15u) | ((plane1 & 15u) << 4)].data();
        // The first pixel drawn; the target may begin or end inside the tile.
        TColor32* const line = target.ScanLine(r) + (x + firstColumn);
        // A tile of full width still comes this way when some of its bytes lie outside the image
        // or the target has fewer than 8 rows.
        if (firstColumn == 0 && endColumn == kTileSize) {
            std::memcpy(line, left, 4 * sizeof(TColor32));
            std::memcpy(line + 4, right, 4 * sizeof(TColor32));
        } else {
            // Both halves are joined in a buffer first, because the visible range may begin or end
            // in either of them.
            TColor32 pixels[kTileSize];
            std::copy_n(left, 4, pixels);
            std::copy_n(right, 4, pixels + 4);
            std::copy(pixels + firstColumn, pixels + endColumn, line);
        }
    }
}

void BuildPatternStrip(std::unique_ptr<Bitmap32>& PatternStrip, const TSADataFileStr& def,
                       std::int32_t CurrentLevel, const RomImage& RomData,
                       const NESPaletteTable& NESPalette) {
    // Only the colours differ between the two overloads; the other one does all the work.
    BuildPatternStrip(PatternStrip, def, CurrentLevel, RomData, TileColours(def, NESPalette));
}

void BuildPatternStrip(std::unique_ptr<Bitmap32>& PatternStrip, const TSADataFileStr& def,
                       std::int32_t CurrentLevel, const RomImage& RomData,
                       const std::array<TColor32, 4>& colours) {
    // An existing bitmap is reused. SetSize leaves its pixels alone when the size is unchanged,
    // which is why slots not reached keep their old tiles; in a new bitmap they are 0.
    if (!PatternStrip)
        PatternStrip = std::make_unique<Bitmap32>();
    PatternStrip->SetSize(kStripWidth, kStripHeight);

    const std::vector<PatternPiece> pieces = CurrentPatternPieces(def, CurrentLevel);
    // The strip exists at its full size even when there are no pieces; only the decoding is
    // skipped.
    if (pieces.empty())
        return;
    const TileDecoder decoder(colours);
    for (const PatternPiece& piece : pieces) {
        // Tile k of a piece goes to slot firstSlot + k, 8 pixels per slot: slot 5 starts at column
        // 40. Draw clips whatever falls beyond the strip.
        for (std::int64_t k = 0; k < piece.tiles; ++k)
            decoder.Draw(RomData, PatternTileOffset(piece.start, k), *PatternStrip,
                         int((piece.firstSlot + k) * kTileSize));
    }
}

std::optional<std::int32_t> TileSourcePosition(const TSADataFileStr& def, std::int32_t CurrentLevel,
                                               int slot) {
    if (slot < 0 || slot >= kPatternSlots)
        return std::nullopt;
    // Uses the same pieces and the same offset function as BuildPatternStrip, so the two must
    // change together. If a piece has firstSlot 64 and 64 tiles, it covers slots 64 to 127, and
    // slot 70 is its tile 6.
    for (const PatternPiece& piece : CurrentPatternPieces(def, CurrentLevel)) {
        if (slot >= piece.firstSlot && slot < piece.firstSlot + piece.tiles)
            return PatternTileOffset(piece.start, slot - piece.firstSlot);
    }
    return std::nullopt;
}

} // namespace quelmo
