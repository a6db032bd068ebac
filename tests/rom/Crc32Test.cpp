// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "rom/Crc32.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Checks the CRC-32 functions in two ways: known inputs with fixed results, and a sweep of growing
// lengths against a slow loop. The loop has to give the fixed results as well, which is what lets
// it judge RomCrc32 in the sweep, where no fixed results exist.
QUELMO_PRINT_CASES_BY_NAME()

// One bit at a time, as the polynomial defines it.
std::uint32_t BitwiseCrc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    // Unsigned bytes matter here: a signed 0x80 would widen to 0xFFFFFF80 and flip the upper 24
    // bits of the register too.
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    // No input leaves 0xFFFFFFFF, whose complement is the 0 expected of the Empty case.
    return ~crc;
}

struct CrcCase {
    const char* name;
    std::string bytes;
    std::uint32_t crc;
};

class Crc32Test : public ::testing::TestWithParam<CrcCase> {};

TEST_P(Crc32Test, IsTheZipCrc) {
    const CrcCase& c = GetParam();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    EXPECT_EQ(Crc32(bytes, c.bytes.size()), c.crc);
    EXPECT_EQ(BitwiseCrc32(c.bytes), c.crc);
}

INSTANTIATE_TEST_SUITE_P(KnownValues, Crc32Test,
                         ::testing::Values(CrcCase{"Empty", "", 0},
                                           CrcCase{"CheckValue", "123456789", 0xCBF43926u},
                                           CrcCase{"OneByte", "a", 0xE8B7BE43u},
                                           CrcCase{"Pangram",
                                                   "The quick brown fox jumps over the lazy dog",
                                                   0x414FA339u}),
                         CaseName());

// Four bytes go in per step: every length and starting phase must agree with
// the plain loop, high bytes included.
TEST(Crc32, AgreesWithTheBitwiseLoopAtEveryLengthUpTo64) {
    std::string bytes;
    // The factor 167 is odd, so the 64 bytes all differ; they start 0x0D, 0xB4, 0x5B.
    for (int i = 0; i < 64; ++i)
        bytes.push_back(char((i * 167 + 13) & 0xFF));
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        const std::string part = bytes.substr(0, length);
        EXPECT_EQ(RomCrc32(RomImage(part.begin(), part.end())), BitwiseCrc32(part)) << length;
    }
}

} // namespace
} // namespace quelmo::testing
