// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

#include <QByteArray>

#include "nes/Bitmap32.h"

namespace quelmo {

// Bounds of any image written to a file. They keep a table of a million
// blocks, or a large scale, from asking for gigabytes; libpng itself refuses
// sides above a million pixels.
inline constexpr std::int64_t kMaxImageSide = 65535;
inline constexpr std::int64_t kMaxImagePixels = 67108864; // 8192 x 8192

// Raises "The image would be <w>×<h> pixels; Quelmo draws images of at most
// 65535 pixels a side and 67108864 pixels in all." when an image of that size
// is beyond a bound; does nothing otherwise.
void CheckImageSize(std::int64_t width, std::int64_t height);

// Raises "The scale must be 1 or more, not <factor>." for a factor below 1.
void CheckScale(int factor);

// What the PNG makes of each pixel's alpha byte: the views ignore it, so an
// image of what a view shows is opaque; a block sheet keeps it, so the places
// after its last block stay transparent.
enum class PngAlpha { Ignored, Kept };

// The bitmap as the bytes of a PNG file, each pixel drawn as a `scale` x
// `scale` square (nearest neighbour): RGB when alpha is ignored, RGBA when it
// is kept. Rows are enlarged and compressed one at a time, so no enlarged
// image is ever held beside the PNG's bytes. Raises CheckScale's text, or
// CheckImageSize's for a result beyond the bounds, before any row is
// written; "Cannot encode the image as PNG." for an empty bitmap or when the
// encoder fails.
[[nodiscard]] QByteArray EncodePng(const Bitmap32& bitmap, PngAlpha alpha, int scale = 1);

// A `width` x `height` image of palette indices (row by row, each below
// palette.size()) as an indexed PNG of 1 to 4 colours, 2 bits a pixel, whose
// palette holds the colours' RGB: what CHR editors read as tiles. Raises as
// EncodePng.
[[nodiscard]] QByteArray EncodeIndexedPng(int width, int height,
                                          std::span<const std::uint8_t> indices,
                                          std::span<const TColor32> palette);

} // namespace quelmo
