// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/Crc32.h"

#include <zlib.h>

namespace quelmo {

// zlib's, which sums several GB a second: a BPS patch of a 4 MiB ROM sums
// 8 MiB, and a lone ROM's look sums every ROM named beside it.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size, std::uint32_t before) {
    return std::uint32_t(crc32_z(before, bytes, size));
}

} // namespace quelmo
