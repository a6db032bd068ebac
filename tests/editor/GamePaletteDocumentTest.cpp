// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "ChangeSpy.h"
#include "editor/QuelmoDocument.h"
#include "EditorFixtures.h"
#include "support/TempDir.h"

namespace quelmo::testing {
namespace {

// 16 blocks of 2 x 2 at $10, 4 at $50, 256 tiles at $60 whose pixels all have
// value t % 4; then the game's 16 colours at $1060, level 0's attribute bytes
// at $1070 and level 1's at $1080.
constexpr std::size_t kColours = 0x1060;
constexpr std::size_t kLevel0Attributes = 0x1070;
// Level 0 has 16 blocks with a byte each, so its attribute bytes end at $107F and level 1's begin
// right after.
constexpr std::size_t kLevel1Attributes = 0x1080;

std::string MakeRom() {
    std::string rom = TwoTablesRom();
    for (int i = 0; i < 16; ++i)
        rom += char(0x10 * (i / 4) + i % 4); // palette p, colour c: $pc
    std::string attributes(0x20, '\0');
    attributes[0] = char(0x02);  // level 0, block 0: palette 2
    attributes[1] = char(0xFC);  // level 0, block 1: palette 0, upper bits set
    attributes[16] = char(0xE4); // level 1, block 0: quarters 0, 1, 2, 3
    return rom + attributes;
}

// Level 0 keeps a palette byte per block; level 1 NES attribute bytes.
const char* const kDefinition = "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=2\n"
                                "BackgroundPaletteLocation=1060\nAttributeLocation=1070\n"
                                "[Level0]\nPatternTableLocation=60\nTSADataLocation=10\n"
                                "NumberOfBlocksToLoad=16\n"
                                "[Level1]\nPatternTableLocation=60\nTSADataLocation=50\n"
                                "NumberOfBlocksToLoad=4\nAttributeLocation=1080\n"
                                "AttributeFormat=quadrants\n";

class GamePaletteDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        romPath = dir.Write("game.nes", MakeRom());
        doc.OpenDefinition(dir.Write("game.ini", kDefinition));
        doc.OpenRom(romPath);
    }

    // Reads the document's ROM image, not the file, so a write shows before it is saved.
    std::uint8_t Rom(std::size_t position) const { return doc.RomData()[position]; }

    TempDir dir;
    QString romPath;
    QuelmoDocument doc;
};

TEST_F(GamePaletteDocumentTest, TheCurrentPaletteFollowsTheBlockAndFillsTheBoxes) {
    EXPECT_EQ(doc.CurrentPalette(), 2);
    // Boxes count from 1: with palette 2, box 1 is at kColours + 8 and box 4 at kColours + 11.
    EXPECT_EQ(doc.PaletteByte(1), 0x20);
    EXPECT_EQ(doc.PaletteByte(4), 0x23);
    doc.NextBlock();
    EXPECT_EQ(doc.CurrentPalette(), 0) << "bits 7-2 of $FC are no palette";
    doc.SelectPalette(3);
    EXPECT_EQ(doc.PaletteByte(2), 0x31);
    // The pattern table shows the current palette: value 1 is colour $31, and
    // value 0 the backdrop, palette 0's colour 0.
    EXPECT_EQ(doc.PatternStrip()->Pixel(8 * 1, 0), NESColour(doc.NESPalette(), 0x31));
    // Palette 3 is selected and its own colour 0 is $30, but the four palettes share one backdrop,
    // so $30 must not show here.
    EXPECT_EQ(doc.PatternStrip()->Pixel(0, 0), NESColour(doc.NESPalette(), 0x00));
    doc.NextLevel();
    EXPECT_EQ(doc.CurrentPalette(), 0) << "rows 0-1, columns 0-1 of $E4";
}

TEST_F(GamePaletteDocumentTest, APaletteWriteKeepsBits7To2AndUndoesAcrossLevels) {
    doc.NextBlock();
    doc.SetBlockPalette(1);
    EXPECT_EQ(Rom(kLevel0Attributes + 1), 0xFD);
    EXPECT_EQ(doc.CurrentPalette(), 1);
    EXPECT_TRUE(doc.IsModified());

    doc.NextLevel();
    doc.SetCellPalette(1, 1, 3); // 2 x 2 quadrant blocks: only bits 1-0 are theirs
    // A 2 x 2 block lies in one quarter, so cell (1, 1) sets bits 1-0 and $E4 becomes $E7; the
    // bits of the three other quarters stay.
    EXPECT_EQ(Rom(kLevel1Attributes), 0xE7);
    doc.SetCellPalette(1, 1, 3);
    EXPECT_EQ(doc.UndoStack().count(), 2) << "no change, no step";

    doc.UndoStack().undo();
    EXPECT_EQ(Rom(kLevel1Attributes), 0xE4);
    // This step was made on level 0, so undoing it has to leave level 1.
    doc.UndoStack().undo();
    EXPECT_EQ(doc.CurrentLevel(), 0);
    EXPECT_EQ(doc.CurrentBlock(), 1);
    EXPECT_EQ(Rom(kLevel0Attributes + 1), 0xFC);
    EXPECT_FALSE(doc.IsModified());
    doc.UndoStack().redo();
    doc.UndoStack().redo();
    EXPECT_EQ(doc.CurrentLevel(), 1);
    EXPECT_EQ(Rom(kLevel1Attributes), 0xE7);
}

TEST_F(GamePaletteDocumentTest, TypingAColourIsOneStepInTheRomImage) {
    doc.SetPaletteByte(2, 0x03);
    doc.SetPaletteByte(2, 0x3A); // the same box typed on
    ChangeSpy refills(doc, DocumentChange::Palette);
    EXPECT_EQ(Rom(kColours + 9), 0x3A);
    EXPECT_EQ(doc.UndoStack().count(), 1);
    EXPECT_EQ(doc.TSADataFile().PaletteByte2, 0x27) << "the definition's palette stays";
    EXPECT_FALSE(doc.IsPaletteModified());
    EXPECT_TRUE(doc.IsModified());
    doc.UndoStack().undo();
    EXPECT_EQ(Rom(kColours + 9), 0x21);
    EXPECT_EQ(refills.count(), 1) << "undo fills the boxes anew";
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(GamePaletteDocumentTest, SaveWritesOnlyTheChangedAttributeAndColourBytes) {
    const std::string before = ReadFileBytes(romPath);
    doc.SetBlockPalette(1);
    // The order counts: block 0 now uses palette 1, so box 4 is that palette's last colour, at
    // $1067. Before SetBlockPalette it would have been palette 2's, at $106B.
    doc.SetPaletteByte(4, 0x0F);
    doc.SaveRom();
    EXPECT_FALSE(doc.IsModified());
    const std::string after = ReadFileBytes(romPath);
    // Both strings are indexed alike below, so a difference in size has to end the test.
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i])
            changed.push_back(i);
    // Positions are collected in rising order, so the colour at $1067 comes before the attribute
    // at $1070.
    EXPECT_EQ(changed, (std::vector<std::size_t>{kColours + 4 * 1 + 3, kLevel0Attributes}));
    EXPECT_EQ(after[kLevel0Attributes], char(0x01));
}

// Applying an imported table writes its blocks, then its attribute bytes. A
// block that reaches past the end of the file keeps the cells it was given:
// the attribute bytes lie elsewhere, so nothing reads the table again.
TEST_F(GamePaletteDocumentTest, ImportedAttributesKeepTheImportedCells) {
    const std::size_t end = MakeRom().size();
    const std::string definition =
        "[General]\nTSADataHeight=2\nTSADataWidth=2\nPatternTableLocation=60\n"
        "BackgroundPaletteLocation=1060\nAttributeLocation=1070\nNumberOfBlocksToLoad=2\n"
        "TSADataLocation=" +
        QString::number(end - 4, 16).toStdString() + "\n";
    doc.OpenDefinition(dir.Write("past-the-end.ini", definition));
    BlockTable blocks = doc.TSABlocks();
    ASSERT_EQ(blocks.size(), 2u);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            blocks[1][row][column] = 7; // outside the file
    doc.ReplaceBlocks(blocks);
    doc.ReplaceGamePalettes({std::uint8_t(0x01), std::uint8_t(0x03)}, std::nullopt);
    EXPECT_EQ(Rom(kLevel0Attributes), 0x01);
    EXPECT_TRUE(doc.TSABlocks() == blocks);
}

} // namespace
} // namespace quelmo::testing
