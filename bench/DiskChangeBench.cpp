// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "Games.h"
#include "Window.h"

// How long the event loop is held when files change on disk or a lone ROM's
// definition is looked for: the work that may take long runs on other
// threads, and what is left on the GUI thread is measured.

namespace quelmo::bench {
namespace {

constexpr std::size_t kLargeRom = 64u << 20; // the largest ROM Quelmo opens

const Game& LargeRomGame() {
    static const Game game = MakeGame(256, 2, kLargeRom);
    return game;
}

// The longest the event loop goes without turning while `running` holds,
// in seconds: a 1 ms timer notes each turn.
template <typename Running> double LongestTurnWhile(Running&& running) {
    QElapsedTimer sinceTurn;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTurn.nsecsElapsed());
        sinceTurn.restart();
    });
    tick.start(1);
    sinceTurn.start();
    while (running())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return double(std::max(longest, sinceTurn.nsecsElapsed())) / 1e9;
}

void WaitWhile(const std::function<bool()>& busy) {
    while (busy())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Another program changes a byte near the end of the 64 MiB ROM: the longest
// turn from the write until the window shows the reloaded ROM (the look is
// read and compared on another thread; the reload's editing start is not).
void BM_RomChangedOnDiskStall(benchmark::State& state) {
    const Game& game = LargeRomGame();
    std::unique_ptr<TfrmQuelmo> window = ShownWindow();
    window->OpenDefinitionFile(game.definition);
    window->OpenRomFile(game.rom);
    WaitWhile([&] { return window->IsCheckRunning(); });
    if (!window->IsEditing() || window->Document().RomData().size() != kLargeRom) {
        state.SkipWithError("the large ROM did not open");
        return;
    }
    const qint64 at = qint64(kLargeRom) - 100;
    for (auto _ : state) {
        // Each repetition opens the file anew: the byte differs from what it holds.
        const char value = char(window->Document().RomData()[std::size_t(at)] + 1);
        QFile file(game.rom);
        if (!file.open(QIODevice::ReadWrite) || !file.seek(at) || file.write(&value, 1) != 1) {
            state.SkipWithError("cannot change the ROM");
            return;
        }
        file.close();
        const auto& rom = window->Document();
        state.SetIterationTime(LongestTurnWhile([&] {
            return rom.RomData()[std::size_t(at)] != std::uint8_t(value) || rom.IsLookingAtRom();
        }));
        WaitWhile([&] { return window->IsCheckRunning(); });
    }
}

// The baseline: reading the 64 MiB file once, as the look does.
void BM_Baseline_ReadLargeRom(benchmark::State& state) {
    const Game& game = LargeRomGame();
    for (auto _ : state) {
        QFile file(game.rom);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the ROM");
            return;
        }
        benchmark::DoNotOptimize(file.readAll().constData());
    }
}

// A lone ROM in a folder of 20 definitions of 16 MiB each, none of them its.
struct LookupFolder {
    QTemporaryDir dir;
    QString rom;
    std::vector<QString> definitions;
};

const LookupFolder& Lookup() {
    static const std::unique_ptr<LookupFolder> folder = [] {
        auto made = std::make_unique<LookupFolder>();
        QByteArray rom(16 + 0x4000 + 0x2000, '\0');
        rom.replace(0, 6, QByteArray("NES\x1A\x01\x01", 6));
        made->rom = made->dir.filePath(QStringLiteral("lone.nes"));
        if (!WriteFile(made->rom, rom))
            throw std::runtime_error("cannot write the lone ROM");
        for (int i = 0; i < 20; ++i) {
            QByteArray text = "[General]\r\nGameName=Other " + QByteArray::number(i) +
                              "\r\nRomCRC32=0BADF00D\r\nNumberOfLevels=100000\r\n";
            for (int level = 0; text.size() < (16 << 20) - 128; ++level)
                text += "[Level" + QByteArray::number(level) +
                        "]\r\nTSADataLocation=10\r\nNumberOfBlocksToLoad=1\r\n";
            const QString path =
                made->dir.filePath(QStringLiteral("other%1.ini").arg(i, 2, 10, QLatin1Char('0')));
            if (!WriteFile(path, text))
                throw std::runtime_error("cannot write a definition");
            made->definitions.push_back(path);
        }
        return made;
    }();
    return *folder;
}

// The longest turn from the ROM's open by the command line until the empty
// window says no definition was found.
void BM_LoneRomLookupStall(benchmark::State& state) {
    const LookupFolder& folder = Lookup();
    for (auto _ : state) {
        std::unique_ptr<TfrmQuelmo> window = ShownWindow();
        bool opened = false;
        state.SetIterationTime(LongestTurnWhile([&] {
            if (!std::exchange(opened, true))
                window->OpenCommandLineFiles({folder.rom});
            return window->IsLookingForDefinition();
        }));
        if (window->Document().IsEditing())
            state.SkipWithError("a definition was taken for the lone ROM");
    }
}

// The baseline: reading the 20 definitions whole, as each was before.
void BM_Baseline_ReadLookupDefinitions(benchmark::State& state) {
    const LookupFolder& folder = Lookup();
    for (auto _ : state) {
        for (const QString& path : folder.definitions) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                state.SkipWithError("cannot read a definition");
                return;
            }
            benchmark::DoNotOptimize(file.readAll().constData());
        }
    }
}

void Repeated(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Baseline_ReadLargeRom)->Apply(Repeated);
BENCHMARK(BM_RomChangedOnDiskStall)->Apply(Repeated)->UseManualTime();
BENCHMARK(BM_Baseline_ReadLookupDefinitions)->Apply(Repeated);
BENCHMARK(BM_LoneRomLookupStall)->Apply(Repeated)->UseManualTime();

} // namespace
} // namespace quelmo::bench
