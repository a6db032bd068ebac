// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "ChangeSpy.h"
#include "definitions/Error.h"
#include "editor/QuelmoDocument.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo::testing {
namespace {

// Tests room editing through a whole QuelmoDocument. A small ROM image and a definition are built
// in memory, written to a temporary directory and opened; puts then change single room bytes. The
// results are read from the document's image, its undo stack, its usage counts, its signals and
// the saved file. A put writes the document's current block, so the tests select a block before
// they put it. The usage counts that the document keeps are held against a fresh count of the same
// bytes after puts, undo, redo and changes of level. Derived fixtures reuse the setup with refused
// puts, expected signals or a definition whose levels share a block table.
QUELMO_PRINT_CASES_BY_NAME()

// Level 0: 16 blocks of 2 x 2 at $10 and two rooms of 4 x 3 at $1060, row by
// row. Level 1: 4 blocks at $50 and one room of 3 x 2 at $1080, column by
// column. 256 tiles at $60.
constexpr std::size_t kRooms0 = 0x1060;
// Level 0's two rooms take 24 bytes and end at $1078, so eight bytes of padding lie between them
// and this room.
constexpr std::size_t kRooms1 = 0x1080;
// Block 3 stands in four cells here and block 15 in the last one only; the usage tests rely on
// these numbers.
const std::vector<std::uint8_t> kRoom0 = {0, 1, 2, 3, 1, 1, 2, 2, 3, 3, 3, 15};
const std::vector<std::uint8_t> kRoom1 = {15, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20}; // 20: no block
// Read down the columns, the pairs 0 1, 2 3 and 0 1 give the rows 0 2 0 and 1 3 1.
const std::vector<std::uint8_t> kLevel1Room = {0, 1, 2, 3, 0, 1};

// Appends the parts in the order of their positions, so the length of the string decides where
// each part lands. Changing the size of one part moves the parts after it, unless a resize pins
// them again.
std::string MakeRom() {
    // The string ends at $1060, so the first append below lands on kRooms0. The bytes from $50 to
    // $5F stay zero and give level 1 four blocks made of tile 0.
    std::string rom(0x60 + 4096, '\0');
    // Block b gets the cells 4b to 4b + 3: block 9, for example, holds 36, 37, 38 and 39. No two
    // blocks are alike.
    for (int i = 0; i < 64; ++i)
        rom[std::size_t(0x10 + i)] = char(i);
    rom += std::string(kRoom0.begin(), kRoom0.end());
    rom += std::string(kRoom1.begin(), kRoom1.end());
    // Pads from $1078 up to kRooms1, so that level 1's room starts exactly where the definition
    // puts it.
    rom.resize(kRooms1, '\0');
    rom += std::string(kLevel1Room.begin(), kLevel1Room.end());
    return rom + std::string(10, '\0');
}

// Locations are written in hexadecimal, counts and sizes in decimal. Level 0 names no rooms and so
// takes those of [General]; level 1 overrides every room key with its own.
const char* const kDefinition = "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=2\n"
                                "RoomLocation=1060\nRoomWidth=4\nRoomHeight=3\nNumberOfRooms=2\n"
                                "[Level0]\nPatternTableLocation=60\nTSADataLocation=10\n"
                                "NumberOfBlocksToLoad=16\n"
                                "[Level1]\nPatternTableLocation=60\nTSADataLocation=50\n"
                                "NumberOfBlocksToLoad=4\nRoomLocation=1080\nRoomWidth=3\n"
                                "RoomHeight=2\nNumberOfRooms=1\nRoomCellOrder=Columns\n";

// GoogleTest builds a new fixture for each test, so every test starts from an unedited file and an
// empty undo stack.
class RoomDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        romPath = dir.Write("game.nes", MakeRom());
        doc.OpenDefinition(dir.Write("game.ini", kDefinition));
        doc.OpenRom(romPath);
    }

    // Reads the document's image in memory, not the file: an edit shows here before it is saved.
    std::uint8_t Rom(std::size_t position) const { return doc.RomData()[position]; }

    // The usage counted afresh from the image, to hold the kept one to.
    BlockUsage Recounted() const {
        // Takes the rooms and block count of the current level, so it follows NextLevel. It counts
        // that level alone and is the right yardstick only where no other level shares the block
        // table. The level must have rooms, as the layout is dereferenced.
        return CountBlockUsage(doc.RomData(), *doc.Rooms(), doc.BlockCount());
    }

    // Members are destroyed in reverse order, so the directory object outlives the document that
    // opened files in it.
    TempDir dir;
    QString romPath;
    QuelmoDocument doc;
};

TEST_F(RoomDocumentTest, EachLevelHasItsOwnRooms) {
    ASSERT_TRUE(doc.HasRooms());
    EXPECT_EQ(doc.RoomCount(), 2);
    EXPECT_EQ(doc.RoomWidth(), 4);
    // Row 2, column 3 is cell 2 * 4 + 3 = 11, the room's last. It holds 20 although the level has
    // 16 blocks: the byte comes back as it is, neither clamped nor refused.
    EXPECT_EQ(doc.RoomCellBlock(1, 2, 3), 20);
    EXPECT_EQ(doc.RoomCellPosition(1, 2, 3), std::int64_t(kRooms0 + 12 + 11));
    doc.NextLevel();
    EXPECT_EQ(doc.RoomCount(), 1);
    // The cells come back row by row whatever their order in the ROM: the bytes 0 1 2 3 0 1 turn
    // into 0 2 0 and 1 3 1.
    EXPECT_EQ(doc.RoomCells(0), (std::vector<int>{0, 2, 0, 1, 3, 1})) << "column by column";
}

TEST_F(RoomDocumentTest, APutIsUndoneAndRedoneOnItsLevelAndRoom) {
    ChangeSpy rooms(doc, DocumentChange::Room);
    doc.SelectBlock(9);
    // The two puts are made on different levels and in different rooms, so that undo has to
    // restore the level and the room as well as the byte.
    doc.PutBlockInRoom(1, 0, 2);
    EXPECT_EQ(Rom(kRooms0 + 12 + 2), 9);
    EXPECT_TRUE(doc.IsModified());
    doc.NextLevel();
    doc.SelectBlock(3);
    doc.PutBlockInRoom(0, 1, 0); // column 0, row 1: the room's second byte
    EXPECT_EQ(Rom(kRooms1 + 1), 3);
    // The cell already holds block 3 from the put before, so the undo count stays at two.
    doc.PutBlockInRoom(0, 1, 0);
    EXPECT_EQ(doc.UndoStack().count(), 2) << "a put that changes nothing records nothing";

    doc.UndoStack().undo();
    EXPECT_EQ(Rom(kRooms1 + 1), 1);
    doc.UndoStack().undo();
    EXPECT_EQ(doc.CurrentLevel(), 0);
    EXPECT_EQ(doc.CurrentRoom(), 1);
    // Stops the test here if no signal came, because last() needs a list that is not empty.
    ASSERT_FALSE(rooms.isEmpty());
    EXPECT_EQ(rooms.last().room, 1) << "undo shows the room of the put";
    EXPECT_EQ(Rom(kRooms0 + 12 + 2), 0);
    EXPECT_FALSE(doc.IsModified());
    // Two redos make both puts again in their first order, which ends on level 1, where the second
    // put was made.
    doc.UndoStack().redo();
    doc.UndoStack().redo();
    EXPECT_EQ(doc.CurrentLevel(), 1);
    EXPECT_EQ(Rom(kRooms0 + 12 + 2), 9);
    EXPECT_EQ(Rom(kRooms1 + 1), 3);
}

TEST_F(RoomDocumentTest, AStrokeIsOneStep) {
    doc.SelectBlock(5);
    // The last argument is the stroke's number: puts with the same number join one undo step, even
    // when they fall in different rooms. The third put repeats the second and changes nothing, but
    // does not break the stroke.
    doc.PutBlockInRoom(0, 0, 0, 1);
    doc.PutBlockInRoom(0, 0, 1, 1);
    doc.PutBlockInRoom(0, 0, 1, 1);
    doc.PutBlockInRoom(1, 2, 3, 1);
    // Without a stroke number the put starts a new step. Row 2, column 0 is cell 8, which held 3.
    doc.PutBlockInRoom(0, 2, 0);
    EXPECT_EQ(doc.UndoStack().count(), 2) << "the put after the stroke is a step of its own";
    // Takes back only the single put: cell 8 is 3 again while the stroke's 5 stays in cell 0.
    doc.UndoStack().undo();
    EXPECT_EQ(Rom(kRooms0 + 8), 3);
    EXPECT_EQ(Rom(kRooms0), 5);
    doc.UndoStack().undo();
    // Compares all 24 bytes of both rooms, so a byte changed by mistake beside the stroke shows
    // too. The 20 that the stroke overwrote must also return, though no block has that number.
    EXPECT_EQ(std::vector<std::uint8_t>(doc.RomData().begin() + kRooms0,
                                        doc.RomData().begin() + kRooms0 + 24),
              [] {
                  std::vector<std::uint8_t> both = kRoom0;
                  both.insert(both.end(), kRoom1.begin(), kRoom1.end());
                  return both;
              }());
    EXPECT_EQ(doc.CurrentRoom(), 0) << "the room of the stroke's first put";
    EXPECT_FALSE(doc.IsModified());
}

// One put that must have no effect, with the block that is selected before it.
struct RefusedPut {
    std::string name;
    std::int32_t block;
    std::int32_t room;
    int row;
    int column;
};

class RoomDocumentRefusedPutTest : public RoomDocumentTest,
                                   public ::testing::WithParamInterface<RefusedPut> {};

// The cases lie just past the edges. Row 3, column 0 of room 0 would be cell 12, which is the
// first byte of room 1 and well inside the image. A check of the byte position alone would let
// that put through, so room, row and column have to be checked themselves.
TEST_P(RoomDocumentRefusedPutTest, ChangesAndRecordsNothing) {
    const RefusedPut& c = GetParam();
    const RomImage before = doc.RomData();
    doc.SelectBlock(c.block);
    doc.PutBlockInRoom(c.room, c.row, c.column);
    EXPECT_EQ(doc.RomData(), before);
    EXPECT_EQ(doc.UndoStack().count(), 0);
}

INSTANTIATE_TEST_SUITE_P(RoomDocument, RoomDocumentRefusedPutTest,
                         ::testing::Values(RefusedPut{"SameBlock", 3, 0, 0, 3},
                                           RefusedPut{"NoSuchRoom", 4, 2, 0, 0},
                                           RefusedPut{"NoSuchRow", 4, 0, 3, 0},
                                           RefusedPut{"NoSuchColumn", 4, 0, 0, -1}),
                         CaseName());

TEST_F(RoomDocumentTest, UsageFollowsPutsAndUndo) {
    // Created after SetUp, so it sees none of the signals sent while the files were opened.
    ChangeSpy usage(doc, DocumentChange::Usage);
    // Uses counts cells and Rooms counts the rooms that hold the block. Block 15 has three uses,
    // one in room 0 and two in room 1, which makes two rooms.
    EXPECT_EQ(doc.Usage().Uses[3], 4u);
    EXPECT_EQ(doc.Usage().Rooms[15], 2u);
    EXPECT_EQ(doc.Usage().Uses[4], 0u);
    EXPECT_EQ(doc.FindUses(15), (std::vector<RoomCellPlace>{{0, 2, 3}, {1, 0, 0}, {1, 0, 1}}));
    doc.SelectBlock(4);
    // Room 0 loses its only 15, so Rooms[15] falls from 2 to 1; room 1 still has two of them.
    doc.PutBlockInRoom(0, 2, 3, 2); // the last 15 of room 0
    // The old value 20 has no entry in the counts, so this put may only add a use of block 4 and
    // take none away.
    doc.PutBlockInRoom(1, 2, 3, 2); // over the 20, which no block is
    EXPECT_EQ(doc.Usage(), Recounted());
    EXPECT_EQ(doc.Usage().Rooms[15], 1u);
    EXPECT_EQ(doc.Usage().Uses[4], 2u);
    EXPECT_GE(usage.count(), 1);
    // Both puts carry stroke number 2, so one undo takes both back.
    doc.UndoStack().undo();
    EXPECT_EQ(doc.Usage(), Recounted());
    doc.NextLevel();
    EXPECT_EQ(doc.Usage().Uses.size(), 4u) << "the level's blocks";
    EXPECT_EQ(doc.Usage(), Recounted());
}

// A room laid over the block table: its cells are the table's bytes, so a
// block move writes an edited cell back into the room and the counts follow;
// a move with nothing edited writes nothing and counts nothing again.
TEST(RoomsOnTheTable, AMoveRecountsOnlyAfterAnEdit) {
    TempDir dir;
    QuelmoDocument doc;
    doc.OpenDefinition(dir.Write("game.ini",
                                 "[General]\nTSADataHeight=2\nTSADataWidth=2\n"
                                 "PatternTableLocation=60\nTSADataLocation=10\n"
                                 "NumberOfBlocksToLoad=16\nRoomLocation=10\nRoomWidth=4\n"
                                 "RoomHeight=1\nNumberOfRooms=1\n"));
    doc.OpenRom(dir.Write("game.nes", MakeRom()));
    // The spies start after the files are open, so a count of zero below speaks for the block
    // moves alone.
    ChangeSpy usage(doc, DocumentChange::Usage);
    ChangeSpy rooms(doc, DocumentChange::RoomCells);
    // Leaves block 0 and comes back to it, so the edit further down falls on block 0.
    doc.NextBlock();
    doc.PreviousBlock();
    EXPECT_EQ(usage.count(), 0);
    EXPECT_EQ(rooms.count(), 0);
    EXPECT_EQ(doc.RoomCellBlock(0, 0, 0), 0);
    EXPECT_EQ(doc.Usage().Uses[9], 0u);
    // The edited cell reaches the image only when the document leaves the block. The following
    // NextBlock writes 9 to $10, which is also cell 0 of the room, and only then do the counts
    // have a use of block 9.
    doc.SelectTile(9);
    doc.SetCell(0, 0); // block 0's first cell: the room's first byte
    doc.NextBlock();
    EXPECT_EQ(doc.RoomCellBlock(0, 0, 0), 9);
    EXPECT_EQ(doc.Usage().Uses[9], 1u);
    EXPECT_GE(usage.count(), 1);
    // Drops the signals of the edit, so the next move is judged by itself.
    usage.clear();
    doc.NextBlock();
    EXPECT_EQ(usage.count(), 0);
}

// Rooms one byte apart: each byte lies in up to 64 rooms, so the two puts of
// a stroke touch 65 rooms between them, most of them twice.
TEST(RoomsLaidOverEachOther, UsageStaysTrueThroughUndoAndRedo) {
    TempDir dir;
    QuelmoDocument doc;
    doc.OpenDefinition(dir.Write("game.ini",
                                 "[General]\nTSADataHeight=2\nTSADataWidth=2\n"
                                 "PatternTableLocation=60\nTSADataLocation=10\n"
                                 "NumberOfBlocksToLoad=16\nRoomLocation=100\nRoomWidth=8\n"
                                 "RoomHeight=8\nNumberOfRooms=100\nRoomStep=1\n"));
    doc.OpenRom(dir.Write("game.nes", MakeRom()));
    // Reads the image anew at each call, so one lambda serves before and after every edit. 16 is
    // the NumberOfBlocksToLoad of the definition above.
    const auto recounted = [&] { return CountBlockUsage(doc.RomData(), *doc.Rooms(), 16); };
    ASSERT_EQ(doc.Usage(), recounted());
    doc.SelectBlock(9);
    // Room r starts at $100 + r and has 64 cells. The first put writes a byte that lies in rooms 7
    // to 70, the second one in rooms 8 to 71. A room must not be counted out or in twice when the
    // stroke is undone as a whole.
    doc.PutBlockInRoom(70, 0, 0, 3);
    doc.PutBlockInRoom(70, 0, 1, 3);
    EXPECT_EQ(doc.Usage(), recounted());
    doc.UndoStack().undo();
    EXPECT_EQ(doc.Usage(), recounted());
    doc.UndoStack().redo();
    EXPECT_EQ(doc.Usage(), recounted());
}

// Levels 0 and 1 show the same blocks ($10, 16 of them), each with rooms of
// its own; level 2 has another table and level 0's rooms.
const char* const kSharedDefinition =
    "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=3\n"
    "RoomLocation=1060\nRoomWidth=4\nRoomHeight=3\nNumberOfRooms=2\n"
    "[Level0]\nPatternTableLocation=60\nTSADataLocation=10\nNumberOfBlocksToLoad=16\n"
    "[Level1]\nPatternTableLocation=60\nTSADataLocation=10\nNumberOfBlocksToLoad=16\n"
    "RoomLocation=1080\nRoomWidth=3\nRoomHeight=2\nNumberOfRooms=1\nRoomCellOrder=Columns\n"
    "[Level2]\nPatternTableLocation=60\nTSADataLocation=50\nNumberOfBlocksToLoad=4\n";

// Replaces the base SetUp rather than extending it, so the document opens only the shared
// definition.
class SharedTableTest : public RoomDocumentTest {
  protected:
    void SetUp() override {
        romPath = dir.Write("game.nes", MakeRom());
        doc.OpenDefinition(dir.Write("game.ini", kSharedDefinition));
        doc.OpenRom(romPath);
    }
    // Both levels' rooms counted afresh.
    BlockUsage BothLevels() const {
        // Takes the layouts from the document's own list of levels. The comparison therefore
        // proves the counts but not the list, which the test checks separately.
        std::vector<RoomLayout> layouts;
        for (const LevelRooms& rooms : doc.UsageLevels())
            layouts.push_back(rooms.layout);
        return CountBlockUsage(doc.RomData(), layouts, doc.BlockCount());
    }
};

TEST_F(SharedTableTest, UsageCountsTheRoomsOfEveryLevelWithTheSameTable) {
    ASSERT_EQ(doc.UsageLevels().size(), 2u);
    EXPECT_EQ(doc.UsageLevels()[1].level, 1);
    // Room 0 of level 0 has block 1 in cells 1, 4 and 5; level 1's room has it in bytes 1 and 5.
    EXPECT_EQ(doc.Usage().Uses[1], 5u) << "three in level 0's room 0, two in level 1's";
    // Both rooms are number 0 of their level, yet they count as two.
    EXPECT_EQ(doc.Usage().Rooms[1], 2u);
    EXPECT_EQ(doc.LevelsUsing(1), 2u);
    EXPECT_EQ(doc.Usage().Uses[15], 3u);
    EXPECT_EQ(doc.LevelsUsing(15), 1u);
    EXPECT_EQ(doc.Usage(), BothLevels());

    doc.NextLevel(); // level 1's puts count for level 0's blocks too
    EXPECT_EQ(doc.Usage().Uses[1], 5u);
    doc.SelectBlock(15);
    // Overwrites a 0 with 15, the first use of that block on level 1: the uses go from 3 to 4 and
    // the levels from 1 to 2.
    doc.PutBlockInRoom(0, 0, 0);
    EXPECT_EQ(doc.Usage().Uses[15], 4u);
    EXPECT_EQ(doc.LevelsUsing(15), 2u);
    EXPECT_EQ(doc.Usage(), BothLevels());
    doc.PreviousLevel();
    doc.UndoStack().undo(); // back on level 1
    EXPECT_EQ(doc.LevelsUsing(15), 1u);
    EXPECT_EQ(doc.Usage(), BothLevels());

    // Level 2 has the same rooms as level 0 but another block table. The table decides which
    // levels are counted together, so this level stands alone.
    doc.NextLevel(); // level 2: a table of its own
    EXPECT_EQ(doc.UsageLevels().size(), 1u);
    EXPECT_EQ(doc.Usage(), Recounted());
}

TEST_F(SharedTableTest, FindUsesStepsAcrossTheLevels) {
    // Ordered by level, then room, row and column. Level 1's uses come in row order too, although
    // its bytes run down the columns.
    const std::vector<BlockUse> expected = {
        {0, {0, 0, 1}}, {0, {0, 1, 0}}, {0, {0, 1, 1}}, {1, {0, 1, 0}}, {1, {0, 1, 2}}};
    std::optional<BlockUse> after;
    // Asks six times for five uses: the last round starts after the final use and must wrap to the
    // first, with number 1 again.
    for (std::size_t k = 0; k <= expected.size(); ++k) {
        const auto found = doc.NextUse(1, after);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->use, expected[k % expected.size()]) << "use " << k;
        EXPECT_EQ(found->number, k % expected.size() + 1);
        EXPECT_EQ(found->count, 5u);
        after = found->use;
    }
    doc.SelectBlock(1);
    // The fourth use lies on level 1, so going there changes the level.
    doc.GoToUse(1, expected[3]);
    EXPECT_EQ(doc.CurrentLevel(), 1);
    EXPECT_EQ(doc.CurrentBlock(), 1) << "the block stays current";
    EXPECT_EQ(doc.NextUse(4, std::nullopt), std::nullopt) << "no room uses block 4";
}

TEST_F(RoomDocumentTest, SaveWritesOnlyTheChangedRoomBytes) {
    // Read from disk before any edit, to compare the saved file with byte by byte.
    const std::string before = ReadFileBytes(romPath);
    doc.SelectBlock(7);
    doc.PutBlockInRoom(0, 1, 1);
    doc.PutBlockInRoom(1, 0, 0);
    doc.SelectBlock(2);
    // Cell 5 goes from 1 to 7 and then to 2; the file must get the last value.
    doc.PutBlockInRoom(0, 1, 1); // the same byte again
    ASSERT_EQ(doc.SaveRom(), SaveOutcome::Saved);
    EXPECT_FALSE(doc.IsModified());
    const std::string after = ReadFileBytes(romPath);
    ASSERT_EQ(after.size(), before.size());
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i])
            changed.push_back(i);
    // Cell 5 of room 0 and cell 0 of room 1, in rising order as the loop finds them. Any other
    // byte written by the save would appear in this list.
    EXPECT_EQ(changed, (std::vector<std::size_t>{kRooms0 + 5, kRooms0 + 12}));
    EXPECT_EQ(after[kRooms0 + 5], char(2));
}

TEST(RoomDocument, WithoutRoomLocationThereAreNoRooms) {
    TempDir dir;
    QuelmoDocument doc;
    // The room count of -1 must not stop the definition from opening, since no RoomLocation makes
    // use of it.
    doc.OpenDefinition(dir.Write("game.ini", "[General]\nTSADataLocation=10\n"
                                             "NumberOfBlocksToLoad=4\nNumberOfRooms=-1\n"));
    doc.OpenRom(dir.Write("game.nes", std::string(0x100, '\1')));
    EXPECT_FALSE(doc.HasRooms());
    EXPECT_EQ(doc.RoomCount(), 0);
    EXPECT_TRUE(doc.Usage().Uses.empty());
    doc.PutBlockInRoom(0, 0, 0);
    EXPECT_EQ(doc.UndoStack().count(), 0);
    EXPECT_FALSE(doc.IsModified());
}

// The room view draws the current room, 0, even when the table has none.
TEST(RoomDocument, ARoomTheTableLacksIsDrawnBlank) {
    TempDir dir;
    QuelmoDocument doc;
    doc.OpenDefinition(dir.Write("game.ini", "[General]\nTSADataLocation=10\n"
                                             "NumberOfBlocksToLoad=4\nRoomLocation=20\n"
                                             "RoomWidth=4\nRoomHeight=3\nNumberOfRooms=0\n"));
    doc.OpenRom(dir.Write("game.nes", std::string(0x100, '\1')));
    ASSERT_TRUE(doc.HasRooms());
    // Covers the first number past an empty table, a later one and a negative one. The image must
    // keep the size asked for, with every pixel 0.
    for (const std::int32_t room : {0, 1, -1}) {
        const Bitmap32 part = doc.ComposeRoomImageRegion(room, SheetRegion{0, 0, 40, 30}, true);
        ASSERT_EQ(part.Width(), 40) << room;
        ASSERT_EQ(part.Height(), 30) << room;
        for (int y = 0; y < part.Height(); ++y)
            for (int x = 0; x < part.Width(); ++x)
                ASSERT_EQ(part.Pixel(x, y), 0u) << room << " at " << x << ", " << y;
    }
}

TEST(RoomDocument, RoomsBeyondTheLimitsAreRefusedAsBlocksAre) {
    TempDir dir;
    QuelmoDocument doc;
    doc.OpenRom(dir.Write("game.nes", std::string(0x100, '\0')));
    try {
        // 300 rooms of 255 * 255 cells make 19507500 cells, above the limit of 16777216. The
        // message shows the count in hexadecimal: 300 is $12C.
        doc.OpenDefinition(dir.Write("game.ini", "[General]\nRoomLocation=0\nRoomWidth=255\n"
                                                 "RoomHeight=255\nNumberOfRooms=300\n"));
        // Records a failure and returns from the test if no exception came.
        FAIL() << "opened";
    } catch (const QuelmoError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "NumberOfRooms is $12C with rooms of 255\u00D7255 cells; Quelmo handles at most "
                  "16777216 cells.");
    }
    EXPECT_FALSE(doc.IsEditing());
}

// Each specific signal comes with a Changed naming the same part and number,
// so a view that follows Changed alone misses nothing.
struct ChangeCase {
    std::string name;
    std::function<void(QuelmoDocument&)> step;
    // One string for each signal, not for each part: a signal that names two parts gives one
    // string of two words.
    std::vector<std::string> told;
};

class DocumentChangedTest : public RoomDocumentTest,
                            public ::testing::WithParamInterface<ChangeCase> {};

// A change as a word per part, with the number the part names.
std::string Describe(const DocumentChange& change) {
    using C = DocumentChange;
    // The order of this table fixes the order of the words in a string. A part that is not listed
    // adds no word, so a new part needs a row here before the cases can expect it.
    static const struct {
        std::uint32_t part;
        const char* word;
        // Points to the member that holds the part's number, or is null for a part without one.
        std::int32_t DocumentChange::*number;
    } kParts[] = {
        {C::EditingStarted, "EditingStarted", nullptr},
        {C::Level, "Level", &C::level},
        {C::Block, "Block", &C::block},
        {C::PickedTile, "PickedTile", &C::tile},
        {C::Palette, "Palette", &C::palette},
        {C::Room, "Room", &C::room},
        {C::BlockCells, "BlockCells", &C::block},
        {C::Attribute, "Attribute", nullptr},
        {C::Colours, "Colours", nullptr},
        {C::Tiles, "Tiles", nullptr},
        {C::RoomCells, "RoomCells", &C::room},
        {C::Usage, "Usage", nullptr},
    };
    std::string text;
    for (const auto& p : kParts) {
        if (!change.Has(p.part))
            continue;
        text += text.empty() ? "" : " ";
        text += p.word;
        if (p.number)
            text += " " + std::to_string(change.*p.number);
    }
    if (change.Has(C::Modified))
        text +=
            std::string(text.empty() ? "" : " ") + (change.modified ? "Modified" : "Unmodified");
    return text;
}

// What each step tells the views, in order: the views draw from this alone.
TEST_P(DocumentChangedTest, TellsEachPartThatChanged) {
    // Connected after SetUp, so the list begins with the step's own signals. The lambda is called
    // directly at each emit, so the list is complete when the step returns.
    std::vector<std::string> told;
    QObject::connect(&doc, &QuelmoDocument::Changed,
                     [&](const DocumentChange& change) { told.push_back(Describe(change)); });
    GetParam().step(doc);
    EXPECT_EQ(told, GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(
    RoomDocument, DocumentChangedTest,
    ::testing::Values(
        ChangeCase{
            "Reopen", [](QuelmoDocument& d) { d.OpenRom(d.RomFileName()); }, {"EditingStarted"}},
        ChangeCase{"NextLevel", [](QuelmoDocument& d) { d.NextLevel(); }, {"Level 1"}},
        ChangeCase{"NextBlock", [](QuelmoDocument& d) { d.NextBlock(); }, {"Block 1"}},
        ChangeCase{"PickTiles", [](QuelmoDocument& d) { d.SelectTiles(3, 20); }, {"PickedTile 3"}},
        ChangeCase{"SetCellAndUndo",
                   [](QuelmoDocument& d) {
                       // Cell 1 of block 0 turns from 1 to 7 and back. Block 0 stays current
                       // throughout, so undo tells of its cells but of no block change.
                       d.SelectTile(7);
                       d.SetCell(0, 1);
                       d.UndoStack().undo();
                   },
                   {"PickedTile 7", "BlockCells 0", "Modified", "BlockCells 0", "Unmodified"}},
        ChangeCase{"Palette",
                   [](QuelmoDocument& d) {
                       d.SetPalette({1, 2, 3, 4});
                   },
                   {"Colours Tiles"}},
        // Undo goes back to the put's level and room before it takes the put back.
        ChangeCase{"PutInRoomAndUndo",
                   [](QuelmoDocument& d) {
                       // The put brings up room 1 by itself, before its cells are told. Modified
                       // and Unmodified close the put and the undo.
                       d.SelectBlock(9);
                       d.PutBlockInRoom(1, 0, 2);
                       d.NextLevel();
                       d.UndoStack().undo();
                   },
                   {"Block 9", "Room 1", "RoomCells 1", "Usage", "Modified", "Level 1", "Level 0",
                    "Room 1", "RoomCells 1", "Usage", "Unmodified"}},
        ChangeCase{"SelectRoom", [](QuelmoDocument& d) { d.SelectRoom(1); }, {"Room 1"}}),
    CaseName());

} // namespace
} // namespace quelmo::testing
