// SPDX-License-Identifier: GPL-3.0-or-later
// A definition and a ROM image through the block walk, the write-back and
// the pattern strip. The input is the definition's bytes, a NUL byte, then
// the ROM's bytes (at most 64 KiB are used).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "definitions/Definition.h"
#include "definitions/Error.h"
#include "FuzzSupport.h"
#include "nes/NesPalette.h"
#include "nes/PatternStrip.h"
#include "rom/BlockTable.h"
#include "rom/RomImage.h"

namespace {

// Checks that storing a level's blocks back unchanged leaves the ROM image as it was, and that the
// pattern strip comes out at its fixed size. Both halves of the input pass through scratch files
// and the ordinary loaders before level 0, and sometimes the last level, is walked. A refused
// definition ends the input quietly, while a broken promise goes to Finding, which aborts the
// process.
constexpr std::size_t kMaxFuzzRomBytes = 64 * 1024;

// Built on the first call and shared by later inputs.
const quelmo::NESPaletteTable& Palette() {
    static const quelmo::NESPaletteTable palette = [] {
        quelmo::NESPaletteTable table{};
        quelmo::BuildNESPalette(table);
        return table;
    }();
    return palette;
}

void ExerciseLevel(const quelmo::TSADataFileStr& def, std::int32_t level,
                   const quelmo::RomImage& rom) {
    using namespace quelmo;
    using quelmo::fuzz::Finding;
    const std::string at = "level " + std::to_string(level) + ": ";

    BlockTable blocks;
    bool loaded = true;
    try {
        LoadTSABlocks(def, level, rom, blocks);
    } catch (const QuelmoError&) {
        loaded = false; // a refused table (negative or over the limits)
    }
    if (loaded) {
        // After a read the table has the current count of blocks, all of the
        // definition's shape.
        const std::int64_t count = std::max<std::int64_t>(CurrentBlockCount(def, level), 0);
        // A negative count was raised to 0 above, so a count of -3 is met by an empty table.
        if (std::int64_t(blocks.size()) != count)
            Finding(at + "read " + std::to_string(blocks.size()) + " blocks, not " +
                    std::to_string(count));
        if (!blocks.empty() &&
            (blocks.Rows() != def.TSADataHeight || blocks.Columns() != def.TSADataWidth))
            Finding(at + "the blocks are not of the definition's shape");
        // The store goes into a copy, so rom stays the reference for the comparison and for the
        // strip.
        RomImage written = rom;
        StoreTSABlocks(def, level, blocks, written);
        if (written != rom) {
            // With both ends given, the search stops at the shorter image even if the sizes
            // differ.
            const auto diff = std::mismatch(rom.begin(), rom.end(), written.begin(), written.end());
            Finding(at + "writing back unchanged blocks changed the ROM at position " +
                    std::to_string(diff.first - rom.begin()));
        }
    }

    // Built even when the table was refused, and outside the try, so an exception here does not
    // pass as a refusal.
    std::unique_ptr<Bitmap32> strip;
    BuildPatternStrip(strip, def, level, rom, Palette());
    if (!strip || strip->Width() != kStripWidth || strip->Height() != kStripHeight)
        Finding(at + "the pattern strip is not 2048 x 8");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelmo;
    using quelmo::fuzz::Finding;
    using quelmo::fuzz::WriteScratchFile;

    const auto* separator = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t definitionSize = separator ? std::size_t(separator - data) : size;
    // Without a NUL the ROM is empty. For the six bytes A, =, 1, NUL, 4E, 45 the definition gets 3
    // bytes and the ROM 2.
    const std::uint8_t* romStart = separator ? separator + 1 : data + size;
    const std::size_t romSize = std::min<std::size_t>(data + size - romStart, kMaxFuzzRomBytes);

    TSADataFileStr def;
    try {
        LoadDefinitionFile(WriteScratchFile("definition.ini", data, definitionSize), def);
    } catch (const QuelmoError&) {
        return 0;
    }
    RomImage rom;
    try {
        LoadRomFile(WriteScratchFile("game.nes", romStart, romSize), rom);
    } catch (const QuelmoError& e) {
        Finding(std::string("a plain ROM file did not load: ") + e.what());
    }
    if (rom.size() != romSize)
        Finding("the ROM image is not the file's size");

    ExerciseLevel(def, 0, rom);
    // Skipped when the last level would be level 0 again; 5 levels give level 4.
    if (LevelsInUse(def) && def.NumberOfLevels > 1)
        ExerciseLevel(def, def.NumberOfLevels - 1, rom);
    return 0;
}
