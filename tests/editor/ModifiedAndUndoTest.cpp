// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <memory>
#include <string>

#include "ChangeSpy.h"
#include "DocumentFixture.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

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

} // namespace
} // namespace quelmo::testing
