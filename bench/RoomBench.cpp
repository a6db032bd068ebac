// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "editor/QuelmoDocument.h"
#include "Games.h"
#include "render/RoomImage.h"
#include "rom/Rooms.h"

// Rooms: drawing one, redrawing it after a block edit and counting how often
// the rooms use each block, each beside a baseline of the same size.

namespace quelmo::bench {
namespace {

// 256 blocks of 2 x 2 in four palettes of varied tiles: what a room is drawn from.
struct Painting {
    BlockTable blocks{256, 2, 2};
    Bitmap32 strips[4];
    Painting() {
        for (int p = 0; p < 4; ++p) {
            strips[p].SetSize(2048, 8);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 2048; ++x)
                    strips[p].SetPixel(
                        x, y,
                        0xFF000000u | (TColor32(x * 2654435761u >> 8) ^ TColor32(y * 40503 + p)));
        }
        for (std::size_t i = 0; i < blocks.Cells().size(); ++i)
            blocks.Cells()[i] = std::uint8_t(i * 7);
    }
    RoomPainter Painter() const {
        return {blocks,
                {&strips[0], &strips[1], &strips[2], &strips[3]},
                [](std::size_t b) {
                    return CellPalettes{AttributeFormatKind::Palette, std::uint8_t(b % 4)};
                },
                false};
    }
};

std::vector<std::uint8_t> VariedBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t seed = 12345;
    for (std::uint8_t& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = std::uint8_t(seed >> 16);
    }
    return bytes;
}

// One room of width x height cells stored by rows after a 16-byte header.
RoomLayout OneRoom(int width, int height) {
    return {16, width, height, 1, std::int64_t(width) * height, CellOrderKind::Rows};
}

// A room of range(0) x range(1) cells read from the image and drawn whole.
void BM_DrawRoom(benchmark::State& state) {
    const Painting painting;
    const RoomLayout layout = OneRoom(int(state.range(0)), int(state.range(1)));
    const std::vector<std::uint8_t> rom = VariedBytes(std::size_t(16 + layout.CellsPerRoom()));
    const RoomPainter painter = painting.Painter();
    for (auto _ : state) {
        const Bitmap32 image =
            ComposeRoom(ReadRoom(rom, layout, 0), layout.Width, layout.Height, painter);
        benchmark::DoNotOptimize(image.Bits());
    }
}
BENCHMARK(BM_DrawRoom)->Args({16, 15})->Args({255, 255})->Unit(benchmark::kMillisecond);

// What a room view of 1920 x 1080 pixels draws of a room of range(0) x
// range(1) cells scrolled to its middle: only the cells that show.
void BM_DrawRoomShown(benchmark::State& state) {
    const Painting painting;
    const RoomLayout layout = OneRoom(int(state.range(0)), int(state.range(1)));
    const std::vector<std::uint8_t> rom = VariedBytes(std::size_t(16 + layout.CellsPerRoom()));
    const RoomPainter painter = painting.Painter();
    const SheetRegion shown{layout.Width * 8 - 960, layout.Height * 8 - 540, 1920, 1080};
    for (auto _ : state) {
        const Bitmap32 image = ComposeRoomRegion(ReadRoom(rom, layout, 0), layout.Width,
                                                 layout.Height, painter, shown);
        benchmark::DoNotOptimize(image.Bits());
    }
}
BENCHMARK(BM_DrawRoomShown)->Args({255, 255})->Unit(benchmark::kMillisecond);

// The floor of that: a bitmap of the view's pixels made and filled.
void BM_Baseline_FillRoomViewPixels(benchmark::State& state) {
    for (auto _ : state) {
        Bitmap32 image(1920, 1080);
        image.FillRect(0, 0, 1920, 1080, 0xFF102030u);
        benchmark::DoNotOptimize(image.Bits());
    }
}
BENCHMARK(BM_Baseline_FillRoomViewPixels)->Unit(benchmark::kMillisecond);

// The floor of a drawing: a bitmap of the room's pixels made and filled.
void BM_Baseline_FillRoomPixels(benchmark::State& state) {
    const int width = int(state.range(0)) * 16, height = int(state.range(1)) * 16;
    for (auto _ : state) {
        Bitmap32 image(width, height);
        image.FillRect(0, 0, width, height, 0xFF102030u);
        benchmark::DoNotOptimize(image.Bits());
    }
}
BENCHMARK(BM_Baseline_FillRoomPixels)
    ->Args({16, 15})
    ->Args({255, 255})
    ->Unit(benchmark::kMillisecond);

// A game on disk with 256 blocks of 2 x 2 in the game's palettes and one
// room of 255 x 255 cells.
struct RoomGameFiles {
    QTemporaryDir dir;
    QString definition = dir.filePath(QStringLiteral("rooms.ini"));
    QString rom = dir.filePath(QStringLiteral("rooms.nes"));
    RoomGameFiles() {
        // Blocks at $10, tiles at $1010, colours at $2010, attributes at $2020,
        // the room at $2120.
        std::vector<std::uint8_t> bytes = VariedBytes(0x2120 + 255 * 255);
        WriteFile(rom,
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
        WriteFile(definition, "[General]\nTSADataHeight=2\nTSADataWidth=2\n"
                              "NumberOfBlocksToLoad=256\nTSADataLocation=10\n"
                              "PatternTableLocation=1010\nBackgroundPaletteLocation=2010\n"
                              "AttributeLocation=2020\nRoomLocation=2120\nRoomWidth=255\n"
                              "RoomHeight=255\n");
    }
};

// A cell of the current block edited, then what a room view of 1920 x 1080
// pixels shows of the room drawn again, with the block's new pixels
// wherever it stands.
void BM_RedrawRoomAfterBlockEdit(benchmark::State& state) {
    const RoomGameFiles files;
    QuelmoDocument doc;
    doc.OpenDefinition(files.definition);
    doc.OpenRom(files.rom);
    const SheetRegion shown{255 * 8 - 960, 255 * 8 - 540, 1920, 1080};
    int tile = 0;
    for (auto _ : state) {
        doc.SelectTile(++tile % 256);
        doc.SetCell(0, 0);
        const Bitmap32 image = doc.ComposeRoomImageRegion(0, shown, false);
        benchmark::DoNotOptimize(image.Bits());
    }
}
BENCHMARK(BM_RedrawRoomAfterBlockEdit)->Unit(benchmark::kMillisecond);

// 1,000 rooms of 255 x 255 cells back to back (62 MiB) counted for 65,536 blocks.
void BM_CountBlockUsage(benchmark::State& state) {
    const RoomLayout layout{16, 255, 255, 1000, 255 * 255, CellOrderKind::Rows};
    const std::vector<std::uint8_t> rom = VariedBytes(std::size_t(16 + 1000 * 255 * 255));
    for (auto _ : state) {
        const BlockUsage usage = CountBlockUsage(rom, layout, 65536);
        benchmark::DoNotOptimize(usage.Uses.data());
    }
}
BENCHMARK(BM_CountBlockUsage)->Unit(benchmark::kMillisecond);

// The floor of that count: every byte of the rooms read once and summed.
void BM_Baseline_SumRoomBytes(benchmark::State& state) {
    const std::vector<std::uint8_t> rom = VariedBytes(std::size_t(16 + 1000 * 255 * 255));
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (std::size_t i = 16; i < rom.size(); ++i)
            sum += rom[i];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Baseline_SumRoomBytes)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quelmo::bench
