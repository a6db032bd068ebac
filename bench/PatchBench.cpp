// SPDX-License-Identifier: GPL-3.0-or-later
// Making a patch of a 4 MiB ROM with 1,000 scattered changes, beside the
// floor of that work: comparing the two images once.
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "patch/Patch.h"

namespace quelmo {
namespace {

struct Images {
    std::vector<std::uint8_t> original;
    std::vector<std::uint8_t> modified;
};

// A ROM of varied bytes, and a copy with 1,000 runs of 1 to 8 bytes changed.
const Images& ScatteredChanges() {
    static const Images images = [] {
        Images i;
        i.original.resize(4u << 20);
        for (std::size_t k = 0; k < i.original.size(); ++k)
            i.original[k] = std::uint8_t(k * 13 + k / 4096);
        i.modified = i.original;
        std::mt19937 random(1);
        for (int c = 0; c < 1000; ++c) {
            const std::size_t at = random() % (i.modified.size() - 8);
            for (std::size_t k = 0, n = 1 + random() % 8; k < n; ++k)
                i.modified[at + k] ^= std::uint8_t(1 + random() % 255);
        }
        return i;
    }();
    return images;
}

void BM_CreatePatch(benchmark::State& state) {
    const Images& images = ScatteredChanges();
    const PatchFormat format = state.range(0) ? PatchFormat::Bps : PatchFormat::Ips;
    std::size_t size = 0;
    for (auto _ : state) {
        const PatchBytes patch = CreatePatch(format, images.original, images.modified);
        size = patch.size();
        benchmark::DoNotOptimize(patch.data());
    }
    state.counters["patch_bytes"] = double(size);
}
BENCHMARK(BM_CreatePatch)->Arg(0)->Arg(1);

// memcmp stops at the first difference, a few KiB in: the floor is a
// memcmp that reads both 4 MiB whole, of the original and an equal copy.
void BM_Baseline_MemcmpImages(benchmark::State& state) {
    const Images& images = ScatteredChanges();
    const std::vector<std::uint8_t> copy = images.original;
    for (auto _ : state) {
        int order = std::memcmp(images.original.data(), copy.data(), copy.size());
        benchmark::DoNotOptimize(order);
    }
}
BENCHMARK(BM_Baseline_MemcmpImages);

} // namespace
} // namespace quelmo
