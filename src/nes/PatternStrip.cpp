#include "nes/PatternStrip.h"

#include <algorithm>

namespace quelmo {

namespace {

constexpr int kTileBytes = 16;
constexpr int kTileSize = 8;
constexpr std::int64_t kSlots = 256;

// Tile offsets are signed 32-bit positions and wrap like them.
std::int32_t TileOffset(std::int32_t location, std::int64_t tile) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(location) +
                                     static_cast<std::uint32_t>(tile * kTileBytes));
}

// The tile sources of the current pattern table, or none when the definition
// has no valid one (negative NumberOfLevels, or a level that does not exist).
struct TileSources {
    std::int32_t count = 0;
    const NumberedList<std::int32_t>* locations = nullptr;
    const NumberedList<std::int32_t>* tileCounts = nullptr;
};

bool ChooseSources(const TSADataFileStr& def, std::int32_t currentLevel, TileSources& sources) {
    if (def.NumberOfLevels < 0)
        return false;
    if (def.NumberOfLevels == 0) {
        sources = {def.NumberOfPatternTableLocations, &def.PatternTableLocations,
                   &def.PatternTableTileCounts};
        return true;
    }
    const LevelsStr* level = CurrentLevelOf(def, currentLevel);
    if (!level)
        return false;
    sources = {level->NumberOfPatternTableLocations, &level->PatternTableLocations,
               &level->PatternTableTileCounts};
    return true;
}

} // namespace

std::array<TColor32, 4> TileColours(const TSADataFileStr& def, const NESPaletteTable& NESPalette) {
    return {NESColour(NESPalette, def.PaletteByte1), NESColour(NESPalette, def.PaletteByte2),
            NESColour(NESPalette, def.PaletteByte3), NESColour(NESPalette, def.PaletteByte4)};
}

void DrawTile(const RomImage& RomData, std::int32_t offset, Bitmap32& target, int x,
              const std::array<TColor32, 4>& colours) {
    std::uint8_t bytes[kTileBytes];
    const std::int64_t first = offset;
    if (first >= 0 && first + kTileBytes <= std::int64_t(RomData.size())) {
        std::copy_n(RomData.begin() + first, kTileBytes, bytes);
    } else {
        // Part of the tile lies outside the image: those bytes read as 0.
        for (std::int64_t i = 0; i < kTileBytes; ++i) {
            const std::int64_t pos = first + i;
            bytes[i] =
                pos >= 0 && pos < std::int64_t(RomData.size()) ? RomData[std::size_t(pos)] : 0;
        }
    }

    // Clip once per tile, not per pixel.
    const int rows = std::min(kTileSize, target.Height());
    const int firstColumn = int(std::clamp<std::int64_t>(-std::int64_t(x), 0, kTileSize));
    const int endColumn =
        int(std::clamp<std::int64_t>(std::int64_t(target.Width()) - x, 0, kTileSize));
    for (int r = 0; r < rows; ++r) {
        const unsigned plane0 = bytes[r];
        const unsigned plane1 = bytes[r + kTileSize];
        for (int c = firstColumn; c < endColumn; ++c) {
            const unsigned bit = 7u - unsigned(c);
            const unsigned value = ((plane0 >> bit) & 1u) | (((plane1 >> bit) & 1u) << 1);
            target.SetPixel(x + c, r, colours[value]);
        }
    }
}

void BuildPatternStrip(std::unique_ptr<Bitmap32>& PatternStrip, const TSADataFileStr& def,
                       std::int32_t CurrentLevel, const RomImage& RomData,
                       const NESPaletteTable& NESPalette) {
    if (!PatternStrip)
        PatternStrip = std::make_unique<Bitmap32>();
    PatternStrip->SetSize(kStripWidth, kStripHeight);

    TileSources sources;
    if (!ChooseSources(def, CurrentLevel, sources))
        return;
    const NumberedList<std::int32_t>& locations = *sources.locations;
    const NumberedList<std::int32_t>& tileCounts = *sources.tileCounts;
    const std::array<TColor32, 4> colours = TileColours(def, NESPalette);

    if (sources.count == 0) {
        // One pattern table: 256 tiles from the first location, whatever its
        // tile count says.
        if (locations.empty())
            return;
        for (std::int64_t s = 0; s < kSlots; ++s)
            DrawTile(RomData, TileOffset(locations[0], s), *PatternStrip, int(s * kTileSize),
                     colours);
        return;
    }

    // Pieces fill consecutive slots, each read from its own start. A negative
    // tile count counts as 0; a record with fewer entries than it claims
    // ends at its last entry.
    const std::size_t pieces =
        std::min({std::size_t(std::max(sources.count, 0)), locations.size(), tileCounts.size()});
    std::int64_t slot = 0;
    for (std::size_t i = 0; i < pieces; ++i) {
        const std::int64_t count = std::max(tileCounts[i], 0);
        if (count == 0) {
            // A definition may state millions of pieces and give a few: step
            // over a whole run of empty ones at once.
            i = std::min(tileCounts.RunEnd(i), pieces) - 1;
            continue;
        }
        const std::int64_t take = std::min(count, kSlots - slot);
        for (std::int64_t k = 0; k < take; ++k)
            DrawTile(RomData, TileOffset(locations[i], k), *PatternStrip,
                     int((slot + k) * kTileSize), colours);
        slot += count;
        if (slot >= kSlots)
            return;
    }
}

std::optional<std::int32_t> TileSourcePosition(const TSADataFileStr& def, std::int32_t CurrentLevel,
                                               int slot) {
    TileSources sources;
    if (slot < 0 || slot >= kSlots || !ChooseSources(def, CurrentLevel, sources))
        return std::nullopt;
    const NumberedList<std::int32_t>& locations = *sources.locations;
    const NumberedList<std::int32_t>& tileCounts = *sources.tileCounts;
    if (sources.count == 0) {
        if (locations.empty())
            return std::nullopt;
        return TileOffset(locations[0], slot);
    }
    // The same piece walk as the build above.
    const std::size_t pieces =
        std::min({std::size_t(std::max(sources.count, 0)), locations.size(), tileCounts.size()});
    std::int64_t first = 0;
    for (std::size_t i = 0; i < pieces && first < kSlots; ++i) {
        const std::int64_t count = std::max(tileCounts[i], 0);
        if (count == 0) {
            i = std::min(tileCounts.RunEnd(i), pieces) - 1; // a run of empty pieces at once
            continue;
        }
        if (slot < first + count)
            return TileOffset(locations[i], slot - first);
        first += count;
    }
    return std::nullopt;
}

} // namespace quelmo
