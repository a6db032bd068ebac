// SPDX-License-Identifier: GPL-3.0-or-later
// quelmo-cli export --tiles --format chr of an 8 KiB CHR bank, its two pattern
// tables, to standard output, beside the floor of that work: reading the ROM
// file and copying the same bytes out. To standard output, since a file
// written with -o is made durable (synced, then renamed), which costs the
// disk's sync time and says nothing of the export's own work.
#include <cstring>
#include <sstream>

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "cli/Cli.h"
#include "definitions/Definition.h"
#include "rom/PatternPieces.h"
#include "rom/RomImage.h"
#include "rom/TileBytes.h"

namespace quelmo {
namespace {

// An iNES image of one 16 KiB PRG bank and one 8 KiB CHR bank, and a
// definition whose two levels show its two pattern tables.
struct TileGame {
    QTemporaryDir dir;
    QString rom = dir.filePath(QStringLiteral("tiles.nes"));
    QString definition = dir.filePath(QStringLiteral("tiles.ini"));

    TileGame() {
        QByteArray bytes("NES\x1A\x01\x01", 6);
        bytes.append(10, '\0');
        bytes.append(16384, '\0');
        for (int i = 0; i < 8192; ++i)
            bytes.append(char((i * 37 + i / 16 * 11) & 0xFF));
        QFile romFile(rom);
        romFile.open(QIODevice::WriteOnly);
        romFile.write(bytes);
        QFile definitionFile(definition);
        definitionFile.open(QIODevice::WriteOnly);
        definitionFile.write("[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=2\n"
                             "[Level0]\nTSADataLocation=10\nNumberOfBlocksToLoad=16\n"
                             "PatternTableLocation=4010\n"
                             "[Level1]\nTSADataLocation=10\nNumberOfBlocksToLoad=16\n"
                             "PatternTableLocation=5010\n");
    }
};

const TileGame& Game() {
    static const TileGame game;
    return game;
}

void BM_ExportTilesChr(benchmark::State& state) {
    const TileGame& game = Game();
    for (auto _ : state) {
        std::ostringstream out, err;
        for (int level = 0; level < 2; ++level) {
            const int status =
                RunCli({QStringLiteral("quelmo-cli"), QStringLiteral("export"), game.definition,
                        game.rom, QStringLiteral("--tiles"), QStringLiteral("--format"),
                        QStringLiteral("chr"), QStringLiteral("--level"), QString::number(level)},
                       out, err);
            if (status != 0)
                state.SkipWithError(err.str().c_str());
        }
        benchmark::DoNotOptimize(out.str().data());
    }
}
BENCHMARK(BM_ExportTilesChr)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The same 8 KiB copied by hand: the ROM file read once for each table, as
// each export reads it, and its 4 KiB copied to the output.
void BM_Baseline_CopyTileBytes(benchmark::State& state) {
    const TileGame& game = Game();
    for (auto _ : state) {
        std::ostringstream out;
        for (int level = 0; level < 2; ++level) {
            QFile rom(game.rom);
            if (!rom.open(QIODevice::ReadOnly))
                state.SkipWithError("cannot read");
            const QByteArray bytes = rom.readAll();
            out.write(bytes.constData() + 0x4010 + level * 4096, 4096);
        }
        benchmark::DoNotOptimize(out.str().data());
    }
}
BENCHMARK(BM_Baseline_CopyTileBytes)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The export's own work once both files are open: each table's CHR bytes
// read through its pieces.
void BM_TileChrOfTables(benchmark::State& state) {
    const TileGame& game = Game();
    TSADataFileStr def;
    LoadDefinitionFile(game.definition, def);
    RomImage rom;
    LoadRomFile(game.rom, rom);
    for (auto _ : state) {
        for (int level = 0; level < 2; ++level) {
            const std::string table = PatternTableBytes(rom, CurrentPatternPieces(def, level));
            benchmark::DoNotOptimize(table.data());
        }
    }
}
BENCHMARK(BM_TileChrOfTables)->Repetitions(9)->ReportAggregatesOnly(true);

// Its floor: the same 8 KiB copied into a new string a table.
void BM_Baseline_Copy8KiB(benchmark::State& state) {
    const TileGame& game = Game();
    RomImage rom;
    LoadRomFile(game.rom, rom);
    for (auto _ : state) {
        for (int level = 0; level < 2; ++level) {
            std::string table(4096, '\0');
            std::memcpy(table.data(), rom.data() + 0x4010 + level * 4096, table.size());
            benchmark::DoNotOptimize(table.data());
        }
    }
}
BENCHMARK(BM_Baseline_Copy8KiB)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
} // namespace quelmo
