// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "export/TableExport.h"
#include "export/TableImport.h"

namespace quelmo {
namespace {

// A table of 65,536 blocks of 4 x 4 in a 4 MiB ROM: 1 Mi cells, the size of
// the largest tables measured elsewhere.
struct LargeTable {
    TSADataFileStr def;
    RomImage rom = RomImage(4u << 20);
    BlockTable blocks;
    LargeTable() {
        def.GameName = "Bench";
        def.TSADataHeight = 4;
        def.TSADataWidth = 4;
        def.TSADataLocation = 0x10;
        def.NumberOfBlocksToLoad = 65536;
        for (std::size_t i = 0; i < rom.size(); ++i)
            rom[i] = std::uint8_t(i * 13);
        LoadTSABlocks(def, 0, rom, blocks);
    }
};

// The json export as written: by hand, in the exported member order.
void BM_TableJsonByHand(benchmark::State& state) {
    const LargeTable t;
    for (auto _ : state) {
        std::string text = TableText(TableFormat::Json, t.def, 0, t.blocks, t.rom);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_TableJsonByHand)->Unit(benchmark::kMillisecond);

// The same content built as a QJsonDocument and written compact: the yardstick
// for writing the export through Qt (whose objects sort their members, so its
// bytes differ from the export's).
void BM_TableJsonThroughQJsonDocument(benchmark::State& state) {
    const LargeTable t;
    const std::vector<std::int32_t> positions = TableCellPositions(t.def, 0);
    for (auto _ : state) {
        QJsonArray list;
        std::size_t next = 0;
        for (std::size_t b = 0; b < t.blocks.size(); ++b) {
            const ConstTSADataStr grid = t.blocks[b];
            QJsonArray cells, places;
            for (int r = 0; r < grid.Rows(); ++r) {
                QJsonArray cellRow, placeRow;
                for (int c = 0; c < grid.Columns(); ++c) {
                    cellRow.append(grid[r][c]);
                    const std::int32_t pos = positions[next++];
                    placeRow.append(pos >= 0 && std::uint64_t(pos) < t.rom.size()
                                        ? QJsonValue(qint64(pos))
                                        : QJsonValue(QJsonValue::Null));
                }
                cells.append(cellRow);
                places.append(placeRow);
            }
            list.append(QJsonObject{{QStringLiteral("cells"), cells},
                                    {QStringLiteral("positions"), places}});
        }
        const QJsonObject table{{QStringLiteral("game"), QStringLiteral("Bench")},
                                {QStringLiteral("level"), QJsonValue(QJsonValue::Null)},
                                {QStringLiteral("height"), 4},
                                {QStringLiteral("width"), 4},
                                {QStringLiteral("blocks"), list}};
        QByteArray text = QJsonDocument(table).toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_TableJsonThroughQJsonDocument)->Unit(benchmark::kMillisecond);

// Reading that export back, as apply does.
void BM_ReadTableJson(benchmark::State& state) {
    const LargeTable t;
    const std::string text = TableText(TableFormat::Json, t.def, 0, t.blocks, t.rom);
    for (auto _ : state) {
        BlockTable read = ReadTableJson(TableJson(text), 4, 4, 65536);
        benchmark::DoNotOptimize(read.Cells().data());
    }
}
BENCHMARK(BM_ReadTableJson)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quelmo
