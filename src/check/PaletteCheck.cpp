// SPDX-License-Identifier: GPL-3.0-or-later
// The game's palettes and the blocks' attribute bytes.
#include "check/TableCheck.h"

namespace quelmo {

// Tests the 16 background colour bytes and the blocks' attribute bytes of one table against the
// ROM image. One function looks the colours up in a bitmap of the bytes the table itself uses; the
// other tests the colours' range and values, then walks the attribute bytes a block at a time.
// Both count every hit but keep only the first, so one call offers at most one finding of each
// kind. The templates are defined here and instantiated at the end for the two table types.
template <typename Table>
void CheckPalettesOnTable(const TSADataFileStr& def, const Table& table, const TableScope& scope,
                          const RomImage& rom, FindingList& out) {
    // The location is optional, and without one there is nothing to compare, so the bitmap is not
    // built either.
    const auto first = table.GamePalettes.BackgroundPaletteLocation;
    if (!first)
        return;
    const std::int64_t size = std::int64_t(rom.size());
    // Holds one flag per ROM byte, so it may be indexed only with positions from 0 to size - 1.
    // This function has no countsUsable parameter: the block count is walked as it stands.
    const std::vector<bool> tableByte = TableAndAttributeBytes(def, table, scope, size, out);
    std::int64_t covered = 0, firstCovered = -1;
    for (std::int64_t i = 0; i < 16; ++i) {
        const std::int64_t pos = *first + i;
        // The range test must stay ahead of the lookup, which would otherwise read past the flags.
        // The counter comes last in the chain, so it rises only for covered bytes, and only the
        // first of them sets firstCovered.
        if (pos >= 0 && pos < size && tableByte[std::size_t(pos)] && covered++ == 0)
            firstCovered = pos;
    }
    if (covered == 0)
        return;
    // From 0 to 15, four colours to a palette: a first hit 6 bytes in gives 6 / 4 = 1 and 6 % 4 =
    // 2, thus colour 2 of palette 1.
    const std::int64_t index = firstCovered - *first;
    // Place and text are passed as lambdas, so neither is built unless AddIfKept calls them. They
    // capture locals by reference and must not be kept beyond this call.
    out.AddIfKept(
        FindingCode::PaletteOnCells, scope.level,
        [&] {
            return PlaceIn(scope, std::string(key::BackgroundPaletteLocation.name), firstCovered);
        },
        [&] {
            return std::to_string(covered) +
                   (covered == 1 ? " game colour byte lies" : " game colour bytes lie") +
                   " on cells or attribute bytes of the block table; the first is colour " +
                   std::to_string(index % 4) + " of palette " + std::to_string(index / 4) +
                   ", at " + DollarHex(firstCovered) + ". Editing either changes the other.";
        });
}

// Runs the colour tests first because they need no block count, then the attribute tests, which
// do. A palette partly outside the image can give two findings, since its bytes inside are still
// tested for their values.
template <typename Table>
void CheckGamePalettes(const TSADataFileStr& def, const Table& table, const TableScope& scope,
                       bool countsUsable, const RomImage& rom, FindingList& out) {
    const GamePaletteKeys& keys = table.GamePalettes;
    const std::int64_t size = std::int64_t(rom.size());
    if (keys.BackgroundPaletteLocation) {
        const std::int64_t first = *keys.BackgroundPaletteLocation;
        const std::string key(key::BackgroundPaletteLocation.name);
        // The end is exclusive: in an image of 100 bytes, 84 still fits, 85 is partly outside and
        // 100 is wholly outside.
        if (first < 0 || first + 16 > size) {
            const bool wholly = first >= size || first + 16 <= 0;
            out.AddIfKept(
                FindingCode::PaletteOutsideFile, scope.level,
                [&] { return PlaceIn(scope, key, first); },
                [&] {
                    return "The game's 16 colour numbers (from " + DollarHex(first) + ") lie " +
                           (wholly ? "wholly" : "partly") + " outside the ROM image, which is " +
                           std::to_string(size) + " bytes; those bytes read as colour $00.";
                });
        }
        std::int64_t above = 0, firstAbove = -1;
        for (std::int64_t i = 0; i < 16; ++i) {
            const std::int64_t pos = first + i;
            if (pos >= 0 && pos < size && rom[std::size_t(pos)] > 0x3F && above++ == 0)
                firstAbove = pos;
        }
        if (above > 0) {
            // firstAbove was set only after its range test, so this index lies in the image. A
            // byte of $4F, for example, is reported as showing as $0F, which is $4F & $3F.
            const int value = rom[std::size_t(firstAbove)];
            const std::int64_t index = firstAbove - first;
            out.AddIfKept(
                FindingCode::NotAColour, scope.level,
                [&] { return PlaceIn(scope, key, firstAbove); },
                [&] {
                    return std::to_string(above) +
                           (above == 1 ? " game colour byte is" : " game colour bytes are") +
                           " above $3F; the first is colour " + std::to_string(index % 4) +
                           " of palette " + std::to_string(index / 4) + ", at " +
                           DollarHex(firstAbove) + ": $" + HexText(std::uint32_t(value), 2) +
                           ". The NES reads only its low 6 bits, so it shows as " + "$" +
                           HexText(std::uint32_t(value & 0x3F), 2) + ".";
                });
        }
    }
    // The loop below is bounded by the block count, so it runs only when the caller says the
    // counts can be used.
    if (!keys.AttributeLocation || !countsUsable)
        return;
    const std::int64_t blocks = table.NumberOfBlocksToLoad;
    const std::string key(key::AttributeLocation.name);
    // Marks cells only. With TableAndAttributeBytes instead, each attribute byte inside the image
    // would find its own flag set and be reported.
    const std::vector<bool> onCell = TableBytes(def, scope.level.value_or(0), size, out);
    std::int64_t outside = 0, firstOutside = -1, covered = 0, firstCovered = -1;
    for (std::int64_t b = 0; b < blocks; ++b) {
        // The step is widened to 64 bits before the multiplication. With location $100 and step 2,
        // block 3 has its attribute byte at $106.
        const std::int64_t pos = *keys.AttributeLocation + b * std::int64_t(keys.AttributeStep);
        if (pos < 0 || pos >= size) {
            // Block numbers are kept here, not positions, because the message names the block;
            // positionOf works the position out again.
            if (outside++ == 0)
                firstOutside = b;
        } else if (onCell[std::size_t(pos)] && covered++ == 0) {
            firstCovered = b;
        }
    }
    auto positionOf = [&](std::int64_t b) {
        return *keys.AttributeLocation + b * std::int64_t(keys.AttributeStep);
    };
    auto bytesText = [](std::int64_t n) {
        return std::to_string(n) + (n == 1 ? " attribute byte" : " attribute bytes");
    };
    if (outside > 0)
        out.AddIfKept(
            FindingCode::AttributeOutsideFile, scope.level,
            [&] { return PlaceIn(scope, key, positionOf(firstOutside)); },
            [&] {
                return TableName(scope) + " has " + bytesText(outside) +
                       " outside the ROM image, which is " + std::to_string(size) +
                       " bytes; the first is " + BlockText(firstOutside) + "'s, at " +
                       DollarHex(positionOf(firstOutside)) +
                       ". Such blocks use palette 0, and their palettes are never saved.";
            });
    if (covered > 0)
        out.AddIfKept(
            FindingCode::AttributeOnCells, scope.level,
            [&] { return PlaceIn(scope, key, positionOf(firstCovered)); },
            [&] {
                return TableName(scope) + " has " + bytesText(covered) +
                       " on cells of the table; the first is " + BlockText(firstCovered) +
                       "'s, at " + DollarHex(positionOf(firstCovered)) +
                       ". Saving writes the cell over it.";
            });
}

// The template bodies are visible only in this source file, so a table type used from elsewhere
// needs its line here or the program will not link.
template void CheckPalettesOnTable(const TSADataFileStr&, const TSADataFileStr&, const TableScope&,
                                   const RomImage&, FindingList&);
template void CheckPalettesOnTable(const TSADataFileStr&, const LevelsStr&, const TableScope&,
                                   const RomImage&, FindingList&);
template void CheckGamePalettes(const TSADataFileStr&, const TSADataFileStr&, const TableScope&,
                                bool, const RomImage&, FindingList&);
template void CheckGamePalettes(const TSADataFileStr&, const LevelsStr&, const TableScope&, bool,
                                const RomImage&, FindingList&);

} // namespace quelmo
