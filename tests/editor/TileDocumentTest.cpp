// SPDX-License-Identifier: GPL-3.0-or-later
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "editor/QuelmoDocument.h"
#include "render/BlockImage.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo::testing {
namespace {

// Tests drawing on pattern-table tiles through a QuelmoDocument opened from a generated ROM and
// definition. Each drawing passes a list of tile, x, y and value to DrawTilePixels, optionally
// with a stroke number. The results are checked in the image bytes, in the colours of the tile
// strip and of composed blocks, on the undo stack and in the signals. Tiles 0 to 3 are filled with
// the pixel values 0 to 3, so untouched tiles serve as samples of a value's colour and no colour
// has to be spelled out.
QUELMO_PRINT_CASES_BY_NAME()

// Level 0: 16 blocks of 2 x 2 at $10, block b using tiles 4(b % 2) to
// 4(b % 2) + 3, so that the odd blocks share tiles 4 to 7. Its pattern table
// is three pieces: 16 tiles at $1000 whose pixels all have value t % 4 (slots
// 0-15), the first of them again (slot 16), and a tile at $2100 of which only
// 8 bytes lie in the file (slot 17). Level 1: 4 blocks at $50, 256 blank
// tiles at $1100.
constexpr std::size_t kTiles0 = 0x1000;
// Follows level 0's 16 tiles of 16 bytes directly: $1000 + $100.
constexpr std::size_t kTiles1 = 0x1100;

// Built by appending, so the order of the steps sets the positions: the tiles must start when the
// string is exactly kTiles0 long.
std::string MakeRom() {
    std::string rom(kTiles0, '\0');
    for (int i = 0; i < 64; ++i)
        rom[std::size_t(0x10 + i)] = char(i % 8);
    // The first eight bytes hold bit 0 of the pixel values, the next eight bit 1. Tile 2 is eight
    // bytes of $00 and eight of $FF, so all its pixels have value 2.
    for (int t = 0; t < 16; ++t) {
        rom += std::string(8, (t & 1) ? char(0xFF) : char(0));
        rom += std::string(8, (t & 2) ? char(0xFF) : char(0));
    }
    // Fills up to $2100 with level 1's blank tiles. The eight bytes added after it are only half a
    // tile, which leaves slot 17 cut off by the end of the file.
    rom.resize(kTiles1 + 0x1000, '\0');
    return rom + std::string(8, '\x55');
}

// Slots are numbered through the pieces in order: 16 tiles take 0 to 15, and the next two pieces
// take 16 and 17. The four palette bytes differ, so that the pixel values can be told apart by
// colour.
const char* const kDefinition =
    "[General]\nTSADataHeight=2\nTSADataWidth=2\nNumberOfLevels=2\n"
    "PaletteByte1=0F\nPaletteByte2=16\nPaletteByte3=2A\nPaletteByte4=30\n"
    "[Level0]\nTSADataLocation=10\nNumberOfBlocksToLoad=16\n"
    "NumberOfPatternTableLocations=3\n"
    "PatternTableLocation1=1000\nPatternTableNumberOfTiles1=16\n"
    "PatternTableLocation2=1000\nPatternTableNumberOfTiles2=1\n"
    "PatternTableLocation3=2100\nPatternTableNumberOfTiles3=1\n"
    "[Level1]\nPatternTableLocation=1100\nTSADataLocation=50\nNumberOfBlocksToLoad=4\n";

class TileDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        romPath = dir.Write("game.nes", MakeRom());
        doc.OpenDefinition(dir.Write("game.ini", kDefinition));
        doc.OpenRom(romPath);
        // A fatal failure in SetUp keeps the test body from running on a document that did not
        // open.
        ASSERT_TRUE(doc.IsEditing());
    }

    std::uint8_t Rom(std::size_t position) const { return doc.RomData()[position]; }
    // The colour the pattern table's strip shows at pixel (x, y) of `tile`.
    TColor32 Shown(int tile, int x, int y) const {
        // The strip lays the tiles side by side, eight pixels each, so tile 16 starts at x = 128.
        return doc.PatternStrip()->Pixel(tile * 8 + x, y);
    }
    // Composes the block anew from the current cells, strips and palettes at each call, so results
    // taken before and after a drawing can be compared.
    std::vector<TColor32> BlockPixels(std::int32_t block) const {
        const Bitmap32 image = ComposeBlock(doc.TSABlocks()[std::size_t(block)], doc.BlockStrips(),
                                            doc.BlockPalettes(block));
        std::vector<TColor32> pixels;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                pixels.push_back(image.Pixel(x, y));
        return pixels;
    }

    TempDir dir;
    QString romPath;
    QuelmoDocument doc;
};

TEST_F(TileDocumentTest, AStrokeIsOneStepUndoneAndRedoneOnItsLevel) {
    ASSERT_NE(Shown(1, 0, 0), Shown(2, 0, 0)) << "values 1 and 2 show apart";
    // Each entry is tile, x, y and value: the pixel at (0, 0) of tile 1 becomes 2, the one at (7,
    // 7) becomes 3.
    const std::vector<TilePixelValue> first = {{1, 0, 0, 2}, {1, 7, 7, 3}};
    EXPECT_TRUE(doc.DrawTilePixels(first, 7));
    const std::vector<TilePixelValue> again = {{1, 0, 0, 3}};
    EXPECT_TRUE(doc.DrawTilePixels(again, 7)) << "the same pixel twice in a stroke";
    EXPECT_EQ(doc.UndoStack().count(), 1);
    // Tile 1 is plane 0 $FF, plane 1 $00: pixel (0, 0) is bit 7 of bytes 0
    // and 8, pixel (7, 7) bit 0 of bytes 7 and 15.
    EXPECT_EQ(Rom(kTiles0 + 16 + 0), 0xFF);
    // Pixel (0, 0) went from 1 to 2 and then to 3. The 2 cleared bit 7 of byte 0 and the 3 set it
    // again, so only byte 8 differs from the start.
    EXPECT_EQ(Rom(kTiles0 + 16 + 8), 0x80);
    EXPECT_EQ(Rom(kTiles0 + 16 + 7), 0xFF);
    EXPECT_EQ(Rom(kTiles0 + 16 + 15), 0x01);
    EXPECT_EQ(Shown(1, 0, 0), Shown(3, 0, 0));
    EXPECT_EQ(Shown(1, 1, 0), Shown(1, 0, 1)) << "the other pixels keep their value";
    EXPECT_TRUE(doc.IsModified());

    doc.NextLevel();
    // The stroke number is still 7: a change of level ends the stroke all the same. The pixel at x
    // = 3 is bit 4, which makes $10.
    const std::vector<TilePixelValue> onLevel1 = {{0, 3, 0, 1}};
    EXPECT_TRUE(doc.DrawTilePixels(onLevel1, 7)) << "another level: a step of its own";
    EXPECT_EQ(Rom(kTiles1), 0x10);
    EXPECT_EQ(doc.UndoStack().count(), 2);

    doc.UndoStack().undo();
    EXPECT_EQ(Rom(kTiles1), 0x00);
    // The whole stroke goes at once. Pixel (0, 0) must return to 1, not to the 2 it held between
    // the two drawings.
    doc.UndoStack().undo();
    EXPECT_EQ(doc.CurrentLevel(), 0) << "undo goes to the level of the stroke";
    EXPECT_EQ(Rom(kTiles0 + 16 + 8), 0x00) << "the first value, though drawn twice";
    EXPECT_EQ(Rom(kTiles0 + 16 + 15), 0x00);
    EXPECT_EQ(Shown(1, 0, 0), Shown(1, 1, 0));
    EXPECT_FALSE(doc.IsModified());

    doc.UndoStack().redo();
    EXPECT_EQ(Rom(kTiles0 + 16 + 8), 0x80);
    EXPECT_EQ(Shown(1, 0, 0), Shown(3, 0, 0));
    doc.UndoStack().redo();
    EXPECT_EQ(doc.CurrentLevel(), 1);
    EXPECT_EQ(Rom(kTiles1), 0x10);
}

TEST_F(TileDocumentTest, APixelThatHoldsItsValueRecordsNothing) {
    // All pixels of tile 3 already have value 3.
    const std::vector<TilePixelValue> same = {{3, 4, 4, 3}};
    EXPECT_FALSE(doc.DrawTilePixels(same));
    EXPECT_EQ(doc.UndoStack().count(), 0);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(TileDocumentTest, SaveWritesThePixels) {
    // Changing value 2 to 1 touches both planes: in row 2, bit 7 is set in the first byte and
    // cleared in the second, giving $80 and $7F.
    const std::vector<TilePixelValue> pixel = {{2, 0, 2, 1}};
    ASSERT_TRUE(doc.DrawTilePixels(pixel));
    EXPECT_EQ(doc.SaveRom(), SaveOutcome::Saved);
    std::ifstream file(romPath.toStdString(), std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(file), {}};
    ASSERT_EQ(saved.size(), MakeRom().size());
    EXPECT_EQ(std::uint8_t(saved[kTiles0 + 32 + 2]), 0x80);
    EXPECT_EQ(std::uint8_t(saved[kTiles0 + 32 + 8 + 2]), 0x7F);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(TileDocumentTest, ATilePlacedTwiceChangesInBoth) {
    QSignalSpy changes(&doc, &QuelmoDocument::Changed);
    // Draws through slot 16, which has the same bytes as slot 0. Pixel (5, 6) is bit 2 of the
    // bytes 6 and 14, and value 3 sets both.
    const std::vector<TilePixelValue> pixel = {{16, 5, 6, 3}};
    ASSERT_TRUE(doc.DrawTilePixels(pixel));
    EXPECT_EQ(Rom(kTiles0 + 6), 0x04);
    EXPECT_EQ(Rom(kTiles0 + 8 + 6), 0x04);
    EXPECT_EQ(Shown(0, 5, 6), Shown(3, 0, 0));
    EXPECT_EQ(Shown(16, 5, 6), Shown(3, 0, 0));
    EXPECT_EQ(doc.TilePixelAt(0, 5, 6), 3);

    // Shows that the checks in the loop ran at all; without it the test would pass when no signal
    // named tile pixels.
    bool told = false;
    for (const QList<QVariant>& signal : changes) {
        const auto change = signal.at(0).value<DocumentChange>();
        if (!change.Has(DocumentChange::TilePixels))
            continue;
        told = true;
        EXPECT_TRUE(change.Has(DocumentChange::Tiles));
        EXPECT_EQ(change.tiles.count(), 2u) << "only the tiles on the changed bytes";
        EXPECT_TRUE(change.tiles.test(0));
        EXPECT_TRUE(change.tiles.test(16));
    }
    EXPECT_TRUE(told);
}

struct RefusedCase {
    const char* name;
    int tile;
    const char* notice;
};

class TileRefusalTest : public TileDocumentTest,
                        public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(TileRefusalTest, ATileThatCannotBeDrawnOnIsRefused) {
    QSignalSpy notices(&doc, &QuelmoDocument::Notice);
    // The first pixel could be drawn, the second cannot. Writing the first before checking the
    // second would leave $80 in the byte tested below.
    const std::vector<TilePixelValue> pixels = {{1, 0, 0, 2}, {GetParam().tile, 0, 0, 3}};
    EXPECT_FALSE(doc.DrawTilePixels(pixels));
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(0).toString(), QString::fromUtf8(GetParam().notice));
    EXPECT_EQ(doc.UndoStack().count(), 0);
    EXPECT_EQ(Rom(kTiles0 + 16 + 8), 0x00) << "the whole step is refused";
    EXPECT_FALSE(doc.IsModified());
}

// Slot 17 has a piece but not all its bytes; $C8 is 200, far beyond the 18 slots that the pieces
// fill.
INSTANTIATE_TEST_SUITE_P(
    Tiles, TileRefusalTest,
    ::testing::Values(
        RefusedCase{"OutsideTheFile", 17, "Tile $11 lies outside the file: it cannot be drawn on"},
        RefusedCase{"SuppliedByNoPiece", 0xC8,
                    "Tile $C8 is supplied by no pattern-table piece: it cannot be drawn on"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(TileDocumentTest, DrawingOnASharedTileChangesEveryBlockUsingIt) {
    // Block 0 uses tiles 0 to 3, blocks 1 and 3 both use tiles 4 to 7. A drawing on tile 4 must
    // therefore show in the odd blocks and leave block 0 alone.
    const std::vector<TColor32> block0 = BlockPixels(0);
    const std::vector<TColor32> block3 = BlockPixels(3);
    ASSERT_EQ(block3, BlockPixels(1));
    // Block 1's top-left cell holds tile 4.
    const std::vector<TilePixelValue> pixel = {{4, 0, 0, 3}};
    ASSERT_TRUE(doc.DrawTilePixels(pixel));
    EXPECT_NE(BlockPixels(1), block3);
    EXPECT_EQ(BlockPixels(3), BlockPixels(1)) << "block 3 uses the same tile";
    EXPECT_EQ(BlockPixels(0), block0) << "block 0 does not use it";
}

} // namespace
} // namespace quelmo::testing
