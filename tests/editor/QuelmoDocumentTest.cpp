// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <string>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include "ChangeSpy.h"
#include "definitions/Error.h"
#include "DocumentFixture.h"

namespace quelmo::testing {
namespace {

// Each order gets a fresh document. The first file alone must neither start editing nor announce
// it; the second does both, and the signal comes exactly once.
TEST_F(DocumentTest, EditingStartsOnceBothFilesAreOpenInEitherOrder) {
    for (bool romFirst : {false, true}) {
        QuelmoDocument d;
        ChangeSpy started(d, DocumentChange::EditingStarted);
        if (romFirst)
            d.OpenRom(romPath);
        else
            d.OpenDefinition(levelsPath);
        EXPECT_FALSE(d.IsEditing());
        EXPECT_EQ(started.count(), 0);
        if (romFirst)
            d.OpenDefinition(levelsPath);
        else
            d.OpenRom(romPath);
        EXPECT_TRUE(d.IsEditing());
        EXPECT_EQ(started.count(), 1);
        ASSERT_EQ(d.TSABlocks().size(), 16u);
        // The last cell of the last block: 15 * 4 + 3 = 63 cells into the table, so all 16 blocks
        // were read and not just the first.
        EXPECT_EQ(d.TSABlocks()[15][1][1], 63);
    }
}

// A failed open of either file changes nothing at all: not the record, the
// image, the names, the level, the block, the picked tile or the tiles.
TEST_F(DocumentTest, AFailedOpenChangesNothing) {
    // Exactly one of definition and romFile is set in each case. In TableTooLarge, $1FFFFFFF
    // blocks of 4 cells make $7FFFFFFC cells, which still fits a signed 32-bit count, so the open
    // has to be refused for the size itself and not because a product overflowed.
    const struct {
        const char* name;
        const char* definition; // null: open a ROM instead
        const char* romFile;
    } cases[] = {
        {"MalformedValue", "[General]\nPaletteByte1=0x0F\n", nullptr},
        {"NegativeBlockCount", "[General]\nTSADataLocation=10\nNumberOfBlocksToLoad=-1\n", nullptr},
        {"TableTooLarge",
         "[General]\nTSADataLocation=10\nTSADataHeight=2\nTSADataWidth=2\n"
         "NumberOfBlocksToLoad=$1FFFFFFF\n",
         nullptr},
        {"LevelWithNegativeCount",
         "[General]\nNumberOfLevels=2\n[Level1]\nNumberOfBlocksToLoad=-5\n", nullptr},
        {"MissingRom", nullptr, "missing.nes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuelmoDocument d;
        OpenAndMoveAway(d);
        const Snapshot before(d);
        ChangeSpy started(d, DocumentChange::EditingStarted);
        if (c.definition)
            EXPECT_THROW(d.OpenDefinition(dir.Write("bad.ini", c.definition)), QuelmoError);
        else
            EXPECT_THROW(d.OpenRom(dir.Path(QString::fromLatin1(c.romFile))), QuelmoError);
        EXPECT_TRUE(Snapshot(d) == before);
        EXPECT_EQ(started.count(), 0);
        // Saving afterwards writes the blocks of the definition in use.
        d.SaveRom();
        std::string expected = TwoTablesRom();
        // Position $5B: block 2, row 1, column 1 of the table at $50, which OpenAndMoveAway left
        // edited but unsaved. The save proves that the failed open lost neither the edit nor the
        // place it belongs to.
        expected[0x50 + 2 * 4 + 3] = 9;
        EXPECT_EQ(ReadFileBytes(romPath), expected);
        // The cases share one file. Without this, the next case would start with the 9 already on
        // disk, and its save check would pass even if the edit had been lost.
        WriteFileBytes(romPath, TwoTablesRom());
    }
}

TEST_F(DocumentTest, ALevelSwitchThatFailsKeepsTheCurrentLevel) {
    // Only [Level1] has the bad count, so the definition opens on level 0 and fails when level 1
    // is tried.
    const QString path =
        dir.Write("broken.ini", "[General]\nNumberOfLevels=2\nTSADataHeight=2\n"
                                "TSADataWidth=2\n[Level0]\nTSADataLocation=10\n"
                                "NumberOfBlocksToLoad=16\nPatternTableLocation=60\n"
                                "[Level1]\nNumberOfBlocksToLoad=-1\n");
    doc.OpenDefinition(path);
    doc.OpenRom(romPath);
    doc.NextBlock();
    doc.SelectTile(0x33);
    doc.SetCell(0, 0);
    // A copy taken after SetCell but before any move: the edit is in the block table, not yet in
    // the image.
    const RomImage romBefore = doc.RomData();
    ChangeSpy changed(doc, DocumentChange::Level);
    // With two levels both directions lead from level 0 to level 1: 0 + 1, and 0 - 1 wrapped. Both
    // therefore meet the bad section.
    for (auto step : {&QuelmoDocument::NextLevel, &QuelmoDocument::PreviousLevel}) {
        EXPECT_THROW((doc.*step)(), QuelmoError);
        EXPECT_EQ(doc.CurrentLevel(), 0);
        EXPECT_EQ(doc.CurrentBlock(), 1);
        EXPECT_EQ(doc.TSABlocks().size(), 16u);
        EXPECT_EQ(doc.TSABlocks()[1][0][0], 0x33);
    }
    EXPECT_EQ(changed.count(), 0);
    // The level being left was written back before the switch was tried.
    EXPECT_EQ(doc.RomData()[0x14], 0x33);
    // Byte $14 is block 1's first cell, $10 + 4 * 1. That it differed before the loop shows that
    // the attempted switch stored the edit.
    EXPECT_NE(romBefore[0x14], 0x33);
}

TEST_F(DocumentTest, MovesWriteBackAndLevelsWrapBothWays) {
    doc.OpenDefinition(levelsPath);
    doc.OpenRom(romPath);
    // The steps form one walk: each starts where the one before ended, so their order matters. A
    // level change also goes to block 0, as from block 7 of level 0 to block 0 of level 1.
    const struct {
        const char* name;
        std::function<void()> step;
        std::int32_t level, block;
    } steps[] = {
        {"previous block wraps to the last", [&] { doc.PreviousBlock(); }, 0, 15},
        {"next block wraps to 0", [&] { doc.NextBlock(); }, 0, 0},
        {"list choice", [&] { doc.SelectBlock(7); }, 0, 7},
        {"next level", [&] { doc.NextLevel(); }, 1, 0},
        {"next level wraps", [&] { doc.NextLevel(); }, 0, 0},
        {"previous level wraps", [&] { doc.PreviousLevel(); }, 1, 0},
        {"previous block on a level", [&] { doc.PreviousBlock(); }, 1, 3},
    };
    // A new tile for each step: level 0's block 0 is edited three times on this walk, and a
    // repeated tile would let an old write pass for a new one.
    int tile = 0x40;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // Read before the step, which moves away from the place where the edit was made.
        const std::int32_t level = doc.CurrentLevel();
        const std::int32_t block = doc.CurrentBlock();
        doc.SelectTile(tile);
        doc.SetCell(0, 0);
        s.step();
        EXPECT_EQ(doc.CurrentLevel(), s.level);
        EXPECT_EQ(doc.CurrentBlock(), s.block);
        // The edit reached the image, at the table of the level it was made on.
        const int at = (level == 0 ? 0x10 : 0x50) + 4 * block;
        // The fourth step, for example, edits block 7 of level 0: $10 + 4 * 7 = $2C now holds $43.
        EXPECT_EQ(doc.RomData()[std::size_t(at)], tile);
        ++tile;
    }
}

TEST_F(DocumentTest, AnEditStaysInTheTableUntilAMoveOrSave) {
    doc.OpenDefinition(levelsPath);
    doc.OpenRom(romPath);
    doc.SelectTile(0xEE);
    ChangeSpy edited(doc, DocumentChange::BlockCells);
    doc.SetCell(1, 0);
    doc.SetCell(2, 0); // outside the block: nothing
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(doc.TSABlocks()[0][1][0], 0xEE);
    // Row 1, column 0 of block 0 is at $10 + 2 = $12, and the image still has the old value there.
    EXPECT_EQ(doc.RomData()[0x12], 2);
    doc.SaveRom();
    // ReadFileBytes gives plain chars, which may be signed; without the cast $EE would be compared
    // as 238 with -18.
    EXPECT_EQ(ReadFileBytes(romPath)[0x12], char(0xEE));
}

TEST_F(DocumentTest, PaletteBytesRecolourTheTiles) {
    doc.OpenDefinition(levelsPath);
    doc.OpenRom(romPath);
    ChangeSpy changed(doc, DocumentChange::Colours);
    doc.SetPaletteByte(4, 0x2A);
    EXPECT_EQ(doc.PaletteByte(4), 0x2A);
    EXPECT_EQ(changed.count(), 1);
    // Tile 3 has pixel value 3 everywhere.
    EXPECT_EQ(doc.PatternStrip()->Pixel(3 * 8, 0), NESColour(doc.NESPalette(), 0x2A));
}

// OpenLevel gives a level as opening the files there would: tiles no piece of
// the level reaches are blank, where a level switch keeps the last level's.
TEST_F(DocumentTest, OpenLevelDecodesTheLevelsTilesAfresh) {
    const QString path =
        dir.Write("partial.ini", std::string(kTwoLevels) + "NumberOfPatternTableLocations=1\n"
                                                           "PatternTableLocation1=70\n"
                                                           "PatternTableNumberOfTiles1=16\n");
    // The reference for comparison: it reaches level 1 by a switch, so it still has level 0's
    // tiles in the slots level 1 does not fill.
    QuelmoDocument switched;
    switched.OpenDefinition(path);
    switched.OpenRom(romPath);
    switched.NextLevel();
    doc.OpenDefinition(path);
    doc.OpenRom(romPath);
    doc.SelectTile(0x21);
    doc.SetCell(0, 0);
    doc.NextBlock();
    doc.OpenLevel(1);
    EXPECT_EQ(doc.CurrentLevel(), 1);
    EXPECT_EQ(doc.CurrentBlock(), 0);
    EXPECT_EQ(doc.TSABlocks(), switched.TSABlocks());
    EXPECT_FALSE(doc.UndoStack().canUndo());
    EXPECT_EQ(doc.RomData()[0x10], 0x21) << "level 0 was written back first";
    const int reached = 15 * 8, unreached = 103 * 8; // pixel columns of slots 15 and 103
    EXPECT_EQ(doc.PatternStrip()->Pixel(reached + 1, 1),
              switched.PatternStrip()->Pixel(reached + 1, 1));
    EXPECT_EQ(doc.PatternStrip()->Pixel(unreached + 1, 1), TColor32(0));
    // Guards the check above: if level 0 had left this slot blank too, a blank pixel would not
    // tell the two ways apart.
    EXPECT_NE(switched.PatternStrip()->Pixel(unreached + 1, 1),
              doc.PatternStrip()->Pixel(unreached + 1, 1));
}

TEST_F(DocumentTest, ReplaceBlocksTakesOnlyATableOfTheSameShape) {
    doc.OpenDefinition(levelsPath);
    doc.OpenRom(romPath);
    doc.NextLevel();
    // Level 1 has 4 blocks of 2 x 2; each wrong table differs from that in one dimension only:
    // count, height or width.
    for (const BlockTable& wrong :
         {BlockTable(3, 2, 2), BlockTable(4, 1, 2), BlockTable(4, 2, 3)}) {
        EXPECT_THROW(doc.ReplaceBlocks(wrong), QuelmoError);
        EXPECT_EQ(doc.TSABlocks()[3][1][1], 0x8F);
    }
    BlockTable blocks(4, 2, 2);
    blocks[3][1][1] = 0x5A;
    doc.ReplaceBlocks(blocks);
    EXPECT_EQ(doc.TSABlocks(), blocks);
    EXPECT_TRUE(doc.IsModified());
    doc.SaveRom();
    // Block 3, row 1, column 1 of level 1: $50 + 4 * 3 + 3 = $5F.
    EXPECT_EQ(ReadFileBytes(romPath)[0x5F], char(0x5A));
    doc.ReplaceBlocks(blocks); // what the file now holds
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocumentTest, AFailedSaveStaysModified) {
    doc.OpenDefinition(levelsPath);
    doc.OpenRom(romPath);
    doc.SelectTile(0x99);
    doc.SetCell(0, 0);
    QFile::remove(romPath);
    QDir().mkdir(romPath); // a folder cannot be replaced by a file
    EXPECT_EQ(doc.SaveRom(), SaveOutcome::ChangedOnDisk);
    // SaveRom reports the changed file by its return value, while OverwriteRom goes on to write
    // and throws when that fails. Neither may clear the modified mark.
    EXPECT_THROW(doc.OverwriteRom(), QuelmoError);
    EXPECT_TRUE(doc.IsModified());
}

// Unlike a missing ROM, which throws, a missing definition still opens and lets editing start; the
// notice is the only sign of it.
TEST_F(DocumentTest, AMissingDefinitionOpensAsDefaultsAndSaysSo) {
    QSignalSpy notices(&doc, &QuelmoDocument::Notice);
    doc.OpenRom(romPath);
    doc.OpenDefinition(dir.Path("missing.ini"));
    EXPECT_TRUE(doc.IsEditing());
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toString(),
              QStringLiteral("missing.ini does not exist: every key has its default"));
    doc.OpenDefinition(levelsPath);
    // Still the one notice from before: opening a file that exists adds none.
    EXPECT_EQ(notices.count(), 1);
}

} // namespace
} // namespace quelmo::testing
