// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "definitions/Definition.h"
#include "definitions/Error.h"
#include "rom/BlockTable.h"
#include "rom/RomImage.h"
#include "rom/Rooms.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

using quelmo::testing::CaseName;
using quelmo::testing::TempDir;
using Grid = std::vector<std::vector<int>>;

const QString kExamples = QStringLiteral(QUELMO_EXAMPLES_DIR "/");

// One table of a generated example; `level` is -1 for a definition without
// levels.
struct ExampleCase {
    const char* name;
    const char* example;
    int level;
};

const ExampleCase kCases[] = {
    {"interleaved", "interleaved", -1},     {"attribute_bytes", "attributes", -1},
    {"corner_arrays", "corner-arrays", -1}, {"wide_arrays", "wide-arrays", -1},
    {"column_order", "columns", -1},        {"manual_locations", "manual", -1},
    {"two_levels_day", "two-levels", 0},    {"two_levels_castle", "two-levels", 1},
};

// The entry of layouts.json, the generator's record of what it placed, for
// one table of one example; an empty object when it is not there.
QJsonObject ManifestTable(const ExampleCase& c, QJsonObject& example) {
    QFile file(kExamples + "layouts.json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonArray examples = QJsonDocument::fromJson(file.readAll())["examples"].toArray();
    for (const QJsonValue& e : examples) {
        if (e["name"].toString() != QLatin1String(c.example))
            continue;
        example = e.toObject();
        for (const QJsonValue& t : e["tables"].toArray()) {
            if (t["level"].isNull() ? c.level < 0 : t["level"].toInt() == c.level)
                return t.toObject();
        }
    }
    return {};
}

Grid GridOf(const QJsonValue& rows) {
    Grid grid;
    for (const QJsonValue& row : rows.toArray()) {
        grid.emplace_back();
        for (const QJsonValue& cell : row.toArray())
            grid.back().push_back(cell.toInt(-1));
    }
    return grid;
}

Grid GridOf(ConstTSADataStr data) {
    Grid grid(std::size_t(data.Rows()));
    for (int r = 0; r < data.Rows(); ++r)
        grid[std::size_t(r)].assign(data[r], data[r] + data.Columns());
    return grid;
}

// Column-ordered blocks need a reader that knows CellOrder; one that does
// not ignores the key, so it also takes an impossible value without a word.
bool ReaderKnowsCellOrder() {
    TempDir dir;
    TSADataFileStr def;
    try {
        LoadDefinitionFile(dir.Write("probe.ini", "[General]\r\nCellOrder=Diagonal\r\n"), def);
    } catch (const QuelmoError&) {
        return true;
    }
    return false;
}

class ExamplesTest : public ::testing::TestWithParam<ExampleCase> {};

// Each example read through the core as the editor reads it: the first and
// last blocks hold the cells the generator placed, taken from the positions
// it placed them at, and writing the table back leaves the ROM as it was.
TEST_P(ExamplesTest, ReadsTheBlocksTheGeneratorPlaced) {
    const ExampleCase& c = GetParam();
    QJsonObject example;
    const QJsonObject table = ManifestTable(c, example);
    ASSERT_FALSE(table.isEmpty()) << "no table in layouts.json for " << c.name;
    const QString definition = kExamples + example["definition"].toString();

    QFile text(definition);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    if (text.readAll().contains("CellOrder=") && !ReaderKnowsCellOrder())
        GTEST_SKIP() << "the definition reader does not know CellOrder yet";

    TSADataFileStr def;
    RomImage rom;
    LoadDefinitionFile(definition, def);
    LoadRomFile(kExamples + example["rom"].toString(), rom);
    const std::int32_t level = c.level < 0 ? 0 : c.level;
    if (c.level >= 0) {
        ASSERT_NE(CurrentLevelOf(def, level), nullptr);
        EXPECT_EQ(CurrentLevelOf(def, level)->LevelName,
                  table["level_name"].toString().toStdString());
    }

    BlockTable blocks;
    LoadTSABlocks(def, level, rom, blocks);
    ASSERT_EQ(int(blocks.size()), table["block_count"].toInt());

    // Each listed cell's ROM byte, inverted: the cell must show the change.
    RomImage marked = rom;
    for (const char* which : {"first_block", "last_block"}) {
        const QJsonObject block = table[which].toObject();
        const std::size_t number = std::size_t(block["number"].toInt());
        SCOPED_TRACE(which);
        EXPECT_EQ(GridOf(blocks[number]), GridOf(block["cells"]));
        for (const QJsonValue& row : block["positions"].toArray()) {
            for (const QJsonValue& position : row.toArray())
                marked[std::size_t(position.toInt())] ^= 0xFF;
        }
    }
    BlockTable markedBlocks;
    LoadTSABlocks(def, level, marked, markedBlocks);
    for (const char* which : {"first_block", "last_block"}) {
        const QJsonObject block = table[which].toObject();
        const std::size_t number = std::size_t(block["number"].toInt());
        Grid expected = GridOf(block["cells"]);
        for (auto& row : expected) {
            for (int& cell : row)
                cell ^= 0xFF;
        }
        EXPECT_EQ(GridOf(markedBlocks[number]), expected) << which << " read from elsewhere";
    }

    RomImage written = rom;
    StoreTSABlocks(def, level, blocks, written);
    EXPECT_TRUE(written == rom) << "writing the table back changed the ROM";
}

INSTANTIATE_TEST_SUITE_P(Examples, ExamplesTest, ::testing::ValuesIn(kCases), CaseName());

// The examples with rooms, read through the core as the editor reads them:
// the first and last rooms hold the cells the generator placed, at the
// positions it placed them.
struct RoomsCase {
    const char* name;
    const char* example;
};

class ExampleRoomsTest : public ::testing::TestWithParam<RoomsCase> {};

TEST_P(ExampleRoomsTest, ReadsTheRoomsTheGeneratorPlaced) {
    const RoomsCase& c = GetParam();
    QJsonObject example;
    ManifestTable(ExampleCase{c.name, c.example, -1}, example);
    const QJsonObject rooms = example["rooms"].toObject();
    ASSERT_FALSE(rooms.isEmpty()) << "no rooms in layouts.json for " << c.name;

    TSADataFileStr def;
    RomImage rom;
    LoadDefinitionFile(kExamples + example["definition"].toString(), def);
    LoadRomFile(kExamples + example["rom"].toString(), rom);
    const std::optional<RoomLayout> layout = RoomLayoutOf(CurrentRoomKeys(def, 0));
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->Count, rooms["count"].toInt());
    EXPECT_EQ(layout->Width, rooms["width"].toInt());
    EXPECT_EQ(layout->Height, rooms["height"].toInt());
    for (const char* which : {"first_room", "last_room"}) {
        SCOPED_TRACE(which);
        const QJsonObject room = rooms[which].toObject();
        const std::int32_t number = room["number"].toInt();
        const Grid cells = GridOf(room["cells"]);
        const Grid positions = GridOf(room["positions"]);
        const std::vector<int> read = ReadRoom(rom, *layout, number);
        ASSERT_EQ(read.size(), std::size_t(layout->Width * layout->Height));
        for (int r = 0; r < layout->Height; ++r) {
            for (int col = 0; col < layout->Width; ++col) {
                const std::size_t cell = std::size_t(r * layout->Width + col);
                EXPECT_EQ(read[cell], cells[std::size_t(r)][std::size_t(col)]) << r << "," << col;
                EXPECT_EQ(RoomCellPosition(*layout, number, r, col),
                          positions[std::size_t(r)][std::size_t(col)])
                    << r << "," << col;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleRoomsTest,
                         ::testing::Values(RoomsCase{"rows", "rooms"},
                                           RoomsCase{"columns_every_256_bytes", "room-columns"}),
                         CaseName());

} // namespace
} // namespace quelmo
