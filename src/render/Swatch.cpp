// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/Swatch.h"

namespace quelmo {

Bitmap32 ComposeSwatch(TColor32 colour) {
    Bitmap32 swatch(kSwatchSize, kSwatchSize);
    swatch.FillRect(0, 0, kSwatchSize, kSwatchSize, colour);
    // Drawn after the fill, which would otherwise cover the outline.
    swatch.FrameRect(0, 0, kSwatchSize, kSwatchSize, kOpaqueBlack);
    return swatch;
}

QString PaletteHint(std::uint8_t colourNumber) {
    // The hex digits come out lower case, so 15 passes through "$0f" to "$0F".
    return QStringLiteral("$%1").arg(colourNumber, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace quelmo
