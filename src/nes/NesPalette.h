// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "nes/Bitmap32.h"

namespace quelmo {

// The 64 NES colours, indexed by colour number $00..$3F. All 0 until built.
using NESPaletteTable = std::array<TColor32, 64>;

// Fills all 64 entries from the fixed table of colour texts. Alpha is 0xFF.
void BuildNESPalette(NESPaletteTable& NESPalette);

// The colour of any byte-sized colour number: numbers $40..$FF are looked up
// as number AND $3F, as the NES picture processor reads only six bits.
inline TColor32 NESColour(const NESPaletteTable& NESPalette, std::uint8_t number) {
    return NESPalette[number & 0x3F];
}

} // namespace quelmo
