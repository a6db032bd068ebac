// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <QMimeData>

#include "editor/BlockClipboard.h"
#include "editor/QuelmoDocument.h"
#include "EditorFixtures.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo::testing {
namespace {

// Checks that each edit of a block's cells is one undo step, and that a block keeps its cells and
// attribute on the way through the clipboard. The ROM bytes and the definition's addresses
// describe one layout between them, so moving anything in one of them means changing the other and
// the expected values. The step tests drive a document and look at its cells, ROM bytes and undo
// stack. The clipboard and text tests need no document and call the conversion functions directly.
// Expected cells are listed row by row.
QUELMO_PRINT_CASES_BY_NAME()

using Cells = std::vector<std::uint8_t>;

// 256 tiles at 0; level 0: 4 blocks of 2 x 2 at $1000 (cells $40..$4F) with
// attribute bytes at $1018; level 1: 2 blocks at $1010 (cells $80..$87) with
// attribute bytes at $101C; level 2: one block at $101E whose bottom row lies
// past the end of the file.
constexpr std::size_t kLevel0Attributes = 0x1018;
// A level has one attribute byte for each block, in block order, so block n's byte is at the
// table's address plus n.
constexpr std::size_t kLevel1Attributes = 0x101C;

// Appends the parts in address order with no gaps, so the addresses in the definition hold only
// while the lengths here stay the same. The 256 tiles take 16 bytes each and end at $1000; the
// last byte of the file is at $101F.
std::string MakeRom() {
    std::string rom = ValueTiles(256);
    // Every cell has its own value, so a wrong block or cell shows up at once: block 1 starts at
    // $40 + 4 and holds $44 $45 / $46 $47.
    for (int i = 0; i < 16; ++i)
        rom += char(0x40 + i);
    for (int i = 0; i < 8; ++i)
        rom += char(0x80 + i);
    // The length is given because the literal starts with a zero byte; without it the string would
    // end there and all that follows would move down.
    rom += std::string("\x00\x03\x00\x00", 4); // level 0: block 1 has palette 3
    rom += std::string("\x01\x02", 2);
    // These two bytes are the top row of level 2's block, at $101E and $101F.
    rom += std::string("\xC0\xC1", 2);
    return rom;
}

// Locations are hexadecimal without a prefix, matching the addresses MakeRom fills. Level 2 names
// no attribute location, which makes it the level where a paste can change cells only.
const char* const kDefinition = "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=3\n"
                                "[Level0]\nTSADataLocation=1000\nNumberOfBlocksToLoad=4\n"
                                "AttributeLocation=1018\n"
                                "[Level1]\nTSADataLocation=1010\nNumberOfBlocksToLoad=2\n"
                                "AttributeLocation=101C\n"
                                "[Level2]\nTSADataLocation=101E\nNumberOfBlocksToLoad=1\n";

// Gives each test a fresh document on the ROM above, with an empty undo stack and level 0, block 0
// shown.
class BlockStepsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        doc.OpenDefinition(dir.Write("game.ini", kDefinition));
        doc.OpenRom(dir.Write("game.nes", MakeRom()));
    }
    // Returns a copy of the shown block's cells, so a result kept from before a step can still be
    // compared after the document has changed.
    Cells Current() const {
        const ConstTSADataStr grid = doc.TSABlocks()[std::size_t(doc.CurrentBlock())];
        return {grid.Cells().begin(), grid.Cells().end()};
    }

    // Declared before the document, so it is destroyed after it and the folder outlives the
    // document that opened files in it.
    TempDir dir;
    QuelmoDocument doc;
};

struct StepCase {
    const char* name;
    // May make several calls, as long as together they leave one undo step at most.
    std::function<void(QuelmoDocument&)> step; // on level 1, block 1: $84 $85 / $86 $87
    Cells after;
    const char* undoText; // empty: nothing recorded
};

// The fixture is already a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in Test a second time.
class BlockStep : public BlockStepsTest, public ::testing::WithParamInterface<StepCase> {};

// Every step is one undo step that goes back to its level and block, or,
// changing nothing, records nothing.
TEST_P(BlockStep, IsOneUndoStepBackToItsBlock) {
    const StepCase& c = GetParam();
    doc.NextLevel();
    doc.NextBlock();
    const Cells before = Current();
    c.step(doc);
    EXPECT_EQ(Current(), c.after);
    // Looks at the first character of the text: an empty string starts with its terminator, which
    // counts as false, so no step is expected.
    EXPECT_EQ(doc.UndoStack().count(), *c.undoText ? 1 : 0);
    if (!*c.undoText)
        return;
    // The texts contain the multiplication sign, which is not ASCII, so they are decoded as UTF-8
    // explicitly.
    EXPECT_EQ(doc.UndoStack().undoText(), QString::fromUtf8(c.undoText));
    EXPECT_TRUE(doc.IsModified());
    // Leaves the edited block first, so that the undo has to bring back level 1, block 1 itself;
    // without the move the next checks would pass even if it restored no position.
    doc.PreviousLevel();
    doc.NextBlock();
    doc.UndoStack().undo();
    EXPECT_EQ(doc.CurrentLevel(), 1);
    EXPECT_EQ(doc.CurrentBlock(), 1);
    EXPECT_EQ(Current(), before);
    // The step was the only change since opening, so undoing it brings the document back to its
    // unmodified state.
    EXPECT_FALSE(doc.IsModified());
    doc.UndoStack().redo();
    EXPECT_EQ(Current(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BlockStep,
    ::testing::Values(StepCase{"RectangleFits",
                               [](QuelmoDocument& d) {
                                   // The two tiles are corners on a sheet of 16 tiles a row, so
                                   // the first hex digit is the row and the second the column: $10
                                   // to $21 covers $10 $11 / $20 $21. PutTiles takes the row, then
                                   // the column, of the cell for the top left tile.
                                   d.SelectTiles(0x10, 0x21);
                                   d.PutTiles(0, 0);
                               },
                               {0x10, 0x11, 0x20, 0x21},
                               "Put 2×2 Tiles"},
                      StepCase{"CornersInEitherOrder",
                               [](QuelmoDocument& d) {
                                   // The bottom right corner comes first here and gives the same
                                   // rectangle as in the case above.
                                   d.SelectTiles(0x21, 0x10);
                                   d.PutTiles(0, 0);
                               },
                               {0x10, 0x11, 0x20, 0x21},
                               "Put 2×2 Tiles"},
                      StepCase{"ClippedAtTheRightEdge",
                               [](QuelmoDocument& d) {
                                   // Selects 3 x 3 tiles, but from column 1 of a block two cells
                                   // wide only one column and two rows fit: $10 over $20. The undo
                                   // text gives the size that was put, columns before rows, hence
                                   // 1×2.
                                   d.SelectTiles(0x10, 0x32);
                                   d.PutTiles(0, 1);
                               },
                               {0x84, 0x10, 0x86, 0x20},
                               "Put 1×2 Tiles"},
                      StepCase{"ClippedAtTheBottomEdge",
                               [](QuelmoDocument& d) {
                                   // From row 1 only the first of the two selected rows fits, so
                                   // $1E $1F are put and $2E $2F are dropped.
                                   d.SelectTiles(0x1E, 0x2F);
                                   d.PutTiles(1, 0);
                               },
                               {0x84, 0x85, 0x1E, 0x1F},
                               "Put 2×1 Tiles"},
                      StepCase{"RectangleOutsideTheBlock",
                               [](QuelmoDocument& d) {
                                   // Row 2 is below a block of two rows, so nothing is left after
                                   // clipping and no step is recorded.
                                   d.SelectTiles(0x10, 0x21);
                                   d.PutTiles(2, 0);
                               },
                               {0x84, 0x85, 0x86, 0x87},
                               ""},
                      StepCase{"TheSameRectangleTwice",
                               [](QuelmoDocument& d) {
                                   // The second put finds the cells already as it would make them
                                   // and adds no step, so the count stays at 1.
                                   d.SelectTiles(0x10, 0x21);
                                   d.PutTiles(0, 0);
                                   d.PutTiles(0, 0);
                               },
                               {0x10, 0x11, 0x20, 0x21},
                               "Put 2×2 Tiles"},
                      StepCase{"OneTileAsAPlainPut",
                               [](QuelmoDocument& d) {
                                   // Both corners are the same tile; the undo text then names that
                                   // tile instead of a 1×1 size.
                                   d.SelectTiles(0x10, 0x10);
                                   d.PutTiles(1, 1);
                               },
                               {0x84, 0x85, 0x86, 0x10},
                               "Put Tile $10"},
                      StepCase{"Fill",
                               [](QuelmoDocument& d) {
                                   d.SelectTile(0x2A);
                                   d.FillBlock();
                               },
                               {0x2A, 0x2A, 0x2A, 0x2A},
                               "Fill Block with Tile $2A"},
                      StepCase{"FillTakesTheRectanglesFirstTile",
                               [](QuelmoDocument& d) {
                                   // The selection is $2A $2B / $3A $3B; a fill repeats its top
                                   // left tile and does not lay the rectangle out as a pattern.
                                   d.SelectTiles(0x2A, 0x3B);
                                   d.FillBlock();
                               },
                               {0x2A, 0x2A, 0x2A, 0x2A},
                               "Fill Block with Tile $2A"},
                      StepCase{"PasteCells",
                               [](QuelmoDocument& d) {
                                   // A clip gives rows, columns, cells and then the attribute,
                                   // which is absent here.
                                   d.PasteBlock({2, 2, {1, 2, 3, 4}, std::nullopt});
                               },
                               {1, 2, 3, 4},
                               "Paste Block"},
                      StepCase{"PasteOfTheBlockItself",
                               [](QuelmoDocument& d) { d.PasteBlock(*d.CopyBlock()); },
                               {0x84, 0x85, 0x86, 0x87},
                               ""},
                      StepCase{"PasteOfAnotherShape",
                               [](QuelmoDocument& d) {
                                   // Four cells would fill the block, but as one row of four they
                                   // have another shape, so the paste changes nothing.
                                   d.PasteBlock({1, 4, {1, 2, 3, 4}, std::nullopt});
                               },
                               {0x84, 0x85, 0x86, 0x87},
                               ""}),
    CaseName());

// The eyedropper picks what the game holds: a cell past the end of the file
// is tile 0 even after an edit gave it another (which no save can write).
TEST_F(BlockStepsTest, PickingACellsTileWritesNothing) {
    // Starts on a cell that is inside the file: row 1, column 0 of this block is $46. The pick
    // also leaves a selection of a single tile.
    doc.NextBlock(); // level 0, block 1: $44 $45 / $46 $47
    doc.PickCellTile(1, 0);
    EXPECT_EQ(doc.SelectedTile(), 0x46);
    EXPECT_EQ(doc.SelectionColumns(), 1);
    EXPECT_EQ(doc.SelectionRows(), 1);
    doc.OpenLevel(2);
    doc.SelectTile(0x33);
    // Row 1, column 0 of level 2 would be at $1020, just past the last byte. The grid takes the
    // edit, but the ROM has no byte for it.
    doc.SetCell(1, 0);
    // The state to compare with is taken after that edit, so the checks in the loop cover the
    // picks alone.
    const RomImage rom = doc.RomData();
    const Cells cells = Current();
    const int steps = doc.UndoStack().count();
    const struct {
        const char* name;
        int row, column;
        int picked;
    } cases[] = {
        {"InsideTheFile", 0, 1, 0xC1},
        {"OutsideTheFile", 1, 0, 0},
        {"OutsideTheBlock", 2, 0, 0x77}, // picks nothing: the last pick stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Selects a tile that no cell holds before each pick, so a pick that does nothing can be
        // told from one that picks 0 or $C1.
        doc.SelectTile(0x77);
        doc.PickCellTile(c.row, c.column);
        EXPECT_EQ(doc.SelectedTile(), c.picked);
        EXPECT_EQ(doc.RomData(), rom);
        EXPECT_EQ(Current(), cells);
        EXPECT_EQ(doc.UndoStack().count(), steps);
    }
}

// A block copied on one level goes to another with its attribute byte, in
// one step that undoes both at once.
TEST_F(BlockStepsTest, CopyThenPasteAcrossLevelsCarriesTheAttribute) {
    doc.NextBlock(); // level 0, block 1, attribute $03
    // The clip keeps its own cells and attribute and can be pasted after the document has moved to
    // another level.
    const std::optional<BlockClip> clip = doc.CopyBlock();
    ASSERT_TRUE(clip);
    EXPECT_EQ(*clip, (BlockClip{2, 2, {0x44, 0x45, 0x46, 0x47}, std::uint8_t(0x03)}));
    doc.NextLevel(); // level 1, block 0, attribute $01
    doc.PasteBlock(*clip);
    EXPECT_EQ(Current(), (Cells{0x44, 0x45, 0x46, 0x47}));
    // Block 0 of level 1 had $01 here; the paste replaces it with the $03 that came from level 0.
    EXPECT_EQ(doc.RomData()[kLevel1Attributes], 0x03);
    EXPECT_EQ(doc.RomData()[kLevel0Attributes + 1], 0x03) << "the copy is left as it was";
    // The cells and the attribute byte lie in different places in the ROM but must share one step,
    // or a single undo would leave the block with the wrong palette.
    EXPECT_EQ(doc.UndoStack().count(), 1);
    EXPECT_EQ(doc.UndoStack().undoText(), "Paste Block");
    doc.NextLevel(); // level 2 has no attribute bytes: the cells alone
    doc.PasteBlock(*clip);
    EXPECT_EQ(doc.UndoStack().count(), 2);
    // The first undo takes back the paste on level 2, the second the one on level 1, which must
    // also bring level 1, block 0 back into view.
    doc.UndoStack().undo();
    doc.UndoStack().undo();
    EXPECT_EQ(doc.CurrentLevel(), 1);
    EXPECT_EQ(doc.CurrentBlock(), 0);
    EXPECT_EQ(Current(), (Cells{0x80, 0x81, 0x82, 0x83}));
    EXPECT_EQ(doc.RomData()[kLevel1Attributes], 0x01);
    EXPECT_FALSE(doc.IsModified());
}

// A block goes out in two forms at once: one under its own MIME type, which carries the attribute,
// and plain text for other programs. Reading prefers the first, as the attribute in the result
// shows.
TEST(BlockClipboard, BothFormsReadBack) {
    const BlockClip clip{2, 3, {0x85, 0x86, 0x0A, 0x95, 0x96, 0xFF}, std::uint8_t(0x02)};
    const std::unique_ptr<QMimeData> data = BlockMimeData(clip);
    EXPECT_EQ(data->text(), "85 86 0A\n95 96 FF");
    EXPECT_EQ(std::get<BlockClip>(ReadBlockClip(data.get(), 2, 3)), clip);
    // With the block's own form gone, reading has only the text left to use.
    data->removeFormat(QString::fromLatin1(kBlockMimeType));
    BlockClip fromText = clip;
    fromText.attribute.reset(); // text has no attribute
    EXPECT_EQ(std::get<BlockClip>(ReadBlockClip(data.get(), 2, 3)), fromText);
}

// Quelmo's own form of another shape falls back to the text, which then has
// the wrong shape too: the refusal names the shape wanted.
TEST(BlockClipboard, AnotherShapeIsRefusedByName) {
    // A clip of one row of two tiles, while the reads below want 2 x 2 and then 1 x 3. A null
    // clipboard must give the same refusal as a clip of the wrong shape.
    const std::unique_ptr<QMimeData> data = BlockMimeData({1, 2, {1, 2}, std::nullopt});
    for (const QMimeData* clipboard :
         {static_cast<const QMimeData*>(data.get()), static_cast<const QMimeData*>(nullptr)})
        EXPECT_EQ(std::get<QString>(ReadBlockClip(clipboard, 2, 2)),
                  "Paste Block takes a block of 2×2 tiles: 2 lines of 2 hex tile numbers");
    // The arguments are rows, then columns, while the message gives columns first: 1 and 3 become
    // 3×1, with "line" in the singular.
    EXPECT_EQ(std::get<QString>(ReadBlockClip(data.get(), 1, 3)),
              "Paste Block takes a block of 3×1 tiles: 1 line of 3 hex tile numbers");
}

struct TextCase {
    const char* name;
    const char* text;
    bool pastes; // as 85 86 / 95 96
};

class BlockText : public ::testing::TestWithParam<TextCase> {};

// Parses for a block of 2 x 2; text that does not give exactly that shape yields no value at all,
// never a part of the cells.
TEST_P(BlockText, PastesOnlyTheBlocksShape) {
    const auto cells = ParseBlockText(QString::fromUtf8(GetParam().text), 2, 2);
    if (GetParam().pastes)
        EXPECT_EQ(cells, (Cells{0x85, 0x86, 0x95, 0x96}));
    else
        EXPECT_EQ(cells, std::nullopt);
}

// Separators, blank lines, prefixes, byte directives and comments after a semicolon are all
// skipped, and a single line may hold the whole block. The count of numbers must still be exact,
// and a number may have no more than two hex digits. That is why the decimal directive is refused:
// 133 has three digits.
INSTANTIATE_TEST_SUITE_P(
    Forms, BlockText,
    ::testing::Values(TextCase{"Quelmo", "85 86\n95 96", true},
                      TextCase{"TabsAndCrLf", "\t85\t86 \r\n95  96\r\n", true},
                      TextCase{"BlankLinesAround", "\n\n85 86\n\n95 96\n\n", true},
                      TextCase{"Dollars", "$85 $86\n$95 $96", true},
                      TextCase{"ZeroX", "0x85, 0X86\n0x95,0x96", true},
                      TextCase{"Disassembly", "  .byte $85,$86 ; top\n  .BYTE $95,$96\n", true},
                      TextCase{"DbDirective", ".db $85, $86\ndb $95, $96", true},
                      TextCase{"OneLine", "85 86 95 96", true},
                      TextCase{"OneLineOfCWithATrailingComma", "0x85, 0x86, 0x95, 0x96,", true},
                      TextCase{"OneLineTooShort", "85 86 95", false},
                      TextCase{"ThreeRows", "85 86\n95 96\n00 00", false},
                      TextCase{"ShortRow", "85 86\n95", false},
                      TextCase{"ThreeDigits", "85 86\n95 196", false},
                      TextCase{"NotHex", "85 86\n95 G6", false},
                      TextCase{"DecimalDirective", ".byte 133,134\n.byte 149,150", false},
                      TextCase{"Empty", "", false}),
    CaseName());

// Texts whose cells are not simply 85 86 / 95 96, in blocks of other shapes.
struct ShapedTextCase {
    const char* name;
    const char* text;
    int rows;
    int columns;
    // Matters only when one line holds the whole block; text that is already split into rows is
    // read as rows in either order.
    CellOrderKind order;
    // No value means that the text must be refused.
    std::optional<Cells> cells;
};

class ShapedBlockText : public ::testing::TestWithParam<ShapedTextCase> {};

TEST_P(ShapedBlockText, ReadsTheCellsRowByRow) {
    const ShapedTextCase& c = GetParam();
    EXPECT_EQ(ParseBlockText(QString::fromUtf8(c.text), c.rows, c.columns, c.order), c.cells);
}

constexpr CellOrderKind kRows = CellOrderKind::Rows;
constexpr CellOrderKind kColumns = CellOrderKind::Columns;

// "DB" is both a tile number and a directive, and the count decides: in "DB 86" for two columns it
// is needed as a tile, while "DB 01 02" has one number too many and it is dropped. A comma after
// it makes it a tile, so "db,01,02" is three tiles for two cells and is refused. In column order,
// 01 to 06 in two rows and three columns go down each column in turn, giving 1 3 5 / 2 4 6.
INSTANTIATE_TEST_SUITE_P(
    Forms, ShapedBlockText,
    ::testing::Values(
        ShapedTextCase{"TileDbFirst", "DB 86\n95 96", 2, 2, kRows, Cells{0xDB, 0x86, 0x95, 0x96}},
        ShapedTextCase{"TileDbInAWiderBlock", "DB 01 02", 1, 3, kRows, Cells{0xDB, 1, 2}},
        ShapedTextCase{"DbDirectiveBeforeARow", "DB 01 02", 1, 2, kRows, Cells{1, 2}},
        ShapedTextCase{"DbDirectiveWithATab", "db\t01 02", 1, 2, kRows, Cells{1, 2}},
        ShapedTextCase{"DbAndACommaIsATile", "db,01,02", 1, 2, kRows, std::nullopt},
        ShapedTextCase{"OneLineInRowOrder", "01 02 03 04 05 06", 2, 3, kRows,
                       Cells{1, 2, 3, 4, 5, 6}},
        ShapedTextCase{"OneLineInColumnOrder", "01 02 03 04 05 06", 2, 3, kColumns,
                       Cells{1, 3, 5, 2, 4, 6}},
        ShapedTextCase{"OneLineWithADirective", "db $01,$02,$03,$04 ; block 0", 2, 2, kRows,
                       Cells{1, 2, 3, 4}},
        ShapedTextCase{"RowsStayRowsInColumnOrder", "01 02\n03 04", 2, 2, kColumns,
                       Cells{1, 2, 3, 4}}),
    CaseName());

// Text beyond what any block could need is refused before it is read, even
// when its lines would make a block.
TEST(BlockText, TextLongerThanAnyBlockNeedsIsRefused) {
    const QString block = QStringLiteral("85 86\n95 96");
    // Pads a good block with spaces to exactly the limit, which is still accepted. One more space
    // is refused, and since spaces do not change the cells, the length alone is the reason.
    EXPECT_TRUE(ParseBlockText(block + QString(kLongestBlockText - block.size(), u' '), 2, 2));
    EXPECT_EQ(ParseBlockText(block + QString(kLongestBlockText - block.size() + 1, u' '), 2, 2),
              std::nullopt);
    QMimeData data;
    data.setText(QString(8 * kLongestBlockText, u'0'));
    // Through the clipboard, overlong text gives the same message as a wrong shape.
    EXPECT_EQ(std::get<QString>(ReadBlockClip(&data, 2, 2)),
              "Paste Block takes a block of 2×2 tiles: 2 lines of 2 hex tile numbers");
}

// Rows are separated by a slash and each tile has two hex digits. A 16 x 16 block has 256 tiles,
// of which the message shows the first 64 and then an ellipsis.
TEST(BlockClipboard, APasteSaysWhatItPut) {
    EXPECT_EQ(PastedText({2, 2, {0x13, 0x14, 0x29, 0x30}, std::nullopt}),
              "Pasted $13 $14 / $29 $30");
    EXPECT_EQ(PastedText({1, 3, {1, 2, 3}, std::nullopt}), "Pasted $01 $02 $03");
    const QString big = PastedText({16, 16, Cells(256, 0xAB), std::nullopt});
    EXPECT_TRUE(big.endsWith(QStringLiteral("$AB \u2026"))) << big.toStdString();
    EXPECT_EQ(big.count(u'$'), 64);
}

} // namespace
} // namespace quelmo::testing
