// SPDX-License-Identifier: GPL-3.0-or-later
#include "nes/NesPalette.h"

#include "support/CaseName.h"
#include <gtest/gtest.h>

namespace quelmo {
namespace {

// Checks the table that turns console colour numbers into opaque 32-bit colours, and the lookup
// that reads it. A table starts zeroed, one build call fills it in place, and the result is
// compared with a separately written list of RGB values or read through the lookup. The paired
// cases state which colour numbers must give the same colour, including numbers past the end of
// the table.
QUELMO_PRINT_CASES_BY_NAME()

// The stored colours as 0xRRGGBB, numbers $00..$3F, written down from the
// published RGB values of the table rather than derived from its colour texts.
constexpr std::uint32_t kExpectedRgb[64] = {
    0x808080, 0x003DA6, 0x0012B0, 0x440096, 0xA1005E, 0xC70028, 0xBA0600, 0x8C1700,
    0x5C2F00, 0x104500, 0x054A00, 0x00472E, 0x004166, 0x000000, 0x050505, 0x050505,
    0xC7C7C7, 0x0077FF, 0x2155FF, 0x8237FA, 0xEB2FB5, 0xFF2950, 0xFF2200, 0xD63200,
    0xC46200, 0x358000, 0x058F00, 0x008A55, 0x0099CC, 0x212121, 0x090909, 0x090909,
    0xFFFFFF, 0x0FD7FF, 0x69A2FF, 0xD480FF, 0xFF45F3, 0xFF618B, 0xFF8833, 0xFF9C12,
    0xFABC20, 0x9FE30E, 0x2BF035, 0x0CF0A4, 0x05FBFF, 0x5E5E5E, 0x0D0D0D, 0x0D0D0D,
    0xFFFFFF, 0xA6FCFF, 0xB3ECFF, 0xDAABEB, 0xFFA8F9, 0xFFABB3, 0xFFD2B0, 0xFFEFA6,
    0xFFF79C, 0xD7E895, 0xA6EDAF, 0xA2F2DA, 0x99FFFC, 0xDDDDDD, 0x111111, 0x111111,
};

TEST(NesPalette, AllEntriesAreZeroUntilBuilt) {
    const NESPaletteTable palette{};
    for (TColor32 entry : palette)
        EXPECT_EQ(entry, 0u);
}

TEST(NesPalette, EveryEntryHasItsRgbValueAndIsOpaque) {
    NESPaletteTable palette{};
    BuildNESPalette(palette);
    // The expected list carries no alpha, so the opaque top byte is added first: entry 1 must be
    // 0xFF003DA6.
    for (std::size_t n = 0; n < palette.size(); ++n)
        EXPECT_EQ(palette[n], 0xFF000000u | kExpectedRgb[n]) << "colour number " << n;
}

TEST(NesPalette, ASecondBuildStoresTheSameValues) {
    NESPaletteTable once{};
    BuildNESPalette(once);
    // The second build runs on a table that is already filled, so a build that combined its values
    // with the old contents would differ.
    NESPaletteTable twice = once;
    BuildNESPalette(twice);
    EXPECT_EQ(twice, once);
}

struct SameColourCase {
    std::uint8_t first;
    std::uint8_t second;
    TColor32 colour;
};
// GoogleTest calls this to print a parameter. Without the casts the bytes would be streamed as
// characters instead of numbers.
void PrintTo(const SameColourCase& c, std::ostream* os) {
    *os << int(c.first) << " and " << int(c.second);
}

class NesPaletteSameColour : public ::testing::TestWithParam<SameColourCase> {};

// The last two of each row of sixteen share a very dark grey (not black), and
// numbers above $3F read as their low six bits.
TEST_P(NesPaletteSameColour, BothNumbersGiveTheColour) {
    NESPaletteTable palette{};
    BuildNESPalette(palette);
    EXPECT_EQ(NESColour(palette, GetParam().first), GetParam().colour);
    EXPECT_EQ(NESColour(palette, GetParam().second), GetParam().colour);
}

// Besides the grey pairs this holds the two equal whites and 0x0D, the one entry that is pure
// black. It is paired with itself because no other number below 0x40 shares its colour.
INSTANTIATE_TEST_SUITE_P(DarkGreys, NesPaletteSameColour,
                         ::testing::Values(SameColourCase{0x0E, 0x0F, 0xFF050505u},
                                           SameColourCase{0x1E, 0x1F, 0xFF090909u},
                                           SameColourCase{0x2E, 0x2F, 0xFF0D0D0Du},
                                           SameColourCase{0x3E, 0x3F, 0xFF111111u},
                                           SameColourCase{0x20, 0x30, 0xFFFFFFFFu},
                                           SameColourCase{0x0D, 0x0D, 0xFF000000u}));

// The lookup wraps at 64 entries: 0x96 & 0x3F = 0x16 and 0xFF & 0x3F = 0x3F, so both numbers of a
// pair reach the same entry.
INSTANTIATE_TEST_SUITE_P(AboveTheTable, NesPaletteSameColour,
                         ::testing::Values(SameColourCase{0x01, 0x41, 0xFF003DA6u},
                                           SameColourCase{0x16, 0x96, 0xFFFF2200u},
                                           SameColourCase{0x3F, 0xFF, 0xFF111111u},
                                           SameColourCase{0x00, 0xC0, 0xFF808080u}));

} // namespace
} // namespace quelmo
