// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include "ChangeSpy.h"
#include "definitions/Error.h"
#include "editor/QuelmoDocument.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

// 16 blocks of 2 x 2 at $10 (block b holds 4b..4b+3), a second table of 4
// blocks at $50, and 256 tiles at $60 whose pixels all have value t % 4.
std::string MakeRom() {
    std::string rom(0x60, '\0');
    for (int i = 0; i < 64; ++i)
        rom[std::size_t(0x10 + i)] = char(i);
    for (int i = 0; i < 16; ++i)
        rom[std::size_t(0x50 + i)] = char(0x80 + i);
    for (int t = 0; t < 256; ++t) {
        rom += std::string(8, (t & 1) ? char(0xFF) : char(0));
        rom += std::string(8, (t & 2) ? char(0xFF) : char(0));
    }
    return rom;
}

const char* const kTwoLevels = "[General]\nGameName=Quest\nTSADataHeight=2\nTSADataWidth=2\n"
                               "NumberOfLevels=2\n"
                               "[Level0]\nPatternTableLocation=60\nTSADataLocation=10\n"
                               "NumberOfBlocksToLoad=16\n"
                               "[Level1]\nPatternTableLocation=70\nTSADataLocation=50\n"
                               "NumberOfBlocksToLoad=4\n";

// What the user can see or save: it must not move when a step fails.
struct Snapshot {
    QString definitionFile, romFile;
    std::string gameName;
    std::int32_t numberOfLevels = 0;
    RomImage rom;
    BlockTable blocks;
    std::int32_t level = 0, block = 0, tile = 0, columns = 0, rows = 0;
    Bitmap32 strip;
    bool editing = false;

    explicit Snapshot(const QuelmoDocument& d)
        : definitionFile(d.DefinitionFileName()), romFile(d.RomFileName()),
          gameName(d.TSADataFile().GameName), numberOfLevels(d.TSADataFile().NumberOfLevels),
          rom(d.RomData()), blocks(d.TSABlocks()), level(d.CurrentLevel()), block(d.CurrentBlock()),
          tile(d.SelectedTile()), columns(d.SelectionColumns()), rows(d.SelectionRows()),
          strip(d.PatternStrip() ? *d.PatternStrip() : Bitmap32()), editing(d.IsEditing()) {}
    bool operator==(const Snapshot&) const = default;
};

class DocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        romPath = dir.Write("game.nes", MakeRom());
        levelsPath = dir.Write("levels.ini", kTwoLevels);
    }

    // Editing on level 1, block 2, tile 9, with an edit not yet written back.
    void OpenAndMoveAway(QuelmoDocument& d) {
        d.OpenDefinition(levelsPath);
        d.OpenRom(romPath);
        d.NextLevel();
        d.NextBlock();
        d.NextBlock();
        d.SelectTile(9);
        d.SetCell(1, 1);
    }

    TempDir dir;
    QuelmoDocument doc;
    QString romPath;
    QString levelsPath;
};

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
        EXPECT_EQ(d.TSABlocks()[15][1][1], 63);
    }
}

// A failed open of either file changes nothing at all: not the record, the
// image, the names, the level, the block, the picked tile or the tiles.
TEST_F(DocumentTest, AFailedOpenChangesNothing) {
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
        std::string expected = MakeRom();
        expected[0x50 + 2 * 4 + 3] = 9;
        EXPECT_EQ(ReadFileBytes(romPath), expected);
        WriteFileBytes(romPath, MakeRom());
    }
}

TEST_F(DocumentTest, ALevelSwitchThatFailsKeepsTheCurrentLevel) {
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
    const RomImage romBefore = doc.RomData();
    ChangeSpy changed(doc, DocumentChange::Level);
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
    EXPECT_NE(romBefore[0x14], 0x33);
}

TEST_F(DocumentTest, MovesWriteBackAndLevelsWrapBothWays) {
    doc.OpenDefinition(levelsPath);
    doc.OpenRom(romPath);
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
    int tile = 0x40;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        const std::int32_t level = doc.CurrentLevel();
        const std::int32_t block = doc.CurrentBlock();
        doc.SelectTile(tile);
        doc.SetCell(0, 0);
        s.step();
        EXPECT_EQ(doc.CurrentLevel(), s.level);
        EXPECT_EQ(doc.CurrentBlock(), s.block);
        // The edit reached the image, at the table of the level it was made on.
        const int at = (level == 0 ? 0x10 : 0x50) + 4 * block;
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
    EXPECT_EQ(doc.RomData()[0x12], 2);
    doc.SaveRom();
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
    EXPECT_NE(switched.PatternStrip()->Pixel(unreached + 1, 1),
              doc.PatternStrip()->Pixel(unreached + 1, 1));
}

TEST_F(DocumentTest, ReplaceBlocksTakesOnlyATableOfTheSameShape) {
    doc.OpenDefinition(levelsPath);
    doc.OpenRom(romPath);
    doc.NextLevel();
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
    EXPECT_EQ(ReadFileBytes(romPath)[0x5F], char(0x5A));
    doc.ReplaceBlocks(blocks); // what the file now holds
    EXPECT_FALSE(doc.IsModified());
}

// Edits on two levels and several blocks, then undo and redo of all of them:
// each step goes back to the edit's level and block, and the image with the
// blocks written back is exactly as it was after that step.
TEST_F(DocumentTest, UndoAndRedoWalkBackAcrossBlocksAndLevels) {
    doc.OpenDefinition(levelsPath);
    doc.OpenRom(romPath);
    const RomImage original = doc.RomData();
    struct Edit {
        const char* name;
        std::function<void()> moveThere;
        int tile, row, column;
    };
    const Edit edits[] = {
        {"level 0 block 0", [] {}, 0x21, 0, 0},
        {"level 0 block 5", [&] { doc.SelectBlock(5); }, 0x22, 1, 1},
        {"level 1 block 3",
         [&] {
             doc.NextLevel();
             doc.PreviousBlock();
         },
         0x23, 0, 1},
        {"level 1 block 0", [&] { doc.NextBlock(); }, 0x24, 1, 0},
    };
    auto written = [&] {
        doc.StoreBlocks();
        return doc.RomData();
    };
    std::vector<RomImage> after;
    std::vector<std::pair<std::int32_t, std::int32_t>> places;
    for (const Edit& e : edits) {
        e.moveThere();
        doc.SelectTile(e.tile);
        doc.SetCell(e.row, e.column);
        doc.SetCell(e.row, e.column); // the same tile again records nothing
        places.emplace_back(doc.CurrentLevel(), doc.CurrentBlock());
        after.push_back(written());
    }
    ASSERT_EQ(doc.UndoStack().count(), 4);
    EXPECT_EQ(doc.UndoStack().undoText(), "Put Tile $24");
    EXPECT_TRUE(doc.IsModified());
    for (int i = 3; i >= 0; --i) {
        SCOPED_TRACE(edits[i].name);
        doc.UndoStack().undo();
        EXPECT_EQ(doc.CurrentLevel(), places[std::size_t(i)].first);
        EXPECT_EQ(doc.CurrentBlock(), places[std::size_t(i)].second);
        EXPECT_EQ(written(), i > 0 ? after[std::size_t(i - 1)] : original);
    }
    EXPECT_FALSE(doc.IsModified()) << "every edit undone is no change";
    doc.PreviousLevel(); // wander off; redo comes back
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(edits[i].name);
        doc.UndoStack().redo();
        EXPECT_EQ(doc.CurrentLevel(), places[std::size_t(i)].first);
        EXPECT_EQ(doc.CurrentBlock(), places[std::size_t(i)].second);
        EXPECT_EQ(written(), after[std::size_t(i)]);
    }
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocumentTest, ModifiedFollowsTheBytesThroughSavesAndOpens) {
    doc.OpenDefinition(levelsPath);
    doc.OpenRom(romPath);
    ChangeSpy changed(doc, DocumentChange::Modified);
    const struct {
        const char* name;
        std::function<void()> step;
        bool modified;
        bool undoable;
    } steps[] = {
        {"edit",
         [&] {
             doc.SelectTile(0x99);
             doc.SetCell(0, 0);
         },
         true, true},
        {"a move writes back but changes nothing more", [&] { doc.NextBlock(); }, true, true},
        {"save", [&] { doc.SaveRom(); }, false, true},
        {"undo after saving differs from the file", [&] { doc.UndoStack().undo(); }, true, false},
        {"a move writes the undone cell back", [&] { doc.NextBlock(); }, true, false},
        {"another definition keeps the written-back image", [&] { doc.OpenDefinition(levelsPath); },
         true, false},
        {"reopening the ROM reads the file again", [&] { doc.OpenRom(romPath); }, false, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.step();
        EXPECT_EQ(doc.IsModified(), s.modified);
        EXPECT_EQ(doc.UndoStack().canUndo(), s.undoable);
    }
    EXPECT_GE(changed.count(), 4);
}

// Blocks 0 and 1 share two bytes ($12, $13): block 0's bottom row is block
// 1's top row, so block 1 wins them on write-back.
const char* const kOverlapping = "[General]\nTSADataHeight=2\nTSADataWidth=2\n"
                                 "PatternTableLocation=60\nNumberOfBlocksToLoad=3\n"
                                 "ManuallySpecifyBlockLocations=1\nManualBlock0=10\n"
                                 "ManualBlock1=12\nManualBlock2=20\n";

struct ShadowCase {
    const char* name;
    int block, row, column;
    bool modified;
};

class ModifiedWithOverlaps : public DocumentTest,
                             public ::testing::WithParamInterface<ShadowCase> {};

// The unsaved-changes mark follows what a write-back would store, and working
// it out leaves the image as it was until the next move writes back.
TEST_P(ModifiedWithOverlaps, AnEditALaterBlockOverwritesIsNoChange) {
    const ShadowCase& c = GetParam();
    doc.OpenDefinition(dir.Write("overlap.ini", kOverlapping));
    doc.OpenRom(romPath);
    const RomImage before = doc.RomData();
    doc.SelectBlock(c.block);
    doc.SelectTile(0xEE);
    doc.SetCell(c.row, c.column);
    EXPECT_EQ(doc.IsModified(), c.modified);
    EXPECT_EQ(doc.RomData(), before);
    doc.NextBlock();
    EXPECT_EQ(doc.RomData() != before, c.modified);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModifiedWithOverlaps,
    ::testing::Values(ShadowCase{"SharedByteOfTheEarlierBlock", 0, 1, 0, false},
                      ShadowCase{"UnsharedByteOfTheEarlierBlock", 0, 0, 1, true},
                      ShadowCase{"SharedByteOfTheLaterBlock", 1, 0, 1, true},
                      ShadowCase{"BlockOnItsOwn", 2, 1, 1, true}),
    CaseName());

// A check on another thread reads a snapshot: what it sees never changes,
// whatever is edited, written back or saved meanwhile.
TEST_F(DocumentTest, ASnapshotKeepsTheImageItWasTakenOf) {
    doc.OpenDefinition(levelsPath);
    doc.OpenRom(romPath);
    const std::shared_ptr<const RomImage> snapshot = doc.RomSnapshot();
    const RomImage taken = *snapshot;
    doc.SelectTile(0x99);
    doc.SetCell(0, 0);
    doc.NextBlock(); // writes the edit back into the image
    EXPECT_EQ(doc.RomData()[0x10], 0x99);
    EXPECT_EQ(*snapshot, taken);
    doc.SaveRom();
    EXPECT_EQ(*snapshot, taken);
    EXPECT_EQ(ReadFileBytes(romPath)[0x10], char(0x99));
}

TEST_F(DocumentTest, AFailedSaveStaysModified) {
    doc.OpenDefinition(levelsPath);
    doc.OpenRom(romPath);
    doc.SelectTile(0x99);
    doc.SetCell(0, 0);
    QFile::remove(romPath);
    QDir().mkdir(romPath); // a folder cannot be replaced by a file
    EXPECT_EQ(doc.SaveRom(), SaveOutcome::ChangedOnDisk);
    EXPECT_THROW(doc.OverwriteRom(), QuelmoError);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(DocumentTest, AMissingDefinitionOpensAsDefaultsAndSaysSo) {
    QSignalSpy notices(&doc, &QuelmoDocument::Notice);
    doc.OpenRom(romPath);
    doc.OpenDefinition(dir.Path("missing.ini"));
    EXPECT_TRUE(doc.IsEditing());
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toString(),
              QStringLiteral("missing.ini does not exist: every key has its default"));
    doc.OpenDefinition(levelsPath);
    EXPECT_EQ(notices.count(), 1);
}

// --- Changes other programs make ------------------------------------------------

struct DiskChange {
    const char* name;
    void (*change)(std::string& rom); // what another program does to the file
    SaveOutcome outcome;
};

class SaveAfterADiskChange : public DocumentTest,
                             public ::testing::WithParamInterface<DiskChange> {};

// The user's edit is the cell at $5B (level 1, block 2); a save writes it onto
// what the file holds now, or writes nothing when the file changed there or
// in size.
TEST_P(SaveAfterADiskChange, WritesOnlyTheUsersBytesOrAsks) {
    const DiskChange& c = GetParam();
    OpenAndMoveAway(doc);
    std::string disk = MakeRom();
    c.change(disk);
    WriteFileBytes(romPath, disk);

    ASSERT_EQ(doc.SaveRom(), c.outcome);
    if (c.outcome == SaveOutcome::ChangedOnDisk) {
        EXPECT_EQ(ReadFileBytes(romPath), disk);
        EXPECT_TRUE(doc.IsModified());
        return;
    }
    std::string merged = disk;
    merged[0x5B] = 9;
    EXPECT_EQ(ReadFileBytes(romPath), merged);
    EXPECT_EQ(std::string(doc.RomData().begin(), doc.RomData().end()), merged);
    EXPECT_FALSE(doc.IsModified());
    // The blocks shown are those of the merged bytes, at the same place.
    EXPECT_EQ(doc.CurrentLevel(), 1);
    EXPECT_EQ(doc.CurrentBlock(), 2);
    EXPECT_EQ(doc.SelectedTile(), 9);
    EXPECT_EQ(doc.TSABlocks()[0][0][0], std::uint8_t(merged[0x50]));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveAfterADiskChange,
    ::testing::Values(
        DiskChange{"Unchanged", [](std::string&) {}, SaveOutcome::Saved},
        DiskChange{"OtherByteChanged", [](std::string& r) { r[0x05] = 0x77; }, SaveOutcome::Saved},
        DiskChange{"AnotherCellOfTheTableChanged", [](std::string& r) { r[0x50] = 0x33; },
                   SaveOutcome::Saved},
        DiskChange{"TheUsersByteChanged", [](std::string& r) { r[0x5B] = 0x42; },
                   SaveOutcome::ChangedOnDisk},
        DiskChange{"FileGrew", [](std::string& r) { r += "more"; }, SaveOutcome::ChangedOnDisk},
        DiskChange{"FileShrank", [](std::string& r) { r.pop_back(); }, SaveOutcome::ChangedOnDisk}),
    CaseName());

TEST_F(DocumentTest, OverwriteAndReloadSettleAChangeOnDisk) {
    for (bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite ? "Overwrite" : "Reload");
        QuelmoDocument d;
        OpenAndMoveAway(d);
        std::string disk = MakeRom();
        disk[0x5B] = 0x42;
        disk[0x05] = 0x77;
        WriteFileBytes(romPath, disk);
        ASSERT_EQ(d.SaveRom(), SaveOutcome::ChangedOnDisk);
        std::string expected = disk;
        if (overwrite) {
            d.OverwriteRom();
            expected = MakeRom();
            expected[0x5B] = 9;
        } else {
            d.ReloadRom();
        }
        EXPECT_EQ(ReadFileBytes(romPath), expected);
        EXPECT_EQ(std::string(d.RomData().begin(), d.RomData().end()), expected);
        EXPECT_FALSE(d.IsModified());
        EXPECT_EQ(d.CurrentLevel(), 1);
        EXPECT_EQ(d.CurrentBlock(), 2);
        EXPECT_EQ(d.SelectedTile(), 9);
        WriteFileBytes(romPath, MakeRom()); // for the next round
    }
}

// A change seen on disk: reloaded in place when nothing is unsaved, else
// only told.
TEST_F(DocumentTest, AChangedRomIsReloadedInPlaceUnlessItHasUnsavedEdits) {
    for (bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "Edited" : "NotEdited");
        WriteFileBytes(romPath, MakeRom());
        QuelmoDocument d;
        OpenAndMoveAway(d);
        if (!edited)
            d.UndoStack().undo();
        QSignalSpy notices(&d, &QuelmoDocument::Notice);
        std::string disk = MakeRom();
        disk[0x51] = 0x66;
        WriteFileBytes(romPath, disk);
        d.CheckFilesOnDisk();
        ASSERT_EQ(notices.count(), 1);
        EXPECT_EQ(notices[0][0].toString(), edited ? QStringLiteral("game.nes changed on disk")
                                                   : QStringLiteral("game.nes changed on disk "
                                                                    "and was reloaded"));
        EXPECT_EQ(d.RomData()[0x51], edited ? 0x81 : 0x66);
        EXPECT_EQ(d.IsModified(), edited);
        EXPECT_EQ(d.CurrentLevel(), 1);
        EXPECT_EQ(d.CurrentBlock(), 2);
        EXPECT_EQ(d.SelectedTile(), 9);
        d.CheckFilesOnDisk(); // nothing new
        EXPECT_EQ(notices.count(), edited ? 2 : 1);
    }
}

TEST_F(DocumentTest, ARomBrokenOnDiskIsToldOnceAndTheNextSaveAsks) {
    OpenAndMoveAway(doc);
    doc.UndoStack().undo();
    doc.StoreBlocks();
    const Snapshot before(doc);
    QSignalSpy failures(&doc, &QuelmoDocument::ReloadFailed);
    QFile file(romPath);
    ASSERT_TRUE(file.resize(qint64(kMaxRomBytes) + 1)); // too large to be read now
    doc.CheckFilesOnDisk();
    doc.CheckFilesOnDisk();
    EXPECT_EQ(failures.count(), 1);
    EXPECT_TRUE(Snapshot(doc) == before);
    EXPECT_EQ(doc.SaveRom(), SaveOutcome::ChangedOnDisk);
}

TEST_F(DocumentTest, AChangedDefinitionIsReReadUnlessThePaletteIsUnsaved) {
    for (bool paletteEdited : {false, true}) {
        SCOPED_TRACE(paletteEdited ? "PaletteEdited" : "PaletteNotEdited");
        WriteFileBytes(levelsPath, kTwoLevels);
        QuelmoDocument d;
        OpenAndMoveAway(d);
        if (paletteEdited)
            d.SetPaletteByte(1, 0x21);
        QSignalSpy notices(&d, &QuelmoDocument::Notice);
        std::string changed = kTwoLevels;
        changed.replace(changed.find("Quest"), 5, "Other");
        WriteFileBytes(levelsPath, changed);
        d.CheckFilesOnDisk();
        ASSERT_EQ(notices.count(), 1);
        EXPECT_EQ(notices[0][0].toString(),
                  paletteEdited ? QStringLiteral("levels.ini changed on disk")
                                : QStringLiteral("levels.ini changed on disk and was reloaded"));
        EXPECT_EQ(d.TSADataFile().GameName, paletteEdited ? "Quest" : "Other");
        EXPECT_EQ(d.CurrentLevel(), 1);
        EXPECT_EQ(d.CurrentBlock(), 2);
        EXPECT_EQ(d.SelectedTile(), 9);
        EXPECT_TRUE(d.IsModified()); // the ROM's unsaved edit stays
    }
}

// Only the palette values the user changed are written; another program's
// change to another of them stays, and is taken in.
TEST_F(DocumentTest, APaletteSaveWritesOnlyTheChangedValues) {
    doc.OpenDefinition(levelsPath);
    doc.OpenRom(romPath);
    doc.SetPaletteByte(1, 0x21);
    std::string disk = kTwoLevels;
    disk.insert(disk.find("GameName"), "PaletteByte2=2A\n");
    WriteFileBytes(levelsPath, disk);
    doc.SavePaletteConfig();
    const std::string saved = ReadFileBytes(levelsPath);
    EXPECT_NE(saved.find("PaletteByte1=21"), std::string::npos) << saved;
    EXPECT_NE(saved.find("PaletteByte2=2A"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("PaletteByte3"), std::string::npos) << saved;
    EXPECT_EQ(doc.PaletteByte(2), 0x2A);
    EXPECT_FALSE(doc.IsPaletteModified());
}

} // namespace
} // namespace quelmo::testing
