// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cstring>

#include "rom/BlockTable.h"

namespace quelmo {
namespace {

// A table of 256 square blocks of the given side, stored with a step of 2 so
// that the walk is not a plain copy.
TSADataFileStr Table(int side) {
    TSADataFileStr def;
    def.TSADataHeight = std::uint8_t(side);
    def.TSADataWidth = std::uint8_t(side);
    def.SkipBytesBetweenEachTSAByte = 2;
    def.SkipBytesBeforeTSA = 1;
    def.SkipBytesAfterTSA = 3;
    def.TSADataLocation = 0x10;
    def.NumberOfBlocksToLoad = 256;
    return def;
}

RomImage Rom() {
    RomImage rom(0x40010);
    for (std::size_t i = 0; i < rom.size(); ++i)
        rom[i] = std::uint8_t(i * 13);
    return rom;
}

// Write-back of every block: this runs on every block move.
void BM_StoreTSABlocks(benchmark::State& state) {
    const TSADataFileStr def = Table(int(state.range(0)));
    RomImage rom = Rom();
    BlockTable blocks;
    LoadTSABlocks(def, 0, rom, blocks);
    for (auto _ : state) {
        StoreTSABlocks(def, 0, blocks, rom);
        benchmark::DoNotOptimize(rom.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256 * state.range(0) * state.range(0));
}
BENCHMARK(BM_StoreTSABlocks)->Arg(2)->Arg(4);

void BM_LoadTSABlocks(benchmark::State& state) {
    const TSADataFileStr def = Table(int(state.range(0)));
    const RomImage rom = Rom();
    BlockTable blocks;
    for (auto _ : state) {
        LoadTSABlocks(def, 0, rom, blocks);
        benchmark::DoNotOptimize(blocks.Cells().data());
    }
    state.SetItemsProcessed(state.iterations() * 256 * state.range(0) * state.range(0));
}
BENCHMARK(BM_LoadTSABlocks)->Arg(2)->Arg(4);

// The write-back every move does at 65,536 blocks of 4 x 4 in a 4 MiB ROM,
// blocks one after another as most games store them.
void BM_StoreLargeTable(benchmark::State& state) {
    TSADataFileStr def;
    def.TSADataHeight = 4;
    def.TSADataWidth = 4;
    def.SkipBytesBeforeTSA = std::int32_t(state.range(0)); // 1: a spare byte before each block
    def.TSADataLocation = 0x10;
    def.NumberOfBlocksToLoad = 65536;
    RomImage rom(4u << 20);
    for (std::size_t i = 0; i < rom.size(); ++i)
        rom[i] = std::uint8_t(i * 13);
    BlockTable blocks;
    LoadTSABlocks(def, 0, rom, blocks);
    for (auto _ : state) {
        StoreTSABlocks(def, 0, blocks, rom);
        benchmark::DoNotOptimize(rom.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StoreLargeTable)->Arg(0)->Arg(1);

// The floor of that write-back: copying its 1 MiB of cells.
void BM_Baseline_Memcpy1MiB(benchmark::State& state) {
    std::vector<std::uint8_t> from(1u << 20, 7), to(1u << 20);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Baseline_Memcpy1MiB);

} // namespace
} // namespace quelmo
