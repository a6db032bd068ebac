// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

#include "nes/Bitmap32.h"

namespace quelmo {

// The whole bitmap as an opaque QImage (RGB32); alpha is ignored.
[[nodiscard]] QImage ToQImage(const Bitmap32& bitmap);

} // namespace quelmo
