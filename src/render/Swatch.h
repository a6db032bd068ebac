// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include <QString>

#include "nes/Bitmap32.h"

namespace quelmo {

inline constexpr int kSwatchSize = 25;

// A 25 x 25 swatch of one colour with a one-pixel black outline.
[[nodiscard]] Bitmap32 ComposeSwatch(TColor32 colour);

// "$" and the byte as two upper-case hex digits: the swatch's hint.
QString PaletteHint(std::uint8_t colourNumber);

} // namespace quelmo
