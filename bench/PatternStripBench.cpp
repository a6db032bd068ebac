// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "nes/PatternStrip.h"

namespace quelmo {
namespace {

// The full build: 256 tiles decoded into an existing strip, as after every
// palette change.
void BM_BuildPatternStrip(benchmark::State& state) {
    RomImage rom(16 + 0x8000 + 0x2000);
    // The shifted term keeps the bytes from repeating every 256: byte 0 is 0, while byte 256 is 8,
    // since 256 * 37 alone wraps to 0.
    for (std::size_t i = 0; i < rom.size(); ++i)
        rom[i] = std::uint8_t(i * 37 + (i >> 5));
    TSADataFileStr def;
    def.PaletteByte1 = 0x0F;
    def.PaletteByte2 = 0x16;
    def.PaletteByte3 = 0x27;
    def.PaletteByte4 = 0x30;
    def.NumberOfPatternTableLocations = 0;
    def.PatternTableLocations = {16 + 0x8000};
    def.PatternTableTileCounts = {256};
    NESPaletteTable palette{};
    BuildNESPalette(palette);
    std::unique_ptr<Bitmap32> strip;
    // The strip is still null here, so this untimed call makes it and the timed ones start from a
    // built strip.
    BuildPatternStrip(strip, def, 0, rom, palette);
    for (auto _ : state) {
        BuildPatternStrip(strip, def, 0, rom, palette);
        benchmark::DoNotOptimize(strip->Bits());
        benchmark::ClobberMemory();
    }
    // Each pass decodes the 256 tiles set in PatternTableTileCounts, so the reported rate is tiles
    // per second.
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_BuildPatternStrip);

// The strip's own floor: filling its 64 KiB of pixels.
void BM_Baseline_Memset64KiB(benchmark::State& state) {
    std::vector<TColor32> pixels(std::size_t(kStripWidth) * kStripHeight);
    int value = 0;
    for (auto _ : state) {
        // A new byte value on each pass. memset keeps only the low eight bits, so 256 writes 0
        // again.
        std::memset(pixels.data(), ++value, pixels.size() * sizeof(TColor32));
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Baseline_Memset64KiB);

} // namespace
} // namespace quelmo
