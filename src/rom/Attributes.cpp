// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/Attributes.h"

namespace quelmo {

namespace {

// The bit of the pair that holds a cell's palette.
int PairShift(AttributeFormatKind format, int row, int column) {
    if (format == AttributeFormatKind::Palette)
        return 0;
    // Only the place within a 4x4 group counts: row 5, column 3 gives quarter row 0, quarter
    // column 1, so shift 2.
    const int quarterRow = (row % 4) / 2;
    const int quarterColumn = (column % 4) / 2;
    return 2 * (2 * quarterRow + quarterColumn);
}

} // namespace

std::optional<std::int64_t> BackgroundPalettePosition(const TSADataFileStr& def,
                                                      std::int32_t currentLevel) {
    return CurrentGamePalettes(def, currentLevel).BackgroundPaletteLocation;
}

BackgroundPalettes ReadBackgroundPalettes(const RomImage& rom, std::int64_t position) {
    BackgroundPalettes palettes{};
    // Palettes lie back to back, so palette 2, colour 3 is at position + 11. Each byte is
    // bounds-checked on its own, so a run crossing the image's end keeps its readable part.
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < 4; ++c)
            palettes[std::size_t(p)][std::size_t(c)] = ReadRomByte(rom, position + 4 * p + c);
    return palettes;
}

std::optional<std::int64_t> AttributePosition(const TSADataFileStr& def, std::int32_t currentLevel,
                                              std::int64_t block) {
    const GamePaletteKeys& keys = CurrentGamePalettes(def, currentLevel);
    if (!keys.AttributeLocation)
        return std::nullopt;
    // Summed in 64 bits, so it does not wrap at 2^32 as cell positions do.
    return std::int64_t(*keys.AttributeLocation) + block * std::int64_t(keys.AttributeStep);
}

std::uint8_t ReadRomByte(const RomImage& rom, std::int64_t position) {
    return InImage(rom, position) ? rom[std::size_t(position)] : 0;
}

int CellPalette(AttributeFormatKind format, std::uint8_t attribute, int row, int column) {
    return (attribute >> PairShift(format, row, column)) & 3;
}

std::uint8_t WithCellPalette(AttributeFormatKind format, std::uint8_t attribute, int row,
                             int column, int palette) {
    const int shift = PairShift(format, row, column);
    // Clears the cell's pair, then sets it; masking the palette keeps it out of neighbouring
    // pairs. With Quadrants, 0xE4, cell (2, 1) and palette 1, the shift is 4 and the result 0xD4.
    return std::uint8_t((attribute & ~(3 << shift)) | ((palette & 3) << shift));
}

} // namespace quelmo
