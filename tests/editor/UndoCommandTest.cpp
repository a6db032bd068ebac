// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/ApplyPatchCommand.h"
#include "editor/QuelmoDocument.h"
#include "EditorFixtures.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

// Level 0: 16 blocks of 2 x 2 at $10, two rooms of 4 x 3 at $1090 and
// palette-byte attributes at $1070; level 1: 4 blocks at $50. Both share 256
// tiles at $60 and the game's 16 colours at $1060.
std::string MakeRom() {
    // The parts are appended back to back, so CountingBlocks() has to give $60 bytes: the tiles
    // then fill $60 to $105F, and the colours, attributes and rooms start at $1060, $1070 and
    // $1090. Changing the length of one part shifts the later locations in kDefinition and the
    // offsets in the ApplyPatch step.
    std::string rom = CountingBlocks();
    for (int t = 0; t < 256; ++t)
        rom += std::string(16, char(t));
    // Gives $00-$03, $10-$13, $20-$23 and $30-$33; colour 6, say, is $10 * 1 + 2 = $12. The $3A of
    // the TypeColour step is none of these, so typing it changes a byte.
    for (int i = 0; i < 16; ++i)
        rom += char(0x10 * (i / 4) + i % 4);
    rom += std::string(0x20, '\x01'); // attributes: palette 1
    // The cells count on through both rooms and wrap at 16, the number of blocks on level 0: room
    // 0 holds 0 to 11, room 1 holds 12 to 15 and then 0 to 7.
    for (int i = 0; i < 24; ++i)
        rom += char(i % 16);
    return rom + std::string(16, '\0');
}

// Locations are hexadecimal and counts decimal: 16 blocks of 4 bytes from $10 end at $50, where
// level 1 begins.
const char* const kDefinition = "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=2\n"
                                "BackgroundPaletteLocation=1060\nAttributeLocation=1070\n"
                                "PatternTableLocation=60\n"
                                "[Level0]\nTSADataLocation=10\nNumberOfBlocksToLoad=16\n"
                                "RoomLocation=1090\nRoomWidth=4\nRoomHeight=3\nNumberOfRooms=2\n"
                                "[Level1]\nTSADataLocation=50\nNumberOfBlocksToLoad=4\n";

// One undoable step of each kind, taken on level 0, block 2, room 0.
struct StepCase {
    std::string name;
    // Runs twice on the same document, so it makes its own selection first. The first run must
    // leave one entry on the undo stack, the second none.
    std::function<void(QuelmoDocument&)> step;
    bool hasPlace = true; // a patch belongs to no level
};

class UndoCommandTest : public ::testing::TestWithParam<StepCase> {
  protected:
    void SetUp() override {
        doc.OpenDefinition(dir.Write("game.ini", kDefinition));
        doc.OpenRom(dir.Write("game.nes", MakeRom()));
        // A fatal failure here keeps gtest from running the test body, so no step is tried on a
        // document that lacks what it edits.
        ASSERT_TRUE(doc.HasRooms() && doc.HasGamePalettes() && doc.HasAttributes());
        doc.SelectBlock(2);
    }

    // The image with the table's edits in it, as a save would write it.
    RomImage Image() {
        doc.StoreBlocks();
        // Returned by value, so the test's snapshots stay as they are while later steps change the
        // document.
        return doc.RomData();
    }

    // Declared before the document, and so destroyed after it: the document is gone before the
    // folder its files were written to.
    TempDir dir;
    QuelmoDocument doc;
};

// Undo and redo go back to the step's level and write its bytes from
// anywhere; doing the step again where it holds already records nothing.
TEST_P(UndoCommandTest, UndoAndRedoRestoreTheBytesAndANoOpRecordsNothing) {
    const RomImage before = Image();
    GetParam().step(doc);
    ASSERT_EQ(doc.UndoStack().count(), 1);
    const RomImage after = Image();
    // Without a real change the later comparisons with both snapshots would hold whatever undo and
    // redo did.
    EXPECT_NE(after, before);
    EXPECT_TRUE(doc.IsModified());
    GetParam().step(doc);
    EXPECT_EQ(doc.UndoStack().count(), 1) << "the same step again changes nothing";
    EXPECT_EQ(Image(), after);

    // Moves to level 1 and its last block, so that undo cannot lean on the level and block where
    // the step was made.
    doc.NextLevel();
    doc.SelectBlock(3);
    doc.UndoStack().undo();
    EXPECT_EQ(doc.CurrentLevel(), GetParam().hasPlace ? 0 : 1);
    EXPECT_EQ(Image(), before);
    EXPECT_FALSE(doc.IsModified());
    // A step with a place has just brought the document back to level 0 and must be left again
    // before redo; a patch is still on level 1.
    if (doc.CurrentLevel() == 0)
        doc.NextLevel();
    doc.UndoStack().redo();
    EXPECT_EQ(doc.CurrentLevel(), GetParam().hasPlace ? 0 : 1);
    EXPECT_EQ(Image(), after);
    EXPECT_TRUE(doc.IsModified());
    doc.UndoStack().undo();
    EXPECT_EQ(Image(), before);
}

RoomCellValues OneCell(std::int32_t cell, std::uint8_t block) {
    // One value for each cell of a room of 4 x 3; a room of another shape in kDefinition needs
    // another count here.
    RoomCellValues values(12);
    values[std::size_t(cell)] = block;
    return values;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, UndoCommandTest,
    ::testing::Values(StepCase{"PutTile",
                               [](QuelmoDocument& d) {
                                   d.SelectTile(0x33);
                                   d.SetCell(0, 1);
                               }},
                      StepCase{"PutTiles",
                               [](QuelmoDocument& d) {
                                   d.SelectTiles(0x10, 0x21);
                                   d.PutTiles(0, 0);
                               }},
                      StepCase{"FillBlock",
                               [](QuelmoDocument& d) {
                                   d.SelectTile(9);
                                   d.FillBlock();
                               }},
                      StepCase{"PasteBlockWithAttribute",
                               [](QuelmoDocument& d) {
                                   d.PasteBlock({2, 2, {1, 2, 3, 4}, std::uint8_t(3)});
                               }},
                      StepCase{"GivePalette", [](QuelmoDocument& d) { d.SetBlockPalette(2); }},
                      StepCase{"TypeColour", [](QuelmoDocument& d) { d.SetPaletteByte(2, 0x3A); }},
                      StepCase{"PutBlockInRoom",
                               [](QuelmoDocument& d) { d.PutBlockInRoom(1, 0, 3); }},
                      StepCase{"Stroke",
                               [](QuelmoDocument& d) {
                                   // Both calls pass 7 as the last argument and must join into a
                                   // single undo entry, or the count of 1 in the test fails.
                                   d.PutBlockInRoom(0, 0, 0, 7);
                                   d.PutBlockInRoom(1, 2, 3, 7);
                               }},
                      StepCase{"PutRoomCells",
                               [](QuelmoDocument& d) {
                                   d.PutRoomCells({OneCell(5, 9), OneCell(0, 9)}, "Apply Map");
                               }},
                      StepCase{"ApplyPatch",
                               [](QuelmoDocument& d) {
                                   // On the second run the document already holds these bytes, so
                                   // the two images are equal and the patch has nothing to change.
                                   // MakeApplyPatchCommand then has to give null, which the test
                                   // sees as an unchanged count.
                                   RomImage patched = d.RomData();
                                   // Tile (0x100 - 0x60) / 16 = 10, first byte, which was $0A.
                                   patched[0x100] = 0xAA;  // a tile's byte
                                   patched[0x1062] = 0x30; // a colour
                                   patched[0x11] = 0x77;   // a cell of block 0
                                   const PatchBytes patch =
                                       CreatePatch(PatchFormat::Ips, d.RomData(), patched);
                                   // The undo stack takes ownership of a pushed command, hence the
                                   // release().
                                   if (auto step = MakeApplyPatchCommand(d, patch, "fix.ips"))
                                       d.UndoStack().push(step.release());
                               },
                               false}),
    CaseName());

} // namespace
} // namespace quelmo::testing
