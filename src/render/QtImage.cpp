// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/QtImage.h"

namespace quelmo {

// Copies a bitmap row by row into a QImage with its own pixels, setting each alpha byte to 255 on
// the way.
QImage ToQImage(const Bitmap32& bitmap) {
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x)
            line[x] = bitmap.Pixel(x, y) | 0xFF000000u;
    }
    return image;
}

} // namespace quelmo
