// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/TileClipboard.h"

#include <algorithm>
#include <cstdio>

#include <QImage>

#include "definitions/Error.h"
#include "definitions/Notation.h"
#include "render/Png.h"

namespace quelmo {

namespace {

// Converts tiles of 16 bytes to and from three exchange forms: hex text with one tile to a line,
// raw CHR bytes, and PNG sheets. Each form has a writer and a reader, and the readers throw a
// QuelmoError naming the offending line, size or pixel instead of returning part of the tiles. In
// a PNG the tiles run left to right, then down, and pixel values from 0 to 3 travel either as
// palette indices or as the colours of a given set. The functions share no state.
std::string RgbText(TColor32 colour) {
    // The mask drops the alpha byte, which keeps the text to "#" and six digits; with the
    // terminating zero that fills the 8 characters exactly.
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", unsigned(colour & 0xFFFFFFu));
    return text;
}

std::string At(int x, int y) {
    return "Pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

} // namespace

std::string TilesHexText(std::span<const TileBytes> tiles) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // A tile takes 32 digits, 15 spaces between its bytes and one line break, 48 characters in
    // all.
    text.reserve(tiles.size() * 48);
    for (const TileBytes& tile : tiles) {
        for (std::size_t i = 0; i < tile.size(); ++i) {
            if (i > 0)
                text += ' ';
            text += kDigits[tile[i] >> 4];
            text += kDigits[tile[i] & 15];
        }
        text += '\n';
    }
    return text;
}

std::vector<TileBytes> TilesFromHexText(std::string_view text) {
    std::vector<TileBytes> tiles;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        // Without a further line break find returns its largest value, and min turns that into the
        // end of the text, so the last line needs no break.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // Blank lines are counted too, so the number in a message matches what an editor shows.
        ++lineNumber;
        const auto fail = [&](const std::string& what) {
            throw QuelmoError("Line " + std::to_string(lineNumber) + " of the hex text: " + what);
        };
        std::string digits;
        for (const char c : line) {
            // Blanks may stand anywhere, even between the two digits of a byte, and skipping the
            // carriage return lets text with Windows line ends through.
            if (c == ' ' || c == '\t' || c == '\r')
                continue;
            if (HexDigitValue(c) < 0)
                fail(std::string("'") + c + "' is not a hex digit.");
            digits += c;
        }
        if (digits.empty())
            continue;
        if (digits.size() != 2 * kBytesPerTile)
            fail("expected a tile's 16 bytes (32 hex digits), found " +
                 std::to_string(digits.size()) + " digits.");
        // Added only after the length check, so the digit pairs read below all exist: "3C" gives 3
        // * 16 + 12 = 60.
        TileBytes& tile = tiles.emplace_back();
        for (std::size_t i = 0; i < tile.size(); ++i)
            tile[i] =
                std::uint8_t(HexDigitValue(digits[2 * i]) * 16 + HexDigitValue(digits[2 * i + 1]));
    }
    return tiles;
}

std::string TilesChrBytes(std::span<const TileBytes> tiles) {
    std::string bytes;
    bytes.reserve(tiles.size() * kBytesPerTile);
    for (const TileBytes& tile : tiles)
        bytes.append(reinterpret_cast<const char*>(tile.data()), tile.size());
    return bytes;
}

std::vector<TileBytes> TilesFromChrBytes(std::string_view bytes) {
    // Empty input passes, as 0 is a multiple of 16, and gives an empty list.
    if (bytes.size() % kBytesPerTile != 0)
        throw QuelmoError("The CHR data is " + std::to_string(bytes.size()) +
                          " bytes, not a multiple of 16 (a tile's bytes).");
    std::vector<TileBytes> tiles(bytes.size() / kBytesPerTile);
    for (std::size_t t = 0; t < tiles.size(); ++t)
        std::copy_n(bytes.data() + t * kBytesPerTile, kBytesPerTile,
                    reinterpret_cast<char*>(tiles[t].data()));
    return tiles;
}

QByteArray TilesPng(std::span<const TileBytes> tiles, int columns, const TileColourSet& colours,
                    bool indexed) {
    // Also keeps the divisions by columns below from dividing by zero.
    if (tiles.empty() || columns <= 0)
        throw QuelmoError("Cannot encode the image as PNG.");
    // Rounded up so a partly filled last row counts: 17 tiles in 16 columns give (17 + 15) / 16 =
    // 2 rows.
    const int rows = int((tiles.size() + std::size_t(columns) - 1) / std::size_t(columns));
    const int width = columns * kTileSide;
    const int height = rows * kTileSide;
    // Places after the last tile in the bottom row are never written and keep pixel value 0.
    std::vector<std::uint8_t> values(std::size_t(width) * std::size_t(height), 0);
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        const TileIndices pixels = DecodeTile(tiles[t]);
        // In 16 columns, tile 17 has remainder 1 and quotient 1, so its top left pixel is at (8,
        // 8).
        const int left = int(t % std::size_t(columns)) * kTileSide;
        const int top = int(t / std::size_t(columns)) * kTileSide;
        for (int y = 0; y < kTileSide; ++y)
            std::copy_n(pixels.data() + y * kTileSide, kTileSide,
                        values.data() + std::size_t(top + y) * std::size_t(width) +
                            std::size_t(left));
    }
    // Indices survive even if two of the colours are equal; the RGB form below keeps only the
    // colours.
    if (indexed)
        return EncodeIndexedPng(width, height, values, colours);
    Bitmap32 bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        TColor32* line = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x)
            line[x] = colours[values[std::size_t(y) * std::size_t(width) + std::size_t(x)]];
    }
    return EncodePng(bitmap, PngAlpha::Ignored);
}

TileSheet TilesFromPng(const QByteArray& png, const TileColourSet& colours) {
    const QImage image = QImage::fromData(png, "PNG");
    if (image.isNull())
        throw QuelmoError("The image is not a PNG Quelmo can read.");
    if (image.width() % kTileSide != 0 || image.height() % kTileSide != 0)
        throw QuelmoError("The image is " + std::to_string(image.width()) + "x" +
                          std::to_string(image.height()) +
                          " pixels: tiles need sides that are multiples of 8.");
    // One-bit images also store palette indices, so they are read by index like the 8-bit ones.
    // For these the image's own palette is not compared with `colours`.
    const bool indexed = image.format() == QImage::Format_Indexed8 ||
                         image.format() == QImage::Format_Mono ||
                         image.format() == QImage::Format_MonoLSB;
    // In this format every pixel is one 32-bit QRgb, which is what lets a scan line be read
    // through the pointer below.
    const QImage rgb = indexed ? image : image.convertToFormat(QImage::Format_RGB32);
    std::string choices;
    for (std::size_t i = 0; i < colours.size(); ++i)
        choices += (i ? (i + 1 == colours.size() ? " and " : ", ") : "") + RgbText(colours[i]);

    TileSheet sheet;
    sheet.columns = image.width() / kTileSide;
    sheet.rows = image.height() / kTileSide;
    sheet.tiles.resize(std::size_t(sheet.columns) * std::size_t(sheet.rows));
    for (int y = 0; y < image.height(); ++y) {
        // Null for indexed images, whose pixels are fetched by pixelIndex instead; only the RGB
        // branch may use it.
        const auto* line = reinterpret_cast<const QRgb*>(indexed ? nullptr : rgb.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            int value = -1;
            if (indexed) {
                value = image.pixelIndex(x, y);
                if (value > 3)
                    throw QuelmoError(At(x, y) + " is palette index " + std::to_string(value) +
                                      "; tiles use indices 0 to 3.");
            } else {
                const TColor32 pixel = TColor32(line[x]) & 0xFFFFFFu;
                // The first match wins: if colours 1 and 3 are equal, a pixel drawn with value 3
                // comes back as 1.
                for (int c = 0; c < 4 && value < 0; ++c)
                    if ((colours[std::size_t(c)] & 0xFFFFFFu) == pixel)
                        value = c;
                if (value < 0)
                    throw QuelmoError(At(x, y) + " is " + RgbText(pixel) +
                                      ", none of the palette's four colours (" + choices + ").");
            }
            // In a sheet of 4 columns, pixel (19, 10) belongs to tile 1 * 4 + 2 = 6 and is pixel
            // (3, 2) inside it.
            const std::size_t tile = std::size_t(y / kTileSide) * std::size_t(sheet.columns) +
                                     std::size_t(x / kTileSide);
            SetTilePixel(sheet.tiles[tile], x % kTileSide, y % kTileSide, value);
        }
    }
    return sheet;
}

} // namespace quelmo
