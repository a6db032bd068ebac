// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <stdexcept>
#include <utility>

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include "check/DefinitionCheck.h"
#include "definitions/Definition.h"
#include "definitions/IniFile.h"
#include "definitions/Notation.h"
#include "rom/RomImage.h"
#include "Window.h"
#include "WorstCases.h"

// Opening and checking the hardest definitions of up to 16 MiB, and how long
// the window's event loop is held while the check runs.

namespace quelmo::bench {

// Builds definition files of up to the size limit out of one repeated kind of line, and times
// opening, checking and plainly reading each. A benchmark's argument is the number of a case;
// WorstCaseGame turns it into a definition and a small ROM on first use and keeps them, so later
// benchmarks of that case share the files. The open and the two event-loop benchmarks hand in
// times they took themselves, while the check and the plain read are timed by the library around
// the loop body.
const char* WorstCaseName(WorstCase c) {
    switch (c) {
    case WorstCase::EmptyEntries:
        return "8.4 M \"=\" lines";
    case WorstCase::EmptySections:
        return "5.6 M \"[]\" sections";
    case WorstCase::NamedSections:
        return "1.6 M sections [S0]…";
    case WorstCase::DistinctKeys:
        return "1.6 M keys K0=…";
    case WorstCase::ManualBlocks:
        return "0.8 M ManualBlockN read";
    case WorstCase::LevelSections:
        return "1.1 M [LevelN] read";
    case WorstCase::LongGameName:
        return "a 16 MiB GameName";
    case WorstCase::LevelTables:
        return "0.5 M [LevelN] with their own tables";
    }
    return "";
}

namespace {

constexpr std::size_t kLimit = kMaxDefinitionBytes;

// Appends lines made by `line(n)` while they fit, at most `most`; returns
// how many.
template <typename Line>
std::int64_t Fill(QFile& file, std::size_t& size, Line&& line,
                  std::int64_t most = std::numeric_limits<std::int64_t>::max()) {
    std::int64_t n = 0;
    std::string chunk;
    for (; n < most; ++n) {
        const std::string next = line(n);
        // The waiting chunk counts against the limit too, since `size` alone lags behind by up to
        // about 1 MiB. A line that does not fit whole is left out, not cut: with 3 bytes left, one
        // more "=\n" goes in and one byte stays free.
        if (size + chunk.size() + next.size() > kLimit)
            break;
        chunk += next;
        if (chunk.size() > (1u << 20)) {
            file.write(chunk.data(), qint64(chunk.size()));
            size += chunk.size();
            chunk.clear();
        }
    }
    // The last, partly filled chunk. Without it the file would lack its final lines and `size`
    // would be too small for a put that follows.
    file.write(chunk.data(), qint64(chunk.size()));
    size += chunk.size();
    return n;
}

void WriteDefinition(WorstCase c, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write a worst-case definition");
    std::size_t size = 0;
    auto put = [&](const std::string& text) {
        file.write(text.data(), qint64(text.size()));
        size += text.size();
    };
    const std::string table = "TSADataHeight=1\nTSADataWidth=1\nTSADataLocation=10\n"
                              "PatternTableLocation=2010\n";
    switch (c) {
    case WorstCase::EmptyEntries:
        put("[General]\n" + table);
        // Two bytes a line: 16 MiB less the 76 bytes ahead of them hold 8,388,570 lines.
        Fill(file, size, [](std::int64_t) { return std::string("=\n"); });
        break;
    case WorstCase::EmptySections:
        put("[General]\n" + table);
        Fill(file, size, [](std::int64_t) { return std::string("[]\n"); });
        break;
    case WorstCase::NamedSections:
        put("[General]\n" + table);
        Fill(file, size, [](std::int64_t n) { return "[S" + std::to_string(n) + "]\n"; });
        break;
    case WorstCase::DistinctKeys:
        put("[General]\n" + table);
        Fill(file, size, [](std::int64_t n) { return "K" + std::to_string(n) + "=\n"; });
        break;
    case WorstCase::ManualBlocks: {
        // The count is written first, so it is the largest that fits.
        const std::int64_t blocks = 800000;
        put("[General]\n" + table + "ManuallySpecifyBlockLocations=1\nNumberOfBlocksToLoad=" +
            std::to_string(blocks) + "\n");
        // A line with a six-digit number takes 21 bytes, and all 800,000 come to 16,688,890, under
        // 16 MiB. So Fill ends at `blocks` and each block counted above has its line. A larger
        // count must be summed anew, as Fill silently stops at the limit.
        Fill(
            file, size, [](std::int64_t n) { return "ManualBlock" + std::to_string(n) + "=10\n"; },
            blocks);
        break;
    }
    case WorstCase::LevelSections: {
        const std::int64_t levels = 1100000;
        put("[General]\nTSADataHeight=1\nTSADataWidth=1\nNumberOfLevels=" + std::to_string(levels) +
            "\n");
        // 14 bytes for a six-digit level and 15 for a seven-digit one, 15,388,890 in all, so each
        // level counted above gets its section.
        Fill(
            file, size, [](std::int64_t n) { return "[Level" + std::to_string(n) + "]\n"; },
            levels);
        break;
    }
    case WorstCase::LevelTables: {
        // As many levels as there are sections that fit, each reading its
        // table from a place of its own.
        const std::int64_t levels = 505000;
        put("[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=" + std::to_string(levels) +
            "\n");
        Fill(
            file, size,
            [](std::int64_t n) {
                // The location cycles through 0 to 255: level 255 gets 255, level 256 starts at 0
                // again. Neighbouring levels therefore differ in their table's place.
                return "[Level" + std::to_string(n) + "]\nTSADataLocation=" + HexText(n % 256, 1) +
                       "\n";
            },
            levels);
        break;
    }
    case WorstCase::LongGameName:
        put("[General]\n" + table + "GameName=");
        Fill(file, size, [](std::int64_t) { return std::string(4096, 'N'); });
        // Tops the file up to exactly kLimit. With 95 bytes ahead of the name and a limit of 16
        // MiB, Fill writes 4,095 runs of 4,096 and 4,001 bytes are left. Fill does not pass the
        // limit, so the subtraction cannot wrap.
        put(std::string(kLimit - size, 'N'));
        break;
    }
}

} // namespace

const Game& WorstCaseGame(WorstCase c) {
    // std::map leaves its entries in place when others are added, so the references handed out
    // stay valid. Each Game owns its temporary directory, so the files last as long as this map.
    static std::map<WorstCase, Game> games;
    auto found = games.find(c);
    if (found != games.end())
        return found->second;
    Game game;
    game.dir = std::make_unique<QTemporaryDir>();
    game.definition = game.dir->filePath(QStringLiteral("worst.ini"));
    game.rom = game.dir->filePath(QStringLiteral("worst.nes"));
    // A 16-byte header, 16 KiB of PRG and 8 KiB of CHR, 24,592 bytes. The two 1s after the magic
    // count one bank of each, so header and length agree.
    QByteArray rom(16 + 0x4000 + 0x2000, '\0');
    rom.replace(0, 6, QByteArray("NES\x1A\x01\x01", 6));
    game.romBytes = std::size_t(rom.size());
    if (!WriteFile(game.rom, rom))
        throw std::runtime_error("cannot write a worst-case ROM");
    WriteDefinition(c, game.definition);
    // Kept once both files are written: a throw above leaves no entry, and the next call starts
    // over in a new directory.
    return games.emplace(c, std::move(game)).first->second;
}

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Turns the event loop instead of sleeping, so that events meant for this thread are still handled
// while the check runs.
void WaitForCheck(TfrmQuelmo& window) {
    while (window.IsCheckRunning())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// The window opens the definition, then the ROM: the editing start, up to
// the views shown; the check runs after it.
void BM_OpenWorstCase(benchmark::State& state) {
    const Game& game = WorstCaseGame(WorstCase(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<TfrmQuelmo> window = ShownWindow();
        // Building and showing the window is left out of the time; so is the check, which is
        // waited for after the time is taken.
        const auto start = Clock::now();
        window->OpenDefinitionFile(game.definition);
        window->OpenRomFile(game.rom);
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
        if (!window->IsEditing())
            state.SkipWithError("the worst case did not open");
        WaitForCheck(*window);
    }
}

// The check alone, as File > Check Definition and quelmo-cli check run it.
void BM_CheckWorstCase(benchmark::State& state) {
    const Game& game = WorstCaseGame(WorstCase(state.range(0)));
    // Loaded once, ahead of the timed loop, so that the check's own work is what counts.
    TSADataFileStr def;
    LoadDefinitionFile(game.definition, def);
    RomImage rom;
    LoadRomFile(game.rom, rom);
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckDefinitionFile(game.definition, def, rom).size());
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
    // Timeouts arrive through processEvents below, so the clock started next is running before the
    // first tick reads it.
    tick.start(1);
    sinceTurn.start();
    while (running())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The time since the last tick counts too. If the loop stalls for 40 ms and `running` turns
    // false before another tick, those 40 ms show up here alone.
    return double(std::max(longest, sinceTurn.nsecsElapsed())) / 1e9;
}

// The longest turn while the window's check runs after an editing start.
void BM_EventLoopWhileChecking(benchmark::State& state) {
    const Game& game = WorstCaseGame(WorstCase(state.range(0)));
    for (auto _ : state) {
        std::unique_ptr<TfrmQuelmo> window = ShownWindow();
        window->OpenDefinitionFile(game.definition);
        window->OpenRomFile(game.rom);
        state.SetIterationTime(LongestTurnWhile([&] { return window->IsCheckRunning(); }));
    }
}

// The same while File > Check Definition runs, from the menu command on.
void BM_EventLoopWhileCheckDefinition(benchmark::State& state) {
    const Game& game = WorstCaseGame(WorstCase(state.range(0)));
    std::unique_ptr<TfrmQuelmo> window = ShownWindow();
    window->OpenDefinitionFile(game.definition);
    window->OpenRomFile(game.rom);
    // The check that opening starts is waited out first, or its turns would mix with those of the
    // menu command.
    WaitForCheck(*window);
    for (auto _ : state) {
        bool triggered = false;
        state.SetIterationTime(LongestTurnWhile([&] {
            // The first call of the predicate triggers the command, with the clock already
            // running, so time spent inside trigger() counts as part of a turn.
            if (!std::exchange(triggered, true))
                window->Action("actCheckDefinition")->trigger();
            return window->IsDefinitionCheckRunning();
        }));
    }
}

// The floor of both: reading the definition's bytes.
void BM_Baseline_ReadWorstCase(benchmark::State& state) {
    const Game& game = WorstCaseGame(WorstCase(state.range(0)));
    for (auto _ : state) {
        QFile file(game.definition);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the definition");
            return;
        }
        benchmark::DoNotOptimize(file.readAll().constData());
    }
}

void Cases(benchmark::internal::Benchmark* b) {
    // The benchmarks cast these numbers back to WorstCase, so the enumerators must run from 0
    // without gaps and kWorstCases must equal their number.
    for (int c = 0; c < kWorstCases; ++c)
        b->Arg(c);
    // One pass per repetition, in place of the library's own choice of a count; the report gives
    // the aggregates of the five repetitions.
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Baseline_ReadWorstCase)->Apply(Cases);
// Manual time makes the library use the SetIterationTime values; without it, building the window
// and waiting for the check would count as well.
BENCHMARK(BM_OpenWorstCase)->Apply(Cases)->UseManualTime();
BENCHMARK(BM_CheckWorstCase)->Apply(Cases);
BENCHMARK(BM_EventLoopWhileChecking)->Apply(Cases)->UseManualTime();
BENCHMARK(BM_EventLoopWhileCheckDefinition)->Apply(Cases)->UseManualTime();

} // namespace
} // namespace quelmo::bench
