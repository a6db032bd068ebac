// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch/ChangedStretches.h"

#include <cstring>

namespace quelmo {

// Returns the first index from `from` up to `to` where a and b differ, or `to` if none does,
// skipping equal 64-byte blocks first.
std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t from,
                            std::size_t to) {
    std::size_t i = from;
    for (; i + 64 <= to; i += 64) {
        std::uint64_t any = 0;
        for (std::size_t k = 0; k < 64; k += 8) {
            std::uint64_t x, y;
            std::memcpy(&x, a + i + k, 8);
            std::memcpy(&y, b + i + k, 8);
            any |= x ^ y;
        }
        if (any)
            break;
    }
    // Finds the exact byte in the differing block, or checks a tail under 64 bytes.
    while (i < to && a[i] == b[i])
        ++i;
    return i;
}

} // namespace quelmo
