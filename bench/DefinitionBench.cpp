// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <QFile>
#include <QTemporaryDir>

#include "definitions/Definition.h"

namespace quelmo {
namespace {

std::string Hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", unsigned(value));
    return text;
}

// A definition of `levels` level sections of about 100 bytes each, every one
// with its own pattern table and block table.
std::string ManyLevels(int levels) {
    std::string text = "[General]\r\nGameName=Many Levels\r\nTSADataHeight=2\r\nTSADataWidth=2\r\n"
                       "NumberOfLevels=" +
                       std::to_string(levels) + "\r\n";
    for (int n = 0; n < levels; ++n) {
        const std::string number = std::to_string(n);
        text += "[Level" + number + "]\r\nLevelName=L" + number +
                "\r\nPatternTableLocation=" + Hex(0x8010 + n) +
                "\r\nTSADataLocation=" + Hex(0x10 + n) + "\r\nNumberOfBlocksToLoad=256\r\n";
    }
    return text;
}

// Opening a definition with 100,000 level sections (about 10 MB): each
// level's section must be found without a search through all of them.
// Writes ManyLevels(levels) into `dir`; its path, or an empty one on failure.
QString WriteManyLevels(const QTemporaryDir& dir, int levels, benchmark::State& state) {
    const QString path = dir.filePath("levels.ini");
    const std::string text = ManyLevels(levels);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        state.SkipWithError("cannot write the definition");
        return QString();
    }
    state.counters["bytes"] = double(text.size());
    return path;
}

void BM_LoadDefinitionWithManyLevels(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = WriteManyLevels(dir, int(state.range(0)), state);
    if (path.isEmpty())
        return;
    for (auto _ : state) {
        TSADataFileStr def;
        LoadDefinitionFile(path, def);
        benchmark::DoNotOptimize(def.Levels.size());
    }
}
// The floor of the same open: reading the file's bytes.
void BM_Baseline_ReadManyLevelsFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = WriteManyLevels(dir, int(state.range(0)), state);
    if (path.isEmpty())
        return;
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the definition");
            return;
        }
        const QByteArray bytes = file.readAll();
        benchmark::DoNotOptimize(bytes.constData());
    }
}
BENCHMARK(BM_Baseline_ReadManyLevelsFile)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_LoadDefinitionWithManyLevels)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace quelmo
