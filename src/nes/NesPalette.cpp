// SPDX-License-Identifier: GPL-3.0-or-later
#include "nes/NesPalette.h"

#include <string_view>

namespace quelmo {

namespace {

// The NES colours as colour texts in BGR order ("$BBGGRR"), numbers $00..$3F.
constexpr std::string_view kColourTexts[64] = {
    "$808080", "$A63D00", "$B01200", "$960044", "$5E00A1", "$2800C7", "$0006BA", "$00178C",
    "$002F5C", "$004510", "$004A05", "$2E4700", "$664100", "$000000", "$050505", "$050505",
    "$C7C7C7", "$FF7700", "$FF5521", "$FA3782", "$B52FEB", "$5029FF", "$0022FF", "$0032D6",
    "$0062C4", "$008035", "$008F05", "$558A00", "$CC9900", "$212121", "$090909", "$090909",
    "$FFFFFF", "$FFD70F", "$FFA269", "$FF80D4", "$F345FF", "$8B61FF", "$3388FF", "$129CFF",
    "$20BCFA", "$0EE39F", "$35F02B", "$A4F00C", "$FFFB05", "$5E5E5E", "$0D0D0D", "$0D0D0D",
    "$FFFFFF", "$FFFCA6", "$FFECB3", "$EBABDA", "$F9A8FF", "$B3ABFF", "$B0D2FF", "$A6EFFF",
    "$9CF7FF", "$95E8D7", "$AFEDA6", "$DAF2A2", "$FCFF99", "$DDDDDD", "$111111", "$111111",
};

// Takes only the characters 0-9, A-F and a-f. Anything that is not a decimal or upper-case digit
// is computed as a lower-case one, so the caller must pass hex digits alone.
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return ch - 'a' + 10;
}

// "$BBGGRR" -> 0xFFRRGGBB. The texts are fixed and well formed.
TColor32 ColourFromText(std::string_view text) {
    // Six hex digits fill 24 bits, so the sum cannot overflow. "$A63D00" gives 0xA63D00: blue A6,
    // green 3D, red 00, which is returned as 0xFF003DA6.
    std::uint32_t bgr = 0;
    // Starts at 1 to step over the "$", which is not a digit.
    for (char ch : text.substr(1))
        bgr = bgr * 16 + std::uint32_t(HexDigit(ch));
    const std::uint32_t red = bgr & 0xFF;
    const std::uint32_t green = (bgr >> 8) & 0xFF;
    const std::uint32_t blue = (bgr >> 16) & 0xFF;
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

} // namespace

void BuildNESPalette(NESPaletteTable& NESPalette) {
    // The table of texts has 64 entries like the array, so one index serves both. Each entry is
    // overwritten, whatever it held before.
    for (std::size_t number = 0; number < NESPalette.size(); ++number)
        NESPalette[number] = ColourFromText(kColourTexts[number]);
}

} // namespace quelmo
