// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "definitions/Error.h"
#include "export/TileClipboard.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Checks the exchange forms of tiles: hex text, raw CHR bytes and PNG pictures. The round-trip
// tests write generated tiles and expect the reader to give the same bytes back. The refusal tests
// feed damaged input and compare the whole error message, so rewording a message or changing how
// it counts lines or pixels breaks them. The PNG tests share one palette, whose order fixes which
// colour stands for which pixel value.
QUELMO_PRINT_CASES_BY_NAME()

using ::testing::HasSubstr;

const TileColourSet kColours = {0xFF000000u, 0xFF7C7C7Cu, 0xFFFCFCFCu, 0xFFA80020u};

// Tiles whose bytes differ from each other and use all four values.
std::vector<TileBytes> SomeTiles(std::size_t count) {
    std::vector<TileBytes> tiles(count);
    for (std::size_t t = 0; t < count; ++t)
        for (std::size_t i = 0; i < kBytesPerTile; ++i)
            tiles[t][i] = std::uint8_t(t * 37 + i * 11 + (i >> 3) * 5);
    // The sum wraps at 256. The extra 5 for bytes 8 to 15 shifts the second bit plane against the
    // first, so tile 1 has 37 in byte 0 and 37 + 88 + 5 = 130 in byte 8; the PNG test relies on
    // these two numbers.
    return tiles;
}

QByteArray PngOf(const QImage& image) {
    QByteArray bytes;
    // The buffer writes straight into the byte array, so the array must be declared first and
    // outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes;
}

// The message TilesFromPng raises, or "" when it takes the picture.
std::string RefusalOf(const QByteArray& png) {
    try {
        (void)TilesFromPng(png, kColours);
    } catch (const QuelmoError& e) {
        return e.what();
    }
    // An accepted picture gives an empty string, which fails the comparison with an expected
    // message, so callers need no separate check that something was thrown.
    return "";
}

TEST(TileHexTextTest, WritesOneLineATileAndReadsItBack) {
    TileBytes tile{};
    tile[0] = 0x80;
    tile[15] = 0x1F;
    EXPECT_EQ(TilesHexText(std::vector{tile}), "80 00 00 00 00 00 00 00 00 00 00 00 00 00 00 1F\n");
    const std::vector<TileBytes> tiles = SomeTiles(5);
    EXPECT_EQ(TilesFromHexText(TilesHexText(tiles)), tiles);
}

TEST(TileHexTextTest, TakesLinesWithoutSpacesAndSkipsBlankOnes) {
    // Covers CRLF endings, a blank first line, a line of spaces only, lower-case digits and a last
    // line with no line break. Only the two lines with digits become tiles.
    const std::vector<TileBytes> tiles =
        TilesFromHexText("\r\n800000000000000000000000000000ff\r\n  \n"
                         "01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10");
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0][0], 0x80);
    EXPECT_EQ(tiles[0][15], 0xFF);
    EXPECT_EQ(tiles[1][9], 0x0A);
}

struct HexRefusal {
    const char* name;
    const char* text;
    const char* message;
};

class TileHexRefusalTest : public ::testing::TestWithParam<HexRefusal> {};

TEST_P(TileHexRefusalTest, NamesTheLine) {
    try {
        (void)TilesFromHexText(GetParam().text);
        // FAIL returns from the test rather than throwing a QuelmoError, so the handler below does
        // not see it.
        FAIL() << "taken";
    } catch (const QuelmoError& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, TileHexRefusalTest,
    ::testing::Values(
        HexRefusal{"NotHex", "00000000000000000000000000000000\n00 zz",
                   "Line 2 of the hex text: 'z' is not a hex digit."},
        HexRefusal{"ShortTile", "\n00 11 22",
                   "Line 2 of the hex text: expected a tile's 16 bytes (32 hex digits), found 6 "
                   "digits."},
        HexRefusal{"HalfAByteOver", "000000000000000000000000000000000",
                   "Line 1 of the hex text: expected a tile's 16 bytes (32 hex digits), found 33 "
                   "digits."}),
    CaseName());

TEST(TileChrTest, RoundTripsAndRefusesACutTile) {
    const std::vector<TileBytes> tiles = SomeTiles(3);
    const std::string chr = TilesChrBytes(tiles);
    // Three tiles of 16 bytes with no header make 48, so byte 16 is the first byte of tile 1.
    // Cutting to 40 leaves two and a half tiles.
    ASSERT_EQ(chr.size(), 48u);
    EXPECT_EQ(std::uint8_t(chr[16]), tiles[1][0]);
    EXPECT_EQ(TilesFromChrBytes(chr), tiles);
    try {
        (void)TilesFromChrBytes(chr.substr(0, 40));
        FAIL() << "taken";
    } catch (const QuelmoError& e) {
        EXPECT_STREQ(e.what(), "The CHR data is 40 bytes, not a multiple of 16 (a tile's bytes).");
    }
}

TEST(TilePngTest, RoundTripsInRgbAndIndexed) {
    const std::vector<TileBytes> tiles = SomeTiles(20);
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "rgb");
        const QByteArray png = TilesPng(tiles, 16, kColours, indexed);
        const QImage image = QImage::fromData(png, "PNG");
        // Twenty tiles at 16 to a row need two rows, 16 x 8 = 128 pixels wide and 2 x 8 = 16 high.
        // Reading back gives 32 tiles, the last 12 being filler.
        ASSERT_EQ(image.width(), 128);
        ASSERT_EQ(image.height(), 16);
        EXPECT_EQ(image.format() == QImage::Format_Indexed8, indexed);
        // Tile 1's top left pixel: plane bytes 37 and 37 + 88 + 5 = 130 give
        // bit 7 of plane 1 alone, value 2.
        EXPECT_EQ(image.pixel(8, 0) & 0xFFFFFFu, kColours[2] & 0xFFFFFFu);
        if (indexed) {
            EXPECT_EQ(image.pixelIndex(8, 0), 2);
        }
        const TileSheet sheet = TilesFromPng(png, kColours);
        EXPECT_EQ(sheet.columns, 16);
        EXPECT_EQ(sheet.rows, 2);
        ASSERT_EQ(sheet.tiles.size(), 32u);
        EXPECT_EQ(std::vector(sheet.tiles.begin(), sheet.tiles.begin() + 20), tiles);
        // The row is filled with value 0.
        EXPECT_EQ(sheet.tiles[31], TileBytes{});
    }
}

// None of the table's colours is in kColours, so matching by colour would refuse this picture.
// Pixel (7, 0) has index 3 and must come back as value 3.
TEST(TilePngTest, ReadsAnIndexedPictureByItsIndicesWhateverItsColours) {
    QImage image(8, 8, QImage::Format_Indexed8);
    image.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9), qRgb(10, 11, 12)});
    image.fill(0);
    image.setPixel(7, 0, 3);
    const TileSheet sheet = TilesFromPng(PngOf(image), kColours);
    ASSERT_EQ(sheet.tiles.size(), 1u);
    EXPECT_EQ(TilePixel(sheet.tiles[0], 7, 0), 3);
    EXPECT_EQ(TilePixel(sheet.tiles[0], 6, 0), 0);
}

TEST(TilePngTest, RefusesTheFirstPixelOfAnotherColour) {
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(kColours[1]));
    // Row 1 comes before row 2, so (5, 1) is the one to report; a scan down the columns would meet
    // (1, 2) first.
    image.setPixel(5, 1, qRgb(1, 2, 3));
    image.setPixel(1, 2, qRgb(4, 5, 6));
    EXPECT_EQ(RefusalOf(PngOf(image)),
              "Pixel (5, 1) is #010203, none of the palette's four colours (#000000, #7C7C7C, "
              "#FCFCFC and #A80020).");
}

TEST(TilePngTest, RefusesAnIndexAbove3) {
    QImage image(8, 16, QImage::Format_Indexed8);
    // Not grays, which Qt would write as a grayscale PNG.
    image.setColorTable(
        {qRgb(0, 0, 9), qRgb(1, 1, 9), qRgb(2, 2, 9), qRgb(3, 3, 9), qRgb(4, 4, 9)});
    image.fill(1);
    // Row 9 lies in the second tile down, which shows that the message counts pixels from the
    // picture's corner and not the tile's.
    image.setPixel(2, 9, 4);
    EXPECT_EQ(RefusalOf(PngOf(image)),
              "Pixel (2, 9) is palette index 4; tiles use indices 0 to 3.");
}

TEST(TilePngTest, RefusesAPictureNotMadeOfWholeTiles) {
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(kColours[0]));
    EXPECT_EQ(RefusalOf(PngOf(image)),
              "The image is 12x8 pixels: tiles need sides that are multiples of 8.");
    EXPECT_EQ(RefusalOf("not a picture"), "The image is not a PNG Quelmo can read.");
}

} // namespace
} // namespace quelmo::testing
