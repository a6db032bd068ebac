// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gtest/gtest.h>
#include <QImage>

#include "definitions/Error.h"
#include "editor/QuelmoDocument.h"
#include "export/ImageExport.h"
#include "render/BlockImage.h"
#include "render/PatternTableImage.h"
#include "support/TempDir.h"

namespace quelmo::testing {
namespace {

// 5 blocks of 2 x 3 cells at $0, tiles at $20 whose rows hold varied bits,
// so that every pixel value and colour shows up.
std::string MakeRom() {
    std::string rom;
    // 30 is 5 blocks of 6 cells. The values run from 0 to 7 * 29 = 203, so no two cells name the
    // same tile.
    for (int i = 0; i < 30; ++i)
        rom.push_back(char(7 * i % 256));
    // Pads the two bytes after the cells, so that the tiles start at $20 as PatternTableLocation
    // says.
    rom.resize(0x20, '\0');
    // Tile 1, byte 2 is 31 + 34 = 65, or $41. The mask keeps the sum within a byte.
    for (int t = 0; t < 256; ++t)
        for (int k = 0; k < 16; ++k)
            rom.push_back(char((t * 31 + k * 17) & 0xFF));
    return rom;
}

const char* const kDefinition = "[General]\nTSADataHeight=2\nTSADataWidth=3\n"
                                "NumberOfBlocksToLoad=5\nPatternTableLocation=20\n"
                                "PaletteByte1=0F\nPaletteByte2=16\nPaletteByte3=27\n"
                                "PaletteByte4=30\n";

// What the window draws comes from the document, so the files open there.
class ImageExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        doc.OpenDefinition(dir.Write("d.ini", kDefinition));
        doc.OpenRom(dir.Write("r.nes", MakeRom()));
        // The tests read the strip and the blocks straight from the document, so a failed load
        // stops them here.
        ASSERT_TRUE(doc.IsEditing());
    }
    static QImage Decode(const QByteArray& png) {
        QImage image;
        // A fatal assertion needs a function that returns void. After a failed load the image is
        // null, and the size checks in the tests then fail.
        EXPECT_TRUE(image.loadFromData(png, "PNG"));
        return image;
    }

    TempDir dir;
    QuelmoDocument doc;
};

TEST_F(ImageExportTest, PatternTableIsTheViewWithoutItsFrameAtAnyScale) {
    // The view draws a frame round the selected tile, so it is composed with that tile's corner;
    // the export has no frame.
    const PatternPixel corner = TileCorner(doc.SelectedTile());
    const Bitmap32 view = ComposePatternTable(doc.PatternStrip(), corner.x, corner.y);
    for (int scale : {1, 3}) {
        const QImage image = Decode(PatternTablePng(doc.PatternStrip(), scale));
        ASSERT_EQ(image.width(), 128 * scale);
        ASSERT_EQ(image.height(), 128 * scale);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Each view pixel becomes a square of scale x scale: at scale 3, image columns 0
                // to 2 all show view column 0.
                const int vx = x / scale, vy = y / scale;
                if (vx < 8 && vy < 8 && (vx == 0 || vy == 0 || vx == 7 || vy == 7))
                    continue; // the frame on tile 0
                // The export is opaque, so the alpha byte is set before comparing. The assertion
                // is fatal, so that a wrong image reports one pixel and not up to 384 * 384.
                ASSERT_EQ(image.pixel(x, y), view.Pixel(vx, vy) | 0xFF000000u)
                    << "scale " << scale << " pixel " << x << "," << y;
            }
    }
    // Under the frame lies tile 0 as the strip holds it.
    const QImage image = Decode(PatternTablePng(doc.PatternStrip(), 1));
    // The loop skipped the frame's pixels; this one is compared with the strip itself, which has
    // no frame drawn into it.
    EXPECT_EQ(image.pixel(0, 0), doc.PatternStrip()->Pixel(0, 0) | 0xFF000000u);
}

TEST_F(ImageExportTest, BlockSheetShowsEachBlockAsTheBlockViewDoes) {
    const QImage image = Decode(BlockSheetPng(doc.TSABlocks(), doc.PatternStrip(), 2, 2));
    // Two columns of blocks 3 cells, or 24 pixels, wide at scale 2. Five blocks in two columns
    // need three rows, which leaves the sixth place empty.
    ASSERT_EQ(image.width(), 2 * 24 * 2);
    ASSERT_EQ(image.height(), 3 * 16 * 2);
    for (int b = 0; b < 6; ++b) {
        // Block 3, for one, is in column 1 of row 1, so its corner is at (48, 32).
        const int left = 48 * (b % 2), top = 32 * (b / 2);
        const Bitmap32 view =
            b < 5 ? ComposeBlock(doc.TSABlocks()[std::size_t(b)], doc.PatternStrip()) : Bitmap32();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x) {
                // The empty sixth place must be fully transparent, alpha included. Its default
                // bitmap is not read, as b < 5 guards the access.
                const QRgb expected = b < 5 ? view.Pixel(x / 2, y / 2) | 0xFF000000u : 0u;
                ASSERT_EQ(image.pixel(left + x, top + y), expected)
                    << "block " << b << " pixel " << x << "," << y;
            }
    }
}

TEST_F(ImageExportTest, ABadScaleIsRefusedBeforeDrawing) {
    // Both zero and a negative scale must throw; in the second call the column count of 2 is the
    // one used above, so the scale alone is at fault.
    EXPECT_THROW(PatternTablePng(doc.PatternStrip(), 0), QuelmoError);
    EXPECT_THROW(BlockSheetPng(doc.TSABlocks(), doc.PatternStrip(), 2, -1), QuelmoError);
}

TEST(WriteExportFile, ReplacesTheFileOrLeavesIt) {
    TempDir dir;
    const QString path = dir.Write("out.bin", "old");
    // The length is given because a string built from the bare literal would end at its leading
    // zero byte. The new content is also shorter than "old", so a leftover byte would show.
    WriteExportFile(path, std::string("\x00\x01", 2));
    EXPECT_EQ(ReadFileBytes(path), std::string("\x00\x01", 2));
    // A folder that does not exist is an error; it is not created on the way.
    EXPECT_THROW(WriteExportFile(dir.Path("missing/out.bin"), "x"), QuelmoError);
}

} // namespace
} // namespace quelmo::testing
