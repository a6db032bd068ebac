// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "editor/QuelmoDocument.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

// 16 blocks of 2 x 2 at $10 whose cells hold their own positions' low bytes
// ($10 to $4F), 256 tiles at $60, then room for palettes at $1060.
std::string MakeRom() {
    std::string rom(0x60 + 4096 + 0x20, '\0');
    for (int i = 0; i < 64; ++i)
        rom[std::size_t(0x10 + i)] = char(0x10 + i);
    return rom;
}

const std::string kTable = "[General]\nTSADataHeight=2\nTSADataWidth=2\nPatternTableLocation=60\n"
                           "TSADataLocation=10\nNumberOfBlocksToLoad=16\n";

// An edit to a byte that a block's cell also is: the table must take the
// edit in, or the next write-back undoes it.
struct SharedEdit {
    std::string name;
    std::string keys;                          // beside kTable's
    std::function<void(QuelmoDocument&)> edit; // writes `value` at `position`
    std::size_t position;                      // block (position - $10) / 4's cell
    std::uint8_t value;
};

class SharedBytesTest : public ::testing::TestWithParam<SharedEdit> {
  protected:
    void SetUp() override {
        romPath = dir.Write("game.nes", MakeRom());
        doc.OpenDefinition(dir.Write("game.ini", kTable + GetParam().keys));
        doc.OpenRom(romPath);
    }

    // The table's cell at the position, and the image's byte there.
    std::uint8_t Cell() const {
        const std::size_t k = GetParam().position - 0x10;
        return doc.TSABlocks().Cells()[k];
    }
    std::uint8_t Rom() const { return doc.RomData()[GetParam().position]; }

    TempDir dir;
    QString romPath;
    QuelmoDocument doc;
};

TEST_P(SharedBytesTest, TheTableTakesTheEditInAndSaveWritesIt) {
    const SharedEdit& c = GetParam();
    const std::uint8_t old = std::uint8_t(c.position);
    c.edit(doc);
    doc.NextBlock(); // writes the table back
    doc.PreviousBlock();
    EXPECT_EQ(Rom(), c.value);
    EXPECT_EQ(Cell(), c.value);
    EXPECT_TRUE(doc.IsModified());

    doc.UndoStack().undo();
    doc.NextBlock();
    EXPECT_EQ(Rom(), old);
    EXPECT_EQ(Cell(), old);
    EXPECT_FALSE(doc.IsModified());
    doc.UndoStack().redo();
    doc.NextBlock();
    EXPECT_EQ(Rom(), c.value);
    EXPECT_EQ(Cell(), c.value);
    EXPECT_TRUE(doc.IsModified());

    ASSERT_EQ(doc.SaveRom(), SaveOutcome::Saved);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(std::uint8_t(ReadFileBytes(romPath)[c.position]), c.value);
}

// A cell edited before the shared byte was written keeps its edit.
TEST_P(SharedBytesTest, AnEarlierCellEditStays) {
    const SharedEdit& c = GetParam();
    const std::size_t k = c.position - 0x10;
    doc.SelectBlock(std::int32_t(k / 4));
    doc.SelectTile(0xEE);
    const int other = int(k % 4) ^ 1; // the neighbouring cell of the same block
    doc.SetCell(other / 2, other % 2);
    c.edit(doc);
    doc.NextBlock();
    EXPECT_EQ(Rom(), c.value);
    EXPECT_EQ(doc.RomData()[0x10 + (k & ~std::size_t(3)) + std::size_t(other)], 0xEE);
}

INSTANTIATE_TEST_SUITE_P(
    SharedBytes, SharedBytesTest,
    ::testing::Values(
        SharedEdit{"RoomCell", "RoomLocation=10\nRoomWidth=4\nRoomHeight=1\nNumberOfRooms=1\n",
                   [](QuelmoDocument& doc) {
                       doc.SelectBlock(9);
                       doc.PutBlockInRoom(0, 0, 1);
                   },
                   0x11, 9},
        SharedEdit{"Colour", "BackgroundPaletteLocation=20\n",
                   [](QuelmoDocument& doc) { doc.SetPaletteByte(2, 0x3A); }, 0x21, 0x3A},
        SharedEdit{"Attribute", "BackgroundPaletteLocation=1060\nAttributeLocation=30\n",
                   [](QuelmoDocument& doc) {
                       doc.SelectBlock(1);
                       doc.SetBlockPalette(3); // $31: palette 1 becomes 3
                   },
                   0x31, 0x33}),
    CaseName());

// A cell edit whose write-back is still due, then an edit of the same byte
// without a block move between: the second edit starts from the cell's new
// value, so its undo gives that value back, not the one the image held.
struct PendingCellEdit {
    std::string name;
    std::string keys; // beside kTable's
    std::function<void(QuelmoDocument&)> edit;
};

class PendingCellEditTest : public ::testing::TestWithParam<PendingCellEdit> {};

TEST_P(PendingCellEditTest, UndoGivesTheCellsValueBack) {
    TempDir dir;
    QuelmoDocument doc;
    doc.OpenDefinition(dir.Write("game.ini", kTable + GetParam().keys));
    doc.OpenRom(dir.Write("game.nes", MakeRom()));
    doc.SelectBlock(1);
    doc.SelectTile(0xEE);
    doc.SetCell(1, 1); // block 1's last cell, $17
    GetParam().edit(doc);
    ASSERT_EQ(doc.UndoStack().index(), 2);
    doc.UndoStack().undo();
    doc.NextBlock();
    EXPECT_EQ(doc.RomData()[0x17], 0xEE);
    EXPECT_EQ(doc.TSABlocks().Cells()[7], 0xEE);
    doc.UndoStack().undo();
    doc.NextBlock();
    EXPECT_EQ(doc.RomData()[0x17], 0x17);
    EXPECT_FALSE(doc.IsModified());
}

INSTANTIATE_TEST_SUITE_P(
    SharedBytes, PendingCellEditTest,
    ::testing::Values(
        PendingCellEdit{"RoomCell", "RoomLocation=17\nRoomWidth=1\nRoomHeight=1\n",
                        [](QuelmoDocument& doc) { doc.PutBlockInRoom(0, 0, 0); }},
        PendingCellEdit{"Colour", "BackgroundPaletteLocation=17\n",
                        [](QuelmoDocument& doc) { doc.SetPaletteByte(1, 0x3A); }},
        PendingCellEdit{"CellPalette",
                        "BackgroundPaletteLocation=1060\nAttributeLocation=13\nAttributeStep=4\n",
                        [](QuelmoDocument& doc) { doc.SetCellPalette(0, 0, 1); }},
        PendingCellEdit{"BlockPalette",
                        "BackgroundPaletteLocation=1060\nAttributeLocation=13\nAttributeStep=4\n",
                        [](QuelmoDocument& doc) { doc.SetBlockPalette(1); }},
        PendingCellEdit{"PastedAttribute",
                        "BackgroundPaletteLocation=1060\nAttributeLocation=13\nAttributeStep=4\n",
                        [](QuelmoDocument& doc) {
                            doc.PasteBlock(BlockClip{2, 2, {0x14, 0x15, 0x16, 0xEE}, 0x33});
                        }}),
    CaseName());

} // namespace
} // namespace quelmo::testing
