// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "nes/Bitmap32.h"
#include "rom/RomImage.h"

namespace quelmo::reference {

// Tile decoding in its plainest form, one pixel at a time, kept to check the
// editor's fast decoder against: pixel (c, r) takes bit 7 - c of byte r
// (value bit 0) and of byte r + 8 (value bit 1); bytes outside the image
// read as 0 and pixels outside the target are not drawn.
inline void DrawTile(const RomImage& rom, std::int32_t offset, Bitmap32& target, int x,
                     const std::array<TColor32, 4>& colours) {
    auto byteAt = [&](std::int64_t pos) {
        return pos >= 0 && pos < std::int64_t(rom.size()) ? rom[std::size_t(pos)] : 0;
    };
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const std::int64_t px = std::int64_t(x) + c;
            if (px < 0 || px >= target.Width() || r >= target.Height())
                continue;
            const unsigned bit = 7u - unsigned(c);
            const unsigned value = ((byteAt(std::int64_t(offset) + r) >> bit) & 1u) |
                                   (((byteAt(std::int64_t(offset) + r + 8) >> bit) & 1u) << 1);
            target.SetPixel(int(px), r, colours[value]);
        }
    }
}

} // namespace quelmo::reference
