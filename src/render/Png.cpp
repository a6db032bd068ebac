// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/Png.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

#include "definitions/Error.h"

namespace quelmo {

// Turns 32-bit bitmaps and palette-index images into PNG bytes in memory through libpng, after
// refusing sizes and scales out of bounds. The encoders check their input, own the buffers and
// throw the errors; the row writers under them only return false, since libpng leaves them by
// longjmp. The encoded data reaches the caller's byte array through a write callback that libpng
// calls as it produces output.
void CheckImageSize(std::int64_t width, std::int64_t height) {
    // The sides are tested before the product, so for sizes of 0 or more the product is at most
    // 65535 x 65535 and cannot overflow 64 bits. A size of 0 passes here; the encoders refuse it
    // themselves.
    if (width <= kMaxImageSide && height <= kMaxImageSide && width * height <= kMaxImagePixels)
        return;
    throw QuelmoError("The image would be " + std::to_string(width) + "\xC3\x97" +
                      std::to_string(height) + " pixels; Quelmo draws images of at most " +
                      std::to_string(kMaxImageSide) + " pixels a side and " +
                      std::to_string(kMaxImagePixels) + " pixels in all.");
}

void CheckScale(int factor) {
    if (factor < 1)
        throw QuelmoError("The scale must be 1 or more, not " + std::to_string(factor) + ".");
}

namespace {

struct PngOutput {
    QByteArray* bytes;
};

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    // A C++ exception must not travel through libpng's C frames, so a failed append becomes a
    // libpng error, which makes the row writer return false.
    try {
        output->bytes->append(reinterpret_cast<const char*>(data), qsizetype(length));
    } catch (...) {
        png_error(png, "out of memory"); // back to the setjmp, through libpng's own frames
    }
}

// The bytes are already in memory, so there is nothing to flush. Without a flush callback libpng
// would use its default one, which expects a FILE.
void FlushNothing(png_structp) {}

// libpng reports errors by longjmp, so this frame holds nothing with a
// destructor: the caller owns the row and the bytes.
bool WritePngRows(const Bitmap32& bitmap, bool keepAlpha, int scale, png_bytep row,
                  PngOutput* output) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // A failed info allocation and any later libpng error share this cleanup: setjmp gives 0 on
    // the first pass and nonzero when libpng jumps back. It has to stand before the calls below,
    // since their errors return here.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, output, AppendPngBytes, FlushNothing);
    const int channels = keepAlpha ? 4 : 3;
    // The products fit, as EncodePng has already held the scaled sides to kMaxImageSide.
    const png_uint_32 width = png_uint_32(bitmap.Width()) * png_uint_32(scale);
    const png_uint_32 height = png_uint_32(bitmap.Height()) * png_uint_32(scale);
    png_set_IHDR(png, info, width, height, 8, keepAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const TColor32* pixels = bitmap.Bits() + std::size_t(y) * std::size_t(bitmap.Width());
        png_bytep out = row;
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor32 pixel = pixels[x];
            // A pixel is 0xAARRGGBB, while PNG takes red, green, blue, alpha. 0x80FF4020 becomes
            // FF 40 20 80; without alpha only the first three bytes are copied.
            const png_byte rgba[4] = {png_byte(pixel >> 16), png_byte(pixel >> 8), png_byte(pixel),
                                      png_byte(pixel >> 24)};
            // At scale 3 the pixels A B become A A A B B B, and the loop after this one writes
            // that row 3 times.
            for (int copy = 0; copy < scale; ++copy, out += channels)
                std::memcpy(out, rgba, std::size_t(channels));
        }
        for (int copy = 0; copy < scale; ++copy)
            png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// As WritePngRows, for EncodeIndexedPng: one byte a pixel in, packed to two
// bits by libpng.
bool WriteIndexedPngRows(int width, int height, const std::uint8_t* indices,
                         const png_color* colours, int colourCount, PngOutput* output) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, output, AppendPngBytes, FlushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 2, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, colourCount);
    png_write_info(png, info);
    // Has to be set before the first row goes out; otherwise libpng would read the rows as already
    // packed, four pixels to a byte.
    png_set_packing(png);
    for (int y = 0; y < height; ++y)
        png_write_row(png, indices + std::size_t(y) * std::size_t(width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

QByteArray EncodeIndexedPng(int width, int height, std::span<const std::uint8_t> indices,
                            std::span<const TColor32> palette) {
    CheckImageSize(width, height);
    // The index count must match exactly, because the row writer steps `width` bytes a row with no
    // test of its own. Five colours are refused, since 2 bits can only tell 0 to 3 apart.
    if (width <= 0 || height <= 0 || palette.empty() || palette.size() > 4 ||
        indices.size() != std::size_t(width) * std::size_t(height))
        throw QuelmoError("Cannot encode the image as PNG.");
    png_color colours[4] = {};
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = {png_byte(palette[i] >> 16), png_byte(palette[i] >> 8), png_byte(palette[i])};
    QByteArray bytes;
    PngOutput output{&bytes};
    if (!WriteIndexedPngRows(width, height, indices.data(), colours, int(palette.size()), &output))
        throw QuelmoError("Cannot encode the image as PNG.");
    return bytes;
}

QByteArray EncodePng(const Bitmap32& bitmap, PngAlpha alpha, int scale) {
    CheckScale(scale);
    // The sides are widened before the multiplication, so a huge scale reaches the check as its
    // true product. This also bounds the row buffer allocated below.
    CheckImageSize(std::int64_t(bitmap.Width()) * scale, std::int64_t(bitmap.Height()) * scale);
    if (bitmap.Width() == 0 || bitmap.Height() == 0)
        throw QuelmoError("Cannot encode the image as PNG.");
    const bool keepAlpha = alpha == PngAlpha::Kept;
    // One enlarged row, written `scale` times.
    std::vector<png_byte> row(std::size_t(bitmap.Width()) * std::size_t(scale) *
                              (keepAlpha ? 4 : 3));
    QByteArray bytes;
    PngOutput output{&bytes};
    if (!WritePngRows(bitmap, keepAlpha, scale, row.data(), &output))
        throw QuelmoError("Cannot encode the image as PNG.");
    return bytes;
}

} // namespace quelmo
