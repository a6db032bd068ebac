// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/Png.h"

#include <QBuffer>
#include <QImage>

#include "definitions/Error.h"

namespace quelmo {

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

Bitmap32 Enlarge(Bitmap32 bitmap, int factor) {
    CheckScale(factor);
    if (factor == 1)
        return bitmap;
    const std::int64_t width = std::int64_t(bitmap.Width()) * factor;
    const std::int64_t height = std::int64_t(bitmap.Height()) * factor;
    CheckImageSize(width, height);
    Bitmap32 large(static_cast<int>(width), static_cast<int>(height));
    for (int y = 0; y < large.Height(); ++y) {
        TColor32* line = large.ScanLine(y);
        for (int x = 0; x < large.Width(); ++x)
            line[x] = bitmap.Pixel(x / factor, y / factor);
    }
    bitmap = Bitmap32(); // the small image goes before the large one is encoded
    return large;
}

QByteArray EncodePng(Bitmap32 bitmap, PngAlpha alpha) {
    if (alpha == PngAlpha::Ignored) {
        for (int y = 0; y < bitmap.Height(); ++y) {
            TColor32* line = bitmap.ScanLine(y);
            for (int x = 0; x < bitmap.Width(); ++x)
                line[x] |= 0xFF000000u;
        }
    }
    // The QImage reads the bitmap's own pixels (TColor32 is QRgb's layout),
    // and the PNG writer takes a row at a time: the image is held once.
    const QImage image(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(),
                       bitmap.Height(), qsizetype(bitmap.Width()) * qsizetype(sizeof(TColor32)),
                       alpha == PngAlpha::Ignored ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw QuelmoError("Cannot encode the image as PNG.");
    return bytes;
}

} // namespace quelmo
