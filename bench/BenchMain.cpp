// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMainWindow>

#include "app/AppSetup.h"
#include "CliPeaks.h"
#include "Games.h"
#include "Window.h"
#include "WorstCases.h"

// Runs the benchmarks, then the peak-memory cases (each in a fresh process),
// and prints one table: each figure beside its baseline from the same run,
// their ratio and the target.

namespace quelmo::bench {
namespace {

// Keeps the median of every benchmark while the console shows them all.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    // Collects the figures on their way to the console. Main looks them up through Seconds only
    // after RunSpecifiedBenchmarks has returned, when the map is filled.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // A benchmark run without repetitions yields no aggregates, so its one iteration run
            // stands in for the median. With repetitions, the individual runs are skipped here and
            // the median run is taken.
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            // The adjusted time is in the run's own unit, so dividing by the units per second
            // gives seconds: 1.7 in milliseconds becomes 1.7 / 1000 = 0.0017. The key is the run
            // name without the aggregate's suffix, so both kinds of run are found by the same
            // prefix.
            if (median || single)
                seconds[run.run_name.str()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        // The base class does the printing; without this call the console would show no results.
        ConsoleReporter::ReportRuns(runs);
    }

    // The median of the first benchmark whose name starts with `prefix`.
    std::optional<double> Seconds(const std::string& prefix) const {
        // The map is sorted, so "first" means first by name and not by the order of running. A
        // prefix ending in "/" keeps an argument of 1 from matching 10.
        for (const auto& [name, value] : seconds)
            if (name.rfind(prefix, 0) == 0)
                return value;
        // A benchmark left out by a filter ends here, and its cells in the table become "-".
        return std::nullopt;
    }

    // Benchmark name to real time in seconds, whatever unit the benchmark reports in.
    std::map<std::string, double> seconds;
};

// Takes a copy because it sorts. An even count averages the two middle values: {3, 1, 2, 10} sorts
// to {1, 2, 3, 10} and gives 2.5. An empty list gives 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The child side of a peak-memory case: the window shown, the files (if
// any) opened, then the peak resident size in KiB on stdout.
int PeakMemoryChild(int argc, char** argv) {
    // As the program starts: the heap it maps at once counts.
    MapStartUpHeap();
    // Declared outside the inner block so that the window is destroyed before the application,
    // which widgets need for their whole life.
    QApplication app(argc, argv);
    {
        // The window alone is the baseline case: PeakMiB passes no files for it, so argc is 2 and
        // the block below is skipped.
        std::unique_ptr<TfrmQuelmo> window = ShownWindow();
        if (argc >= 4) {
            // The definition goes first and the ROM second, the order in which PeakMiB puts them
            // on the command line.
            window->OpenDefinitionFile(QString::fromLocal8Bit(argv[2]));
            window->OpenRomFile(QString::fromLocal8Bit(argv[3]));
        }
        // The check that follows an editing start counts too.
        while (window->IsCheckRunning())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Handles what is still queued once the check has ended, so that its memory is part of the
        // peak read next.
        QApplication::processEvents();
        rusage usage{};
        // ru_maxrss is the highest resident size so far, in KiB on Linux, so memory already freed
        // again still counts.
        getrusage(RUSAGE_SELF, &usage);
        // PeakMiB scans one number from the start of the output, so nothing else may be printed to
        // stdout before it.
        std::printf("%ld\n", usage.ru_maxrss);
    }
    return 0;
}

using Clock = std::chrono::steady_clock;

// The clock is steady, so a change of the system time can't distort a figure. The result keeps
// fractions of a millisecond.
double MsSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// The child side of a first-use case, as a user meets it in a new process:
// with `bare`, reading both files' bytes and the first popup of a bare
// 10-entry combo box; otherwise the first editing start and the first
// popup of the block list, at its middle block. Prints both in ms.
int FirstUseChild(int argc, char** argv, bool bare) {
    QApplication app(argc, argv);
    // A status other than 0 makes FirstUseMs drop the run, here and at the other early returns, so
    // a failed start never enters the median.
    if (argc < 4)
        return 2;
    const QString definition = QString::fromLocal8Bit(argv[2]);
    const QString rom = QString::fromLocal8Bit(argv[3]);
    double startMs = 0, popupMs = 0;
    if (bare) {
        // Built before the clock starts, so the window's own cost is in neither baseline figure.
        BareComboWindow window;
        QComboBox* combo = window.combo;
        auto start = Clock::now();
        for (const QString& path : {definition, rom}) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return 2;
            const QByteArray bytes = file.readAll();
            // Keeps the compiler from dropping a read whose bytes nobody uses.
            benchmark::DoNotOptimize(bytes.constData());
        }
        startMs = MsSince(start);
        start = Clock::now();
        combo->showPopup();
        // The popup's queued events, such as its painting, run here, so they belong to the
        // measured time as they do in the other branch.
        QApplication::processEvents();
        popupMs = MsSince(start);
    } else {
        std::unique_ptr<TfrmQuelmo> window = ShownWindow();
        auto start = Clock::now();
        // The time covers opening both files and one round of event handling, but not the check
        // that may go on afterwards.
        window->OpenDefinitionFile(definition);
        window->OpenRomFile(rom);
        QApplication::processEvents();
        startMs = MsSince(start);
        // If the files did not lead to editing, the time just taken is not that of an editing
        // start, so the run is given up.
        if (!window->IsEditing())
            return 2;
        // Waits for the check to end, because its work would otherwise run into the popup's time.
        while (window->IsCheckRunning())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // With 65,536 entries this selects block 32,768, so the popup has to open far down the
        // list. The events handled next finish the selection's own updates before the clock
        // restarts.
        window->Document().SelectBlock(std::int32_t(window->cbBlock->count() / 2));
        QApplication::processEvents();
        start = Clock::now();
        window->cbBlock->showPopup();
        QApplication::processEvents();
        popupMs = MsSince(start);
    }
    // Two numbers on one line, the start or read time first, as the scan in FirstUseMs expects
    // them.
    std::printf("%.4f %.4f\n", startMs, popupMs);
    return 0;
}

// The medians of `runs` fresh first-use processes: (start or read, popup).
std::pair<double, double> FirstUseMs(const char* self, const Game& game, bool bare, int runs) {
    // popen hands this to a shell; the single quotes keep paths with spaces in one piece. The
    // program calls itself, and main picks the child's role from the first argument.
    const std::string command =
        "'" + std::string(self) + "' " + (bare ? "--first-use-bare" : "--first-use") + " '" +
        game.definition.toStdString() + "' '" + game.rom.toStdString() + "'";
    std::vector<double> starts, popups;
    for (int i = 0; i < runs; ++i) {
        FILE* child = popen(command.c_str(), "r");
        // A process that can't be started is left out, so the median may rest on fewer than `runs`
        // values.
        if (!child)
            continue;
        double start = 0, popup = 0;
        // The output has to be read before pclose, which closes the stream and waits for the child
        // to end.
        const bool read = std::fscanf(child, "%lf %lf", &start, &popup) == 2;
        // Both conditions are needed: a child may print its numbers and still fail, or end well
        // without numbers that can be read.
        if (pclose(child) == 0 && read) {
            starts.push_back(start);
            popups.push_back(popup);
        }
    }
    // The two medians are taken separately, so they may come from different runs.
    return {Median(starts), Median(popups)};
}

// The median peak of `runs` fresh processes, in MiB. A child's peak starts
// from its parent's resident size at the fork, so this runs while the
// parent is still small: before the application and any benchmark.
double PeakMiB(const char* self, const std::vector<QString>& files, int runs) {
    // With no files the command ends after the flag, which makes the child measure the window
    // alone.
    std::string command = "'" + std::string(self) + "' --peak-memory";
    for (const QString& file : files)
        command += " '" + file.toStdString() + "'";
    std::vector<double> peaks;
    for (int i = 0; i < runs; ++i) {
        FILE* child = popen(command.c_str(), "r");
        if (!child)
            continue;
        long kib = 0;
        const bool read = std::fscanf(child, "%ld", &kib) == 1;
        // The child reports KiB: 51,200 becomes 50 MiB. Runs that failed or printed no number are
        // left out.
        if (pclose(child) == 0 && read)
            peaks.push_back(double(kib) / 1024.0);
    }
    return Median(peaks);
}

// One line of the final table. The builders in main fill it in, and PrintTable formats it without
// judging the figure again.
struct Row {
    // Only a pointer, so the text must live until the table is printed: a literal, or a string in
    // one of main's static vectors.
    const char* what;
    // Empty when the benchmark did not run; the Figure, Ratio and Met cells then show "-".
    std::optional<double> figure;
    std::optional<double> baseline;
    const char* unit; // "ms", "MiB" or "" (figure and baseline in seconds otherwise)
    // Owned by the row, because the builders format it in a local buffer. "-" means there is no
    // target, and Met is then "-" too.
    std::string target;
    bool met;
    bool ratioTarget;
};

// Three significant digits: 12.345 ms becomes "12.3 ms", and from 1000 on the exponent form
// appears, so 1234.5 becomes "1.23e+03 ms".
std::string Text(std::optional<double> value, const char* unit) {
    if (!value)
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.3g %s", *value, unit);
    return text;
}

void PrintTable(const std::vector<Row>& rows) {
    // The table is in Markdown form. The leading line break sets it apart from the benchmarks'
    // console output.
    std::printf("\n| Interaction | Figure | Baseline | Ratio | Target | Met |\n"
                "|---|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        std::string ratio = "-";
        // A ratio needs both values and a baseline above 0, which also rules out a division by
        // zero. A figure of 3.4 beside a baseline of 1.7 prints 2.00×.
        if (row.figure && row.baseline && *row.baseline > 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%.2f×", *row.figure / *row.baseline);
            ratio = text;
        }
        // A missing figure or a target of "-" takes precedence over `met`, so a row that was not
        // measured shows neither yes nor no.
        std::printf("| %s | %s | %s | %s | %s | %s |\n", row.what,
                    Text(row.figure, row.unit).c_str(), Text(row.baseline, row.unit).c_str(),
                    ratio.c_str(), row.target.c_str(),
                    !row.figure || row.target == "-" ? "-"
                    : row.met                        ? "yes"
                                                     : "no");
    }
}

} // namespace
} // namespace quelmo::bench

int main(int argc, char** argv) {
    using namespace quelmo::bench;
    // The child roles come before any other setup, so that a fresh process does only its own case
    // and no benchmark code adds to its time or memory.
    if (argc >= 2 && std::strcmp(argv[1], "--peak-memory") == 0)
        return PeakMemoryChild(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--peak-cli") == 0)
        return CliPeakChild(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--first-use") == 0)
        return FirstUseChild(argc, argv, false);
    if (argc >= 2 && std::strcmp(argv[1], "--first-use-bare") == 0)
        return FirstUseChild(argc, argv, true);
    // Set only when the user has not chosen a platform. It must happen before the first
    // QApplication of this process, and the child processes started below inherit both variables.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns on every popup and window activation.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "default.warning=false");

    // --startup=FILE: the start-up script's two medians (program, bare window),
    // in seconds, one per line.
    std::optional<double> startup, bareStartup;
    // --no-peaks: the benchmarks alone, without the fresh processes (peak
    // memory, first use), for a quick look at a few rows.
    bool peaks = true;
    // The arguments without this program's own options, which the benchmark library would reject
    // as unrecognized. argv[0] passes through and stays first, as the library expects.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-peaks") == 0) {
            peaks = false;
            continue;
        }
        // 10 is the length of "--startup=", so argv[i] + 10 is the file's path.
        if (std::strncmp(argv[i], "--startup=", 10) == 0) {
            std::ifstream in(argv[i] + 10);
            double program = 0, bare = 0;
            // Both numbers or neither: if the file is missing or holds only one, the start-up row
            // shows "-".
            if (in >> program >> bare) {
                startup = program;
                bareStartup = bare;
            }
            continue;
        }
        args.push_back(argv[i]);
    }
    // Initialize removes the flags it knows and lowers `count` to match. Whatever is left besides
    // the program name is an error.
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    const int peakRuns = 5;
    // Both games hold 1 MiB of block cells in a 4 MiB ROM (65,536 × 4 × 4 = 1,048,576 × 1 × 1), so
    // they differ in the number of blocks and not in the amount of data.
    const Game blocks64k = MakeGame(65536, 4, 4u << 20);
    const Game blocks1m = MakeGame(1048576, 1, 4u << 20);
    const double romMiB = double(4u << 20) / (1024.0 * 1024.0);
    // First use in fresh processes, before the parent grows.
    const int firstRuns = 9;
    std::pair<double, double> first64k, first1m, bare64k, bare1m;
    if (peaks) {
        first64k = FirstUseMs(argv[0], blocks64k, false, firstRuns);
        first1m = FirstUseMs(argv[0], blocks1m, false, firstRuns);
        bare64k = FirstUseMs(argv[0], blocks64k, true, firstRuns);
        bare1m = FirstUseMs(argv[0], blocks1m, true, firstRuns);
    }
    double bare = 0, peak64k = 0, peak1m = 0;
    std::vector<double> worstPeaks(kWorstCases, 0.0);
    if (peaks) {
        bare = PeakMiB(argv[0], {}, peakRuns);
        // The ROM's 4 MiB are taken off because the target is stated over the ROM: a peak of 60
        // MiB counts as 56. The window's own peak, used as the baseline, stays whole.
        peak64k = PeakMiB(argv[0], {blocks64k.definition, blocks64k.rom}, peakRuns) - romMiB;
        peak1m = PeakMiB(argv[0], {blocks1m.definition, blocks1m.rom}, peakRuns) - romMiB;
        for (int c = 0; c < kWorstCases; ++c) {
            const Game& game = WorstCaseGame(WorstCase(c));
            // Here the peak stays whole, ROM included, as its target is a fixed 256 MiB.
            worstPeaks[std::size_t(c)] = PeakMiB(argv[0], {game.definition, game.rom}, peakRuns);
        }
    }
    // Also starts child processes, so it too has to come before the application below makes this
    // process larger.
    const CliPeaks cli = peaks ? MeasureCliPeaks(argv[0], peakRuns) : CliPeaks{};
    // QApplication keeps references to `count` and the argument array, so both are declared before
    // it and outlive it.
    QApplication app(count, args.data());

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Seconds to milliseconds for the table; a benchmark that did not run stays empty instead of
    // becoming 0.
    auto ms = [&](const char* name) -> std::optional<double> {
        const auto s = reporter.Seconds(name);
        return s ? std::optional<double>(*s * 1000) : std::nullopt;
    };
    // The baseline is shown for comparison only; `met` depends on the figure and the fixed limit.
    // `figure` and `baseline` are name prefixes, used only during the call, while `what` is kept
    // as a pointer.
    auto timeRow = [&](const char* what, const char* figure, const char* baseline,
                       double targetMs) {
        const auto f = ms(figure);
        char target[32];
        std::snprintf(target, sizeof target, "≤ %g ms", targetMs);
        return Row{what, f, ms(baseline), "ms", target, f && *f <= targetMs, false};
    };
    // Multiplies the baseline instead of dividing by it, so a baseline of 0 does no harm. With a
    // target of 10× and a baseline of 2 ms, a figure up to 20 ms is met.
    auto ratioRow = [&](const char* what, std::optional<double> f, std::optional<double> b,
                        const char* unit, double targetRatio) {
        char target[32];
        std::snprintf(target, sizeof target, "≤ %g×", targetRatio);
        return Row{what, f, b, unit, target, f && b && *f <= targetRatio * *b, true};
    };
    // For figures shown without a limit: the "-" target makes PrintTable ignore the `met` passed
    // here.
    auto plainRow = [&](const char* what, const char* figure, const char* baseline) {
        return Row{what, ms(figure), ms(baseline), "ms", "-", true, true};
    };
    // `overRom` must already have the ROM's size taken off, as peak64k and peak1m have.
    auto memoryRow = [&](const char* what, double overRom, double targetMiB) {
        char target[48];
        std::snprintf(target, sizeof target, "≤ ROM + %g MiB", targetMiB);
        return Row{what, overRom, bare, "MiB", target, overRom <= targetMiB, false};
    };
    const char* repaint = "BM_Baseline_RepaintBareWindow";
    // The table prints in this order. The rows must be built after the benchmarks have run, since
    // each lookup happens as its row is made.
    std::vector<Row> rows = {
        timeRow("Palette key release, views repainted (baseline: bare window repainted)",
                "BM_PaletteKeyRelease", repaint, 1.7),
        timeRow("\">\" at 256 blocks of 2×2", "BM_NextBlock/256/2/0/", repaint, 1.7),
        timeRow("\">\" at 65,536 blocks of 4×4 (4 MiB ROM), near the end of the list",
                "BM_NextBlock/65536/4/64/", repaint, 1.7),
        timeRow("Editing start, 65,536 blocks of 4×4, 4 MiB ROM (baseline: reading both files)",
                "BM_EditingStart/65536/4/", "BM_Baseline_ReadGameFiles/65536/4/", 30),
        timeRow("Editing start, 1,048,576 blocks of 1×1 (baseline: reading both files)",
                "BM_EditingStart/1048576/1/", "BM_Baseline_ReadGameFiles/1048576/1/", 300),
        Row{"First editing start in a fresh process, 65,536 blocks of 4×4, 4 MiB ROM (baseline: "
            "reading both files)",
            first64k.first, bare64k.first, "ms", "≤ 20 ms", first64k.first <= 20, false},
        Row{"First editing start in a fresh process, 1,048,576 blocks of 1×1", first1m.first,
            bare1m.first, "ms", "≤ 60 ms", first1m.first <= 60, false},
        Row{"First popup of the block list in a fresh process, 1,048,576 entries (baseline: "
            "a 10-entry combo box's first popup)",
            first1m.second, bare1m.second, "ms", "≤ 5 ms", first1m.second <= 5, false},
        Row{"First popup of the block list in a fresh process, 65,536 entries", first64k.second,
            bare64k.second, "ms", "≤ 5 ms", first64k.second <= 5, false},
        timeRow("Opening the block list, 65,536 entries (baseline: a 10-entry combo box)",
                "BM_OpenBlockList/65536/", "BM_Baseline_OpenSmallComboBox", 16),
        timeRow("Opening the block list, 1,048,576 entries", "BM_OpenBlockList/1048576/",
                "BM_Baseline_OpenSmallComboBox", 16),
        timeRow("Showing the block sheet, 65,536 blocks of 4×4 (baseline: a bare panel shown)",
                "BM_ShowBlockSheet", "BM_Baseline_ShowBareDock", 16),
        timeRow("Scrolling the block sheet a page (baseline: a bare scroll area)",
                "BM_ScrollBlockSheetPage", "BM_Baseline_ScrollBareArea", 16),
        timeRow("Changing the zoom of the block sheet at 65,536 blocks of 4×4, 4x to 5x, in a "
                "window of 1400×900 (baseline: a bare scroll area's content resized)",
                "BM_ZoomBlockSheet", "BM_Baseline_ResizeBareArea", 16),
        timeRow("A 255×255 room at 8x, scrolled by one screen, in a window of 1400×900 "
                "(baseline: a bare scroll area of its size)",
                "BM_ScrollRoomAt8x", "BM_Baseline_ScrollBareRoomArea", 16),
        timeRow("Cell edit with the block sheet shown (baseline: bare window repainted)",
                "BM_EditWithBlockSheet", repaint, 16),
        timeRow("One pencil pixel, with the pattern table, the block, the sheet of 65,536 blocks "
                "of 4×4 and a 255×255 room shown in a window of 1920×1080, until every view has "
                "painted (baseline: a bare window of that size repainted)",
                "BM_PencilPixelAllViews", "BM_Baseline_RepaintBareLargeWindow", 16),
        timeRow("A 64-pixel drag of the pencil across 8 tiles, the same views shown, each move "
                "painted: a pixel's share (one undo step)",
                "BM_PencilDrag64AllViews", "BM_Baseline_RepaintBareLargeWindow", 16),
        timeRow("Flood fill of a 16×16-tile selection of one colour, the same views shown: the "
                "Fill tool pressed inside the selection, its 128×128 pixels filled and written "
                "back through the document as one step",
                "BM_FillSelectionThroughDocument", "BM_Baseline_RepaintBareLargeWindow", 16),
        timeRow("Paste Block refusing 50 MB of text (baseline: bare window repainted)",
                "BM_RefuseHugePaste", repaint, 50),
        timeRow("Find Uses at 16.8 M room cells, 258 rooms of 255×255, the block's one use in "
                "the last cell (baseline: counting a block number in their bytes)",
                "BM_FindUses", "BM_Baseline_CountRoomBytes", 50),
        memoryRow("Peak memory over the ROM, 65,536 blocks of 4×4 (baseline: the window alone)",
                  peak64k, 32),
        memoryRow("Peak memory over the ROM, 1,048,576 blocks of 1×1", peak1m, 32),
        plainRow("Write-back alone, 65,536 blocks of 4×4, one run of bytes (baseline: memcpy "
                 "of its 1 MiB)",
                 "BM_StoreLargeTable/0", "BM_Baseline_Memcpy1MiB"),
        plainRow("Write-back alone, 65,536 blocks of 4×4, block by block", "BM_StoreLargeTable/1",
                 "BM_Baseline_Memcpy1MiB"),
        ratioRow("Pattern strip build, 256 tiles (baseline: memset of its 64 KiB)",
                 ms("BM_BuildPatternStrip"), ms("BM_Baseline_Memset64KiB"), "ms", 10),
        ratioRow("quelmo-cli export --tiles --format chr of an 8 KiB CHR bank, its two pattern "
                 "tables to standard output (baseline: reading the ROM file and copying the same "
                 "bytes)",
                 ms("BM_ExportTilesChr"), ms("BM_Baseline_CopyTileBytes"), "ms", 10),
        ratioRow("The same export's own work once the files are open: the tables' bytes read "
                 "through their pieces (baseline: copying the 8 KiB)",
                 ms("BM_TileChrOfTables"), ms("BM_Baseline_Copy8KiB"), "ms", 10),
        ratioRow("Creating an IPS patch of a 4 MiB ROM with 1,000 scattered changes (baseline: "
                 "memcmp reading both images whole)",
                 ms("BM_CreatePatch/0"), ms("BM_Baseline_MemcmpImages"), "ms", 20),
        ratioRow("Creating a BPS patch of the same", ms("BM_CreatePatch/1"),
                 ms("BM_Baseline_MemcmpImages"), "ms", 20),
        ratioRow("Start-up, launch to window mapped (baseline: bare QMainWindow)",
                 startup ? std::optional<double>(*startup * 1000) : std::nullopt,
                 bareStartup ? std::optional<double>(*bareStartup * 1000) : std::nullopt, "ms",
                 1.3),
        timeRow("Scrolling a strip of 8 rooms of 16×15 2×2 blocks at 4× by one screen, in a "
                "1920×1080 window (baseline: a bare scroll area of the room view's size)",
                "BM_ScrollRoomStripScreen", "BM_Baseline_ScrollBareStrip", 16),
        timeRow("Drawing a room of 16×15 cells of 2×2 blocks (baseline: filling its pixels)",
                "BM_DrawRoom/16/15", "BM_Baseline_FillRoomPixels/16/15", 2),
        timeRow("Drawing a room of 255×255 cells, what a 1920×1080 view shows (baseline: "
                "filling the view's pixels)",
                "BM_DrawRoomShown/255/255", "BM_Baseline_FillRoomViewPixels", 16),
        plainRow("Drawing a room of 255×255 cells of 2×2 blocks whole, 4080×4080 pixels "
                 "(baseline: filling its pixels)",
                 "BM_DrawRoom/255/255", "BM_Baseline_FillRoomPixels/255/255"),
        timeRow("Redrawing a 255×255 room's view after a block edit (baseline: filling the "
                "view's pixels)",
                "BM_RedrawRoomAfterBlockEdit", "BM_Baseline_FillRoomViewPixels", 16),
        timeRow("Usage counts, 65,536 blocks over 1,000 rooms of 255×255 (baseline: summing "
                "their bytes)",
                "BM_CountBlockUsage", "BM_Baseline_SumRoomBytes", 100),
        timeRow("Opening a definition with 100,000 level sections (baseline: reading the file)",
                "BM_LoadDefinitionWithManyLevels", "BM_Baseline_ReadManyLevelsFile", 1000),
        timeRow("Event loop held by a 64 MiB ROM changed on disk, until it is reloaded "
                "(baseline: reading the file)",
                "BM_RomChangedOnDiskStall", "BM_Baseline_ReadLargeRom", 50),
        timeRow("Event loop held by a lone ROM's look among 20 definitions of 16 MiB (baseline: "
                "reading them)",
                "BM_LoneRomLookupStall", "BM_Baseline_ReadLookupDefinitions", 50),
    };
    // The hardest definitions of up to 16 MiB (baseline: reading the file;
    // for peak memory, the window alone).
    static std::vector<std::string> labels;
    // The rows point into these strings, so the vector is static and is filled completely before
    // the first row is made. Adding a label later could move the strings and leave earlier rows
    // with dangling pointers.
    labels.clear();
    for (int c = 0; c < kWorstCases; ++c) {
        const std::string name = WorstCaseName(WorstCase(c));
        const std::string arg = "/" + std::to_string(c) + "/";
        const std::string read = "BM_Baseline_ReadWorstCase" + arg;
        // The order of these five is the `k` of the rows below; a new label means changing the
        // factor 5 and the indices there.
        labels.push_back("Open, " + name);
        labels.push_back("Check, " + name);
        labels.push_back("Event loop held while checking, " + name);
        labels.push_back("Event loop held during File > Check Definition, " + name);
        labels.push_back("Peak memory of open and check, " + name);
    }
    for (int c = 0; c < kWorstCases; ++c) {
        const std::string arg = "/" + std::to_string(c) + "/";
        // Label 5 * c + k: for c = 2 and k = 3 that is 13, the File > Check Definition label of
        // the third case.
        auto row = [&](int k, const std::string& figure, double targetMs) {
            return timeRow(labels[std::size_t(5 * c + k)].c_str(), figure.c_str(),
                           ("BM_Baseline_ReadWorstCase" + arg).c_str(), targetMs);
        };
        rows.push_back(row(0, "BM_OpenWorstCase" + arg, 1000));
        rows.push_back(row(1, "BM_CheckWorstCase" + arg, 2000));
        rows.push_back(row(2, "BM_EventLoopWhileChecking" + arg, 50));
        rows.push_back(row(3, "BM_EventLoopWhileCheckDefinition" + arg, 50));
        const double peak = worstPeaks[std::size_t(c)];
        rows.push_back(Row{labels[std::size_t(5 * c + 4)].c_str(), peak, bare, "MiB", "≤ 256 MiB",
                           peak <= 256, false});
    }
    // quelmo-cli on large rooms (baseline: quelmo-cli --version).
    static std::vector<std::string> cliLabels, cliTargets;
    cliLabels.clear();
    cliTargets.clear();
    // Stores the label and returns a row pointing to it. The target's text is rounded to whole
    // MiB, but the comparison uses the exact bound.
    auto cliRow = [&](std::string what, double figure, double boundMiB) {
        char target[32];
        std::snprintf(target, sizeof target, "≤ %.0f MiB", boundMiB);
        cliLabels.push_back(std::move(what));
        cliTargets.push_back(target);
        return Row{cliLabels.back().c_str(), figure, cli.version, "MiB", cliTargets.back(),
                   figure <= boundMiB,       false};
    };
    // Room for all six rows before the first call of cliRow: a push_back that had to grow the
    // vector would move the labels that earlier rows point to. A seventh row needs a larger number
    // here.
    cliLabels.reserve(6);
    cliTargets.reserve(6);
    std::vector<Row> cliRows = {
        cliRow("Peak memory, quelmo-cli apply refusing a 255 MiB table of too many rooms "
               "(baseline: quelmo-cli --version; target: 4 times the table)",
               cli.refused, 4 * cli.refusedMiB),
        cliRow("Peak memory, quelmo-cli apply of a 57 MiB table of 230 rooms of 255×255 cells",
               cli.applied, 4 * cli.tableMiB),
        cliRow("Peak memory, quelmo-cli export --rooms --format json of those rooms to standard "
               "output (target: the program, the ROM and 32 MiB)",
               cli.exportedOut, cli.version + cli.romMiB + 32),
        cliRow("Peak memory, the same export to a file (target: as to standard output)",
               cli.exportedFile, cli.version + cli.romMiB + 32),
        cliRow("Peak memory, quelmo-cli render --room at scale 2, 8160×8160 pixels (target: the "
               "program, the ROM, the room drawn at scale 1, a quarter of the image, and 32 MiB)",
               cli.rendered, cli.version + cli.romMiB + 0.25 * cli.imageMiB + 32),
        cliRow("Peak memory, quelmo-cli check of the 16 MiB definition of 0.5 M [LevelN] with "
               "their own tables",
               cli.checkedLevels, 256),
    };
    // Without the fresh processes `cli` holds no measurements, so its rows are left out.
    if (peaks)
        rows.insert(rows.end(), cliRows.begin(), cliRows.end());
    PrintTable(rows);
    benchmark::Shutdown();
    return 0;
}
