// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/Png.h"

#include <QBuffer>
#include <QImage>

#include "definitions/Error.h"
#include "render/QtImage.h"

namespace quelmo {

// Enlarges bitmaps and encodes them as PNG bytes in memory, with checks that raise an error for a
// scale or size out of bounds. CheckImageSize tests the sides before it multiplies them, so two
// huge sides are refused without their product being formed.
void CheckImageSize(std::int64_t width, std::int64_t height) {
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

Bitmap32 Enlarge(const Bitmap32& bitmap, int factor) {
    CheckScale(factor);
    if (factor == 1)
        return bitmap;
    // Widened to 64 bits before the product, so the check sees the true size; the casts to int
    // follow only once it has passed.
    const std::int64_t width = std::int64_t(bitmap.Width()) * factor;
    const std::int64_t height = std::int64_t(bitmap.Height()) * factor;
    CheckImageSize(width, height);
    Bitmap32 large(static_cast<int>(width), static_cast<int>(height));
    // Integer division repeats the source pixels: with factor 3, columns 0 to 2 read source column
    // 0.
    for (int y = 0; y < large.Height(); ++y)
        for (int x = 0; x < large.Width(); ++x)
            large.SetPixel(x, y, bitmap.Pixel(x / factor, y / factor));
    return large;
}

QByteArray EncodePng(const Bitmap32& bitmap, PngAlpha alpha) {
    QImage image;
    if (alpha == PngAlpha::Ignored) {
        image = ToQImage(bitmap);
    } else {
        // ARGB32 holds colours not multiplied by alpha, so the pixels go in unchanged.
        image = QImage(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
        for (int y = 0; y < bitmap.Height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < bitmap.Width(); ++x)
                line[x] = bitmap.Pixel(x, y);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // A bitmap without width or height makes a null QImage, caught here before the buffer is
    // opened.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw QuelmoError("Cannot encode the image as PNG.");
    return bytes;
}

} // namespace quelmo
