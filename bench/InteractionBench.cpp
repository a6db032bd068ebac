// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include "Games.h"
#include "views/BlockSheetView.h"
#include "views/RoomView.h"
#include "views/SheetDock.h"
#include "Window.h"

// The window's interactions, driven through its handlers offscreen on
// generated games, each beside a physical baseline of the same kind.

namespace quelmo::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Games are generated once per shape and kept for the whole run.
const Game& GameOf(std::int32_t blocks, int side) {
    static std::map<std::pair<std::int32_t, int>, Game> games;
    auto found = games.find({blocks, side});
    if (found == games.end())
        found = games.emplace(std::pair{blocks, side}, MakeGame(blocks, side, 4u << 20)).first;
    return found->second;
}

std::unique_ptr<TfrmQuelmo> EditingWindow(const Game& game) {
    std::unique_ptr<TfrmQuelmo> window = ShownWindow();
    window->OpenDefinitionFile(game.definition);
    window->OpenRomFile(game.rom);
    QApplication::processEvents();
    return window;
}

// A palette box typed into: the strip is decoded again and the views repainted.
void BM_PaletteKeyRelease(benchmark::State& state) {
    const std::unique_ptr<TfrmQuelmo> window = EditingWindow(GameOf(256, 2));
    int colour = 0;
    for (auto _ : state) {
        window->txtPal[1]->setText(QString::number(0x10 + (colour++ % 0x30), 16));
        const auto start = Clock::now();
        window->txtPalKeyUp(2);
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_PaletteKeyRelease)->UseManualTime()->Unit(benchmark::kMillisecond);

// ">" from `state.range(2)` blocks before the end of the list (0: from the
// start), in a table of range(0) blocks of range(1) x range(1).
void BM_NextBlock(benchmark::State& state) {
    const std::int32_t blocks = std::int32_t(state.range(0));
    const std::unique_ptr<TfrmQuelmo> window = EditingWindow(GameOf(blocks, int(state.range(1))));
    const std::int32_t from = state.range(2) > 0 ? blocks - std::int32_t(state.range(2)) : 0;
    for (auto _ : state) {
        if (window->Document().CurrentBlock() >= blocks - 1) {
            window->Document().SelectBlock(from);
            QApplication::processEvents();
        }
        const auto start = Clock::now();
        window->cmdNextClick();
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_NextBlock)
    ->Args({256, 2, 0})
    ->Args({65536, 4, 64})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The baseline of every repaint: a bare window of the same size redrawn.
void BM_Baseline_RepaintBareWindow(benchmark::State& state) {
    QMainWindow window;
    auto* client = new QWidget(&window);
    client->setFixedSize(480, 372);
    window.setCentralWidget(client);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        const auto start = Clock::now();
        client->update();
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_Baseline_RepaintBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

// Opening the definition, then the ROM, in a fresh window: editing starts.
void BM_EditingStart(benchmark::State& state) {
    const Game& game = GameOf(std::int32_t(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        std::unique_ptr<TfrmQuelmo> window = ShownWindow();
        const auto start = Clock::now();
        window->OpenDefinitionFile(game.definition);
        window->OpenRomFile(game.rom);
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_EditingStart)
    ->Args({65536, 4})
    ->Args({1048576, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The floor of opening: reading both files' bytes.
void BM_Baseline_ReadGameFiles(benchmark::State& state) {
    const Game& game = GameOf(std::int32_t(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const QString& path : {game.definition, game.rom}) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                state.SkipWithError("cannot read the game");
                return;
            }
            const QByteArray bytes = file.readAll();
            benchmark::DoNotOptimize(bytes.constData());
        }
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_Baseline_ReadGameFiles)
    ->Args({65536, 4})
    ->Args({1048576, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The block list opened at the current block.
void BM_OpenBlockList(benchmark::State& state) {
    const std::unique_ptr<TfrmQuelmo> window =
        EditingWindow(GameOf(std::int32_t(state.range(0)), 1));
    window->Document().SelectBlock(std::int32_t(state.range(0)) / 2);
    QApplication::processEvents();
    for (auto _ : state) {
        const auto start = Clock::now();
        window->cbBlock->showPopup();
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
        window->cbBlock->hidePopup();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OpenBlockList)
    ->Arg(65536)
    ->Arg(1048576)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same popup of a bare combo box with ten entries.
void BM_Baseline_OpenSmallComboBox(benchmark::State& state) {
    BareComboWindow bare;
    QComboBox* combo = bare.combo;
    for (auto _ : state) {
        const auto start = Clock::now();
        combo->showPopup();
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
        combo->hidePopup();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_Baseline_OpenSmallComboBox)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- The block sheet, at 65,536 blocks of 4 x 4 ------------------------------

// The editing window with the block sheet shown, block `block` current.
std::unique_ptr<TfrmQuelmo> SheetWindow(std::int32_t block) {
    std::unique_ptr<TfrmQuelmo> window = EditingWindow(GameOf(65536, 4));
    if (!window->Action("actBlockSheet")->isChecked())
        window->Action("actBlockSheet")->trigger();
    window->Document().SelectBlock(block);
    QApplication::processEvents();
    return window;
}

// View > Block Sheet: the panel appears, the window widens and the visible
// part of the sheet is drawn.
void BM_ShowBlockSheet(benchmark::State& state) {
    const std::unique_ptr<TfrmQuelmo> window = SheetWindow(32768);
    QAction* blockSheet = window->Action("actBlockSheet");
    for (auto _ : state) {
        blockSheet->trigger(); // hidden, untimed
        QApplication::processEvents();
        const auto start = Clock::now();
        blockSheet->trigger();
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_ShowBlockSheet)->UseManualTime()->Unit(benchmark::kMillisecond);

// Its baseline: an empty panel of the same size shown beside a bare window.
void BM_Baseline_ShowBareDock(benchmark::State& state) {
    QMainWindow window;
    auto* client = new QWidget(&window);
    client->setFixedSize(480, 372);
    window.setCentralWidget(client);
    auto* dock = new QDockWidget(QStringLiteral("Panel"), &window);
    auto* content = new QWidget(dock);
    content->setMinimumSize(528, 240);
    dock->setWidget(content);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    window.layout()->setSizeConstraint(QLayout::SetFixedSize);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        dock->hide();
        QApplication::processEvents();
        const auto start = Clock::now();
        dock->show();
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_Baseline_ShowBareDock)->UseManualTime()->Unit(benchmark::kMillisecond);

// Scrolling the sheet by a page, from the top to the bottom and round again.
void BM_ScrollBlockSheetPage(benchmark::State& state) {
    const std::unique_ptr<TfrmQuelmo> window = SheetWindow(0);
    QScrollBar* bar = window->dckSheets->Blocks()->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() >= bar->maximum() ? 0 : bar->value() + bar->pageStep();
        const auto start = Clock::now();
        bar->setValue(next);
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_ScrollBlockSheetPage)->UseManualTime()->Unit(benchmark::kMillisecond);

// Its baseline: a scroll area of the same size over a plain widget as tall
// as the sheet, scrolled by a page.
void BM_Baseline_ScrollBareArea(benchmark::State& state) {
    QScrollArea area;
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    content->setFixedSize(512, 4096 * 32);
    area.setWidget(content);
    area.resize(530, 330);
    area.show();
    QApplication::processEvents();
    QScrollBar* bar = area.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() >= bar->maximum() ? 0 : bar->value() + bar->pageStep();
        const auto start = Clock::now();
        bar->setValue(next);
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_Baseline_ScrollBareArea)->UseManualTime()->Unit(benchmark::kMillisecond);

// A cell edit with the sheet shown: the block view and the block's place in
// the sheet are drawn again.
void BM_EditWithBlockSheet(benchmark::State& state) {
    const std::unique_ptr<TfrmQuelmo> window = SheetWindow(40000);
    int tile = 0;
    for (auto _ : state) {
        window->Document().SelectTile(++tile % 256);
        const auto start = Clock::now();
        window->imgTSABlockMouseUp(0, 0);
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_EditWithBlockSheet)->UseManualTime()->Unit(benchmark::kMillisecond);

// Changing the sheet's zoom, between 4x and 5x, with the window large
// enough for a wide panel: the scroll bars are set again and what shows drawn.
void BM_ZoomBlockSheet(benchmark::State& state) {
    const std::unique_ptr<TfrmQuelmo> window = SheetWindow(32768);
    window->resize(1400, 900);
    QApplication::processEvents();
    BlockSheetView* sheet = window->dckSheets->Blocks();
    sheet->SetZoom(4);
    QApplication::processEvents();
    int step = 1;
    for (auto _ : state) {
        const auto start = Clock::now();
        sheet->StepZoom(step);
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
        step = -step;
    }
}
BENCHMARK(BM_ZoomBlockSheet)->UseManualTime()->Unit(benchmark::kMillisecond);

// A bare scroll area of the given size over a plain widget, scrolled or
// resized as a view is.
struct BareArea {
    QScrollArea area;
    QWidget* content = new QWidget;
    BareArea(QSize shown, QSize inside) {
        content->setAutoFillBackground(true);
        content->setFixedSize(inside);
        area.setWidget(content);
        area.resize(shown);
        area.show();
        QApplication::processEvents();
    }
};

// Its baseline: a bare scroll area of the panel's size whose content changes
// between the sheet's sizes at 4x and 5x.
void BM_Baseline_ResizeBareArea(benchmark::State& state) {
    BareArea bare(QSize(900, 880), QSize(16 * 32 * 4, 4096 * 32 * 4));
    bool larger = true;
    for (auto _ : state) {
        const auto start = Clock::now();
        bare.content->setFixedSize(larger ? QSize(16 * 32 * 5, 4096 * 32 * 5)
                                          : QSize(16 * 32 * 4, 4096 * 32 * 4));
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
        larger = !larger;
    }
}
BENCHMARK(BM_Baseline_ResizeBareArea)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr qsizetype kRoomsAt = 0x2000;
constexpr qsizetype kRoomCells = 258 * 255 * 255;

// 258 rooms of 255 x 255 cells from $2000, 16.8 M cells, as many as a
// definition may give, over the generated game's varied bytes; block $07 is
// used once, in the last cell of the last room.
const Game& RoomsGame() {
    static const Game game = [] {
        Game made = MakeGame(256, 2, 17u << 20);
        QFile definition(made.definition);
        if (!definition.open(QIODevice::Append) ||
            definition.write("RoomLocation=2000\r\nRoomWidth=255\r\nRoomHeight=255\r\n"
                             "NumberOfRooms=258\r\n") < 0)
            throw std::runtime_error("cannot write the rooms");
        QFile rom(made.rom);
        if (!rom.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the rooms");
        QByteArray bytes = rom.readAll();
        rom.close();
        std::replace(bytes.begin() + kRoomsAt, bytes.begin() + kRoomsAt + kRoomCells, char(7),
                     char(8));
        bytes[kRoomsAt + kRoomCells - 1] = char(7);
        if (!WriteFile(made.rom, bytes))
            throw std::runtime_error("cannot write the rooms");
        return made;
    }();
    return game;
}

// Find Uses of Block (Ctrl+F) pressed again and again for block $07, whose
// one use lies at the end: each press looks through every room, and the
// room view shows the use.
void BM_FindUses(benchmark::State& state) {
    const std::unique_ptr<TfrmQuelmo> window = EditingWindow(RoomsGame());
    window->Document().SelectBlock(7);
    window->actFindUsesExecute();
    QApplication::processEvents();
    for (auto _ : state) {
        const auto start = Clock::now();
        window->actFindUsesExecute();
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_FindUses)->UseManualTime()->Unit(benchmark::kMillisecond);

// A room of 255 x 255 cells at 8x, in a window of 1400 x 900, scrolled
// across by one screen at a time and back to the start.
void BM_ScrollRoomAt8x(benchmark::State& state) {
    const std::unique_ptr<TfrmQuelmo> window = EditingWindow(RoomsGame());
    window->Action("actRooms")->trigger();
    window->resize(1400, 900);
    QApplication::processEvents();
    RoomView* rooms = window->dckSheets->Rooms();
    rooms->SetZoom(8);
    QApplication::processEvents();
    QScrollBar* bar = rooms->horizontalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() >= bar->maximum() ? 0 : bar->value() + bar->pageStep();
        const auto start = Clock::now();
        bar->setValue(next);
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
    }
    state.counters["viewport_width"] = rooms->viewport()->width();
    state.counters["viewport_height"] = rooms->viewport()->height();
}
BENCHMARK(BM_ScrollRoomAt8x)->UseManualTime()->Unit(benchmark::kMillisecond);

// Its baseline: a bare scroll area of the room view's size over a plain
// widget as large as the room at 8x, scrolled by a screen.
void BM_Baseline_ScrollBareRoomArea(benchmark::State& state) {
    BareArea bare(QSize(780, 907), QSize(255 * 16 * 8, 255 * 16 * 8));
    QScrollBar* bar = bare.area.horizontalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() >= bar->maximum() ? 0 : bar->value() + bar->pageStep();
        const auto start = Clock::now();
        bar->setValue(next);
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_Baseline_ScrollBareRoomArea)->UseManualTime()->Unit(benchmark::kMillisecond);

// One pass over the 16.8 M room bytes, counting one block number.
void BM_Baseline_CountRoomBytes(benchmark::State& state) {
    QFile file(RoomsGame().rom);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the rooms");
    const QByteArray rom = file.readAll();
    const auto first = rom.begin() + kRoomsAt;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(std::count(first, first + kRoomCells, char(7)));
        state.SetIterationTime(Seconds(start));
    }
}
BENCHMARK(BM_Baseline_CountRoomBytes)->UseManualTime()->Unit(benchmark::kMillisecond);

// A level of 8 rooms of 16 x 15 cells of 2 x 2 blocks from $2000, over the
// generated game's varied bytes.
const Game& StripGame() {
    static const Game game = [] {
        Game made = MakeGame(256, 2, 1u << 20);
        QFile definition(made.definition);
        if (!definition.open(QIODevice::Append) ||
            definition.write("RoomLocation=2000\r\nRoomWidth=16\r\nRoomHeight=15\r\n"
                             "NumberOfRooms=8\r\n") < 0)
            throw std::runtime_error("cannot write the rooms");
        return made;
    }();
    return game;
}

// The window at 1920 x 1080 with View > Rooms Side by Side: the 8 rooms in
// one row at zoom 4, 8,192 x 960 screen pixels.
std::unique_ptr<TfrmQuelmo> StripWindow() {
    std::unique_ptr<TfrmQuelmo> window = EditingWindow(StripGame());
    window->resize(1920, 1080);
    window->Action("actRooms")->trigger();
    window->Action("actRoomsSideBySide")->setChecked(true);
    window->dckSheets->Rooms()->SetZoom(4);
    QApplication::processEvents();
    if (window->dckSheets->Rooms()->Layout().rooms != 8 || window->dckSheets->Rooms()->Scale() != 4)
        throw std::runtime_error("the rooms are not side by side at zoom 4");
    return window;
}

// Scrolling the strip across by a screen, from the first room to the last
// and round again: what shows is drawn, and the room list follows.
void BM_ScrollRoomStripScreen(benchmark::State& state) {
    const std::unique_ptr<TfrmQuelmo> window = StripWindow();
    QScrollBar* bar = window->dckSheets->Rooms()->horizontalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() >= bar->maximum() ? 0 : bar->value() + bar->pageStep();
        const auto start = Clock::now();
        bar->setValue(next);
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
    }
    const QSize shown = window->dckSheets->Rooms()->viewport()->size();
    state.counters["width"] = shown.width();
    state.counters["height"] = shown.height();
}
BENCHMARK(BM_ScrollRoomStripScreen)->UseManualTime()->Unit(benchmark::kMillisecond);

// Its baseline: a bare scroll area of the room view's size over a plain
// widget as big as the strip at zoom 4, scrolled across by a page.
void BM_Baseline_ScrollBareStrip(benchmark::State& state) {
    const QSize shown = StripWindow()->dckSheets->Rooms()->viewport()->size();
    QScrollArea area;
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    content->setFixedSize(8 * 256 * 4, 240 * 4);
    area.setWidget(content);
    area.show();
    area.resize(shown + area.size() - area.viewport()->size());
    QApplication::processEvents();
    QScrollBar* bar = area.horizontalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() >= bar->maximum() ? 0 : bar->value() + bar->pageStep();
        const auto start = Clock::now();
        bar->setValue(next);
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
    }
    state.counters["width"] = area.viewport()->width();
    state.counters["height"] = area.viewport()->height();
}
BENCHMARK(BM_Baseline_ScrollBareStrip)->UseManualTime()->Unit(benchmark::kMillisecond);

// Paste Block with 50 MB of text on the clipboard: refused with the shape
// message, the text unread (baseline: the bare window repainted).
void BM_RefuseHugePaste(benchmark::State& state) {
    const std::unique_ptr<TfrmQuelmo> window = EditingWindow(GameOf(256, 2));
    QGuiApplication::clipboard()->setText(QString(50'000'000, u'0'));
    for (auto _ : state) {
        const auto start = Clock::now();
        window->actPasteBlockExecute();
        QApplication::processEvents();
        state.SetIterationTime(Seconds(start));
    }
    QGuiApplication::clipboard()->clear();
}
BENCHMARK(BM_RefuseHugePaste)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quelmo::bench
