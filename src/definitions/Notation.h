// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelmo {

// The strict conversion: "$" followed by 1 to 8 significant hexadecimal
// digits (any number of leading zeros, no sign, no spaces). 8-digit values
// from 80000000 are negative. Anything else raises
// "'<text>' is not a valid integer value" with text exactly as given.
std::int32_t StrToInt(std::string_view text);

// The value of a strict hexadecimal key, written without the "$": what
// StrToInt makes of "$" + text, or nothing where it would raise.
std::optional<std::int32_t> ParseHexValue(std::string_view text);

// The integer notation of INI values: decimal with an optional sign, or
// hexadecimal after "$", "0x", "0X", "x" or "X". Nothing when malformed or
// out of the signed 32-bit range.
std::optional<std::int32_t> ParseIntegerValue(std::string_view text);

// Upper-case hexadecimal, zero-padded to at least `minDigits` digits.
std::string HexText(std::uint32_t value, int minDigits = 2);

// ASCII helpers shared by the INI layer.
std::string_view TrimControl(std::string_view text); // codes 0..32 at both ends
// The value of hexadecimal digit `c`, or -1. Inline: the JSON reader asks it
// of every escape's digits.
inline int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
inline char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
// Inline: the reader and the check compare millions of names.
inline bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}
// Below 0, 0 or above 0 as `a` sorts before, with or after `b` when ASCII
// letter case is ignored; other bytes compare as unsigned.
int CompareIgnoringCase(std::string_view a, std::string_view b);
// A hash under which texts that SameTextIgnoringCase finds equal are equal.
std::size_t HashIgnoringCase(std::string_view text);

// The number n when `name` is `prefix` followed by n as numbered keys and
// sections are written: decimal, no sign, no leading zeros. Letter case of
// the prefix is ignored. The reader and the definition check both use it, so
// they always agree on which names are numbered.
std::optional<std::int64_t> NumberAfter(std::string_view prefix, std::string_view name);
std::string AsciiLowerCase(std::string_view text); // A..Z become a..z, other bytes stay

} // namespace quelmo
