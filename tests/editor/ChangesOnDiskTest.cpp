// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <QFile>
#include <QSignalSpy>

#include "ChangeSpy.h"
#include "definitions/Error.h"
#include "DocumentFixture.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Checks what a document does when another program changes its ROM or definition file while it is
// open. Most tests follow one path: open the files and make an edit, write a changed file behind
// the document's back, then save or call CheckFilesOnDisk. They then compare the file, the
// document's bytes and the modified state, and often the place shown as well. The changed file
// must be written after the document has opened the old one, because the document can notice a
// change only against what it read.
QUELMO_PRINT_CASES_BY_NAME()

// --- Changes other programs make ------------------------------------------------

struct DiskChange {
    const char* name;
    // Gets the bytes as they were before the user's edit, because the other program never saw that
    // edit.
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
    // Leaves the document on level 1, block 2 with tile 9 selected and the edit at $5B unsaved.
    OpenAndMoveAway(doc);
    std::string disk = TwoTablesRom();
    c.change(disk);
    WriteFileBytes(romPath, disk);

    ASSERT_EQ(doc.SaveRom(), c.outcome);
    if (c.outcome == SaveOutcome::ChangedOnDisk) {
        // When the save asks, it must have written nothing: the other program's bytes are intact
        // and the user's edit is still pending.
        EXPECT_EQ(ReadFileBytes(romPath), disk);
        EXPECT_TRUE(doc.IsModified());
        return;
    }
    // The expected result is the other program's file with the user's one byte on top. The
    // document has to take in the other bytes too, not just write its own.
    std::string merged = disk;
    merged[0x5B] = 9;
    EXPECT_EQ(ReadFileBytes(romPath), merged);
    EXPECT_EQ(std::string(doc.RomData().begin(), doc.RomData().end()), merged);
    EXPECT_FALSE(doc.IsModified());
    // The blocks shown are those of the merged bytes, at the same place.
    EXPECT_EQ(doc.CurrentLevel(), 1);
    EXPECT_EQ(doc.CurrentBlock(), 2);
    EXPECT_EQ(doc.SelectedTile(), 9);
    // The first cell of the level's table is at $50, a byte that one of the cases changes on disk.
    // The cast is needed because char may be signed, and a byte of $80 or more would then compare
    // as negative.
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
        // Each round needs a document of its own, since settling the conflict ends the edit that
        // caused it.
        QuelmoDocument d;
        OpenAndMoveAway(d);
        std::string disk = TwoTablesRom();
        // The clash with the user's byte is what makes the save ask; the change at $05 shows what
        // happens to bytes the user never touched.
        disk[0x5B] = 0x42;
        disk[0x05] = 0x77;
        WriteFileBytes(romPath, disk);
        ASSERT_EQ(d.SaveRom(), SaveOutcome::ChangedOnDisk);
        std::string expected = disk;
        if (overwrite) {
            d.OverwriteRom();
            // Overwriting puts the document's whole image in the file, so the $77 at $05 is lost
            // along with the $42. Reloading does the reverse and drops the user's 9.
            expected = TwoTablesRom();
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
        WriteFileBytes(romPath, TwoTablesRom()); // for the next round
    }
}

// A change seen on disk: reloaded in place when nothing is unsaved, else
// only told.
TEST_F(DocumentTest, AChangedRomIsReloadedInPlaceUnlessItHasUnsavedEdits) {
    for (bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "Edited" : "NotEdited");
        WriteFileBytes(romPath, TwoTablesRom());
        QuelmoDocument d;
        OpenAndMoveAway(d);
        // Takes back the edit made on opening, so this round starts with nothing unsaved.
        if (!edited)
            d.UndoStack().undo();
        QSignalSpy notices(&d, &QuelmoDocument::Notice);
        std::string disk = TwoTablesRom();
        // This is not the byte the user edited, yet with unsaved edits the document still keeps
        // its old $81 there; bytes are merged on a save, not on a check.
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
    // Undoes the edit, so that it is the failed reload, not unsaved work, that the later checks
    // depend on.
    doc.UndoStack().undo();
    doc.StoreBlocks();
    const Snapshot before(doc);
    QSignalSpy failures(&doc, &QuelmoDocument::ReloadFailed);
    QFile file(romPath);
    // One byte over the largest ROM size is enough to make the reload fail while the file still
    // exists.
    ASSERT_TRUE(file.resize(qint64(kMaxRomBytes) + 1)); // too large to be read now
    doc.CheckFilesOnDisk();
    doc.CheckFilesOnDisk();
    EXPECT_EQ(failures.count(), 1);
    // A failed reload must leave the document as it was, not empty or half read.
    EXPECT_TRUE(Snapshot(doc) == before);
    EXPECT_EQ(doc.SaveRom(), SaveOutcome::ChangedOnDisk);
}

TEST_F(DocumentTest, AChangedDefinitionIsReReadUnlessThePaletteIsUnsaved) {
    for (bool paletteEdited : {false, true}) {
        SCOPED_TRACE(paletteEdited ? "PaletteEdited" : "PaletteNotEdited");
        WriteFileBytes(levelsPath, kTwoLevels);
        QuelmoDocument d;
        OpenAndMoveAway(d);
        // Palette values are saved in the definition file, so reading it again would throw away
        // this unsaved one.
        if (paletteEdited)
            d.SetPaletteByte(1, 0x21);
        QSignalSpy notices(&d, &QuelmoDocument::Notice);
        std::string changed = kTwoLevels;
        // Changes only the game's name, which then shows whether the file was read again.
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
    // Stands for another program's change to a value the user did not touch; putting it before
    // GameName keeps it in that key's section.
    disk.insert(disk.find("GameName"), "PaletteByte2=2A\n");
    WriteFileBytes(levelsPath, disk);
    doc.SavePaletteConfig();
    const std::string saved = ReadFileBytes(levelsPath);
    EXPECT_NE(saved.find("PaletteByte1=21"), std::string::npos) << saved;
    EXPECT_NE(saved.find("PaletteByte2=2A"), std::string::npos) << saved;
    // A value that neither side changed must not appear in the file just because the palette was
    // saved.
    EXPECT_EQ(saved.find("PaletteByte3"), std::string::npos) << saved;
    EXPECT_EQ(doc.PaletteByte(2), 0x2A);
    EXPECT_FALSE(doc.IsPaletteModified());
}

} // namespace
} // namespace quelmo::testing
