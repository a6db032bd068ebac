// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "rom/RomImage.h"

namespace quelmo {

// The CRC-32 of zlib, PNG and ZIP (reflected polynomial EDB88320h, initial
// and final value FFFFFFFFh) over `size` bytes; "123456789" gives CBF43926h.
// Given the CRC-32 of the bytes before them as `before`, gives the CRC-32 of
// all the bytes, so that a file can be summed a piece at a time.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size, std::uint32_t before = 0);

// The CRC-32 of a whole ROM file's bytes, as a definition's RomCRC32 names it.
inline std::uint32_t RomCrc32(const RomImage& rom) {
    return Crc32(rom.data(), rom.size());
}

} // namespace quelmo
